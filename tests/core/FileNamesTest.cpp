// File names by their bytes, and names made up from a book's or chapter's text, cut to what
// the file system takes.
#include "editor/TextEncoding.h"
#include "files/DiskFiles.h"
#include "files/FileNames.h"

#include <QDir>
#include <QFile>
#include "ByteNamedDir.h"
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The character that carries a byte which is not UTF-8.
QString Esc(unsigned char byte) { return QString(QChar(static_cast<char16_t>(0xDC00 + byte))); }

// The way the names go between the disk and the program. Add a row for every name that went
// wrong.
TEST(NameBytes, EveryByteStringComesBackAsItWas)
{
    // NameFromBytes turns valid UTF-8 into characters and carries every other byte b as U+DC00 +
    // b. NameBytes reverses that exactly. ReadableName shows each carried byte as its Windows-1252
    // character: 0x82 shows as U+201A, 0x80 as U+20AC, and 0x90, which has no such character, as
    // U+0090.
    struct Row {
        const char *label;
        QByteArray bytes;
        QString name;     // as the program carries it
        QString readable; // as it is shown and spoken
    };
    const QString e = QStringLiteral("\u00e9");
    // U+DCA1 is also what Esc(0xA1) gives. A low surrogate paired with a high one must therefore
    // be treated as part of a character, not as a carried byte.
    const QString card = QString::fromUcs4(U"\U0001F0A1"); // its low surrogate is U+DCA1
    const Row rows[] = {
        {"plain ASCII", "notes.txt", QStringLiteral("notes.txt"), QStringLiteral("notes.txt")},
        {"valid UTF-8", "caf\xC3\xA9.txt", QStringLiteral("caf") + e + QStringLiteral(".txt"),
         QStringLiteral("caf") + e + QStringLiteral(".txt")},
        {"a lone Latin-1 byte", "caf\xE9.txt", QStringLiteral("caf") + Esc(0xE9) + QStringLiteral(".txt"),
         QStringLiteral("caf") + e + QStringLiteral(".txt")},
        {"a character cut short", "a\xE2\x82", QStringLiteral("a") + Esc(0xE2) + Esc(0x82),
         QStringLiteral("a\u00e2\u201a")},
        {"a character cut short before a letter", "\xE2\x82x", Esc(0xE2) + Esc(0x82) + QStringLiteral("x"),
         QStringLiteral("\u00e2\u201ax")},
        {"an overlong slash", "\xC0\xAF", Esc(0xC0) + Esc(0xAF), QStringLiteral("\u00c0\u00af")},
        {"an overlong three-byte form", "\xE0\x80\xAF", Esc(0xE0) + Esc(0x80) + Esc(0xAF),
         QStringLiteral("\u00e0\u20ac\u00af")},
        {"0xFF", "\xFF", Esc(0xFF), QStringLiteral("\u00ff")},
        {"an encoded surrogate", "\xED\xB3\xA9", Esc(0xED) + Esc(0xB3) + Esc(0xA9),
         QStringLiteral("\u00ed\u00b3\u00a9")},
        {"past U+10FFFF", "\xF4\x90\x80\x80", Esc(0xF4) + Esc(0x90) + Esc(0x80) + Esc(0x80),
         QStringLiteral("\u00f4\u0090\u20ac\u20ac")},
        {"a character beyond 16 bits whose low half looks like a carried byte", "\xF0\x9F\x82\xA1", card, card},
        {"mixed", "\xC3\xA9\xE9\xF0\x9F\x82\xA1\xFF.", e + Esc(0xE9) + card + Esc(0xFF) + QStringLiteral("."),
         e + e + card + QStringLiteral("\u00ff.")},
    };
    for (const Row &r : rows) {
        const QString name = files::NameFromBytes(r.bytes);
        EXPECT_EQ(name, r.name) << r.label;
        EXPECT_EQ(files::NameBytes(name), r.bytes) << r.label;
        // A name has foreign bytes exactly when its bytes are not valid UTF-8.
        EXPECT_EQ(files::HasForeignBytes(name), !editor::IsValidUtf8(r.bytes)) << r.label;
        EXPECT_EQ(files::ReadableName(name), r.readable) << r.label;
        // For valid UTF-8, the result must equal Qt's own decoding, so both paths agree on
        // ordinary names.
        if (editor::IsValidUtf8(r.bytes)) {
            EXPECT_EQ(name, QFile::decodeName(r.bytes)) << r.label << ": as Qt reads it";
        }
    }
}

TEST(ArgumentNames, TakesEachArgumentByItsBytes)
{
    // The first entry, the program's own name, is left out, and each remaining argument is read by
    // its bytes.
    const char *argv[] = {"velnor-record", "caf\xE9.txt", "--to", "b\xC3\xBC" "cher"};
    EXPECT_EQ(files::ArgumentNames(4, argv),
              QStringList({QStringLiteral("caf") + Esc(0xE9) + QStringLiteral(".txt"), QStringLiteral("--to"),
                           QStringLiteral("b\u00fccher")}));
}

