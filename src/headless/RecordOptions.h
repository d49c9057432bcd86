#pragma once
// velnor-record's command line: read into RecordOptions, then checked, before anything is made
// or the speech engine is started.

#include "files/Path.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

namespace headless {

// A whole number on the command line: its value (the default when it is not given) and whether
// what was given reads as a whole number at all.
struct NumberOption {
    int value = 0;
    bool whole = true;
    bool Within(int low, int high) const { return whole && value >= low && value <= high; }
};

// What velnor-record is asked to do. The paths are made here, from names that kept their bytes
// (files::ArgumentNames).
struct RecordOptions {
    files::Path file;                // the text file or book, as given
    std::optional<files::Path> to;   // the folder; none: ./MP3 + the file's name
    bool wave = false;
    NumberOption quality{2};
    bool verseFilter = false;
    bool perBook = false;
    QString chapterPhrase;      // empty when not given
    QString voice;              // in lower case; empty: Mary
    NumberOption rate{3};
    NumberOption breath{3};
    QString format = QStringLiteral("mp3");
    std::optional<QString> title;
    std::optional<QString> author;
    std::optional<files::Path> cover;
    bool resume = false;
    std::optional<QString> language;

    // The whole book in one file (m4b, mp3-book) rather than a file per chapter.
    bool OneFile() const { return format != QLatin1String("mp3"); }
};

// How a run ends before it records: its exit code, and what it says on standard error (a
// refusal, written after "velnor-record: ") or writes to standard output (--help, --version).
struct Ending {
    int code = 0;
    QString error;
    QByteArray output;
};

// Reads the arguments (without the program's name) into *options. An Ending when the run ends
// here: an option unknown or without its value, --help, --version, not one file given.
std::optional<Ending> ParseOptions(const QStringList &arguments, RecordOptions *options);

// Refuses what parsed options cannot do: numbers out of range, a format unknown, options that do
// not go together, a file that cannot be read.
std::optional<Ending> CheckOptions(const RecordOptions &options);

} // namespace headless
