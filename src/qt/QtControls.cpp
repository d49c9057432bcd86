#include "QtControls.h"

#include <QFont>
#include <cmath>
#include <utility>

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

namespace {
// Lines up to this long are shown whole; more than a wide screen holds at the smallest print.
constexpr qsizetype kWholeLineLimit = 20000;
// A longer line shows this much around the caret, and keeps this much room on each side of it.
constexpr qsizetype kShownSpan = 8000;
constexpr qsizetype kRoom = 1000;
// What a box that only shows its line shows of it.
constexpr qsizetype kShownCharacters = 2000;

// The selection's fixed end and the caret, in the box's own positions.
std::pair<int, int> AnchorAndCaret(const QLineEdit *edit)
{
    const int caret = edit->cursorPosition();
    if (!edit->hasSelectedText())
        return {caret, caret};
    const int start = edit->selectionStart();
    return {caret == start ? start + static_cast<int>(edit->selectionLength()) : start, caret};
}
} // namespace

QString QtLineBox::Text() const
{
    if (shownOnly_)
        return text_;
    if (!ShowsPart())
        return edit_->text();
    return before_ + edit_->text() + after_;
}

void QtLineBox::SetText(const QString &text)
{
    before_.clear();
    after_.clear();
    if (shownOnly_) {
        text_ = text;
        edit_->setText(text.size() > kShownCharacters ? text.left(kShownCharacters) : text);
    } else if (text.size() > kWholeLineLimit) {
        edit_->setText(text.left(kShownSpan));
        after_ = text.mid(kShownSpan);
    } else {
        edit_->setText(text);
    }
    edit_->setCursorPosition(0);
}

void QtLineBox::Show(qsizetype from, qsizetype to)
{
    if (!ShowsPart())
        return;
    const qsizetype offset = before_.size();
    const qsizetype end = offset + edit_->text().size();
    if ((offset == 0 || from - kRoom >= offset) && (after_.isEmpty() || to + kRoom <= end))
        return;
    const auto [anchor, caret] = AnchorAndCaret(edit_);
    const qsizetype anchorAt = offset + anchor, caretAt = offset + caret;
    const QString whole = Text();
    const qsizetype span = qMax(kShownSpan, to - from + 2 * kRoom);
    qsizetype start = qMax<qsizetype>(0, (from + to) / 2 - span / 2);
    const qsizetype stop = qMin(whole.size(), start + span);
    start = qMax<qsizetype>(0, stop - span);
    before_ = whole.left(start);
    after_ = whole.mid(stop);
    edit_->setText(whole.mid(start, stop - start));
    edit_->setSelection(static_cast<int>(anchorAt - start), static_cast<int>(caretAt - anchorAt));
}

void QtLineBox::MakeRoomAroundCaret()
{
    if (!ShowsPart())
        return;
    const auto [anchor, caret] = AnchorAndCaret(edit_);
    const qsizetype offset = before_.size();
    Show(offset + qMin(anchor, caret), offset + qMax(anchor, caret));
}

int QtLineBox::SelStart() const
{
    const int local = edit_->hasSelectedText() ? edit_->selectionStart() : edit_->cursorPosition();
    return static_cast<int>(before_.size()) + local;
}

int QtLineBox::SelLength() const { return edit_->hasSelectedText() ? edit_->selectionLength() : 0; }

void QtLineBox::SetSelection(int start, int length)
{
    const int size = static_cast<int>(Size());
    start = qBound(0, start, size);
    length = qBound(0, length, size - start);
    Show(start, start + length);
    const int local = start - static_cast<int>(before_.size());
    if (length == 0)
        edit_->setCursorPosition(local);
    else
        edit_->setSelection(local, length);
}

void QtLineBox::MoveCaret(int position, bool extend)
{
    position = qBound(0, position, static_cast<int>(Size()));
    if (ShowsPart()) {
        const auto [anchor, caret] = AnchorAndCaret(edit_);
        const int fixed = static_cast<int>(before_.size()) + (extend ? anchor : caret);
        Show(qMin(fixed, position), qMax(fixed, position));
    }
    const int local = position - static_cast<int>(before_.size());
    if (!extend) {
        edit_->setCursorPosition(local);
        return;
    }
    // From the caret, so the selection keeps its fixed end as the box's own Shift keys do.
    const int steps = local - edit_->cursorPosition();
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
