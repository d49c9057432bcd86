#pragma once
// A file's path, made once where a name comes into the program (the command line, a folder
// listing, the browser, a name typed in an input box, velnor-record's arguments) and passed on
// as it is. It holds the bytes the disk has, the program's string for it (FileNames.h: a byte
// that is not UTF-8 carried as U+DC80..U+DCFF) and the form shown and spoken ("café.txt"). It
// is made from one of the first two; the others are worked out (FileNames.h's functions) the
// first time they are asked for and kept, shared by every copy, so that no disk call and no
// message turns the name over again.
//
// As std::filesystem::path is made from a string and gives its string, a Path is made from the
// program's string of a name, so that a made-up name is passed as it is, and passes for that
// string where one is taken.

#include <QByteArray>
#include <QString>
#include <memory>

namespace files {

struct PathForms; // what a path and its copies hold

class Path {
public:
    Path() = default;
    // A name as the program carries it: made up, typed, or read by Qt.
    Path(QString name);
    // A name as the disk has it.
    static Path FromBytes(QByteArray bytes);

    // The bytes, for the system's calls.
    const QByteArray &Bytes() const;
    // The program's string, for Qt's strings and lists and for what is said.
    const QString &String() const;
    // As shown and spoken (ReadableName): each byte that is not UTF-8 as its letter.
    const QString &Readable() const;
    bool IsEmpty() const;

    operator const QString &() const { return String(); }

    // The same file name: the same bytes.
    friend bool operator==(const Path &a, const Path &b) { return a.Bytes() == b.Bytes(); }
    friend bool operator==(const Path &a, const QString &b) { return a.String() == b; }

    // A path made of one or two others by what is written once for either form (a cut at the
    // last separator, a join): worked on each form they all have by now, so that nothing is
    // turned over for it; on the bytes when they have no form in common.
    using BytesPart = QByteArray (*)(const QByteArray &);
    using StringPart = QString (*)(const QString &);
    using BytesJoin = QByteArray (*)(const QByteArray &, const QByteArray &);
    using StringJoin = QString (*)(const QString &, const QString &);
    static Path Derived(const Path &from, BytesPart onBytes, StringPart onString);
    static Path Derived(const Path &a, const Path &b, BytesJoin onBytes, StringJoin onString);

    // How many times a path's bytes or string has been worked out from the other in this
    // process; the tests count with it that a path is turned over once.
    static qint64 Conversions();

private:
    explicit Path(std::shared_ptr<PathForms> forms);

    std::shared_ptr<PathForms> forms_; // null: the empty path
};

} // namespace files
