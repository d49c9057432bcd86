#pragma once
// A scripted window: line boxes that behave like single-line text boxes, a timer whose
// ticks the test fires, message and input boxes answered from queues, and a record of
// everything the logic asked the window to show.

#include "platform/Window.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <deque>
#include <functional>

namespace fakes {

class FakeLineBox : public platform::LineBox {
public:
    QString Text() const override { return text; }
    void SetText(const QString &t) override
    {
        text = t;
        selStart = 0;
        selLength = 0;
    }
    int SelStart() const override { return selStart; }
    int SelLength() const override { return selLength; }
    void SetSelection(int start, int length) override
    {
        selStart = qBound(0, start, static_cast<int>(text.size()));
        selLength = qBound(0, length, static_cast<int>(text.size()) - selStart);
    }
    bool Enabled() const override { return enabled; }
    void SetEnabled(bool e) override { enabled = e; }
    void SetTop(int t) override { top = t; }
    void SetHeight(int h) override
    {
        if (h >= 0)
            height = h;
    }
    void SetWidth(int w) override
    {
        if (w >= 0)
            width = w;
    }
    void SetFocus() override
    {
        if (focus)
            *focus = name;
    }

    QString text;
    QString name;
    QString *focus = nullptr; // the window's record of which control has the focus
    int selStart = 0;
    int selLength = 0;
    bool enabled = true;
    int top = 0, height = 615, width = 4575;
};

class FakeTimer : public platform::Timer {
public:
    int Interval() const override { return interval; }
    void SetInterval(int ms) override { interval = ms; }
    bool Enabled() const override { return enabled; }
    void Start() override
    {
        enabled = true;
        ++starts;
    }
    void Stop() override { enabled = false; }

    int interval = 0;
    bool enabled = false;
    int starts = 0;
};

// A browser list: entries, selection, visibility, and the focus shared with the window; the
// got-focus event runs when the focus arrives from another control.
class FakeListControl : public platform::ListControl {
public:
    QStringList Items() const override { return items; }
    void SetItems(const QStringList &i) override
    {
        items = i;
        index = -1;
    }
    int Index() const override { return index; }
    void SetIndex(int i) override { index = (i >= 0 && i < items.size()) ? i : -1; }
    bool Visible() const override { return visible; }
    void SetVisible(bool v) override
    {
        visible = v;
        if (!v && focus && *focus == name)
            focus->clear(); // a hidden control loses the focus
    }
    void SetFocus() override
    {
        if (!focus || *focus == name)
            return;
        *focus = name;
        if (gotFocus)
            gotFocus();
    }
    bool HasFocus() const override { return focus && *focus == name; }

    QStringList items;
    int index = -1;
    bool visible = false;
    QString name;
    QString *focus = nullptr;
    std::function<void()> gotFocus;
};

struct ShownMessage {
    QString text;
    int buttons;
    QString title;
};

class FakeWindow : public platform::Window {
public:
    FakeWindow()
    {
        const std::pair<FakeLineBox *, const char *> boxes[] = {{&text1, "Text1"}, {&text2, "Text2"}, {&text3, "Text3"}};
        for (const auto &[box, n] : boxes) {
            box->name = QString::fromLatin1(n);
            box->focus = &focused;
        }
        const std::pair<FakeListControl *, const char *> lists[] = {{&drive1, "Drive1"}, {&dir1, "Dir1"}, {&lstFiles, "lstFiles"}};
        for (const auto &[list, n] : lists) {
            list->name = QString::fromLatin1(n);
            list->focus = &focused;
        }
    }
    platform::LineBox &Text1() override { return text1; }
    platform::LineBox &Text2() override { return text2; }
    platform::LineBox &Text3() override { return text3; }
    platform::Timer &Timer1() override { return timer; }
    QString Caption() const override { return caption; }
    void SetCaption(const QString &c) override { caption = c; }
    void ProcessEvents() override
    {
        ++pumps;
        if (onProcessEvents)
            onProcessEvents();
    }
    int ShowMessageBox(const QString &text, int buttons, const QString &title) override
    {
        messages.push_back({text, buttons, title});
        if (answers.empty())
            return platform::AnswerNone;
        const int a = answers.front();
        answers.pop_front();
        return a;
    }
    QString ShowInputBox(const QString &prompt, const QString &title, const QString &defaultText = QString()) override
    {
        inputPrompts.push_back(prompt + QLatin1Char('|') + title);
        inputDefaults.push_back(defaultText);
        if (typed.empty())
            return {};
        QString t = typed.front();
        typed.pop_front();
        return t;
    }
    bool AltKeyDown() override { return altPolls-- > 0; }
    bool CtrlKeyDown() override { return ctrlDown; }
    void SetMenuChecked(const QString &item, bool checked) override { menuChecked[item] = checked; }
    void SetMenuCaption(const QString &item, const QString &c) override { menuCaption[item] = c; }
    void SetMenuEnabled(const QString &item, bool e) override { menuEnabled[item] = e; }
    platform::ListControl &DriveList() override { return drive1; }
    platform::ListControl &DirList() override { return dir1; }
    platform::ListControl &FileList() override { return lstFiles; }
    void PrintText(const QString &text) override
    {
        if (hasPrinter)
            printed.push_back(text);
    }
    void Quit() override { quit = true; }

    FakeLineBox text1, text2, text3;
    FakeTimer timer;
    QString caption = QStringLiteral("Velnor");
    int pumps = 0;
    std::function<void()> onProcessEvents;
    std::deque<int> answers;
    std::deque<QString> typed;
    std::vector<ShownMessage> messages;
    QStringList inputPrompts;
    QStringList inputDefaults; // the answer each input box was pre-filled with
    FakeListControl drive1, dir1, lstFiles;
    QString focused = QStringLiteral("Text2");
    bool hasPrinter = true;
    QStringList printed;
    int altPolls = 0; // how many polls report Alt held
    bool ctrlDown = false;
    QMap<QString, bool> menuChecked;
    QMap<QString, QString> menuCaption;
    QMap<QString, bool> menuEnabled;
    bool quit = false;
};

} // namespace fakes
