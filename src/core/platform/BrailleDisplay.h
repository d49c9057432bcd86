#pragma once
// The braille display as the editor sees it: one row of cells that shows text, a cursor and
// marks under cells. The BrlAPI adapter implements it; the tests use a fake.

#include <QByteArray>
#include <QString>

namespace platform {

// Dots of a cell, as the marks under text are given (BRLTTY's numbering).
enum BrailleDot : unsigned char { Dot7 = 0x40, Dot8 = 0x80 };

class BrailleDisplay {
public:
    virtual ~BrailleDisplay() = default;
    // The number of cells in the row; 0 while no display is there.
    virtual int Cells() const = 0;
    // Shows text from the first cell, cut or padded with blanks to the row; the characters go
    // through the user's own braille table. cursor is a cell (0-based) or -1 for none; marks
    // holds dots added under each cell (missing cells add none).
    virtual void Show(const QString &text, int cursor, const QByteArray &marks) = 0;
    // Asks for Braille::Refresh to run again after ms milliseconds (a message's hold ends).
    virtual void WakeAfter(int ms) = 0;
};

} // namespace platform
