#pragma once
// A braille display that keeps what it was last told to show, for core tests.

#include "platform/BrailleDisplay.h"

#include <QByteArray>
#include <QString>
#include <vector>

namespace fakes {

class FakeBrailleDisplay : public platform::BrailleDisplay {
public:
    int cells = 40;
    QString text;  // the row as shown, padded to the cells
    int cursor = -1;
    QByteArray marks;
    int shows = 0;
    std::vector<int> wakes;

    int Cells() const override { return cells; }
    void Show(const QString &t, int c, const QByteArray &m) override
    {
        text = t.leftJustified(cells, QLatin1Char(' '), true);
        cursor = c;
        marks = m;
        ++shows;
    }
    void WakeAfter(int ms) override { wakes.push_back(ms); }
    // The cells that carry a mark, as a row of '-' and '8' (dot 8).
    QString MarkRow() const
    {
        QString row(cells, QLatin1Char('-'));
        for (int i = 0; i < marks.size() && i < cells; ++i)
            if (static_cast<unsigned char>(marks[i]) & platform::Dot8)
                row[i] = QLatin1Char('8');
        return row;
    }
};

} // namespace fakes
