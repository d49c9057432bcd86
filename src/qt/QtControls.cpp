#include "QtControls.h"

#include <QFont>
#include <cmath>

namespace qtui {

int TwipsToPixels(const QWidget *widget, double twips)
{
    const double dpi = widget ? widget->logicalDpiY() : 96.0;
    return static_cast<int>(std::lround(twips * dpi / 1440.0));
}

double PixelsToTwips(const QWidget *widget, int pixels)
{
    const double dpi = widget ? widget->logicalDpiY() : 96.0;
    return pixels * 1440.0 / dpi;
}

void QtLineBox::SetText(const QString &text)
{
    edit_->setText(text);
    edit_->setCursorPosition(0);
}

int QtLineBox::SelStart() const
{
    return edit_->hasSelectedText() ? edit_->selectionStart() : edit_->cursorPosition();
}

int QtLineBox::SelLength() const { return edit_->hasSelectedText() ? edit_->selectionLength() : 0; }

void QtLineBox::SetSelection(int start, int length)
{
    const int size = static_cast<int>(edit_->text().size());
    start = qBound(0, start, size);
    length = qBound(0, length, size - start);
    if (length == 0)
        edit_->setCursorPosition(start);
    else
        edit_->setSelection(start, length);
}

void QtLineBox::MoveCaret(int position, bool extend)
{
    position = qBound(0, position, static_cast<int>(edit_->text().size()));
    if (!extend) {
        edit_->setCursorPosition(position);
        return;
    }
    // From the caret, so the selection keeps its fixed end as the box's own Shift keys do.
    const int steps = position - edit_->cursorPosition();
    if (steps > 0)
        edit_->cursorForward(true, steps);
    else if (steps < 0)
        edit_->cursorBackward(true, -steps);
}

// Disabling the box that has the focus hands it to the next control; enabling it again takes
// it back, so that typing goes on where it was (Read To Me disables the current line).
void QtLineBox::SetEnabled(bool enabled)
{
    if (!enabled && edit_->isEnabled() && edit_->window()->focusWidget() == edit_)
        refocus_ = true;
    edit_->setEnabled(enabled);
    if (enabled && refocus_) {
        refocus_ = false;
        edit_->setFocus();
    }
}

void QtLineBox::SetTop(int twips) { edit_->move(edit_->x(), TwipsToPixels(edit_, twips)); }

void QtLineBox::SetHeight(int twips)
{
    if (twips < 0)
        return;
    const int px = TwipsToPixels(edit_, twips);
    edit_->resize(edit_->width(), px);
    // Large print for low vision: the font follows the box.
    QFont font = edit_->font();
    font.setPixelSize(qMax(12, px * 6 / 10));
    edit_->setFont(font);
}

void QtLineBox::SetWidth(int twips)
{
    if (twips < 0)
        return;
    edit_->resize(TwipsToPixels(edit_, twips), edit_->height());
}

} // namespace qtui
