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
    void MoveCaret(int position, bool extend) override
    {
        cursor = qBound(0, position, static_cast<int>(text.size()));
        if (!extend)
            anchor = cursor;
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
    // The caret's 1-based column.
    int Column() const { return cursor + 1; }

    QString text;
    QString name;
    QString *focus = nullptr; // the window's record of which control has the focus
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
    std::vector<bool> enabled;
    std::vector<std::unique_ptr<FakeMenu>> subs;

    int Add(const QString &text)
    {
        texts << text;
        highlighted.push_back(false);
        enabled.push_back(true);
        subs.push_back(nullptr);
        return static_cast<int>(texts.size()) - 1;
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
    bool IsEnabled(const void *menu, int position) override { return Menu(menu)->enabled.at(position); }

    void SetEnabled(const QString &name, bool enabled)
    {
        if (const auto found = names.find(name); found != names.end())
            found->first->enabled[found->second] = enabled;
    }
    // Enter in the open menu, as Qt's menus take it: the deepest highlighted item's command
    // runs when it is enabled; on a disabled item nothing happens (the menu stays open).
    // Returns the item acted on, or "" when none.
    QString ChooseHighlighted(const std::function<void(const QString &)> &run)
    {
        QString deepest;
        int depth = -1;
        for (auto it = names.cbegin(); it != names.cend(); ++it) {
            const auto [menu, position] = it.value();
            const int level = menus::FindMenuItem(it.key())->level;
            if (menu->highlighted[position] && level > depth) {
                deepest = it.key();
                depth = level;
            }
        }
        if (depth < 1 || menus::IsSubmenu(deepest))
            return {};
        const auto [menu, position] = names.value(deepest);
        if (!menu->enabled[position])
            return {};
        run(deepest);
        return deepest;
    }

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
        if (onMessageBox)
            onMessageBox(text);
        if (answers.empty())
            return platform::AnswerNone;
        const int a = answers.front();
        answers.pop_front();
        return a;
    }
    QString ShowInputBox(const QString &prompt, const QString &title, const QString &defaultText = QString()) override
    {
        inputPrompts.push_back(prompt + QLatin1Char('|') + title);
        if (onInputBoxShown)
            onInputBoxShown(prompt);
        inputBoxOpen = true;
        if (whileInputBox)
            whileInputBox();
        inputBoxOpen = false;
        inputDefaults.push_back(defaultText);
        if (onInputBox) {
            // Keys pressed in the box itself: the answer is what they left in it.
            inputBox.text = defaultText;
            inputBox.anchor = inputBox.cursor = static_cast<int>(defaultText.size());
            inputAccepted = false;
            onInputBox();
            return inputAccepted ? inputBox.text : QString();
        }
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
    void SetMenuEnabled(const QString &item, bool e) override
    {
        menuEnabled[item] = e;
        menuTree.SetEnabled(item, e);
    }
    platform::ListControl &DriveList() override { return drive1; }
    platform::ListControl &DirList() override { return dir1; }
    platform::ListControl &FileList() override { return lstFiles; }
    void PrintText(const QString &text) override
    {
        if (hasPrinter)
            printed.push_back(text);
    }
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
    std::function<void(const QString &)> onMessageBox; // runs as each message box is shown
    std::function<void(const QString &)> onInputBoxShown; // runs as each input box comes up
    // The answer being typed in an open input box, and a step that runs while it is open.
    bool inputBoxOpen = false;
    QString inputAnswer;
    int inputCaret = 0;
    std::function<void()> whileInputBox;
    bool InputBoxAnswer(QString &text, int &caret) const override
    {
        if (!inputBoxOpen)
            return false;
        text = inputAnswer;
        caret = inputCaret;
        return true;
    }
    QStringList inputPrompts;
    QStringList inputDefaults; // the answer each input box was pre-filled with
    // When set, an input box is answered by keys this presses in inputBox (PressInInputBox):
    // its text once Enter accepted it, empty after Escape or no Enter.
    std::function<void()> onInputBox;
    FakeLineBox inputBox;
    bool inputAccepted = false;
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
    FakeMenuTree menuTree;
    int escapesSent = 0;
    QString clipboard;
};

} // namespace fakes
