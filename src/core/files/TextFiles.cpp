#include "files/TextFiles.h"
#include "menus/MenuItems.h"

#include "app/Velnor.h"
#include "speech/Text.h"
#include "editor/TextColumns.h"
#include "files/BookFormats.h"
#include "files/TextReader.h"

#include <QDir>
#include <QFile>
#include <algorithm>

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
const char *const kBookTooBig = "This book is too big for Velnor to read.";
const char *const kBookHasNoText = "This book has no text to read.";
const char *const kSaveBookPrompt = "Please type a file name and hit enter to Save your file within the %1 directory.";
const char *const kAbortingBookSave = "aborting Save operation.";
const char *const kNotIntoBook = "Velnor does not write into a book. Please give the text file another name.";
// A book is read whole before it is turned into lines: a bound that no real book comes near.
constexpr qint64 kMaxBookBytes = qint64(1) << 30;
constexpr qint64 kBookRecord = qint64(1) << 20;

using speech::Text;

} // namespace

// The stat has the path's bytes at hand; the name is looked at in them too.
bool IsOrdinaryFile(const Path &path) { return IsFile(path) && !LastName(path).Bytes().startsWith('.'); }

TextFiles::TextFiles(Velnor &v) : recordSize(kRecordSize), v_(v) {}

TextFiles::~TextFiles() = default;

