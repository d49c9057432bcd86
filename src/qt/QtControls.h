#pragma once
// Qt widgets behind the line box and timer interfaces. Geometry arrives in twips and is
// turned into pixels at the screen's scale (15 twips to a pixel at 96 dpi).

#include "platform/Window.h"

#include <QLineEdit>
#include <QTimer>

namespace qtui {

// Pixels for a length in twips on the widget's screen.
int TwipsToPixels(const QWidget *widget, double twips);
double PixelsToTwips(const QWidget *widget, int pixels);

class QtLineBox : public platform::LineBox {
public:
    explicit QtLineBox(QLineEdit *edit) : edit_(edit) {}
    QLineEdit *Edit() const { return edit_; }
    // A box that only shows its line (the lines above and below) shows no more than its
    // beginning: laying out megabytes of a long line would hold the window for seconds.
    // Text() is still the whole line.
    void ShowOnlyTheBeginning() { shownOnly_ = true; }

    QString Text() const override;
    void SetText(const QString &text) override;
    int SelStart() const override;
    int SelLength() const override;
    void SetSelection(int start, int length) override;
    void MoveCaret(int position, bool extend) override;
    bool Enabled() const override { return edit_->isEnabled(); }
    void SetEnabled(bool enabled) override;
    void SetTop(int twips) override;
    void SetHeight(int twips) override;
    void SetWidth(int twips) override;
    void SetFocus() override { edit_->setFocus(Qt::OtherFocusReason); }

    // A very long line is shown in part, the part around the caret: Qt lays out the whole of
    // what a box holds, which takes seconds for megabytes. Before the box itself applies a key
    // (a typed character, Backspace, an arrow) there must be room around the caret.
    void MakeRoomAroundCaret();
    // True while the box shows only part of its line.
    bool ShowsPart() const { return !before_.isEmpty() || !after_.isEmpty(); }

private:
    qsizetype Size() const { return before_.size() + edit_->text().size() + after_.size(); }
    // Shows the line's characters from..to (and room around them), reslicing when needed.
    void Show(qsizetype from, qsizetype to);
    QLineEdit *edit_;
    bool shownOnly_ = false;
    QString text_; // the whole line of a box that shows only its beginning
    QString before_, after_; // a long line's parts before and after what the box holds
    bool refocus_ = false; // had the focus when it was disabled
};

class QtTimer : public platform::Timer {
public:
    explicit QtTimer(QTimer *timer) : timer_(timer) {}
    int Interval() const override { return timer_->interval(); }
    void SetInterval(int ms) override { timer_->setInterval(ms); }
    bool Enabled() const override { return timer_->isActive(); }
    void Start() override { timer_->start(); }
    void Stop() override { timer_->stop(); }

private:
    QTimer *timer_;
};

} // namespace qtui
