#pragma once
// Text files: loading a file into the document, writing the document back, the address
// index file written during every load, and the File menu's New, Open, Save, Save As and
// Print commands.

#include "editor/TextEncoding.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QString>
#include <memory>
#include <string>

class QFile;
class Velnor;

namespace files {

class TextFiles {
public:
    explicit TextFiles(Velnor &v);
    ~TextFiles();

    QString fileName;                // the current document's file; empty: none yet
    QHash<QString, int> addressIndex; // lower-cased first word -> first line that has it
    qsizetype recordSize;            // the loader reads the file in records of this size
    bool writeAddressIndex = true;   // off where nothing looks addresses up (velnor-record)

    // Loads a text file into the document, replacing it; the outcome is spoken.
    void LoadFile(const QString &path);
    // One line read by LoadFile, as the file's bytes: into the document and the index file.
    void AddLoadedLine(QByteArrayView line);
    // Fills addressIndex from the index file the last load wrote, then deletes that file.
    void BuildAddressIndex();
    // Saves under fileName, or shows the browser for Save As ("SaveAs" or no name yet).
    void SaveDocument(const QString &mode = QString());
    // Writes the document to path, asking first when the file exists.
    void WriteDocumentFile(const QString &path);
    // Asks, then prints the document on the default printer.
    void PrintDocument();
    // Asks, then empties the document and the line boxes.
    void NewDocument();

    // Where the address index file is written: the program's folder, or the user's data
    // folder when the program's folder cannot be written (an installed program).
    QString AddressIndexPath() const { return addressIndexPath_; }

    void RegisterCommands();

private:
    void BeginFileCommand();
    bool OpenAddressIndexFile();
    void FlushAddressIndex();
    void CloseAddressIndexFile();

    Velnor &v_;
    std::unique_ptr<QFile> indexFile_;
    std::string indexBuffer_;
    QString addressIndexPath_;
    editor::TextEncoding addressIndexEncoding_ = editor::TextEncoding::Utf8;
};

// True when path names an ordinary file a directory lookup finds (hidden files are not).
bool IsOrdinaryFile(const QString &path);

} // namespace files
