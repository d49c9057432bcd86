#include "VelnorWindow.h"

#include "app/Velnor.h"
#include "Look.h"
#include "Printing.h"
#include "editor/BoxKeys.h"
#include "editor/VirtualKeys.h"
#include "files/FileNames.h"
#include "menus/MenuBar.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QInputDialog>
#include <QKeyEvent>
#include <QListWidget>
#include <QMouseEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPalette>
#include <QResizeEvent>
#include <QScreen>
#include <QStyle>
#include <QTimer>

#include <limits>
#include <utility>

namespace qtui {

namespace {

// Design-time client area in twips.
constexpr int kClientWidthTwips = 5805;
constexpr int kClientHeightTwips = 2025;
constexpr double kScreenShare = 0.9; // of the screen's available area, the window's opening size

// A message box whose keys behave like the classic one: Escape answers only where there is
// a Cancel button (or OK alone), and closing the box otherwise does nothing.
class ClassicMessageBox : public QMessageBox {
public:
    ClassicMessageBox(const QString &title, const QString &text, int buttons, QWidget *parent)
        : QMessageBox(QMessageBox::NoIcon, title, text, QMessageBox::NoButton, parent), buttons_(buttons)
    {
    }

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        if (event->key() == Qt::Key_Escape && buttons_ == platform::ButtonsYesNo) {
            event->accept();
            return;
        }
        QMessageBox::keyPressEvent(event);
    }
    void closeEvent(QCloseEvent *event) override
    {
        if (buttons_ == platform::ButtonsYesNo)
            event->ignore();
        else
            QMessageBox::closeEvent(event);
    }

private:
    int buttons_;
};

// What the box the logic owns does with a key: the core decides, for the fake alike.
editor::BoxApplies BoxApplies(const QKeyEvent *event)
{
    const int shift = editor::ShiftStateFromQt(static_cast<int>(event->modifiers()), event->key(), true) |
                      (event->modifiers() & Qt::MetaModifier ? editor::MetaBit : 0);
    return editor::BoxAppliesKey(editor::VirtualKeyFromQtKey(event->key()), shift, event->text());
}

std::unique_ptr<QKeyEvent> CopyOf(const QKeyEvent *event)
{
    return std::make_unique<QKeyEvent>(event->type(), event->key(), event->modifiers(), event->nativeScanCode(),
                                       event->nativeVirtualKey(), event->nativeModifiers(), event->text(),
                                       event->isAutoRepeat(), event->count());
}

} // namespace

