#include "braille/Braille.h"

#include "app/Velnor.h"
#include "editor/VirtualKeys.h"

#include <QElapsedTimer>

namespace braille {

namespace {
qint64 SteadyMilliseconds()
{
    static QElapsedTimer started = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return started.elapsed();
}

// The highlighted entry of the browser's list that has the focus, or nothing.
const platform::ListControl *FocusedList(platform::Window &w)
{
    for (platform::ListControl *list : {&w.DriveList(), &w.DirList(), &w.FileList()})
        if (list->Visible() && list->HasFocus())
            return list;
    return nullptr;
}
} // namespace

Braille::Braille(Velnor &v) : clock(SteadyMilliseconds), v_(v) {}

int Braille::Width() const { return display ? display->Cells() : 0; }

int Braille::Caret() const
{
    const platform::LineBox &box = v_.window.Text2();
    if (box.SelLength() == 0)
        return box.SelStart();
    // With a painted selection the caret is the end that moved last.
    return qBound(0, v_.editor.lastCursorColumn - 1, static_cast<int>(box.Text().size()));
}

Cells Braille::LineContent()
{
    const int width = Width();
    const platform::LineBox &box = v_.window.Text2();
    const QString line = box.Text();
    const int length = static_cast<int>(line.size());
    const int caret = qBound(0, Caret(), length);
    const int line_ = v_.editor.currentLine;
    if (pending_ != Pending::None && line_ != pendingFrom_ && !lineSpeech_) {
        // A pan went past the line's edge and its key, now finished, moved to another line.
        offset_ = pending_ == Pending::ToEnd && length > 0 ? ((length - 1) / width) * width : 0;
        pending_ = Pending::None;
        pinned_ = true;
        pinLine_ = line_;
        pinCaret_ = caret;
        pinText_ = line;
    }
    if (pinned_ && (line_ != pinLine_ || caret != pinCaret_ || line != pinText_))
        pinned_ = false;
    if (width != offsetWidth_) {
        // Another display, or the same one resized: the caret's part in the new width.
        pinned_ = false;
        offsetWidth_ = width;
        offset_ = (caret / width) * width;
    }
    if (!pinned_ && (caret < offset_ || caret >= offset_ + width))
        offset_ = (caret / width) * width;

    Cells c;
    c.line = true;
    c.text = line.mid(offset_, width);
    if (caret >= offset_ && caret < offset_ + width)
        c.cursor = caret - offset_;
    // The painted block: the stored block on this line, or the selection being painted.
    int from = -1;
    int to = -1; // 0-based, end excluded
    const editor::LineWindow &e = v_.editor;
    if (box.SelLength() > 0) {
        from = box.SelStart();
        to = from + box.SelLength();
    } else if (v_.blocks.HasBlock()) {
        int sl = e.blockStartLine, sc = e.blockStartColumn, el = e.blockEndLine, ec = e.blockEndColumn;
        if (sl > el || (sl == el && sc > ec)) {
            std::swap(sl, el);
            std::swap(sc, ec);
        }
        if (line_ >= sl && line_ <= el) {
            from = line_ == sl ? qMax(0, sc - 1) : 0;
            to = line_ == el ? qMax(0, ec - 1) : length;
        }
    }
    if (from < to) {
        c.marks = QByteArray(c.text.size(), '\0');
        for (int i = qMax(from, offset_); i < qMin(to, offset_ + static_cast<int>(c.text.size())); ++i)
            c.marks[i - offset_] = static_cast<char>(platform::Dot8);
    }
    return c;
}

Cells Braille::Content()
{
    if (Width() <= 0)
        return {};
    if (v_.prompts.openQuestion.has_value()) {
        QString answer;
        int caret = 0;
        if (!v_.window.InputBoxAnswer(answer, caret))
            return {*v_.prompts.openQuestion, -1, {}};
        // The question, then the answer with its caret; the part holding the caret is shown.
        const QString all = *v_.prompts.openQuestion + QLatin1Char(' ') + answer;
        const int at = static_cast<int>(v_.prompts.openQuestion->size()) + 1 + qBound(0, caret, static_cast<int>(answer.size()));
        const int from = (at / Width()) * Width();
        return {all.mid(from, Width()), at - from, {}};
    }
    if (v_.menus.menuHookInstalled || v_.reader.readingActive)
        return {lastSpoken_, -1, {}};
    if (const platform::ListControl *list = FocusedList(v_.window)) {
        const int i = list->Index();
        const QStringList items = list->Items();
        return {i >= 0 && i < items.size() ? items.at(i) : QString(), -1, {}};
    }
    if (!message_.isEmpty()) {
        const qint64 left = messageUntil_ - clock();
        if (left > 0)
            return {message_, -1, {}};
        message_.clear();
    }
    return LineContent();
}

void Braille::Refresh()
{
    if (!display)
        return;
    const Cells c = Content();
    if (shownValid_ && c == shown_)
        return;
    shown_ = c;
    shownValid_ = true;
    display->Show(c.text, c.cursor, c.marks);
}

void Braille::DisplayChanged()
{
    shownValid_ = false;
    Refresh();
}

void Braille::Spoken(const QString &text)
{
    if (text.trimmed().isEmpty())
        return;
    lastSpoken_ = text;
    const bool messageTime = !lineSpeech_ && !v_.menus.menuHookInstalled && !v_.reader.readingActive &&
                             !v_.prompts.openQuestion.has_value() && !v_.keyboard.Selecting();
    if (messageTime) {
        message_ = text;
        messageUntil_ = clock() + messageHoldMs;
        if (display)
            display->WakeAfter(messageHoldMs);
    }
    Refresh();
}

void Braille::Key(DisplayKey key, int cell, QChar typed)
{
    const int width = Width();
    if (width <= 0 || !pressKey)
        return;
    // An open box or menu has the keyboard: the line's keys would act behind it.
    if (v_.ending || v_.prompts.openQuestion.has_value() || v_.menus.menuHookInstalled)
        return;
    // A key while a message is shown only ends it, as with BRLTTY's own messages: a routing
    // key means a cell of the message, not of the line hidden under it.
    if (!message_.isEmpty() && messageUntil_ > clock()) {
        message_.clear();
        Refresh();
        return;
    }
    message_.clear();
    const QString line = v_.window.Text2().Text();
    const int length = static_cast<int>(line.size());
    switch (key) {
    case DisplayKey::Route: {
        const int column = offset_ + cell;
        if (!Content().line)
            return; // the cells hold a message, a menu item or a question: nothing to route to
        // A key is half handled (it lets events run): the caret is its until it ends. The other
        // display keys queue behind it in the window's key path; a routing key is dropped.
        if (lineSpeech_)
            return;
        if (cell < 0 || cell >= width || column > length)
            return;
        v_.keyboard.RouteCaret(column + 1);
        break;
    }
    case DisplayKey::PanLeft:
        if (offset_ > 0) {
            offset_ = qMax(0, offset_ - width);
            pinned_ = true;
        } else if (v_.editor.currentLine > 1) {
            pending_ = Pending::ToEnd;
            pendingFrom_ = v_.editor.currentLine;
            pressKey(editor::VkUp, 0, QString());
        }
        break;
    case DisplayKey::PanRight:
        if (offset_ + width < length) {
            offset_ += width;
            pinned_ = true;
        } else if (v_.editor.currentLine < v_.editor.lines.Count()) {
            pending_ = Pending::ToStart;
            pendingFrom_ = v_.editor.currentLine;
            pressKey(editor::VkDown, 0, QString());
        }
        break;
    case DisplayKey::LineUp:
        pressKey(editor::VkUp, 0, QString());
        break;
    case DisplayKey::LineDown:
        pressKey(editor::VkDown, 0, QString());
        break;
    case DisplayKey::Top:
        pressKey(editor::VkHome, editor::CtrlBit, QString());
        break;
    case DisplayKey::Bottom:
        pressKey(editor::VkEnd, editor::CtrlBit, QString());
        break;
    case DisplayKey::Type:
        if (typed == QLatin1Char('\r') || typed == QLatin1Char('\n'))
            pressKey(editor::VkReturn, 0, QString());
        else if (typed == QLatin1Char('\b'))
            pressKey(editor::VkBack, 0, QString());
        else if (!typed.isNull())
            pressKey(editor::VirtualKeyForCharacter(typed), editor::ShiftForCharacter(typed), QString(typed));
        break;
    }
    if (pinned_) {
        // The line and caret as they are after the key: the pan holds until they change.
        pinLine_ = v_.editor.currentLine;
        pinText_ = v_.window.Text2().Text();
        pinCaret_ = qBound(0, Caret(), static_cast<int>(pinText_.size()));
    }
    Refresh();
}

} // namespace braille
