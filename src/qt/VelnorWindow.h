#pragma once
// The main window: three line boxes, the hidden browser lists, the heartbeat timer and the
// menu bar, all handing their events to the editor logic.

#include "BrowserLists.h"
#include "QtControls.h"
#include "QtMenuTree.h"
#include "platform/Window.h"

#include <QHash>
#include <QMainWindow>
#include <deque>
#include <memory>

class QAction;
class QComboBox;
class QKeyEvent;
class QListWidget;
class QMenu;
class Velnor;

namespace qtui {

class VelnorWindow : public QMainWindow, public platform::Window {
    Q_OBJECT
public:
    VelnorWindow();
    ~VelnorWindow() override;

    // The logic that receives this window's events; set once, before start-up.
    void Attach(Velnor *velnor) { velnor_ = velnor; }
    // A key from the braille display: pressed and released in the current line box, queued
    // behind the keyboard's keys, so that it takes the very path a typed key takes.
    void PressKey(int vk, int shift, const QString &typed);

    QLineEdit *Text1Edit() const { return text1_->Edit(); }
    QLineEdit *Text2Edit() const { return text2_->Edit(); }
    QLineEdit *Text3Edit() const { return text3_->Edit(); }
    QComboBox *Drive1() const { return drive1_; }
    QListWidget *Dir1() const { return dir1_; }
    QListWidget *LstFiles() const { return lstFiles_; }
    QTimer *Timer1Object() const { return timer1_; }
    QAction *MenuAction(const QString &item) const { return actions_.value(item); }
    QMenu *Menu(const QString &title) const { return menus_.value(title); }

    // platform::Window
    platform::LineBox &Text1() override { return *text1_; }
    platform::LineBox &Text2() override { return *text2_; }
    platform::LineBox &Text3() override { return *text3_; }
    platform::Timer &Timer1() override { return *timerControl_; }
    QString Caption() const override { return windowTitle(); }
    void SetCaption(const QString &caption) override { setWindowTitle(caption); }
    void ProcessEvents() override;
    void WaitForEvents(int ms) override;
    int ShowMessageBox(const QString &text, int buttons, const QString &title) override;
    QString ShowInputBox(const QString &prompt, const QString &title,
                         const QString &defaultText = QString()) override;
    bool InputBoxAnswer(QString &text, int &caret) const override;
    bool AltKeyDown() override;
    bool CtrlKeyDown() override;
    void SetMenuChecked(const QString &item, bool checked) override;
    void SetMenuCaption(const QString &item, const QString &caption) override;
    void SetMenuEnabled(const QString &item, bool enabled) override;
    platform::ListControl &DriveList() override { return browserLists_->Drive(); }
    platform::ListControl &DirList() override { return browserLists_->Dir(); }
    platform::ListControl &FileList() override { return browserLists_->Files(); }
    void PrintText(const QString &text) override;
    void Quit() override;
    platform::MenuTree &Menus() override { return *menuTree_; }
    void SendEscape() override;
    QString ClipboardText() override;
    void SetClipboardText(const QString &text) override;
    void ClearClipboard() override;

    // SIGTERM or SIGHUP: the program ends as when its window is closed, without a question
    // (nobody may be there to answer), finishing the reading's sound files first.
    void EndBySignal();

    // Opens the menu bar at its first title, as Alt alone and F10 do.
    void OpenMenuBar();

    // Prints into this PDF file instead of on the default printer (empty: the printer).
    void SetPrintFile(const QString &pdfPath) { printFile_ = pdfPath; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    // Text2's keys all go to the editor logic: a typed character is applied while the logic
    // lets events run, plain caret keys after it has dispatched, nothing else by the box.
    bool Text2KeyPress(QKeyEvent *event);
    // Keys reaching Text2 while one of its keys is handled (its handler lets events run) wait
    // and are handled after it, in the order pressed.
    bool Text2KeyEvent(QKeyEvent *event);
    void Text2KeyRelease(QKeyEvent *event);
    void ApplyPendingTypedKey();
    // The open input box's keys are the logic's too, each handled whole before the next.
    bool InputBoxKeyEvent(QKeyEvent *event);
    void InputBoxKeyPress(QKeyEvent *event);
    void ApplyPendingInputKey();
    bool IsMenuShortcut(const QKeyEvent *event) const;
    // Alt pressed and released alone, or F10: into the menu bar.
    void WatchMenuBarKeys(QEvent *event);
    // A menu's highlighted item may have changed: narrate once the menus have settled.
    void ReportMenuSelection();
    QLineEdit *MakeLineBox(QWidget *parent, const char *name, int left, int top);
    void BuildMenuBar();
    void LayOutBrowser();

    Velnor *velnor_ = nullptr;
    QWidget *client_ = nullptr;
    std::unique_ptr<QtLineBox> text1_, text2_, text3_;
    QLineEdit *inputEdit_ = nullptr; // the open input box's answer, for the braille display
    QComboBox *drive1_ = nullptr;
    QListWidget *dir1_ = nullptr;
    QListWidget *lstFiles_ = nullptr;
    QTimer *timer1_ = nullptr;
    std::unique_ptr<QtTimer> timerControl_;
    BrowserLists *browserLists_ = nullptr;
    QString printFile_;
    QHash<QString, QAction *> actions_;
    QHash<QString, QMenu *> menus_;
    std::unique_ptr<QtMenuTree> menuTree_;
    std::unique_ptr<QKeyEvent> pendingTypedKey_;
    std::deque<std::unique_ptr<QKeyEvent>> heldKeys_;
    QtLineBox *inputBox_ = nullptr; // the open input box's text field
    std::unique_ptr<QKeyEvent> pendingInputKey_;
    std::deque<std::unique_ptr<QKeyEvent>> heldInputKeys_;
    bool handlingInputKey_ = false; // an input box key's handler runs: further keys wait
    bool handlingKey_ = false;         // a Text2 key's handler runs: further keys wait in heldKeys_
    bool closeAsked_ = false;          // a close's question is open: another close waits for it
    bool passThrough_ = false;
    bool altAlone_ = false;
    bool menuSelectionQueued_ = false;
    bool inTitleClick_ = false;        // a title's Click is running: its menu is not up yet
    bool selectionAfterTitle_ = false; // a selection report waits for the title's menu
};

} // namespace qtui
