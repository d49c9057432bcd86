#pragma once
// Text files: loading a file into the document, writing the document back, the address
// index of the last load, and the File menu's New, Open, Save, Save As and
// Print commands.

#include "editor/Document.h"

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

    QString fileName;                // the current document's file; empty: none yet
    // A load is reading its file: no key, command or menu may act on a document meanwhile.
    // Set and cleared by LoadFile; Escape ends it early through CancelLoad.
    bool loading = false;
    QString loadError;               // what the last failed load said, for velnor-record
    bool loadedNotText = false;      // the last load's file does not look like text
    QHash<QString, int> addressIndex; // lower-cased first word -> first line that has it
    qsizetype recordSize;            // the loader reads the file in records of this size

    // Loads a text file into the document, replacing it; the outcome is spoken. True when the
    // document now holds the file (the caller may then name the document after it).
    bool LoadFile(const QString &path);
    // The reading part of LoadFile, for the file at path once it is open.
    bool LoadOpenedFile(QIODevice &in, const QString &path);
    // Ends a load under way; the document stays as it was before it.
    void CancelLoad() { cancelLoad_ = true; }
    // What a key, command or menu says while a load runs.
    void SayStillLoading();
    // True when the document holds edits not yet saved (the current line box included).
    bool HasUnsavedEdits();
    // Fills addressIndex from the lines of the last load, once: a second call finds nothing.
    void BuildAddressIndex();
    // Saves under fileName, or shows the browser for Save As ("SaveAs" or no name yet).
    void SaveDocument(const QString &mode = QString());
    // Writes the document to path, asking first when the file exists.
    void WriteDocumentFile(const QString &path);
    // Asks, then prints the document on the default printer.
    void PrintDocument();
    // Asks, then empties the document and the line boxes.
    void NewDocument();

    void RegisterCommands();

private:
    void BeginFileCommand();

    Velnor &v_;
    bool cancelLoad_ = false;
    quint64 savedRevision_ = 0; // the document's revision when it was last loaded or saved
    // The file the last load read, until Find Address builds its index from it.
    std::shared_ptr<const editor::FileText> loadedForIndex_;
};

// True when path names an ordinary file a directory lookup finds (hidden files are not).
bool IsOrdinaryFile(const QString &path);

} // namespace files