VelnorWindow::VelnorWindow()
{
    setObjectName(QStringLiteral("Velnor"));
    setWindowTitle(QStringLiteral("Velnor"));
    client_ = new QWidget(this);
    setCentralWidget(client_);

    // Tab order: Text2 first, then Text1, Text3 and the browser lists.
    QLineEdit *t1 = MakeLineBox(client_, "Text1", 120, 120);
    QLineEdit *t2 = MakeLineBox(client_, "Text2", 120, 720);
    QLineEdit *t3 = MakeLineBox(client_, "Text3", 120, 1320);
    text1_ = std::make_unique<QtLineBox>(t1);
    text2_ = std::make_unique<QtLineBox>(t2);
    text3_ = std::make_unique<QtLineBox>(t3);
    // The lines above and below are only shown: typing there would be lost.
    for (QLineEdit *shown : {t1, t3}) {
        shown->setReadOnly(true);
        shown->setFocusPolicy(Qt::NoFocus);
    }
    text1_->ShowOnlyTheBeginning();
    text3_->ShowOnlyTheBeginning();
    look::ShowAsCurrentLine(t2);
    look::ShowAsNeighbourLine(t1);
    look::ShowAsNeighbourLine(t3);

    drive1_ = new QComboBox(client_);
    drive1_->setObjectName(QStringLiteral("Drive1"));
    dir1_ = new QListWidget(client_);
    dir1_->setObjectName(QStringLiteral("Dir1"));
    lstFiles_ = new QListWidget(client_);
    lstFiles_->setObjectName(QStringLiteral("lstFiles"));
    for (QWidget *list : {static_cast<QWidget *>(drive1_), static_cast<QWidget *>(dir1_),
                          static_cast<QWidget *>(lstFiles_)})
        list->hide();
    setTabOrder(t2, t1);
    setTabOrder(t1, t3);
    setTabOrder(t3, drive1_);
    setTabOrder(drive1_, dir1_);
    setTabOrder(dir1_, lstFiles_);
    // Once the program is ending the lists' events reach no command.
    browserLists_ = new BrowserLists(drive1_, dir1_, lstFiles_,
                                     [this] { return velnor_ && !velnor_->ending ? velnor_ : nullptr; });

    timer1_ = new QTimer(this);
    timer1_->setObjectName(QStringLiteral("Timer1"));
    timerControl_ = std::make_unique<QtTimer>(timer1_);
    connect(timer1_, &QTimer::timeout, this, [this] {
        if (velnor_)
            velnor_->Timer1Tick();
    });

    BuildMenuBar();
    menuTree_ = std::make_unique<QtMenuTree>(menuBar());
    // One application-wide filter: it sees Text2's events before the box does, and every
    // key for the menu bar's Alt and F10.
    qApp->installEventFilter(this);
    // Opens over most of its screen, centred: the large print has room, and a helper with
    // low vision finds the window at once. Never smaller than twice the design size, where
    // the whole menu bar fits; the line boxes follow any size through Resize.
    const QRect available = screen()->availableGeometry();
    const QSize most = (QSizeF(available.size()) * kScreenShare).toSize();
    look::FitTextToWidth(menuBar(), most.width() - 16);
    const QSize least(qMax(2 * TwipsToPixels(this, kClientWidthTwips), menuBar()->sizeHint().width() + 16),
                      2 * TwipsToPixels(this, kClientHeightTwips) + menuBar()->sizeHint().height());
    setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, most.expandedTo(least), available));
    t2->setFocus();
}

VelnorWindow::~VelnorWindow()
{
    // The lists outlive this object's own part while the widgets are torn down; their events
    // must not reach the logic any more.
    delete browserLists_;
    browserLists_ = nullptr;
    velnor_ = nullptr;
}

QLineEdit *VelnorWindow::MakeLineBox(QWidget *parent, const char *name, int left, int top)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setGeometry(TwipsToPixels(this, left), TwipsToPixels(this, top), TwipsToPixels(this, 4575),
                      TwipsToPixels(this, 615));
    // Large print, larger than the menus': it follows the box (the colours are the look's).
    QFont font = edit->font();
    font.setBold(true);
    font.setPixelSize(TwipsToPixels(this, 615) * 6 / 10);
    edit->setFont(font);
    // A line is kept whole however long it is (the box's default limit is 32767).
    edit->setMaxLength(std::numeric_limits<int>::max());
    // Nothing reaches a line behind the logic's back: no drops, no context menu.
    edit->setAcceptDrops(false);
    edit->setDragEnabled(false);
    edit->setContextMenuPolicy(Qt::PreventContextMenu);
    return edit;
}

// The browser's lists cover the line boxes, in the design's arrangement (folders on the left,
// the drive above the files on the right) stretched to the client area: their large print
// needs the room, and no part of a line shows between them.
void VelnorWindow::LayOutBrowser()
{
    const int width = client_->width(), height = client_->height();
    const int margin = TwipsToPixels(this, 120);
    const int split = width * 2655 / kClientWidthTwips;
    const int driveHeight = drive1_->sizeHint().height();
    drive1_->setGeometry(split, 0, width - margin - split, driveHeight);
    dir1_->setGeometry(margin, 0, split - margin, height - margin);
    lstFiles_->setGeometry(split, driveHeight, width - margin - split, height - margin - driveHeight);
}

