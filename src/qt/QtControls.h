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

    QString Text() const override { return edit_->text(); }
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

private:
    QLineEdit *edit_;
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
