#include "files/TextFiles.h"

#include "app/Velnor.h"
#include "files/TextReader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace files {

namespace {

const char *const kNoFileName = "No file name was given, nevermind. ";
const char *const kCantFind = "I can't find the file called ";
const char *const kCantOpen = "I can't open the file called ";
const char *const kOpening = "Opening file";
const char *const kLoaded = "File is loaded";
const char *const kThousandLines = " thousand lines";
const char *const kOverwrite = "Overwrite existing file?";
const char *const kAbortingSave = "aborting save operation";
const char *const kAlreadyExists = " already exists, would you like to overwrite it?";
const char *const kPrintQuestion = "Would you like to print this text onto your printer?";
const char *const kEraseQuestion = "Do you want to erase this text file and start over?";
const char *const kNotErased = "The file has not been erased.";
const char *const kSaveFirstQuestion = "Do you want to save your existing file?";
const char *const kAbortingNew = "aborting Make New";
const char *const kIndexFileName = "VNAddress.txt";

QString Text(const char *s) { return QString::fromLatin1(s); }

// Spaces only, at both ends: tabs belong to the text.
QString TrimSpaces(const QString &s)
{
    qsizetype b = 0, e = s.size();
    while (b < e && s[b] == QLatin1Char(' '))
        ++b;
    while (e > b && s[e - 1] == QLatin1Char(' '))
        --e;
    return s.mid(b, e - b);
}

constexpr qsizetype kIndexFlushAt = 64 * 1024;

} // namespace

bool IsOrdinaryFile(const QString &path)
{
    const QFileInfo info(path);
    return info.isFile() && !info.fileName().startsWith(QLatin1Char('.'));
}

TextFiles::TextFiles(Velnor &v) : recordSize(kRecordSize), v_(v) {}

TextFiles::~TextFiles() = default;

