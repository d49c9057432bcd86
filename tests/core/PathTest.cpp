// A path's three forms, and the paths made from it (its folder, its last name, a join), whichever
// form it was made from.
#include "QtPrinters.h"
#include "files/DiskFiles.h"
#include "files/FileNames.h"
#include "files/Path.h"

#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace {

using files::Path;

// The character that carries a byte which is not UTF-8.
QString Esc(unsigned char byte) { return QString(QChar(static_cast<char16_t>(0xDC00 + byte))); }

// A path made from its bytes (a listing, the command line) and from its string (a typed name).
std::vector<std::pair<const char *, Path>> BothWays(const QByteArray &bytes)
{
    return {{"from its bytes", Path::FromBytes(bytes)}, {"from its string", Path(files::NameFromBytes(bytes))}};
}

// Add a row for every path that went wrong.
TEST(Path, ItsFormsItsFolderAndItsLastName)
{
    const QString e = QStringLiteral("\u00e9");
    const QString card = QString::fromUcs4(U"\U0001F0A1"); // its low surrogate is U+DCA1
    const struct {
        const char *label;
        QByteArray bytes;
        QString string;   // as the program carries it
        QString readable; // as it is shown and spoken
        QByteArray folder;
        QByteArray last;
    } rows[] = {
        {"plain", "/home/ann/notes.txt", QStringLiteral("/home/ann/notes.txt"), QStringLiteral("/home/ann/notes.txt"),
         "/home/ann", "notes.txt"},
        {"a byte that is not UTF-8", "/texts/caf\xE9.txt", QStringLiteral("/texts/caf") + Esc(0xE9) + QStringLiteral(".txt"),
         QStringLiteral("/texts/caf") + e + QStringLiteral(".txt"), "/texts", "caf\xE9.txt"},
        {"not UTF-8 in the folder, UTF-8 in the name", "/d\xFF/b\xC3\xBC" "cher",
         QStringLiteral("/d") + Esc(0xFF) + QStringLiteral("/b\u00fccher"), QStringLiteral("/d\u00ff/b\u00fccher"),
         "/d\xFF", "b\xC3\xBC" "cher"},
        {"a character beyond 16 bits whose low half looks like a carried byte", "/x/\xF0\x9F\x82\xA1",
         QStringLiteral("/x/") + card, QStringLiteral("/x/") + card, "/x", "\xF0\x9F\x82\xA1"},
        {"in the root", "/caf\xE9", QStringLiteral("/caf") + Esc(0xE9), QStringLiteral("/caf") + e, "/", "caf\xE9"},
        {"the root", "/", QStringLiteral("/"), QStringLiteral("/"), "/", ""},
        {"a name alone", "caf\xE9", QStringLiteral("caf") + Esc(0xE9), QStringLiteral("caf") + e, ".", "caf\xE9"},
    };
    for (const auto &r : rows) {
        for (const auto &[how, path] : BothWays(r.bytes)) {
            const std::string label = std::string(r.label) + ", " + how;
            EXPECT_EQ(path.Bytes(), r.bytes) << label;
            EXPECT_EQ(path.String(), r.string) << label;
            EXPECT_EQ(path.Readable(), r.readable) << label;
            EXPECT_EQ(Path(path.String()).Bytes(), r.bytes) << label << ": back from its string";
            const Path folder = files::FolderOf(path);
            EXPECT_EQ(folder.Bytes(), r.folder) << label;
            EXPECT_EQ(folder.String(), files::NameFromBytes(r.folder)) << label;
            const Path last = files::LastName(path);
            EXPECT_EQ(last.Bytes(), r.last) << label;
            EXPECT_EQ(last.String(), files::NameFromBytes(r.last)) << label;
        }
    }
}

// A join is worked on whichever forms its parts have: each way of making them gives one path.
TEST(Path, AJoinIsTheSameWhicheverFormsItsPartsHave)
{
    const struct {
        const char *label;
        QByteArray folder;
        QByteArray name;
        QByteArray joined;
    } rows[] = {
        {"a name in a folder", "/texts", "caf\xE9.txt", "/texts/caf\xE9.txt"},
        {"a folder that is not UTF-8", "/d\xFF", "notes.txt", "/d\xFF/notes.txt"},
        {"onto the root", "/", "caf\xE9", "/caf\xE9"},
        {"a folder given with its separator", "/texts/", "a", "/texts/a"},
    };
    for (const auto &r : rows) {
        for (const auto &[folderHow, folder] : BothWays(r.folder)) {
            for (const auto &[nameHow, name] : BothWays(r.name)) {
                const std::string label = std::string(r.label) + ", folder " + folderHow + ", name " + nameHow;
                const Path joined = files::JoinPath(folder, name);
                EXPECT_EQ(joined.String(), files::NameFromBytes(r.joined)) << label;
                EXPECT_EQ(joined.Bytes(), r.joined) << label;
                EXPECT_EQ(joined, Path::FromBytes(r.joined)) << label;
            }
        }
    }
}

TEST(Path, EmptyHoweverMade)
{
    for (const Path &path : {Path(), Path(QString()), Path(QStringLiteral("")), Path::FromBytes(QByteArray())}) {
        EXPECT_TRUE(path.IsEmpty());
        EXPECT_EQ(path, Path());
        EXPECT_TRUE(path.Bytes().isEmpty() && path.String().isEmpty() && path.Readable().isEmpty());
    }
    EXPECT_FALSE(Path::FromBytes("/").IsEmpty());
    EXPECT_FALSE(Path(QStringLiteral(" ")).IsEmpty());
}

// Each form is worked out once, and every copy has it from then on.
TEST(Path, AFormIsWorkedOutOnceForEveryCopy)
{
    const qint64 before = Path::Conversions();
    const Path path = Path::FromBytes("/texts/caf\xE9.txt");
    const Path copy = path;
    EXPECT_EQ(path.String(), QStringLiteral("/texts/caf") + Esc(0xE9) + QStringLiteral(".txt"));
    EXPECT_EQ(copy.String(), path.String());
    EXPECT_EQ(copy.Readable(), QStringLiteral("/texts/caf\u00e9.txt"));
    EXPECT_EQ(path.Bytes(), QByteArray("/texts/caf\xE9.txt"));
    EXPECT_EQ(Path::Conversions() - before, 1);
    // Its folder and name are cut from what it has: nothing more is turned over.
    EXPECT_EQ(files::LastName(copy).String(), QStringLiteral("caf") + Esc(0xE9) + QStringLiteral(".txt"));
    EXPECT_EQ(files::FolderOf(path).Bytes(), QByteArray("/texts"));
    EXPECT_EQ(Path::Conversions() - before, 1);
}

// Copies of one path asked for a form on several threads at once: it is worked out once and all
// of them read it whole.
TEST(Path, CopiesOnSeveralThreadsShareOneWorkingOut)
{
    const QByteArray bytes = QByteArray("/texts/") + QByteArray(4000, '\xE9');
    const QString expected = files::NameFromBytes(bytes);
    for (int round = 0; round < 20; ++round) {
        const Path path = Path::FromBytes(bytes);
        const qint64 before = Path::Conversions();
        std::vector<std::thread> threads;
        std::vector<QString> seen(4);
        for (size_t i = 0; i < seen.size(); ++i)
            threads.emplace_back([copy = path, &seen, i] { seen[i] = copy.Readable(); });
        for (std::thread &t : threads)
            t.join();
        EXPECT_EQ(Path::Conversions() - before, 1) << "round " << round;
        for (const QString &s : seen)
            EXPECT_EQ(s, files::ReadableName(expected)) << "round " << round;
    }
}

} // namespace
