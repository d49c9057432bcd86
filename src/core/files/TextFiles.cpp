#include "files/TextFiles.h"
#include "menus/MenuItems.h"

#include "app/Velnor.h"
#include "speech/Text.h"
#include "editor/TextColumns.h"
#include "files/TextReader.h"

#include <QFile>

namespace files {

namespace {

const char *const kNoFileName = "No file name was given, nevermind. ";
const char *const kCantFind = "I can't find the file called ";
const char *const kCantOpen = "I can't open the file called ";
const char *const kOpening = "Opening file";
const char *const kLoaded = "File is loaded";
const char *const kLoadedNotText = "File is loaded, but it does not look like text.";
const char *const kStillLoading = "Still loading. Escape stops the loading.";
const char *const kLoadStopped = "Loading stopped. Your document is as it was.";
const char *const kCouldNotReadAll = "Velnor could not read all of %1: %2. The file was not opened.";
const char *const kThousandLines = " thousand lines";
const char *const kOverwrite = "Overwrite existing file?";
const char *const kAbortingSave = "aborting save operation";
const char *const kAlreadyExists = " already exists, would you like to overwrite it?";
const char *const kChangedOnDisk = " has changed on disk since Velnor opened it. Overwrite it?";
const char *const kEncodingIs1252 = "This file is Windows-1252, and ";
const char *const kNeedsUtf8 = " needs UTF-8. Save it as UTF-8?";
const char *const kPrintQuestion = "Would you like to print this text onto your printer?";
const char *const kEraseQuestion = "Do you want to erase this text file and start over?";
const char *const kNotErased = "The file has not been erased.";
const char *const kSaveFirstQuestion = "Do you want to save your existing file?";
const char *const kAbortingNew = "aborting Make New";

using speech::Text;

} // namespace

bool IsOrdinaryFile(const QString &path) { return IsFile(path) && !LastName(path).startsWith(QLatin1Char('.')); }

TextFiles::TextFiles(Velnor &v) : recordSize(kRecordSize), v_(v) {}

TextFiles::~TextFiles() = default;

void TextFiles::RegisterCommands()
{
    v_.RegisterCommand(QString::fromLatin1(menus::item::FileNew), [this] {
        BeginFileCommand();
        NewDocument();
    });
    v_.RegisterCommand(QString::fromLatin1(menus::item::FleOpen), [this] {
        v_.browser.browseMode.clear();
        BeginFileCommand();
        v_.browser.ShowOpenBrowser();
    });
    v_.RegisterCommand(QString::fromLatin1(menus::item::FileSave), [this] {
        v_.browser.browseMode.clear();
        BeginFileCommand();
        SaveDocument();
    });
    v_.RegisterCommand(QString::fromLatin1(menus::item::FileSaveAs), [this] {
        v_.browser.browseMode.clear();
        BeginFileCommand();
        SaveDocument(QStringLiteral("SaveAs"));
    });
    v_.RegisterCommand(QString::fromLatin1(menus::item::FilePrint), [this] {
        BeginFileCommand();
        PrintDocument();
    });
}

void TextFiles::BeginFileCommand()
{
    v_.menus.BeginMenuCommand();
    v_.editor.EnsureFirstLine();
    v_.editor.StoreCurrentLine();
}

// --- loading ---------------------------------------------------------------------------

bool TextFiles::LoadFile(const QString &path)
{
    v_.browser.HideBrowser();
    loadError.clear();
    loadedNotText = false;
    if (loading)
        return false; // one load at a time
    if (editor::TrimSpaces(path).isEmpty()) {
        loadError = Text(kNoFileName);
        v_.speech.SystemSay(loadError);
        return false;
    }
    if (!IsOrdinaryFile(path)) {
        loadError = Text(kCantFind) + path;
        v_.speech.SystemSay(loadError);
        return false;
    }
    v_.speech.QuickSay(Text(kOpening));
    QFile in;
    // Unbuffered: the records go from the system straight into the document.
    if (!OpenFile(in, path, QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        loadError = Text(kCantOpen) + path;
        v_.speech.SystemSay(loadError);
        return false;
    }
    // How the file was when opened: a later Save asks before writing over another program's
    // changes. Only a load that is kept names the file so.
    const DiskStamp stamp = StampOfOpenFile(in.handle());
    if (!LoadOpenedFile(in, path))
        return false;
    openedPath_ = CanonicalPath(path);
    openedStamp_ = stamp;
    return true;
}

bool TextFiles::LoadOpenedFile(QIODevice &in, const QString &path)
{
    // The file is read beside the document and takes its place only when all of it is in: a
    // failing disk or an Escape leaves the document, and what a save would write, as it was.
    // A file of 0 bytes opens fine and loads as an empty document.
    editor::Document fresh;
    loading = true;
    cancelLoad_ = false;
    const ReadOutcome read = ReadDocument(
        in, recordSize, [this] { v_.window.ProcessEvents(); }, fresh, [this] { return cancelLoad_ || v_.ending; });
    loading = false;
    in.close();
    if (read.stopped) {
        if (!v_.ending)
            v_.speech.SystemSay(Text(kLoadStopped));
        loadError = Text(kLoadStopped);
        return false;
    }
    if (!read.file) {
        loadError = QString::fromLatin1(kCouldNotReadAll).arg(path, read.error);
        v_.speech.SystemSay(loadError);
        return false;
    }
    editor::Document &doc = v_.editor.lines;
    doc = std::move(fresh);
    savedRevision_ = doc.Revision();
    loadedNotText = !read.file->LooksLikeText();
    v_.speech.QuickSay(Text(loadedNotText ? kLoadedNotText : kLoaded));
    if (doc.IsEmpty()) {
        // Nothing to show: the boxes must not keep the previous document's lines.
        v_.window.Text1().SetText(QString());
        v_.window.Text2().SetText(QString());
        v_.window.Text3().SetText(QString());
        v_.editor.currentLine = 1;
        return true;
    }
    v_.editor.GoToLine(1);
    return true;
}

void TextFiles::SayStillLoading() { v_.speech.QuickSay(Text(kStillLoading)); }

bool TextFiles::HasUnsavedEdits()
{
    if (!v_.reader.readingActive) // the box holds the current line's text only while not reading
        v_.editor.StoreCurrentLine();
    const editor::Document &doc = v_.editor.lines;
    if (doc.Revision() == savedRevision_)
        return false;
    // A document with nothing in it has nothing to lose.
    return !(doc.IsEmpty() || (doc.Count() == 1 && doc.Line(1).isEmpty()));
}

// The index is made from the file's lines as they were loaded, which the document keeps, so
// it needs no file of its own: each running Velnor has its own, and nothing is left behind.
void TextFiles::BuildAddressIndex()
{
    const std::shared_ptr<const editor::FileText> file = v_.editor.lines.File();
    addressIndex.clear();
    indexedFile_ = file;
    indexedLines_ = file ? file->Count() : 0;
    if (!file)
        return;
    const editor::TextEncoding encoding = file->Encoding();
    for (int n = 1; n <= file->Count(); ++n) {
        if (n % 10000 == 0)
            v_.speech.SystemSay(QString::number(n / 1000) + Text(kThousandLines));
        const QString key = AddressKey(file->LineBytes(n - 1), encoding);
        if (!addressIndex.contains(key))
            addressIndex.insert(key, n);
    }
}

// Another file loaded, the document emptied by New, or the file still loading since the
// index was built: it is out of date.
bool TextFiles::AddressIndexIsCurrent() const
{
    const std::shared_ptr<const editor::FileText> file = v_.editor.lines.File();
    return indexedFile_.lock() == file && indexedLines_ == (file ? file->Count() : 0);
}

// --- saving ----------------------------------------------------------------------------

void TextFiles::SaveDocument(const QString &mode)
{
    if (fileName.isEmpty() || mode == QLatin1String("SaveAs")) {
        v_.browser.ShowSaveAsBrowser();
        return;
    }
    v_.browser.browseMode = QStringLiteral("Save");
    if (Exists(fileName) &&
        v_.prompts.AskYesNo(Text(kOverwrite), platform::ButtonsYesNo) == platform::AnswerNo) {
        v_.speech.QuickSay(Text(kAbortingSave));
        v_.browser.HideBrowser();
        return;
    }
    WriteDocumentFile(fileName);
}

void TextFiles::WriteDocumentFile(const QString &path)
{
    v_.browser.HideBrowser();
    if (Exists(path) &&
        v_.prompts.AskYesNo(QStringLiteral("The file called ") + path + Text(kAlreadyExists),
                            platform::ButtonsYesNo) == platform::AnswerNo)
        return;
    if (!MayOverwriteChanged(path))
        return;
    const editor::Document &doc = v_.editor.lines;
    if (!MayChangeEncoding(doc))
        return;
    const editor::TextEncoding encoding = WriteEncoding(doc);
    if (!SaveFile(path, [&](QIODevice &out) { return WriteLines(doc, encoding, out); })) {
        v_.speech.SystemSay(Text(kCantOpen) + path);
        return;
    }
    fileName = path;
    savedRevision_ = doc.Revision();
    // What is on disk now is what Velnor wrote: the next save asks nothing more.
    openedPath_ = CanonicalPath(path);
    openedStamp_ = StampOf(path);
}

bool TextFiles::MayOverwriteChanged(const QString &path)
{
    if (!openedStamp_.IsValid() || CanonicalPath(path) != openedPath_)
        return true;
    const DiskStamp now = StampOf(path);
    if (!now.IsValid() || now == openedStamp_)
        return true;
    return v_.prompts.AskYesNo(path + Text(kChangedOnDisk), platform::ButtonsYesNo) == platform::AnswerYes;
}

bool TextFiles::MayChangeEncoding(const editor::Document &doc)
{
    const QString misfit = doc.FirstMisfit(doc.Encoding());
    if (misfit.isEmpty())
        return true;
    return v_.prompts.AskYesNo(Text(kEncodingIs1252) + misfit + Text(kNeedsUtf8), platform::ButtonsYesNo) ==
           platform::AnswerYes;
}

// --- print and new ---------------------------------------------------------------------

void TextFiles::PrintDocument()
{
    if (v_.prompts.AskYesNo(Text(kPrintQuestion), platform::ButtonsYesNo) == platform::AnswerNo)
        return;
    const editor::Document &doc = v_.editor.lines;
    QString text;
    for (int n = 1; n <= doc.Count(); ++n)
        text += doc.Line(n) + QStringLiteral("\r\n");
    v_.window.PrintText(text);
}

void TextFiles::NewDocument()
{
    if (v_.prompts.AskYesNo(Text(kEraseQuestion), platform::ButtonsYesNo) != platform::AnswerYes) {
        v_.speech.SystemSay(Text(kNotErased));
        return;
    }
    if (v_.prompts.AskYesNo(Text(kSaveFirstQuestion), platform::ButtonsYesNoCancel) == platform::AnswerYes) {
        v_.speech.QuickSay(Text(kAbortingNew));
        return;
    }
    v_.window.Text1().SetText(QString());
    v_.window.Text2().SetText(QString());
    v_.window.Text3().SetText(QString());
    v_.editor.lines.Clear();
    v_.editor.currentLine = 1;
    // A new document is nobody's file yet: the first save asks for its name.
    fileName.clear();
    savedRevision_ = v_.editor.lines.Revision();
}

} // namespace files
