#pragma once
// The spoken file browser: the drive list Drive1, the directory list Dir1 and the file list
// lstFiles, walked by keyboard alone with every step spoken. It picks a file to open or to
// save as, or a folder for sound recordings, and hands the choice to the text files.
//
// The lists themselves are plain lists of texts in the window; what their entries mean is
// kept here. The directory list shows the current folder's ancestors from the root down,
// the current folder, then its subfolders; entry indexes are -1 for the current folder,
// -2, -3, ... going up through the ancestors, and 0 .. n-1 for the subfolders.

#include "files/DiskFiles.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class Velnor;

namespace files {

// Keys as the browser's handlers see them: the classic virtual-key codes.
enum BrowserKey : int {
    KeyTab = 9,
    KeyEnter = 13,
    KeyShift = 16,
    KeyEscape = 27,
    KeyUp = 38,
    KeyDown = 40,
    KeyM = 77,
    KeyF6 = 117,
    KeyF8 = 119,
    KeyBackslash = 220,
};

// A mounted volume as the drive list shows it.
struct Drive {
    QString root; // where browsing it starts
    QString text; // what the list shows and speaks; begins with the root
};

// The mounted volumes: the root, the home folder and removable media.
QList<Drive> MountedDrives();

class Browser {
public:
    explicit Browser(Velnor &v);

    QString browseMode;           // "Open", "SaveAs", "Save", "Record" or empty
    Path lastBrowseDir;           // where the browser opens next time
    bool selectLastDirOnKeyUp = false;
    std::function<QList<Drive>()> listDrives = MountedDrives;

    // Shows the browser for File Open / Save As, or with any mode (Record).
    void ShowOpenBrowser();
    void ShowSaveAsBrowser();
    void ShowBrowser(const QString &mode);
    // Hides the three lists; the focus goes back to the current line box.
    void HideBrowser();
    // What the browser is for from now on, as ShowBrowser's mode, without showing it: "Save"
    // while the document is saved under its own name, empty when it is for nothing.
    void SetBrowseMode(const QString &mode) { browseMode = mode; }

    void SpeakDirectoryEntry();
    void FillFileList();

    // --- the directory list ---------------------------------------------------------------
    // The folder browsed.
    const Path &Folder() const { return path_; }
    // Re-lists the folder and fills the file list; false (nothing changed) when it is no
    // folder.
    bool SetPath(const Path &path);
    int DirIndex() const;
    void SetDirIndex(int index);
    int SubfolderCount() const { return static_cast<int>(subfolders_.size()); }
    // Full path of the entry with that index.
    Path DirEntryPath(int index) const;

    // --- list events; a key handler returns false to leave the key to the list itself ----
    void Drive1GotFocus();
    void Drive1Change();
    bool Drive1KeyDown(int key);
    void Dir1GotFocus();
    void Dir1Click();
    bool Dir1KeyDown(int key);
    void Dir1KeyUp(int key);
    void lstFilesGotFocus();
    void lstFilesClick();
    void lstFilesDblClick();
    bool lstFilesKeyDown(int key);

private:
    void EnsureListed();
    void FillDriveList();
    void GoUpOneLevel();
    void ChooseFile(const Path &entry, const Path &fullName);
    Path SelectedFileEntry() const;
    QString WithMyDocuments(const QString &text) const;
    QString WithMyDocumentsLower(const QString &text) const;

    Velnor &v_;
    Path path_;
    QList<Path> ancestors_;   // from the root down, without the current folder
    QList<Path> subfolders_;  // full paths
    QList<Path> listedFiles_; // the file list's entries as the folder listed them
    QList<Drive> drives_;
};

} // namespace files