void TextFiles::RegisterCommands()
{
    v_.RegisterCommand(QString::fromLatin1(menus::item::FileNew), [this] {
        BeginFileCommand();
        NewDocument();
    });
    v_.RegisterCommand(QString::fromLatin1(menus::item::FleOpen), [this] {
        v_.browser.SetBrowseMode(QString());
        BeginFileCommand();
        v_.browser.ShowOpenBrowser();
    });
    v_.RegisterCommand(QString::fromLatin1(menus::item::FileSave), [this] {
        v_.browser.SetBrowseMode(QString());
        BeginFileCommand();
        SaveDocument();
    });
    v_.RegisterCommand(QString::fromLatin1(menus::item::FileSaveAs), [this] {
        v_.browser.SetBrowseMode(QString());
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

// The path is handed to every call as it is, so that its bytes and its string are each worked
// out at most once.
bool TextFiles::LoadFile(const Path &path)
{
    v_.browser.HideBrowser();
    loadError.clear();
    loadedNotText = false;
    if (loading)
        return false; // one load at a time
    if (editor::TrimSpaces(path.String()).isEmpty()) {
        loadError = Text(kNoFileName);
        v_.speech.SystemSay(loadError);
        return false;
    }
    if (!IsOrdinaryFile(path)) {
        loadError = Text(kCantFind) + path.String();
        v_.speech.SystemSay(loadError);
        return false;
    }
    v_.speech.QuickSay(Text(kOpening));
    QFile in;
    // Unbuffered: the records go from the system straight into the document.
    if (!OpenFile(in, path, QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        loadError = Text(kCantOpen) + path.String();
        v_.speech.SystemSay(loadError);
        return false;
    }
    // How the file was when opened: a later Save asks before writing over another program's
    // changes. Only a load that is kept names the file so.
    const DiskStamp stamp = StampOfOpenFile(in.handle());
    const QByteArray head = in.read(kSniffBytes);
    const Sniffed kind = SniffFormat(head, LastName(path).String());
    if (!kind.error.isEmpty())
        return FailLoad(kind.error);
    if (!in.seek(0)) {
        loadError = Text(kCantOpen) + path.String();
        v_.speech.SystemSay(loadError);
        return false;
    }
    const bool book = kind.format != platform::BookFormat::Text && v_.bookReader;
    if (!(book ? LoadBook(in, path, kind.format) : LoadOpenedFile(in, path)))
        return false;
    openedPath_ = CanonicalPath(path);
    openedStamp_ = stamp;
    return true;
}

bool TextFiles::LoadOpenedFile(QIODevice &in, const Path &path)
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
        loadError = QString::fromLatin1(kCouldNotReadAll).arg(path.String(), read.error);
        v_.speech.SystemSay(loadError);
        return false;
    }
    editor::Document &doc = v_.editor.lines;
    doc = std::move(fresh);
    savedRevision_ = doc.Revision();
    v_.book = {};
    bookPath = Path();
    loadedNotText = !read.file->LooksLikeText();
    v_.speech.QuickSay(Text(loadedNotText ? kLoadedNotText : kLoaded));
    ShowFromTheTop();
    return true;
}

void TextFiles::ShowFromTheTop()
{
    if (v_.editor.lines.IsEmpty()) {
        // Nothing to show: the boxes must not keep the previous document's lines.
        v_.editor.ShowNoLines();
        return;
    }
    v_.editor.GoToLine(1);
}

bool TextFiles::FailLoad(const QString &sentence)
{
    loadError = sentence;
    v_.speech.SystemSay(loadError);
    return false;
}

bool TextFiles::LoadBook(QIODevice &in, const Path &path, platform::BookFormat format)
{
    if (in.size() > kMaxBookBytes)
        return FailLoad(Text(kBookTooBig));
    // Read whole while keys are answered ("Still loading") and Escape can stop it, as a long
    // text file's load is; the document stays as it was until the whole book is in.
    loading = true;
    cancelLoad_ = false;
    const auto keepGoing = [this] {
        v_.window.ProcessEvents();
        return !(cancelLoad_ || v_.ending);
    };
    QByteArray bytes;
    bytes.reserve(static_cast<qsizetype>(in.size()));
    bool stopped = false;
    QString readError;
    while (!in.atEnd()) {
        const QByteArray record = in.read(kBookRecord);
        if (record.isEmpty()) {
            readError = in.errorString();
            break;
        }
        bytes += record;
        if (bytes.size() > kMaxBookBytes) {
            readError = Text(kBookTooBig);
            break;
        }
        if (!keepGoing()) {
            stopped = true;
            break;
        }
    }
    in.close();
    platform::Book book;
    if (!stopped && readError.isEmpty())
        book = v_.bookReader->Read(bytes, format, keepGoing);
    loading = false;
    if (stopped || book.stopped) {
        if (!v_.ending)
            v_.speech.SystemSay(Text(kLoadStopped));
        loadError = Text(kLoadStopped);
        return false;
    }
    if (!readError.isEmpty())
        return FailLoad(QString::fromLatin1(kCouldNotReadAll).arg(path.String(), readError));
    if (!book.error.isEmpty())
        return FailLoad(book.error);

    // The book's lines become a file's lines, as if typed in and saved as UTF-8; its marks are
    // kept by those lines' numbers. A line the reader left empty or broken is mended here, so a
    // mark never lands on the wrong line.
    QByteArray text;
    std::vector<int> fileLine(static_cast<size_t>(book.lines.size()), -1);
    int count = 0;
    for (qsizetype i = 0; i < book.lines.size(); ++i) {
        QString line = book.lines.at(i);
        line.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
        if (line.isEmpty())
            continue;
        text += line.toUtf8();
        text += '\n';
        fileLine[static_cast<size_t>(i)] = count++;
    }
    // A web page or a Markdown note with nothing to read (markup or front matter alone) opens
    // empty, as an empty text file does; an EPUB or a PDF without a word is refused.
    const bool mayBeEmpty = format == platform::BookFormat::Markdown || format == platform::BookFormat::Html;
    if (count == 0 && !mayBeEmpty)
        return FailLoad(Text(kBookHasNoText));
    auto marks = std::make_shared<editor::BookMarks>();
    for (const int line : book.chapterLines)
        if (line >= 0 && line < book.lines.size() && fileLine[static_cast<size_t>(line)] >= 0)
            marks->chapterLines.push_back(fileLine[static_cast<size_t>(line)]);
    std::sort(marks->chapterLines.begin(), marks->chapterLines.end());
    for (const platform::BookLanguageSpan &passage : book.languages)
        if (passage.line >= 0 && passage.line < book.lines.size() && fileLine[static_cast<size_t>(passage.line)] >= 0)
            marks->languages[fileLine[static_cast<size_t>(passage.line)]].push_back(passage.span);

    editor::Document &doc = v_.editor.lines;
    doc.Load(text);
    doc.SetBookMarks(std::move(marks));
    savedRevision_ = doc.Revision();
    v_.book = book.info;
    bookPath = AbsolutePath(path); // the same book by whatever name it was opened
    loadedNotText = false;
    v_.speech.QuickSay(Text(kLoaded));
    ShowFromTheTop();
    return true;
}

void TextFiles::SayStillLoading() { v_.speech.QuickSay(Text(kStillLoading)); }

void TextFiles::NameDocument(const Path &path)
{
    fileName = path;
    if (v_.book.title.trimmed().isEmpty()) // a book names itself
        v_.book.title = reader::BookTitleFromFileName(path.String());
}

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
    if (!bookPath.IsEmpty() && mode != QLatin1String("SaveAs")) {
        SaveBookAsText();
        return;
    }
    if (fileName.IsEmpty() || mode == QLatin1String("SaveAs")) {
        v_.browser.ShowSaveAsBrowser();
        return;
    }
    v_.browser.SetBrowseMode(QStringLiteral("Save"));
    if (Exists(fileName) &&
        v_.prompts.AskYesNo(Text(kOverwrite), platform::ButtonsYesNo) == platform::AnswerNo) {
        v_.speech.QuickSay(Text(kAbortingSave));
        v_.browser.HideBrowser();
        return;
    }
    WriteDocumentFile(fileName);
}

void TextFiles::SaveBookAsText()
{
    const Path folder = FolderOf(bookPath);
    QString name = LastName(bookPath).String();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot > 0)
        name.truncate(dot);
    const QString prompt = QString::fromLatin1(kSaveBookPrompt).arg(folder.String());
    v_.speech.QuickSay(prompt);
    const QString offered = JoinPath(folder, name + QStringLiteral(".txt")).String();
    const QString answer = v_.prompts.ShowInputBox(prompt, QStringLiteral(" "), offered);
    if (answer.isEmpty()) {
        v_.speech.QuickSay(Text(kAbortingBookSave));
        return;
    }
    // The name typed in becomes a path here.
    WriteDocumentFile(QDir::isAbsolutePath(answer) ? Path(answer) : JoinPath(folder, answer));
}