void VelnorWindow::BuildMenuBar()
{
    QMenu *menuAt[3] = {nullptr, nullptr, nullptr};
    for (const menus::MenuItemDef &item : menus::MenuBarItems()) {
        const QString name = QString::fromLatin1(item.name);
        const QString caption = QString::fromLatin1(item.caption);
        if (item.level == 0) {
            QMenu *menu = menuBar()->addMenu(caption);
            menu->setObjectName(name);
            // Opening a title is its Click: it announces itself and starts narration.
            connect(menu, &QMenu::aboutToShow, this, [this, name] {
                if (!velnor_)
                    return;
                // The title's Click lets events run before this menu is up: the hide of the
                // title left behind must not be taken for leaving the menus.
                inTitleClick_ = true;
                velnor_->menus.MenuTitleClick(name);
                inTitleClick_ = false;
                if (std::exchange(selectionAfterTitle_, false))
                    ReportMenuSelection();
            });
            connect(menu, &QMenu::hovered, this, [this] { ReportMenuSelection(); });
            connect(menu, &QMenu::aboutToHide, this, [this] { ReportMenuSelection(); });
            menu->menuAction()->setObjectName(name);
            menus_.insert(name, menu);
            actions_.insert(name, menu->menuAction());
            menuAt[1] = menu;
            continue;
        }
        QMenu *parent = menuAt[item.level];
        if (menus::IsSubmenu(name)) {
            QMenu *submenu = parent->addMenu(caption);
            submenu->setObjectName(name);
            connect(submenu, &QMenu::hovered, this, [this] { ReportMenuSelection(); });
            connect(submenu, &QMenu::aboutToHide, this, [this] { ReportMenuSelection(); });
            submenu->menuAction()->setObjectName(name);
            menus_.insert(name, submenu);
            actions_.insert(name, submenu->menuAction());
            menuAt[item.level + 1] = submenu;
            continue;
        }
        QAction *action = parent->addAction(caption);
        action->setObjectName(name);
        if (*item.shortcut)
            action->setShortcut(QKeySequence(QString::fromLatin1(item.shortcut)));
        action->setCheckable(item.checkable);
        actions_.insert(name, action);
        connect(action, &QAction::triggered, this, [this, name] {
            if (velnor_)
                velnor_->MenuCommand(name);
        });
    }
}

void VelnorWindow::PressKey(int vk, int shift, const QString &typed)
{
    // Qt's keys for printable ASCII characters are their upper-case codes.
    const bool printable = !typed.isEmpty() && typed.at(0).toUpper().unicode() < 0x7f;
    const int key = printable ? typed.at(0).toUpper().unicode() : editor::QtKeyFromVirtualKey(vk);
    Qt::KeyboardModifiers modifiers;
    if (shift & editor::ShiftBit)
        modifiers |= Qt::ShiftModifier;
    if (shift & editor::CtrlBit)
        modifiers |= Qt::ControlModifier;
    QString text = typed;
    if (vk == editor::VkReturn)
        text = QStringLiteral("\r");
    else if (vk == editor::VkBack)
        text = QStringLiteral("\b");
    QLineEdit *edit = text2_->Edit();
    QCoreApplication::postEvent(edit, new QKeyEvent(QEvent::KeyPress, key, modifiers, text));
    QCoreApplication::postEvent(edit, new QKeyEvent(QEvent::KeyRelease, key, modifiers, text));
}

void VelnorWindow::ProcessEvents()
{
    ApplyPendingTypedKey();
    ApplyPendingInputKey();
    QCoreApplication::processEvents();
}

void VelnorWindow::ApplyPendingInputKey()
{
    if (!pendingInputKey_ || !inputBox_)
        return;
    std::unique_ptr<QKeyEvent> key = std::move(pendingInputKey_);
    passThrough_ = true;
    QCoreApplication::sendEvent(inputBox_->Edit(), key.get());
    passThrough_ = false;
}

