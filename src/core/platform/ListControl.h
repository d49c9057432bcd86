#pragma once
// A list control of the window as the file browser sees it: the drive list, the directory
// list and the file list are all shown as plain lists of texts. What the entries mean (a
// drive, an ancestor folder, a file) is known to the browser, not to the control.
// Changes made through this interface raise no events; only the user's own moves do.

#include <QString>
#include <QStringList>

namespace platform {

class ListControl {
public:
    virtual ~ListControl() = default;
    virtual QStringList Items() const = 0;
    // Replaces the entries; nothing is selected afterwards.
    virtual void SetItems(const QStringList &items) = 0;
    // The selected entry's position from 0, or -1 when none is.
    virtual int Index() const = 0;
    virtual void SetIndex(int index) = 0;
    virtual bool Visible() const = 0;
    virtual void SetVisible(bool visible) = 0;
    // Moves the keyboard focus here; the control's got-focus event follows if it did not
    // have the focus already.
    virtual void SetFocus() = 0;
    virtual bool HasFocus() const = 0;
};

} // namespace platform
