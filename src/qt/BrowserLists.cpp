#include "BrowserLists.h"

#include "editor/VirtualKeys.h"

#include "app/Velnor.h"
#include "files/FileNames.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QListWidget>
#include <QSignalBlocker>

namespace qtui {

// --- the drive list ----------------------------------------------------------------------------

QStringList ComboListControl::Items() const
{
    QStringList items;
    for (int i = 0; i < box_->count(); ++i)
        items << box_->itemText(i);
    return items;
}

void ComboListControl::SetItems(const QStringList &items)
{
    const QSignalBlocker quiet(box_);
    box_->clear();
    box_->addItems(items);
    box_->setCurrentIndex(-1);
}

int ComboListControl::Index() const { return box_->currentIndex(); }

void ComboListControl::SetIndex(int index)
{
    const QSignalBlocker quiet(box_);
    box_->setCurrentIndex(index);
}

bool ComboListControl::Visible() const { return box_->isVisible(); }
void ComboListControl::SetVisible(bool visible) { box_->setVisible(visible); }
void ComboListControl::SetFocus() { box_->setFocus(Qt::OtherFocusReason); }
// The focus within the window: a modal box on top does not take it from the list.
bool ComboListControl::HasFocus() const { return box_->window()->focusWidget() == box_; }

// --- the directory and file lists ------------------------------------------------------------

QStringList WidgetListControl::Items() const
{
    QStringList items;
    for (int i = 0; i < list_->count(); ++i)
        items << list_->item(i)->data(Qt::UserRole).toString();
    return items;
}

void WidgetListControl::SetItems(const QStringList &items)
{
    const QSignalBlocker quiet(list_);
    list_->clear();
    // A name's byte that is not UTF-8 is shown as its letter; the entry keeps the name itself.
    for (const QString &item : items) {
        auto *entry = new QListWidgetItem(files::ReadableName(item), list_);
        entry->setData(Qt::UserRole, item);
    }
    // Nothing selected; set through the view, so that the list does not pick its first entry
    // by itself when it gets the focus.
    list_->setCurrentIndex(QModelIndex());
}

int WidgetListControl::Index() const { return list_->currentRow(); }

void WidgetListControl::SetIndex(int index)
{
    const QSignalBlocker quiet(list_);
    list_->setCurrentRow(index);
}

bool WidgetListControl::Visible() const { return list_->isVisible(); }
void WidgetListControl::SetVisible(bool visible) { list_->setVisible(visible); }
void WidgetListControl::SetFocus() { list_->setFocus(Qt::OtherFocusReason); }
bool WidgetListControl::HasFocus() const { return list_->window()->focusWidget() == list_; }

// --- events ------------------------------------------------------------------------------------

BrowserLists::BrowserLists(QComboBox *drive1, QListWidget *dir1, QListWidget *lstFiles,
                           std::function<Velnor *()> logic)
    : QObject(drive1->parent()), drive1_(drive1), dir1_(dir1), lstFiles_(lstFiles), logic_(std::move(logic)),
      drive_(drive1), dir_(dir1), files_(lstFiles)
{
    for (QObject *list : {static_cast<QObject *>(drive1_), static_cast<QObject *>(dir1_),
                          static_cast<QObject *>(lstFiles_)})
        list->installEventFilter(this);
    // Selection changes made by the user (the logic's own changes are silent).
    connect(drive1_, &QComboBox::currentIndexChanged, this, [this] {
        if (Velnor *v = logic_())
            v->browser.Drive1Change();
    });
    connect(dir1_, &QListWidget::currentRowChanged, this, [this] {
        if (Velnor *v = logic_())
            v->browser.Dir1Click();
    });
    connect(lstFiles_, &QListWidget::currentRowChanged, this, [this] {
        if (Velnor *v = logic_())
            v->browser.lstFilesClick();
    });
    connect(lstFiles_, &QListWidget::itemDoubleClicked, this, [this] {
        if (Velnor *v = logic_())
            v->browser.lstFilesDblClick();
    });
}

bool BrowserLists::eventFilter(QObject *watched, QEvent *event)
{
    Velnor *v = logic_();
    if (!v)
        return QObject::eventFilter(watched, event);
    files::Browser &b = v->browser;
    switch (event->type()) {
    case QEvent::FocusIn:
        if (watched == drive1_)
            b.Drive1GotFocus();
        else if (watched == dir1_)
            b.Dir1GotFocus();
        else if (watched == lstFiles_)
            b.lstFilesGotFocus();
        break;
    case QEvent::KeyPress: {
        const auto *key = static_cast<QKeyEvent *>(event);
        const int code = editor::VirtualKeyFromQtKey(key->key());
        if (code == 0)
            break;
        // Keys the logic handles are not also applied by the list.
        if (watched == drive1_)
            return b.Drive1KeyDown(code);
        if (watched == dir1_)
            return b.Dir1KeyDown(code);
        if (watched == lstFiles_)
            return b.lstFilesKeyDown(code);
        break;
    }
    case QEvent::KeyRelease:
        if (watched == dir1_)
            b.Dir1KeyUp(editor::VirtualKeyFromQtKey(static_cast<QKeyEvent *>(event)->key()));
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace qtui