TEST(FitName, CutsAtACharacterBoundaryWithinTheBytes)
{
    const QString e = QStringLiteral("\u00e9");         // 2 bytes in UTF-8
    const QString euro = QStringLiteral("\u20ac");      // 3 bytes
    const QString clef = QString::fromUcs4(U"\U0001D11E"); // 4 bytes, a surrogate pair
    struct Row {
        const char *label;
        QString name;
        int maxBytes;
        QString expected;
    };
    // Worked example: "ab" + é at 3 bytes gives 2 + 2 = 4, which is more than 3, so é is dropped
    // whole. "a" + clef + clef at 8 gives 1 + 4 = 5, then 9, so only one clef is kept. A carried
    // byte counts as one byte, because NameBytes writes it back as one.
    const Row rows[] = {
        {"fits as it is", QStringLiteral("abc"), 3, QStringLiteral("abc")},
        {"plain letters cut at the limit", QStringLiteral("abcdef"), 4, QStringLiteral("abcd")},
        {"a two-byte letter that would cross the limit goes whole", QStringLiteral("ab") + e, 3, QStringLiteral("ab")},
        {"a two-byte letter that ends at the limit stays", QStringLiteral("ab") + e + e, 4, QStringLiteral("ab") + e},
        {"a three-byte sign is not split", euro + euro, 5, euro},
        {"a surrogate pair is not split", QStringLiteral("a") + clef + clef, 8, QStringLiteral("a") + clef},
        {"a surrogate pair just too long goes", QStringLiteral("a") + clef, 4, QStringLiteral("a")},
        {"nothing fits", e, 1, QString()},
        {"a byte that is not UTF-8 takes one byte", QStringLiteral("ab") + Esc(0xE9) + Esc(0xE9), 3,
         QStringLiteral("ab") + Esc(0xE9)},
    };
    for (const Row &row : rows) {
        const QString fitted = files::FitName(row.name, row.maxBytes);
        EXPECT_EQ(fitted, row.expected) << row.label;
        // Whatever the cut, the fitted name's bytes never exceed the limit.
        EXPECT_LE(files::NameBytes(fitted).size(), row.maxBytes) << row.label;
    }
}

TEST(NameMaxBytes, AsksTheFileSystemAlsoForAFolderNotYetMade)
{
    // NameMaxBytes must give at least 14. For a path that does not exist yet, it gives the same
    // answer as for the folder the path would be made in.
    QTemporaryDir tmp;
    const int here = files::NameMaxBytes(tmp.path());
    EXPECT_GE(here, 14) << "POSIX's smallest NAME_MAX";
    EXPECT_EQ(files::NameMaxBytes(tmp.filePath(QStringLiteral("not/yet/made"))), here);
}

} // namespace

namespace {

// Makes a file by its name's bytes, outside the code under test.
void MakeRawFile(const QByteArray &path, const QByteArray &bytes)
{
    // Uses fopen on the raw bytes, so the name reaches the disk unchanged and the code under test
    // is not involved. ASSERT_NE returns from this function early if the open fails.
    FILE *f = std::fopen(path.constData(), "wb");
    ASSERT_NE(f, nullptr) << path.constData();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), f);
    std::fclose(f);
}

// The names listed, as the program carries them.
QStringList Strings(const QList<files::Path> &paths)
{
    QStringList strings;
    for (const files::Path &path : paths)
        strings << path.String();
    return strings;
}

// The entries QDir lists are listed as QDir lists them; a name that is not UTF-8, which QDir
// leaves out, is listed as well.
TEST(FolderEntries, ListsWhatQDirListsAndNamesThatAreNotUtf8)
{
    // Regular files, a hidden file, folders, a hidden folder, links to a file and to a folder, a
    // broken link and a pipe cover every kind of entry the filters choose among.
    fakes::ByteNamedDir tmp;
    const QByteArray root = QFile::encodeName(tmp.path()) + '/';
    for (const char *name : {"b.txt", "A.txt", "caf\xC3\xA9.txt", ".hidden", "Zebra"})
        MakeRawFile(root + name, "x");
    for (const char *name : {"sub", ".hiddendir", "sub2"})
        ASSERT_EQ(mkdir((root + name).constData(), 0777), 0);
    ASSERT_EQ(symlink("b.txt", (root + "link-to-file").constData()), 0);
    ASSERT_EQ(symlink("sub", (root + "link-to-dir").constData()), 0);
    ASSERT_EQ(symlink("nowhere", (root + "broken").constData()), 0);
    ASSERT_EQ(mkfifo((root + "pipe").constData(), 0666), 0);
    const QDir dir(tmp.path());
    const struct {
        files::Entries which;
        QDir::Filters filters;
        QString foreign; // the entry of that kind whose name is not UTF-8
    } rows[] = {
        {files::Entries::Files, QDir::Files | QDir::NoDotAndDotDot, QStringLiteral("caf") + Esc(0xE9) + QStringLiteral(".txt")},
        {files::Entries::Folders, QDir::Dirs | QDir::NoDotAndDotDot, QStringLiteral("d") + Esc(0xFF)},
        {files::Entries::All, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QString()},
    };
    // With only UTF-8 names present, FolderEntries must list exactly what QDir lists for the
    // matching filters, sorted by name.
    for (const auto &r : rows) {
        EXPECT_EQ(Strings(files::FolderEntries(tmp.path(), r.which)), dir.entryList(r.filters, QDir::Name))
            << "before any name that is not UTF-8: " << int(r.which);
    }
    // Now adds one file and one folder whose names hold bytes that are not UTF-8, which QDir
    // leaves out.
    MakeRawFile(root + "caf\xE9.txt", "x");
    ASSERT_EQ(mkdir((root + "d\xFF").constData(), 0777), 0);
    for (const auto &r : rows) {
        QStringList listed = Strings(files::FolderEntries(tmp.path(), r.which));
        // The listing must be in QString::compare order.
        EXPECT_TRUE(std::is_sorted(listed.begin(), listed.end(), [](const QString &a, const QString &b) { return a.compare(b) < 0; }));
        if (r.which == files::Entries::All) {
            // For All, both new names are extra, so the list is two longer than QDir's.
            EXPECT_EQ(listed.size(), dir.entryList(r.filters).size() + 2);
            continue;
        }
        // After removing the one foreign name of that kind, the rest must match QDir exactly.
        EXPECT_TRUE(listed.removeOne(r.foreign)) << int(r.which);
        EXPECT_EQ(listed, dir.entryList(r.filters, QDir::Name)) << int(r.which);
    }
}