// A key in the open input box, as Text2's: the logic's first, the typed character applied while
// it lets events run, a caret key after it. Enter, Escape and Tab go on to the dialog.
void VelnorWindow::InputBoxKeyPress(QKeyEvent *event)
{
    QLineEdit *edit = inputBox_->Edit();
    const int vk = editor::VirtualKeyFromQtKey(event->key());
    const std::unique_ptr<QKeyEvent> copy = CopyOf(event);
    if (editor::DialogTakesKey(vk)) {
        passThrough_ = true; // the box ignores them and the dialog gets them
        QCoreApplication::sendEvent(edit, copy.get());
        passThrough_ = false;
        return;
    }
    const editor::BoxApplies applies = BoxApplies(event);
    if (applies == editor::BoxApplies::Typing)
        pendingInputKey_ = CopyOf(event);
    velnor_->prompts.InputKeyDown(*inputBox_,  vk,
                                  editor::ShiftStateFromQt(static_cast<int>(event->modifiers()), event->key(), true));
    ApplyPendingInputKey(); // in case nothing let events run
    if (!velnor_ || !inputBox_)
        return;
    if (applies == editor::BoxApplies::CaretMove) {
        if (!(event->modifiers() & Qt::ShiftModifier) &&
            (event->key() == Qt::Key_Left || event->key() == Qt::Key_Right) && edit->hasSelectedText())
            edit->setCursorPosition(edit->cursorPosition());
        passThrough_ = true;
        QCoreApplication::sendEvent(edit, copy.get());
        passThrough_ = false;
    }
    velnor_->prompts.InputKeyUp(*inputBox_);
}

bool VelnorWindow::InputBoxKeyEvent(QKeyEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return true; // releases mean nothing to the box or the logic
    if (handlingInputKey_) {
        heldInputKeys_.push_back(CopyOf(event)); // after the key being handled, in order
        return true;
    }
    handlingInputKey_ = true;
    InputBoxKeyPress(event);
    while (!heldInputKeys_.empty() && velnor_ && inputBox_) {
        const std::unique_ptr<QKeyEvent> next = std::move(heldInputKeys_.front());
        heldInputKeys_.pop_front();
        InputBoxKeyPress(next.get());
    }
    heldInputKeys_.clear();
    handlingInputKey_ = false;
    return true;
}

