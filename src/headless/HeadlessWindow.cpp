/*
 * Backs the headless window's controls with plain in-memory objects gathered in one Parts struct,
 * so the editor logic reads and writes text, selections, list indexes, caption and clipboard as it
 * would on screen. The heartbeat is a QTimer whose ticks go to whatever logic Attach gave, and do
 * nothing before that. Message boxes go to the replaceable answerMessage function, and input boxes
 * always answer empty. Nothing here draws, takes keys or holds focus.
 */
#include "HeadlessWindow.h"

#include "app/Velnor.h"

#include <QCoreApplication>

namespace headless {

namespace {

// A text box that is only a string and a selection; new text puts an empty selection at the start.
class Box : public platform::LineBox {
public:
    QString Text() const override { return text_; }
    void SetText(const QString &text) override
    {
        text_ = text;
        start_ = length_ = 0;
    }
    int SelStart() const override { return start_; }
    int SelLength() const override { return length_; }
    void SetSelection(int start, int length) override
    {
        // Clamping keeps the selection inside the text: with 5 characters, SetSelection(7, 3)
        // gives start 5 and length 0, and SetSelection(2, 10) gives start 2 and length 3.
        start_ = qBound(0, start, static_cast<int>(text_.size()));
        length_ = qBound(0, length, static_cast<int>(text_.size()) - start_);
    }
    // The caret becomes an empty selection at the clamped position; the flag is ignored.
    void MoveCaret(int position, bool) override { SetSelection(position, 0); } // no keys here
    bool Enabled() const override { return enabled_; }
    void SetEnabled(bool enabled) override { enabled_ = enabled; }
    void SetTop(int) override {}
    void SetHeight(int) override {}
    void SetWidth(int) override {}
    void SetFocus() override {}

private:
    QString text_;
    int start_ = 0;
    int length_ = 0;
    bool enabled_ = true;
};

class Heartbeat : public platform::Timer {
public:
    explicit Heartbeat(std::function<void()> tick)
    {
        // The connection's context is the owned timer, so ticks stop reaching the function once
        // this object is destroyed.
        QObject::connect(&timer_, &QTimer::timeout, &timer_, std::move(tick));
    }
    int Interval() const override { return timer_.interval(); }
    void SetInterval(int ms) override { timer_.setInterval(ms); }
    bool Enabled() const override { return timer_.isActive(); }
    void Start() override { timer_.start(); }
    void Stop() override { timer_.stop(); }

private:
    QTimer timer_;
};

class NoMenus : public platform::MenuTree {
public:
    const void *MenuBar() override { return nullptr; }
    int ItemCount(const void *) override { return 0; }
    bool IsHighlighted(const void *, int) override { return false; }
    const void *SubMenu(const void *, int) override { return nullptr; }
    bool IsEnabled(const void *, int) override { return false; }
    QString ItemText(const void *, int) override { return {}; }
};

// The index is -1 whenever nothing is chosen: new items reset it, and an index outside them, such
// as 3 with three items, becomes -1.
class List : public platform::ListControl {
public:
    QStringList Items() const override { return items_; }
    void SetItems(const QStringList &items) override
    {
        items_ = items;
        index_ = -1;
    }
    int Index() const override { return index_; }
    void SetIndex(int index) override { index_ = (index >= 0 && index < items_.size()) ? index : -1; }
    bool Visible() const override { return visible_; }
    void SetVisible(bool visible) override { visible_ = visible; }
    void SetFocus() override {}
    bool HasFocus() const override { return false; }

private:
    QStringList items_;
    int index_ = -1;
    bool visible_ = false;
};

} // namespace

struct HeadlessWindow::Parts {
    Box text1, text2, text3;
    std::unique_ptr<Heartbeat> timer1;
    NoMenus menus;
    List drive1, dir1, lstFiles;
};

HeadlessWindow::HeadlessWindow() : parts_(std::make_unique<Parts>())
{
    // The timer is made here rather than in Parts because its tick captures this; ticks before
    // Attach are dropped.
    parts_->timer1 = std::make_unique<Heartbeat>([this] {
        if (velnor_)
            velnor_->Timer1Tick();
    });
    // OK for an OK-only box and Yes for any other button set, so questions go ahead with nobody to
    // answer them.
    answerMessage = [](const QString &, int buttons) {
        return buttons == platform::ButtonsOk ? platform::AnswerOk : platform::AnswerYes;
    };
}

HeadlessWindow::~HeadlessWindow() = default;

platform::LineBox &HeadlessWindow::Text1() { return parts_->text1; }
platform::LineBox &HeadlessWindow::Text2() { return parts_->text2; }
platform::LineBox &HeadlessWindow::Text3() { return parts_->text3; }
platform::Timer &HeadlessWindow::Timer1() { return *parts_->timer1; }
platform::MenuTree &HeadlessWindow::Menus() { return parts_->menus; }
platform::ListControl &HeadlessWindow::DriveList() { return parts_->drive1; }
platform::ListControl &HeadlessWindow::DirList() { return parts_->dir1; }
platform::ListControl &HeadlessWindow::FileList() { return parts_->lstFiles; }

void HeadlessWindow::ProcessEvents() { QCoreApplication::processEvents(); }

int HeadlessWindow::ShowMessageBox(const QString &text, int buttons, const QString &)
{
    // A caller that empties answerMessage gets AnswerNone for every box.
    return answerMessage ? answerMessage(text, buttons) : platform::AnswerNone;
}

QString HeadlessWindow::ShowInputBox(const QString &, const QString &, const QString &) { return {}; }

void HeadlessWindow::Quit() { QCoreApplication::quit(); }

} // namespace headless