// Every step a file takes through the editor and the recorder reaches a name that is not UTF-8
// by its bytes, and what is made on disk has exactly those bytes.
TEST(DiskFiles, ANameThatIsNotUtf8IsMadeOpenedAndRemovedByItsBytes)
{
    fakes::ByteNamedDir tmp;
    // The canonical path is used so that the expected path can be compared with what CanonicalPath
    // returns for the file.
    const QString root = QDir(tmp.path()).canonicalPath();
    const QByteArray rootBytes = QFile::encodeName(root);
    const QString folder = root + QStringLiteral("/MP3caf") + Esc(0xE9) + QStringLiteral(".txt/inner");
    const QString file = folder + QStringLiteral("/!00000_caf") + Esc(0xE9) + QStringLiteral(".txt.wav");
    // The same file's path as raw bytes, with 0xE9 as a single byte.
    const QByteArray fileBytes = rootBytes + "/MP3caf\xE9.txt/inner/!00000_caf\xE9.txt.wav";

    EXPECT_FALSE(files::Exists(folder));
    // MakePath must create both missing levels of the folder path.
    ASSERT_TRUE(files::MakePath(folder));
    EXPECT_TRUE(files::IsFolder(folder));
    struct stat st {};
    // A stat on the raw bytes proves the folder on disk carries byte 0xE9 itself.
    EXPECT_EQ(stat((rootBytes + "/MP3caf\xE9.txt/inner").constData(), &st), 0) << "the folder has the name's bytes";

    QFile out;
    // NewOnly makes the open fail if the file already exists, which the second open relies on.
    ASSERT_TRUE(files::OpenFile(out, file, QIODevice::WriteOnly | QIODevice::NewOnly));
    out.write("RIFF");
    out.close();
    QFile again;
    EXPECT_FALSE(files::OpenFile(again, file, QIODevice::WriteOnly | QIODevice::NewOnly)) << "made only once";
    EXPECT_EQ(stat(fileBytes.constData(), &st), 0);
    EXPECT_TRUE(files::IsFile(file) && files::IsReadable(file));
    EXPECT_EQ(files::FileSize(file), 4);
    EXPECT_EQ(files::CanonicalPath(file), file);
    // The ".." step after the file name is resolved away, which leaves the folder followed by "x".
    EXPECT_EQ(files::AbsolutePath(file + QStringLiteral("/../x")), folder + QStringLiteral("/x"));
    // The folder holds exactly one file, listed by its last name component.
    EXPECT_EQ(files::FolderEntries(folder, files::Entries::Files), QList<files::Path>{files::LastName(file)});

    QFile in;
    ASSERT_TRUE(files::OpenFile(in, file, QIODevice::ReadOnly));
    EXPECT_EQ(in.readAll(), QByteArray("RIFF"));
    in.close();

    {
        // What Qt's own classes must reach in such a folder (the numbers' lock file).
        const files::ReachablePath lock(folder, QStringLiteral(".lock"));
        QFile viaQt(lock.Path());
        ASSERT_TRUE(viaQt.open(QIODevice::WriteOnly)) << qPrintable(lock.Path());
        viaQt.close();
        EXPECT_EQ(stat((rootBytes + "/MP3caf\xE9.txt/inner/.lock").constData(), &st), 0);
        EXPECT_TRUE(QFile::remove(lock.Path()));
    }

    // The file, then the inner folder, then the outer folder are removed in that order, so that
    // the root ends up empty.
    EXPECT_TRUE(files::RemoveFile(file));
    EXPECT_FALSE(files::Exists(file));
    EXPECT_TRUE(files::RemoveFolder(folder));
    EXPECT_TRUE(files::RemoveFolder(files::FolderOf(folder)));
    EXPECT_EQ(Strings(files::FolderEntries(root, files::Entries::All)), QStringList());
}

} // namespace