void VelnorWindow::WaitForEvents(int ms)
{
    ApplyPendingTypedKey();
    ApplyPendingInputKey();
    QTimer wake; // ends the sleep when no event comes
    wake.setSingleShot(true);
    wake.start(ms);
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

void VelnorWindow::ApplyPendingTypedKey()
{
    if (!pendingTypedKey_)
        return;
    std::unique_ptr<QKeyEvent> key = std::move(pendingTypedKey_);
    text2_->MakeRoomAroundCaret(); // Backspace at the edge of a long line's shown part
    passThrough_ = true;
    QCoreApplication::sendEvent(text2_->Edit(), key.get());
    passThrough_ = false;
}

bool VelnorWindow::IsMenuShortcut(const QKeyEvent *event) const
{
    const QKeySequence pressed(event->keyCombination());
    for (const QAction *action : actions_)
        if (!action->shortcut().isEmpty() && action->shortcut() == pressed)
            return true;
    return false;
}

// Every key pressed in Text2 is the logic's (the contract is written at platform::LineBox):
// the pre-steps and the dispatch, a typed character applied while the logic lets events run,
// a plain caret key applied after the dispatch, then the release steps at once. Nothing else
// of the box's own key handling runs.
bool VelnorWindow::Text2KeyPress(QKeyEvent *event)
{
    const int key = event->key();
    const int modifiers = static_cast<int>(event->modifiers());
    const int vk = editor::VirtualKeyFromQtKey(key);
    const int shift = editor::ShiftStateFromQt(modifiers, key, true);
    if (velnor_->files.loading) {
        velnor_->keyboard.KeyDown(vk, shift); // Escape stops the load; nothing reaches the box
        return true;
    }
    const editor::BoxApplies applies = BoxApplies(event);
    if (applies == editor::BoxApplies::Typing)
        pendingTypedKey_ = CopyOf(event);
    velnor_->keyboard.KeyDown(vk, shift);
    ApplyPendingTypedKey(); // in case nothing let events run
    if (velnor_ && applies == editor::BoxApplies::CaretMove) {
        QLineEdit *edit = text2_->Edit();
        // Left and Right move one character from the caret, also out of a selection.
        if (!(event->modifiers() & Qt::ShiftModifier) && (key == Qt::Key_Left || key == Qt::Key_Right) &&
            edit->hasSelectedText())
            edit->setCursorPosition(edit->cursorPosition());
        if ((key == Qt::Key_Home || key == Qt::Key_End) && text2_->ShowsPart()) {
            // The box holds only part of the line: its own Home and End would stop there.
            text2_->MoveCaret(key == Qt::Key_Home ? 0 : static_cast<int>(text2_->Text().size()),
                              event->modifiers() & Qt::ShiftModifier);
        } else {
            text2_->MakeRoomAroundCaret();
            const std::unique_ptr<QKeyEvent> caretKey = CopyOf(event);
            passThrough_ = true;
            QCoreApplication::sendEvent(edit, caretKey.get());
            passThrough_ = false;
        }
    }
    // The release may go to a question box this key opened, or never come.
    if (velnor_)
        velnor_->keyboard.KeyUp(vk, shift);
    return true;
}

bool VelnorWindow::Text2KeyEvent(QKeyEvent *event)
{
    // While a file loads only Escape means anything, and it must not wait behind the load.
    if (handlingKey_ && !velnor_->files.loading) {
        heldKeys_.push_back(CopyOf(event));
        return true;
    }
    const bool outermost = !handlingKey_;
    handlingKey_ = true;
    if (event->type() == QEvent::KeyPress)
        Text2KeyPress(event);
    else
        Text2KeyRelease(event);
    if (!outermost)
        return true;
    while (!heldKeys_.empty() && velnor_) {
        const std::unique_ptr<QKeyEvent> next = std::move(heldKeys_.front());
        heldKeys_.pop_front();
        if (next->type() == QEvent::KeyPress)
            Text2KeyPress(next.get());
        else
            Text2KeyRelease(next.get());
    }
    heldKeys_.clear();
    handlingKey_ = false;
    return true;
}

void VelnorWindow::Text2KeyRelease(QKeyEvent *key)
{
    if (velnor_ && !key->isAutoRepeat())
        velnor_->keyboard.KeyUp(editor::VirtualKeyFromQtKey(key->key()),
                                editor::ShiftStateFromQt(static_cast<int>(key->modifiers()), key->key(), false));
}

void VelnorWindow::WatchMenuBarKeys(QEvent *event)
{
    if (QApplication::activePopupWidget() || QApplication::activeModalWidget() || !isActiveWindow())
        return;
    auto *key = static_cast<QKeyEvent *>(event);
    if (event->type() == QEvent::KeyPress) {
        altAlone_ = key->key() == Qt::Key_Alt && !key->isAutoRepeat();
        if (key->key() == Qt::Key_F10 && key->modifiers() == Qt::NoModifier)
            QTimer::singleShot(0, this, &VelnorWindow::OpenMenuBar);
    } else if (event->type() == QEvent::KeyRelease) {
        if (key->key() == Qt::Key_Alt && altAlone_)
            QTimer::singleShot(0, this, &VelnorWindow::OpenMenuBar);
        altAlone_ = false;
    } else {
        altAlone_ = false; // another key reached a shortcut while Alt was down
    }
}

void VelnorWindow::OpenMenuBar()
{
    const QList<QAction *> titles = menuBar()->actions();
    if (titles.isEmpty() || QApplication::activePopupWidget())
        return;
    menuBar()->setActiveAction(titles.first());
    if (QMenu *menu = titles.first()->menu(); menu && !menu->actions().isEmpty())
        menu->setActiveAction(menu->actions().first());
}

void VelnorWindow::ReportMenuSelection()
{
    if (menuSelectionQueued_)
        return;
    menuSelectionQueued_ = true;
    QTimer::singleShot(0, this, [this] {
        menuSelectionQueued_ = false;
        if (inTitleClick_) {
            selectionAfterTitle_ = true; // once the new menu is up
            return;
        }
        if (velnor_)
            velnor_->menus.MenuWindowProc();
    });
}

void VelnorWindow::SendEscape()
{
    QWidget *target = QApplication::activePopupWidget();
    if (!target)
        target = QApplication::focusWidget();
    if (!target)
        target = menuBar();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &press);
    QCoreApplication::sendEvent(target, &release);
}

