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

    QString text;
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

struct ShownMessage {
    QString text;
    int buttons;
    QString title;
};

class FakeWindow : public platform::Window {
public:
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
    QString ShowInputBox(const QString &prompt, const QString &title) override
    {
        inputPrompts.push_back(prompt + QLatin1Char('|') + title);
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
    int altPolls = 0; // how many polls report Alt held
    bool ctrlDown = false;
    QMap<QString, bool> menuChecked;
    QMap<QString, QString> menuCaption;
    QMap<QString, bool> menuEnabled;
    bool quit = false;
};

} // namespace fakes