void TextFiles::WriteDocumentFile(const Path &path)
{
    v_.browser.HideBrowser();
    // A book that is no longer there has no name to keep free (and a new file none to match).
    const Path book = bookPath.IsEmpty() ? Path() : CanonicalPath(bookPath);
    if (!book.IsEmpty() && CanonicalPath(path) == book) {
        v_.speech.SystemSay(Text(kNotIntoBook));
        return;
    }
    if (Exists(path) &&
        v_.prompts.AskYesNo(QStringLiteral("The file called ") + path.String() + Text(kAlreadyExists),
                            platform::ButtonsYesNo) == platform::AnswerNo)
        return;
    if (!MayOverwriteChanged(path))
        return;
    const editor::Document &doc = v_.editor.lines;
    if (!MayChangeEncoding(doc))
        return;
    const editor::TextEncoding encoding = WriteEncoding(doc);
    if (!SaveFile(path, [&](QIODevice &out) { return WriteLines(doc, encoding, out); })) {
        v_.speech.SystemSay(Text(kCantOpen) + path.String());
        return;
    }
    const QString before = v_.speech.CurrentDocument();
    fileName = path;
    bookPath = Path(); // the document is this text file's from now on
    // A reading language chosen for the document stays with it under its new name.
    v_.speech.FollowRenamedDocument(before);
    savedRevision_ = doc.Revision();
    // What is on disk now is what Velnor wrote: the next save asks nothing more.
    openedPath_ = CanonicalPath(path);
    openedStamp_ = StampOf(path);
}

bool TextFiles::MayOverwriteChanged(const Path &path)
{
    if (!openedStamp_.IsValid() || CanonicalPath(path) != openedPath_)
        return true;
    const DiskStamp now = StampOf(path);
    if (!now.IsValid() || now == openedStamp_)
        return true;
    return v_.prompts.AskYesNo(path.String() + Text(kChangedOnDisk), platform::ButtonsYesNo) == platform::AnswerYes;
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
    v_.editor.ShowNoLines();
    v_.editor.lines.Clear();
    // A new document is nobody's file yet: the first save asks for its name.
    fileName = Path();
    bookPath = Path();
    v_.book = {};
    savedRevision_ = v_.editor.lines.Revision();
}

} // namespace files