void TextFiles::RegisterCommands()
{
    v_.RegisterCommand(QStringLiteral("mnuFileNew"), [this] {
        BeginFileCommand();
        NewDocument();
    });
    v_.RegisterCommand(QStringLiteral("mnuFleOpen"), [this] {
        v_.browser.browseMode.clear();
        BeginFileCommand();
        v_.browser.ShowOpenBrowser();
    });
    v_.RegisterCommand(QStringLiteral("mnuFileSave"), [this] {
        v_.browser.browseMode.clear();
        BeginFileCommand();
        SaveDocument();
    });
    v_.RegisterCommand(QStringLiteral("mnuFileSaveAs"), [this] {
        v_.browser.browseMode.clear();
        BeginFileCommand();
        SaveDocument(QStringLiteral("SaveAs"));
    });
    v_.RegisterCommand(QStringLiteral("mnuFilePrint"), [this] {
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

void TextFiles::LoadFile(const QString &path)
{
    v_.browser.HideBrowser();
    if (TrimSpaces(path).isEmpty()) {
        v_.speech.SystemSay(Text(kNoFileName));
        return;
    }
    if (!IsOrdinaryFile(path)) {
        v_.speech.SystemSay(Text(kCantFind) + path);
        return;
    }
    v_.speech.QuickSay(Text(kOpening));
    OpenAddressIndexFile();
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly)) {
        v_.speech.SystemSay(Text(kCantOpen) + path);
        CloseAddressIndexFile();
        return;
    }
    // A file of 0 bytes opens fine and loads as an empty document.
    editor::Document &doc = v_.editor.lines;
    doc.Clear();
    doc.SetEncoding(editor::TextEncoding::Utf8);
    LineSplitter splitter([this](QByteArrayView line) { AddLoadedLine(line); });
    QByteArray record(qMax<qsizetype>(1, recordSize), Qt::Uninitialized);
    for (;;) {
        // Lines already loaded decode right if a key handler shows one meanwhile.
        if (!splitter.Utf8().ValidSoFar())
            doc.SetEncoding(editor::TextEncoding::Windows1252);
        v_.window.ProcessEvents();
        const qint64 got = in.read(record.data(), record.size());
        if (got <= 0)
            break;
        splitter.FeedRecord(record.constData(), got);
    }
    in.close();
    splitter.Finish();
    const auto encoding =
        splitter.Utf8().Valid() ? editor::TextEncoding::Utf8 : editor::TextEncoding::Windows1252;
    doc.SetEncoding(encoding);
    addressIndexEncoding_ = encoding;
    CloseAddressIndexFile();
    v_.speech.QuickSay(Text(kLoaded));
    if (doc.IsEmpty()) {
        // Nothing to show: the boxes must not keep the previous document's lines.
        v_.window.Text1().SetText(QString());
        v_.window.Text2().SetText(QString());
        v_.window.Text3().SetText(QString());
        v_.editor.currentLine = 1;
        return;
    }
    v_.editor.GoToLine(1);
}

void TextFiles::AddLoadedLine(QByteArrayView line)
{
    v_.editor.lines.AppendBytes(line);
    if (!indexFile_)
        return;
    const QByteArrayView word = FirstWord(line);
    indexBuffer_.append(word.data(), static_cast<size_t>(word.size()));
    indexBuffer_.append("\r\n", 2);
    if (indexBuffer_.size() >= kIndexFlushAt)
        FlushAddressIndex();
}

bool TextFiles::OpenAddressIndexFile()
{
    CloseAddressIndexFile();
    if (!writeAddressIndex) {
        addressIndexPath_.clear();
        return false;
    }
    QStringList folders{v_.appDir};
    const QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (!data.isEmpty())
        folders << data;
    for (const QString &folder : folders) {
        if (folder.isEmpty())
            continue;
        QDir().mkpath(folder);
        auto file = std::make_unique<QFile>(QDir(folder).filePath(Text(kIndexFileName)));
        if (file->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            addressIndexPath_ = file->fileName();
            indexFile_ = std::move(file);
            return true;
        }
    }
    // Without an index file the load goes on; Find Address then finds nothing.
    addressIndexPath_.clear();
    return false;
}

void TextFiles::FlushAddressIndex()
{
    if (indexFile_ && !indexBuffer_.empty())
        indexFile_->write(indexBuffer_.data(), static_cast<qint64>(indexBuffer_.size()));
    indexBuffer_.clear();
}

void TextFiles::CloseAddressIndexFile()
{
    FlushAddressIndex();
    indexFile_.reset();
    indexBuffer_ = std::string();
}

void TextFiles::BuildAddressIndex()
{
    if (addressIndexPath_.isEmpty())
        return;
    QFile in(addressIndexPath_);
    if (!in.open(QIODevice::ReadOnly))
        return;
    int n = 0;
    while (!in.atEnd()) {
        ++n;
        if (n % 10000 == 0)
            v_.speech.SystemSay(QString::number(n / 1000) + Text(kThousandLines));
        QByteArray line = in.readLine();
        while (line.endsWith('\n') || line.endsWith('\r'))
            line.chop(1);
        const QString key = editor::Decode(line, addressIndexEncoding_).toLower();
        if (!addressIndex.contains(key))
            addressIndex.insert(key, n);
    }
    in.close();
    in.remove();
    addressIndexPath_.clear();
}

// --- saving ----------------------------------------------------------------------------

void TextFiles::SaveDocument(const QString &mode)
{
    if (fileName.isEmpty() || mode == QLatin1String("SaveAs")) {
        v_.browser.ShowSaveAsBrowser();
        return;
    }
    v_.browser.browseMode = QStringLiteral("Save");
    if (QFileInfo::exists(fileName) &&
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
    if (QFileInfo::exists(path) &&
        v_.prompts.AskYesNo(QStringLiteral("The file called ") + path + Text(kAlreadyExists),
                            platform::ButtonsYesNo) == platform::AnswerNo)
        return;
    // Written beside the old file and renamed over it only once complete and on disk, so a
    // failing write (disk full, no permission, folder gone) leaves the old file as it was.
    QSaveFile out(path);
    const editor::Document &doc = v_.editor.lines;
    if (!out.open(QIODevice::WriteOnly) || !WriteLines(doc, WriteEncoding(doc), out) || !out.commit()) {
        out.cancelWriting();
        v_.speech.SystemSay(Text(kCantOpen) + path);
        return;
    }
    fileName = path;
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
}

} // namespace files
