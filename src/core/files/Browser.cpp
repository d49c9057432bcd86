/*
 * Runs the spoken browser over three window lists: ShowBrowser lists a folder, fills the drive
 * list and sets the focus, then each list's event and key handlers move between the lists and
 * speak what is selected. SetPath is the single place that rebuilds the folder state (path_,
 * ancestors_, subfolders_) and refills the directory and file lists, so DirIndex and DirEntryPath
 * are only meaningful after it has run. listedFiles_ must stay in step with the file list's texts,
 * index for index, because SelectedFileEntry maps the list's index back through it. browseMode
 * decides both what FillFileList shows and what ChooseFile does at the end: hand a path to
 * v_.files, or set a recording folder on v_.recorder.
 */
#include "files/Browser.h"

#include "app/Velnor.h"
#include "speech/Text.h"
#include "files/FileNames.h"
#include "files/TextFiles.h"

#include <QDir>
#include <QStorageInfo>

namespace files {

namespace {

const char *const kDriveHelp = "Type M- to browse My Documents or select a drive and hit enter.";
const char *const kBrowsing = "Browsing ";
const char *const kDirHelp =
    ". Hit BackSlash to go deeper into a directory, or hit the Shift key to back out of a directory. "
    "If you are browsing with the keyboard, then you will find the files a few lines below the "
    "directories. But if you are using the mouse, then the files will be on the right. You can hit F8 "
    "any time to hear the whole path name.";
const char *const kDeeperThan = "We are deeper than ";
const char *const kNowIn = "We are now inn, ";
const char *const kFilesHelp = "Files are below.  Cursor down to browse them, then hit enter to select.";
const char *const kRecordHere = "Hit enter here if you want this directory for your soundfiles.";
const char *const kRecordEntry = "Click here or hit enter to choose this directory.";
const char *const kMyDocuments = "my documents";
const char *const kBackOut = "Use the Shift Key to back out of a directory.";

using speech::Text;

// For example, Aborting("Open") gives "aborting Open operation."
QString Aborting(const QString &mode) { return QStringLiteral("aborting ") + mode + QStringLiteral(" operation."); }

// cleanPath folds a trailing "/." or a doubled slash, so "//" and "/." count as the root too.
bool IsRoot(const Path &path) { return QDir::cleanPath(path.String()) == QLatin1String("/"); }

// Ordinary files of a folder: no folders, no hidden (dot) files, no devices; listed by their
// names' bytes, so that a name that is not UTF-8 is there too.
QList<Path> OrdinaryFiles(const Path &folder) { return FolderEntries(folder, Entries::Files); }

} // namespace

QList<Drive> MountedDrives()
{
    // The root comes first, so with this function the drive list is never empty.
    QList<Drive> drives{{QStringLiteral("/"), QStringLiteral("/ the whole computer")}};
    const QString home = QDir::homePath();
    // When home is the root itself, it is not listed twice.
    if (home != QLatin1String("/"))
        drives.append({home, home + QStringLiteral(" home")});
    for (const QStorageInfo &volume : QStorageInfo::mountedVolumes()) {
        const QString root = volume.rootPath();
        // Removable media are told only by where they are mounted, for example "/media/usb" or
        // "/run/media/u/stick".
        const bool removable = root.startsWith(QLatin1String("/media/")) ||
                               root.startsWith(QLatin1String("/run/media/")) ||
                               root.startsWith(QLatin1String("/mnt/"));
        if (removable && volume.isValid() && volume.isReady())
            drives.append({root, root + QLatin1Char(' ') + volume.displayName()});
    }
    return drives;
}

Browser::Browser(Velnor &v) : v_(v) {}

// --- showing and hiding --------------------------------------------------------------------

void Browser::ShowOpenBrowser() { ShowBrowser(QStringLiteral("Open")); }

void Browser::ShowSaveAsBrowser()
{
    ShowBrowser(QStringLiteral("SaveAs"));
    v_.window.ProcessEvents();
}

void Browser::ShowBrowser(const QString &mode)
{
    EnsureListed();
    FillDriveList();
    platform::Window &w = v_.window;
    w.DriveList().SetVisible(true);
    w.DirList().SetVisible(true);
    w.FileList().SetVisible(true);
    if (!lastBrowseDir.IsEmpty()) {
        w.DirList().SetFocus();
        SetPath(lastBrowseDir);
    } else {
        w.DriveList().SetFocus();
    }
    w.ProcessEvents();
    browseMode = mode;
}

void Browser::HideBrowser()
{
    platform::Window &w = v_.window;
    // The focus is moved back only if one of the lists had it; otherwise hiding leaves the focus
    // where it was.
    const bool hadFocus = w.DriveList().HasFocus() || w.DirList().HasFocus() || w.FileList().HasFocus();
    w.DriveList().SetVisible(false);
    w.DirList().SetVisible(false);
    w.FileList().SetVisible(false);
    if (hadFocus)
        w.Text2().SetFocus();
}

// Runs before FillDriveList, so the drive list can select the volume that holds path_.
void Browser::EnsureListed()
{
    if (!path_.IsEmpty())
        return;
    // The first showing starts in the home folder, filled quietly.
    const QString saved = browseMode;
    // With the mode emptied, SetPath's FillFileList lists ordinary files instead of speaking
    // Record's prompt.
    browseMode.clear();
    SetPath(QDir::homePath());
    browseMode = saved;
}

void Browser::FillDriveList()
{
    platform::ListControl &list = v_.window.DriveList();
    // Keeps the root the user had selected, so the same volume stays selected even if the drives
    // come back in another order.
    const QString selected = list.Index() >= 0 && list.Index() < drives_.size() ? drives_[list.Index()].root
                                                                                 : QString();
    // An empty listDrives gives an empty list, and the index below becomes -1.
    drives_ = listDrives ? listDrives() : QList<Drive>();
    QStringList texts;
    const QString &at = path_.String();
    int keep = -1, containing = -1, longest = -1;
    for (int i = 0; i < drives_.size(); ++i) {
        texts << drives_[i].text;
        if (drives_[i].root == selected)
            keep = i;
        const QString root = drives_[i].root;
        // The root is matched with a trailing slash, so "/media/usb" does not claim "/media/usb2".
        // The longest match wins: for "/home/u/notes" and drives "/" and "/home/u", "/home/u" is
        // chosen.
        if ((at == root || at.startsWith(root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/'))) &&
            root.size() > longest) {
            containing = i;
            longest = static_cast<int>(root.size());
        }
    }
    list.SetItems(texts);
    // The order of preference is the previous choice, then the volume holding the folder, then the
    // first entry, then -1 when the list is empty.
    list.SetIndex(keep >= 0 ? keep : containing >= 0 ? containing : (texts.isEmpty() ? -1 : 0));
}

// --- the directory list --------------------------------------------------------------------

bool Browser::SetPath(const Path &path)
{
    // A failed call changes none of the state, and the lists keep what they showed.
    if (path.IsEmpty() || !IsFolder(path))
        return false;
    path_ = AbsolutePath(path);
    ancestors_.clear();
    subfolders_.clear();
    // For "/home/u/docs" this gives ancestors_ "/", "/home", "/home/u". The FolderOf(up) != up
    // test stops the walk even if the root is never reached.
    for (Path up = path_; !IsRoot(up) && FolderOf(up) != up;) {
        up = FolderOf(up);
        ancestors_.prepend(up);
    }
    for (const Path &name : FolderEntries(path_, Entries::Folders))
        subfolders_ << JoinPath(path_, name);

    QStringList items;
    for (const Path &a : ancestors_)
        items << (IsRoot(a) ? a : LastName(a)).String();
    items << (IsRoot(path_) ? path_ : LastName(path_)).String();
    for (const Path &s : subfolders_)
        items << LastName(s).String();
    platform::ListControl &list = v_.window.DirList();
    list.SetItems(items);
    // Row ancestors_.size() is the current folder itself, so the selection starts there.
    list.SetIndex(static_cast<int>(ancestors_.size()));
    // The list's change event.
    FillFileList();
    return true;
}

// Turns a list row into an entry index. With 3 ancestors, row 0 (the root) is -4, row 2 (the
// parent) is -2, row 3 (the current folder) is -1, and row 4 is subfolder 0.
int Browser::DirIndex() const { return v_.window.DirList().Index() - static_cast<int>(ancestors_.size()) - 1; }

void Browser::SetDirIndex(int index) { v_.window.DirList().SetIndex(index + static_cast<int>(ancestors_.size()) + 1); }

Path Browser::DirEntryPath(int index) const
{
    // An index past the subfolders falls back to the current folder.
    if (index >= 0)
        return index < subfolders_.size() ? subfolders_[index] : path_;
    // For example, index -2 gives levelsUp 1, which is ancestors_ last entry, the parent. Index -1
    // or too many levels gives the current folder.
    const qsizetype levelsUp = -index - 1; // -1 is the current folder, -2 its parent
    if (levelsUp == 0 || levelsUp > ancestors_.size())
        return path_;
    return ancestors_[ancestors_.size() - levelsUp];
}

void Browser::GoUpOneLevel()
{
    // FolderOf("/") is "/", so at the root this only re-lists it.
    SetPath(FolderOf(path_)); // the root stays the root
}

QString Browser::WithMyDocuments(const QString &text) const
{
    QString s = text;
    if (!v_.myDocumentsShort.isEmpty())
        s.replace(v_.myDocumentsShort, Text(kMyDocuments));
    return s;
}

// For text that is already lowercased, as Dir1GotFocus speaks it, so the lowercased My Documents
// path is the one that matches.
QString Browser::WithMyDocumentsLower(const QString &text) const
{
    QString s = text;
    if (!v_.myDocumentsShort.isEmpty())
        s.replace(v_.myDocumentsShort.toLower(), Text(kMyDocuments));
    return s;
}

void Browser::SpeakDirectoryEntry()
{
    const int index = DirIndex();
    const Path entry = DirEntryPath(index);
    // Holding Ctrl speaks the whole path; the root is always spoken whole.
    QString text = (!IsRoot(entry) && !v_.window.CtrlKeyDown() ? LastName(entry) : entry).String();
    // Dots are spoken only for this entry and turned off again afterwards.
    v_.pronunciation.SetSayDots(true);
    text = WithMyDocuments(text);
    // An index below -1 is an ancestor, so the entry is spoken as "deeper than" it.
    v_.speech.SpecialSay(index < -1 ? Text(kDeeperThan) + text : text);
    v_.pronunciation.SetSayDots(false);
}

void Browser::FillFileList()
{
    platform::ListControl &list = v_.window.FileList();
    // Every mode but Record lists the folder's ordinary files.
    if (browseMode != QLatin1String("Record")) {
        listedFiles_ = OrdinaryFiles(path_);
        // Joined to the folder, this empty entry gives a path ending in "/". ChooseFile takes that
        // as the folder itself.
        listedFiles_ << Path(); // the list always ends with an empty entry
        QStringList items;
        for (const Path &name : listedFiles_)
            items << name.String();
        list.SetItems(items);
        return;
    }
    // With listedFiles_ left empty, SelectedFileEntry falls back to the entry's text.
    listedFiles_.clear();
    v_.speech.QuickSay(Text(kRecordHere));
    list.SetItems({Text(kRecordEntry)});
}

// --- drive list events -----------------------------------------------------------------------

void Browser::Drive1GotFocus()
{
    v_.speech.ClearPendingSpecialText();
    v_.speech.QuickSay(Text(kDriveHelp));
}

void Browser::Drive1Change()
{
    v_.speech.ClearPendingSpecialText();
    const int i = v_.window.DriveList().Index();
    // The index can be -1 or stale after SetItems, so it is checked before Items() is read.
    if (i >= 0 && i < v_.window.DriveList().Items().size())
        v_.speech.QuickSay(v_.window.DriveList().Items().at(i));
}

bool Browser::Drive1KeyDown(int key)
{
    switch (key) {
    case KeyM:
        // My Documents: the user's Documents folder, else the home folder.
        if (!SetPath(v_.myDocumentsShort))
            SetPath(QDir::homePath());
        v_.window.DirList().SetFocus();
        return true;
    case KeyF6:
    case KeyEnter: {
        const int i = v_.window.DriveList().Index();
        if (i >= 0 && i < drives_.size())
            SetPath(drives_[i].root);
        v_.window.DirList().SetFocus();
        return true;
    }
    default:
        return false;
    }
}

// --- directory list events ---------------------------------------------------------------------

void Browser::Dir1GotFocus()
{
    // The path is lowercased for speech, which is why the lowercased My Documents variant is used.
    v_.speech.SpecialSay(Text(kBrowsing) + WithMyDocumentsLower(path_.String().toLower()) + Text(kDirHelp));
}

void Browser::Dir1Click()
{
    SpeakDirectoryEntry();
    FillFileList();
}

bool Browser::Dir1KeyDown(int key)
{
    platform::Window &w = v_.window;
    switch (key) {
    case KeyDown:
        // Down is left to the list except on the last subfolder. With no subfolders,
        // SubfolderCount() - 1 is -1, the current folder's row.
        if (DirIndex() != SubfolderCount() - 1)
            return false;
        // ShowBrowser reopens here next time.
        lastBrowseDir = path_;
        w.FileList().SetFocus();
        FillFileList();
        lstFilesClick();
        return true;
    case KeyBackslash:
    case KeyEnter:
        // Enter on an ancestor row climbs to it; on the current folder's row it re-lists the
        // folder.
        SetPath(DirEntryPath(DirIndex()));
        SpeakDirectoryEntry();
        v_.speech.SetSpecialPrefix(Text(kNowIn));
        return true;
    case KeyShift:
        GoUpOneLevel();
        SpeakDirectoryEntry();
        return true;
    case KeyTab:
        w.DriveList().SetFocus();
        return true;
    case KeyF8:
        v_.speech.SpecialSay(WithMyDocuments(DirEntryPath(DirIndex()).String()));
        return true;
    case KeyEscape:
        // With no mode there is nothing to abort, so Escape is just swallowed.
        if (browseMode.isEmpty())
            return true;
        if (v_.prompts.AskYesNo(QStringLiteral("Abort file ") + browseMode + QStringLiteral("?"),
                                platform::ButtonsYesNo) == platform::AnswerYes) {
            v_.speech.QuickSay(Aborting(browseMode));
            HideBrowser();
        } else {
            v_.speech.FullSay(Text(kBackOut));
            w.DirList().SetFocus();
        }
        return true;
    default:
        return false;
    }
}

void Browser::Dir1KeyUp(int)
{
    // The flag is set by Up on the file list's top row. On the next key release in this list it
    // selects the row just above the files, then is cleared so this happens only once.
    if (!selectLastDirOnKeyUp)
        return;
    SetDirIndex(SubfolderCount() - 1);
    SpeakDirectoryEntry();
    selectLastDirOnKeyUp = false;
}

// --- file list events --------------------------------------------------------------------------

void Browser::lstFilesGotFocus() { v_.speech.QuickSay(Text(kFilesHelp)); }

Path Browser::SelectedFileEntry() const
{
    const platform::ListControl &list = v_.window.FileList();
    const QStringList items = list.Items();
    const int i = list.Index();
    // Returns an empty Path when nothing is selected or the index has gone out of range.
    if (i < 0 || i >= items.size())
        return Path();
    // A file as the folder listed it; Record's entry, which is no file, by its text.
    return i < listedFiles_.size() ? listedFiles_[i] : Path(items[i]);
}

void Browser::lstFilesClick()
{
    const platform::ListControl &list = v_.window.FileList();
    const QString entry = SelectedFileEntry().String();
    // The empty last entry is not spoken.
    if (!list.Items().isEmpty() && list.Index() >= 0 && !entry.trimmed().isEmpty())
        v_.speech.QuickSay(entry);
}

void Browser::lstFilesDblClick() { lstFilesKeyDown(KeyEnter); }

bool Browser::lstFilesKeyDown(int key)
{
    platform::Window &w = v_.window;
    // Computed for every key. An empty entry makes fullName the folder with a trailing "/".
    const Path entry = SelectedFileEntry();
    const Path fullName = JoinPath(path_, entry);
    v_.speech.ClearPendingSpecialText();
    switch (key) {
    case KeyUp:
        // Up moves within the list except from the top row, which returns to the directory list.
        if (w.FileList().Index() > 0)
            return false;
        v_.speech.ChooseVoice(v_.speech.specialVoiceIndex);
        w.ProcessEvents();
        selectLastDirOnKeyUp = true;
        w.DirList().SetFocus();
        w.ProcessEvents();
        SpeakDirectoryEntry();
        return true;
    case KeyBackslash:
        SetPath(DirEntryPath(DirIndex()));
        w.DirList().SetFocus();
        SpeakDirectoryEntry();
        return true;
    case KeyShift:
        GoUpOneLevel();
        w.DirList().SetFocus();
        SpeakDirectoryEntry();
        return true;
    case KeyTab:
        w.DriveList().SetFocus();
        return true;
    case KeyF8:
        v_.speech.QuickSay(WithMyDocuments(fullName.String()));
        return true;
    case KeyEnter:
        ChooseFile(entry, fullName);
        return true;
    default:
        return false;
    }
}

void Browser::ChooseFile(const Path &entry, const Path &fullName)
{
    const QString mode = browseMode.toLower();
    // Any other mode, the empty one included, only aborts.
    if (!mode.contains(QLatin1String("open")) && !mode.contains(QLatin1String("save")) &&
        !mode.contains(QLatin1String("record"))) {
        v_.speech.QuickSay(Aborting(browseMode));
        HideBrowser();
        return;
    }
    if (browseMode == QLatin1String("Record")) {
        // FitName keeps the name within the folder's name length limit; for a document "notes.txt"
        // the name is "MP3notes.txt".
        const QString name =
            FitName(QStringLiteral("MP3") + LastName(v_.files.fileName).String(), NameMaxBytes(path_));
        const Path recordingDir = JoinPath(path_, name);
        v_.recorder.SetRecordingFolder(recordingDir.String());
        v_.prompts.AskYesNo(QStringLiteral("You have selected ") + path_.String() +
                                QStringLiteral(" as the location for your sound recordings. ") +
                                QStringLiteral("You will find your sound recordings in a subdirectory there called ") +
                                name,
                            platform::ButtonsOk);
        // MakeFolder succeeds for a folder that already exists, so choosing the same place twice
        // works.
        MakeFolder(recordingDir); // an existing folder is fine
        HideBrowser();
        return;
    }
    // A name ending in the separator (the empty last entry) finds any file of the folder.
    const bool found = fullName.String().endsWith(QLatin1Char('/')) ? !OrdinaryFiles(fullName).isEmpty()
                                                                    : IsOrdinaryFile(fullName);
    const QString prompt =
        found ? QStringLiteral("Hit Enter to ") + browseMode + QLatin1Char(' ') + entry.String() +
                    QStringLiteral(" or type in your own file name and hit enter.")
              : QStringLiteral("Please type a file name and hit enter to ") + browseMode +
                    QStringLiteral(" your file within the ") + path_.String() + QStringLiteral(" directory.");
    v_.speech.QuickSay(prompt);
    // The box offers the full path. An empty answer, as from cancelling, aborts.
    QString answer = v_.prompts.ShowInputBox(prompt, QStringLiteral(" "), fullName.String());
    if (answer.isEmpty()) {
        v_.speech.QuickSay(Aborting(browseMode));
        HideBrowser();
        return;
    }
    // A relative name is taken as being inside the folder being browsed.
    if (!QDir::isAbsolutePath(answer))
        answer = path_.String() + QLatin1Char('/') + answer;
    // At the root, path_ "/" plus "/" plus "a.txt" gives "//a.txt", which this turns into
    // "/a.txt".
    answer.replace(QLatin1String("//"), QLatin1String("/"));
    // The name typed in becomes a path here; the one offered, taken as it is, is the file as
    // the folder listed it.
    const Path chosen = answer == fullName.String() ? fullName : Path(answer);
    // The document takes the name only once the file is read or written: a mistyped name must
    // not become the place the next Save writes to.
    if (mode == QLatin1String("saveas"))
        v_.files.WriteDocumentFile(chosen);
    else if (mode == QLatin1String("open") && v_.files.LoadFile(chosen))
        v_.files.NameDocument(chosen);
}

} // namespace files