QString VelnorWindow::ClipboardText() { return QGuiApplication::clipboard()->text(); }

void VelnorWindow::SetClipboardText(const QString &text) { QGuiApplication::clipboard()->setText(text); }

void VelnorWindow::ClearClipboard() { QGuiApplication::clipboard()->clear(); }

int VelnorWindow::ShowMessageBox(const QString &text, int buttons, const QString &title)
{
    ClassicMessageBox box(title, files::ReadableName(text), buttons, this); // a file name's odd byte as its letter
    switch (buttons) {
    case platform::ButtonsOk:
        box.setStandardButtons(QMessageBox::Ok);
        box.setDefaultButton(QMessageBox::Ok);
        box.setEscapeButton(QMessageBox::Ok);
        break;
    case platform::ButtonsYesNoCancel:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        box.setDefaultButton(QMessageBox::Yes);
        box.setEscapeButton(QMessageBox::Cancel);
        break;
    case platform::ButtonsYesNo:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(QMessageBox::Yes);
        break;
    default:
        return platform::AnswerNone;
    }
    look::WidenForReading(&box);
    switch (box.exec()) {
    case QMessageBox::Ok:
        return platform::AnswerOk;
    case QMessageBox::Cancel:
        return platform::AnswerCancel;
    case QMessageBox::Yes:
        return platform::AnswerYes;
    case QMessageBox::No:
        return platform::AnswerNo;
    default:
        return platform::AnswerNone;
    }
}

QString VelnorWindow::ShowInputBox(const QString &prompt, const QString &title, const QString &defaultText)
{
    QInputDialog dialog(this);
    dialog.setWindowTitle(title);
    dialog.setLabelText(prompt);
    dialog.setInputMode(QInputDialog::TextInput);
    dialog.setTextValue(defaultText);
    // Its keys are the logic's, as the current line's are: the answer is what was heard.
    QtLineBox box(dialog.findChild<QLineEdit *>());
    if (box.Edit()) {
        box.Edit()->setMaxLength(std::numeric_limits<int>::max());
        box.Edit()->setContextMenuPolicy(Qt::PreventContextMenu);
        box.Edit()->setAcceptDrops(false);
    }
    // The braille display follows the answer as it is typed.
    inputEdit_ = box.Edit();
    if (inputEdit_ && velnor_) {
        Velnor *v = velnor_;
        connect(inputEdit_, &QLineEdit::textChanged, &dialog, [v] { v->braille.Refresh(); });
        connect(inputEdit_, &QLineEdit::cursorPositionChanged, &dialog, [v] { v->braille.Refresh(); });
    }
    QtLineBox *outer = std::exchange(inputBox_, box.Edit() ? &box : nullptr);
    const int result = dialog.exec();
    inputBox_ = outer;
    inputEdit_ = nullptr;
    pendingInputKey_.reset();
    if (result != QDialog::Accepted)
        return {};
    return dialog.textValue();
}

bool VelnorWindow::InputBoxAnswer(QString &text, int &caret) const
{
    if (!inputEdit_)
        return false;
    text = inputEdit_->text();
    caret = inputEdit_->cursorPosition();
    return true;
}

bool VelnorWindow::AltKeyDown() { return QGuiApplication::queryKeyboardModifiers() & Qt::AltModifier; }

bool VelnorWindow::CtrlKeyDown() { return QGuiApplication::queryKeyboardModifiers() & Qt::ControlModifier; }

void VelnorWindow::SetMenuChecked(const QString &item, bool checked)
{
    if (QAction *a = actions_.value(item)) {
        a->setCheckable(true);
        a->setChecked(checked);
    }
}

void VelnorWindow::SetMenuCaption(const QString &item, const QString &caption)
{
    if (QAction *a = actions_.value(item))
        a->setText(caption);
}

void VelnorWindow::SetMenuEnabled(const QString &item, bool enabled)
{
    if (QAction *a = actions_.value(item))
        a->setEnabled(enabled);
}

