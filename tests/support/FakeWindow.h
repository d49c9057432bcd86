#pragma once
// A scripted window: line boxes that behave like single-line text boxes, a timer whose
// ticks the test fires, message and input boxes answered from queues, and a record of
// everything the logic asked the window to show.

#include "menus/MenuBar.h"
#include "platform/Window.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <memory>

namespace fakes {

class FakeLineBox : public platform::LineBox {
public:
    QString Text() const override { return text; }
    void SetText(const QString &t) override
    {
        text = t;
        anchor = cursor = 0;
    }
    int SelStart() const override { return qMin(anchor, cursor); }
    int SelLength() const override { return qAbs(cursor - anchor); }
    void SetSelection(int start, int length) override
    {
        anchor = qBound(0, start, static_cast<int>(text.size()));
        cursor = qBound(anchor, start + length, static_cast<int>(text.size()));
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
    // The caret's 1-based column.
    int Column() const { return cursor + 1; }

    QString text;
    int anchor = 0; // where the selection started
    int cursor = 0; // where the caret is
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

// A menu tree built from the menu table, whose highlight the test moves.
struct FakeMenu {
    QStringList texts;
    std::vector<bool> highlighted;
    std::vector<std::unique_ptr<FakeMenu>> subs;

    int Add(const QString &text)
    {
        texts << text;
        highlighted.push_back(false);
        subs.push_back(nullptr);
        return static_cast<int>(texts.size()) - 1;
    }
    void Highlight(int position)
    {
        std::fill(highlighted.begin(), highlighted.end(), false);
        if (position >= 0)
            highlighted[position] = true;
    }
};

class FakeMenuTree : public platform::MenuTree {
public:
    FakeMenuTree()
    {
        FakeMenu *at[3] = {&bar, nullptr, nullptr};
        for (const auto &item : menus::MenuBarItems()) {
            QString text = QString::fromLatin1(item.caption);
            if (*item.shortcut)
                text += QLatin1Char('\t') + QString::fromLatin1(item.shortcut);
            FakeMenu *parent = at[item.level];
            const int position = parent->Add(text);
            parent->subs[position] = std::make_unique<FakeMenu>();
            if (item.level < 2)
                at[item.level + 1] = parent->subs[position].get();
            names[QString::fromLatin1(item.name)] = {parent, position};
        }
    }
    // Highlights one item by name (and the titles and items above it); "" clears all.
    void HighlightPath(const QStringList &path)
    {
        ClearAll(bar);
        for (const QString &name : path) {
            const auto [menu, position] = names.value(name);
            menu->highlighted[position] = true;
        }
    }
    const void *MenuBar() override { return hasBar ? &bar : nullptr; }
    int ItemCount(const void *menu) override { return Menu(menu) ? static_cast<int>(Menu(menu)->texts.size()) : 0; }
    bool IsHighlighted(const void *menu, int position) override { return Menu(menu)->highlighted.at(position); }
    const void *SubMenu(const void *menu, int position) override
    {
        FakeMenu *sub = Menu(menu)->subs.at(position).get();
        return sub && !sub->texts.isEmpty() ? sub : nullptr;
    }
    QString ItemText(const void *menu, int position) override { return Menu(menu)->texts.at(position); }

    FakeMenu bar;
    bool hasBar = true;
    QMap<QString, std::pair<FakeMenu *, int>> names;

private:
    static FakeMenu *Menu(const void *menu) { return const_cast<FakeMenu *>(static_cast<const FakeMenu *>(menu)); }
    static void ClearAll(FakeMenu &menu)
    {
        std::fill(menu.highlighted.begin(), menu.highlighted.end(), false);
        for (auto &sub : menu.subs)
            if (sub)
                ClearAll(*sub);
    }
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
    platform::MenuTree &Menus() override { return menuTree; }
    void SendEscape() override { ++escapesSent; }
    QString ClipboardText() override { return clipboard; }
    void SetClipboardText(const QString &text) override { clipboard = text; }
    void ClearClipboard() override { clipboard.clear(); }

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
    FakeMenuTree menuTree;
    int escapesSent = 0;
    QString clipboard;
};

} // namespace fakes
