#pragma once
// The browser's three lists in the window (Drive1, Dir1, lstFiles) behind the list control
// interface, with their focus, key and click events handed to the browser logic. Changes
// the logic makes raise no events; only the user's own moves do.

#include "platform/ListControl.h"

#include <QObject>
#include <functional>

class QComboBox;
class QListWidget;
class Velnor;

namespace qtui {

class ComboListControl : public platform::ListControl {
public:
    explicit ComboListControl(QComboBox *box) : box_(box) {}
    QStringList Items() const override;
    void SetItems(const QStringList &items) override;
    int Index() const override;
    void SetIndex(int index) override;
    bool Visible() const override;
    void SetVisible(bool visible) override;
    void SetFocus() override;
    bool HasFocus() const override;

private:
    QComboBox *box_;
};

class WidgetListControl : public platform::ListControl {
public:
    explicit WidgetListControl(QListWidget *list) : list_(list) {}
    QStringList Items() const override;
    void SetItems(const QStringList &items) override;
    int Index() const override;
    void SetIndex(int index) override;
    bool Visible() const override;
    void SetVisible(bool visible) override;
    void SetFocus() override;
    bool HasFocus() const override;

private:
    QListWidget *list_;
};

// The classic virtual-key code of a key, for the keys the browser acts on; 0 for others.
int BrowserKeyCode(int qtKey);

class BrowserLists : public QObject {
public:
    BrowserLists(QComboBox *drive1, QListWidget *dir1, QListWidget *lstFiles, std::function<Velnor *()> logic);

    platform::ListControl &Drive() { return drive_; }
    platform::ListControl &Dir() { return dir_; }
    platform::ListControl &Files() { return files_; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QComboBox *drive1_;
    QListWidget *dir1_;
    QListWidget *lstFiles_;
    std::function<Velnor *()> logic_;
    ComboListControl drive_;
    WidgetListControl dir_;
    WidgetListControl files_;
};

} // namespace qtui