void VelnorWindow::PrintText(const QString &text)
{
    if (!printFile_.isEmpty())
        PrintToPdf(printFile_, text);
    else
        PrintOnDefaultPrinter(text);
}

void VelnorWindow::Quit()
{
    timer1_->stop();
    QCoreApplication::exit(0);
}

bool VelnorWindow::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    // A screen reader's round trip can hold back the Alt of Alt+letter until the menu that the
    // letter opened is up; reaching the menu, it would close it at once. Keys from the keyboard
    // are spontaneous; held-back ones come again as sent events.
    if ((type == QEvent::KeyPress || type == QEvent::KeyRelease) && !event->spontaneous() &&
        qobject_cast<QMenu *>(watched) && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Alt)
        return true;
    if (velnor_ && (type == QEvent::KeyPress || type == QEvent::KeyRelease || type == QEvent::ShortcutOverride) &&
        watched->isWidgetType() && static_cast<QWidget *>(watched)->window() == this && !passThrough_)
        WatchMenuBarKeys(event); // the menu bar may take the focus between Alt's press and release
    // Text2's events belong to the logic (the contract is written at platform::LineBox): keys
    // and releases all go to the keyboard logic and none to the box's own bindings; the box
    // keeps only the left mouse button's caret and selection, which change no text.
    if (velnor_ && watched == text2_->Edit() && !passThrough_) {
        switch (type) {
        case QEvent::ShortcutOverride:
            // Menu shortcuts win over the box's own bindings (select all, copy, ...).
            if (IsMenuShortcut(static_cast<QKeyEvent *>(event))) {
                event->ignore();
                return true;
            }
            break;
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
            return Text2KeyEvent(static_cast<QKeyEvent *>(event));
        case QEvent::ContextMenu:
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
            return true; // the box's own menu and drops never reach the line
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            if (static_cast<QMouseEvent *>(event)->button() != Qt::LeftButton)
                return true; // middle-click pastes the X selection; right-click has no menu
            break;
        case QEvent::MouseButtonRelease: {
            if (static_cast<QMouseEvent *>(event)->button() != Qt::LeftButton)
                return true;
            // The box places its caret first (and copies a mouse selection to the X
            // selection, which changes no line); then the column is remembered.
            passThrough_ = true;
            QCoreApplication::sendEvent(watched, event);
            passThrough_ = false;
            velnor_->keyboard.MouseUp();
            return true;
        }
        default:
            break;
        }
    }
    if (velnor_ && inputBox_ && watched == inputBox_->Edit() && !passThrough_) {
        switch (type) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
            return InputBoxKeyEvent(static_cast<QKeyEvent *>(event));
        case QEvent::ShortcutOverride:
            event->accept(); // every key reaches the press above, none a shortcut
            return true;
        case QEvent::ContextMenu:
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
            return true;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseButtonRelease:
            if (static_cast<QMouseEvent *>(event)->button() != Qt::LeftButton)
                return true; // no middle-click paste
            break;
        default:
            break;
        }
    }
    // The client area's own resize, once the menu bar has taken its share.
    if (watched == client_ && event->type() == QEvent::Resize)
        LayOutBrowser();
    if (watched == client_ && event->type() == QEvent::Resize && velnor_)
        velnor_->Resize(PixelsToTwips(this, client_->width()), PixelsToTwips(this, client_->height()),
                        isMinimized());
    return QMainWindow::eventFilter(watched, event);
}

void VelnorWindow::closeEvent(QCloseEvent *event)
{
    // Closing the window asks first when edits would be lost, as Exit does; then a reading
    // stops and a recording's files are finished before the program ends.
    if (closeAsked_) {
        event->ignore();
        return;
    }
    if (velnor_) {
        closeAsked_ = true;
        const bool mayClose = velnor_ && velnor_->QueryUnload();
        closeAsked_ = false;
        if (!mayClose) {
            event->ignore();
            return;
        }
    }
    if (velnor_)
        velnor_->Unload();
    event->accept();
    QCoreApplication::exit(0);
}

void VelnorWindow::EndBySignal()
{
    if (velnor_)
        velnor_->Unload();
    QCoreApplication::exit(0);
}

} // namespace qtui
