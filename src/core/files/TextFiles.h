#pragma once
// Text files: loading a file into the document, writing the document back, the address
// index of the last load, and the File menu's New, Open, Save, Save As and
// Print commands.

#include "editor/Document.h"
#include "files/DiskFiles.h"
#include "platform/BookReader.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QIODevice>
#include <QString>
#include <memory>

class Velnor;

namespace files {

class TextFiles {
public:
    explicit TextFiles(Velnor &v);
    ~TextFiles();

    Path fileName;                   // the current document's file; empty: none yet
    // A load is reading its file: no key, command or menu may act on a document meanwhile.
    // Set and cleared by LoadFile; Escape ends it early through CancelLoad.
    bool loading = false;
    QString loadError;               // what the last failed load said, for velnor-record
    bool loadedNotText = false;      // the last load's file does not look like text
    QHash<QString, int> addressIndex; // lower-cased first word -> first line that has it
    qsizetype recordSize;            // the loader reads the file in records of this size

    // Loads a text file into the document, replacing it; the outcome is spoken. True when the
    // document now holds the file (the caller may then name the document after it).
    bool LoadFile(const Path &path);
    // The reading part of LoadFile, for the file at path once it is open.
    bool LoadOpenedFile(QIODevice &in, const Path &path);
    // The book the document was read from (EPUB, HTML, Markdown, PDF); empty for text. Save
    // never writes into it.
    Path bookPath;
    // Ends a load under way; the document stays as it was before it.
    void CancelLoad() { cancelLoad_ = true; }
    // What a key, command or menu says while a load runs.
    void SayStillLoading();
    // True when the document holds edits not yet saved (the current line box included).
    bool HasUnsavedEdits();
    // The document is now the file at path: Save writes there, and a book with no title of its
    // own is named after the file.
    void NameDocument(const Path &path);
    // Lets the address index go: the program is ending.
    void ReleaseAddressIndex() { addressIndex.clear(); }
    // Fills addressIndex anew from the lines of the document's file as it was loaded (empty
    // when the document has no file).
    void BuildAddressIndex();
    // True while addressIndex is of the file the document holds now.
    bool AddressIndexIsCurrent() const;
    // Saves under fileName, or shows the browser for Save As ("SaveAs" or no name yet).
    void SaveDocument(const QString &mode = QString());
    // Writes the document to path, asking first when the file exists, when it has changed on
    // disk since it was opened, and before changing its encoding.
    void WriteDocumentFile(const Path &path);
    // Asks, then prints the document on the default printer.
    void PrintDocument();
    // Asks, then empties the document and the line boxes.
    void NewDocument();

    void RegisterCommands();

private:
    void BeginFileCommand();
    // LoadFile for a book: read whole, turned into lines by the book reader, and kept only
    // when all of it could be read.
    bool LoadBook(QIODevice &in, const Path &path, platform::BookFormat format);
    // Fails a load with a sentence said aloud.
    bool FailLoad(const QString &sentence);
    // The document just loaded shown from its first line, or empty boxes for an empty one.
    void ShowFromTheTop();
    // Ctrl+S on a book: asks for a text file's name, offering the book's name with .txt.
    void SaveBookAsText();
    // True when the user agrees to write over path although it changed since it was opened.
    bool MayOverwriteChanged(const Path &path);
    // True when the document's lines fit its encoding, or the user agrees to UTF-8.
    bool MayChangeEncoding(const editor::Document &doc);

    Velnor &v_;
    bool cancelLoad_ = false;
    quint64 savedRevision_ = 0; // the document's revision when it was last loaded or saved
    // The file addressIndex was built from, and how many lines it had then.
    std::weak_ptr<const editor::FileText> indexedFile_;
    int indexedLines_ = -1;
    // The file last opened or saved, as it was then.
    Path openedPath_;
    DiskStamp openedStamp_;
};

// True when path names an ordinary file a directory lookup finds (hidden files are not).
bool IsOrdinaryFile(const Path &path);

} // namespace files
