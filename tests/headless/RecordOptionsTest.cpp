// velnor-record's command line: each way a run is refused before anything is made, with its
// exit code and what standard error says, and what an accepted command line asks for.

#include "RecordOptions.h"
#include "RowName.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using headless::Ending;
using headless::RecordOptions;

namespace {

// "BOOK" in an argument stands for a readable text file, "MISSING" for a file that is not there,
// "FOLDER" for a folder.
struct OptionsRow {
    // Shown as the test's name in failure output through PrintTo below, so each row should have
    // its own label.
    const char *label;
    // Passed to ParseOptions only after Expand has swapped the words BOOK, MISSING and FOLDER for
    // real paths in the temporary folder.
    QStringList arguments;
    // Expected exit code; 0 stands both for an accepted command line (no Ending at all) and for
    // --help and --version, whose Ending carries code 0.
    int code;
    QString error; // after "velnor-record: "; empty: nothing said
};

// Google Test calls this overload when it prints a parameter, so a failing row is named by its
// label and not by a byte dump of the struct.
void PrintTo(const OptionsRow &row, std::ostream *out) { *out << row.label; }

// Each test gets a fresh temporary folder holding book.txt; missing.txt is never made, so MISSING
// always names an absent file.
class OptionChecks : public testing::TestWithParam<OptionsRow> {
protected:
    void SetUp() override
    {
        // An ASSERT in SetUp ends the test before the body runs, so no row is checked against a
        // folder that was not made.
        ASSERT_TRUE(dir_.isValid());
        // The QFile is closed when it leaves scope at the end of SetUp, so the text is on disk
        // before any test reads BOOK.
        QFile book(Path(QStringLiteral("book.txt")));
        ASSERT_TRUE(book.open(QIODevice::WriteOnly));
        book.write("Chapter 1\nIt begins.\n");
    }
    QString Path(const QString &name) const { return dir_.filePath(name); }
    // The replacements are plain and case-sensitive, so "Book" (the chapter phrase in
    // GivenValuesReachTheRun) passes through unchanged, while "--cover=MISSING" becomes
    // "--cover=<folder>/missing.txt".
    QString Expand(QString text) const
    {
        return text.replace(QLatin1String("BOOK"), Path(QStringLiteral("book.txt")))
            .replace(QLatin1String("MISSING"), Path(QStringLiteral("missing.txt")))
            .replace(QLatin1String("FOLDER"), dir_.path());
    }
    // Parsed, then checked, as velnor-record does.
    std::optional<Ending> Read(const QStringList &arguments, RecordOptions *options) const
    {
        QStringList expanded;
        for (const QString &a : arguments)
            expanded << Expand(a);
        // A parse error ends here; CheckOptions is reached only when parsing gave no Ending. This
        // is why "an unknown option" reports the option and never the file, and why --help needs
        // no file.
        std::optional<Ending> ending = headless::ParseOptions(expanded, options);
        // nullopt from both calls means the run would go ahead with the filled-in options.
        return ending ? ending : headless::CheckOptions(*options);
    }

private:
    // QTemporaryDir removes the folder and its contents when the fixture is destroyed, so nothing
    // is left between rows.
    QTemporaryDir dir_;
};

TEST_P(OptionChecks, ExitCodeAndMessage)
{
    const OptionsRow &row = GetParam();
    RecordOptions options;
    const std::optional<Ending> ending = Read(row.arguments, &options);
    // A missing Ending counts as code 0 and an empty message, which is what the accepted rows
    // expect.
    EXPECT_EQ(ending ? ending->code : 0, row.code);
    // The expected message is expanded as well, so "cannot read the file MISSING" is compared with
    // the real path that CheckOptions names.
    EXPECT_EQ(ending ? ending->error : QString(), Expand(row.error));
}

// Turns the UTF-8 literals in the rows into QStrings; it sits at namespace scope so every row can
// use it.
const auto S = [](const char *text) { return QString::fromUtf8(text); };

// The rows pin the order of the checks. "the first fault is the one named" gives --breath=0 before
// --quality=0 yet expects the quality message, so quality is checked before breath whatever their
// order on the line. "options checked before the file" expects the voice error even though the
// file is missing. "every bound taken" accepts 10, -10 and 1 at their limits, accepts SAM in
// capitals where M4B in capitals is refused, and accepts a cover path that does not exist.
INSTANTIATE_TEST_SUITE_P(
    Rows, OptionChecks,
    testing::Values(
        OptionsRow{"an unknown option", {S("BOOK"), S("--speed"), S("5")}, 1, S("Unknown option 'speed'.")},
        OptionsRow{"an option without its value", {S("BOOK"), S("--to")}, 1, S("Missing value after '--to'.")},
        OptionsRow{"no file", {}, 1, S("give one text file to record (see --help)")},
        OptionsRow{"two files", {S("BOOK"), S("BOOK")}, 1, S("give one text file to record (see --help)")},
        OptionsRow{"quality below 1", {S("BOOK"), S("--quality"), S("0")}, 1,
                   S("--quality takes a whole number from 1 to 10")},
        OptionsRow{"quality above 10", {S("BOOK"), S("--quality=11")}, 1,
                   S("--quality takes a whole number from 1 to 10")},
        OptionsRow{"quality not a number", {S("BOOK"), S("--quality"), S("two")}, 1,
                   S("--quality takes a whole number from 1 to 10")},
        OptionsRow{"rate below -10", {S("BOOK"), S("--rate=-11")}, 1, S("--rate takes a whole number from -10 to 10")},
        OptionsRow{"rate above 10", {S("BOOK"), S("--rate"), S("11")}, 1,
                   S("--rate takes a whole number from -10 to 10")},
        OptionsRow{"rate with a fraction", {S("BOOK"), S("--rate"), S("1.5")}, 1,
                   S("--rate takes a whole number from -10 to 10")},
        OptionsRow{"breath of 0", {S("BOOK"), S("--breath"), S("0")}, 1,
                   S("--breath takes a whole number from 1 to 10")},
        OptionsRow{"the first fault is the one named", {S("BOOK"), S("--breath=0"), S("--quality=0")}, 1,
                   S("--quality takes a whole number from 1 to 10")},
        OptionsRow{"an unknown format", {S("BOOK"), S("--format"), S("ogg")}, 1, S("--format is mp3, m4b or mp3-book")},
        OptionsRow{"a format in capitals", {S("BOOK"), S("--format"), S("M4B")}, 1, S("--format is mp3, m4b or mp3-book")},
        OptionsRow{"WAV files and one book", {S("BOOK"), S("--format"), S("m4b"), S("--wave")}, 1,
                   S("--wave makes a file per chapter; it does not go with --format m4b")},
        OptionsRow{"resuming one book", {S("BOOK"), S("--format"), S("mp3-book"), S("--resume")}, 1,
                   S("--resume goes on with a file per chapter; it does not go with --format mp3-book")},
        OptionsRow{"a cover for chapter files", {S("BOOK"), S("--cover"), S("MISSING")}, 1,
                   S("--cover goes with --format m4b or mp3-book")},
        OptionsRow{"a title of blanks", {S("BOOK"), S("--title"), S("  ")}, 1,
                   S("--title takes the book's title, not an empty text")},
        OptionsRow{"a voice not there", {S("BOOK"), S("--voice"), S("Fred")}, 1, S("--voice is Mary, Mike or Sam")},
        OptionsRow{"a file not there", {S("MISSING")}, 1, S("cannot read the file MISSING")},
        OptionsRow{"a folder for the file", {S("FOLDER")}, 1, S("cannot read the file FOLDER")},
        OptionsRow{"options checked before the file", {S("MISSING"), S("--voice=Fred")}, 1,
                   S("--voice is Mary, Mike or Sam")},
        OptionsRow{"every bound taken",
                   {S("BOOK"), S("--quality=10"), S("--rate=-10"), S("--breath=1"), S("--voice=SAM"), S("--format=m4b"),
                    S("--cover=MISSING"), S("--title=Torah")},
                   0, QString()},
        OptionsRow{"--help", {S("--help")}, 0, QString()},
        OptionsRow{"--version", {S("--version")}, 0, QString()}),
    fakes::RowName<OptionsRow>);

TEST_F(OptionChecks, DefaultsAreTheWindowsOwn)
{
    RecordOptions options;
    // Under ASSERT_FALSE, an empty optional means the command line was accepted; the fields below
    // are read only in that case.
    ASSERT_FALSE(Read({QStringLiteral("BOOK")}, &options));
    EXPECT_EQ(options.quality.value, 2);
    EXPECT_EQ(options.rate.value, 3);
    EXPECT_EQ(options.breath.value, 3);
    EXPECT_FALSE(options.OneFile());
    // With only a file given, none of these optional fields is set.
    EXPECT_FALSE(options.to || options.title || options.author || options.cover || options.language);
    EXPECT_TRUE(options.voice.isEmpty());
}

TEST_F(OptionChecks, GivenValuesReachTheRun)
{
    RecordOptions options;
    // "--to out" comes before the file, so options and the file name may appear in any order;
    // "Mike" is stored lower-cased, and mp3-book is what makes OneFile() true.
    ASSERT_FALSE(Read({QStringLiteral("--to"), QStringLiteral("out"), QStringLiteral("BOOK"), QStringLiteral("--voice"),
                       QStringLiteral("Mike"), QStringLiteral("--rate=-4"), QStringLiteral("--format=mp3-book"),
                       QStringLiteral("--title"), QStringLiteral("Été"), QStringLiteral("--chapter-phrase"),
                       QStringLiteral("Book"), QStringLiteral("--one-file-per-book")},
                      &options));
    // The file is stored as the path that was given, not resolved or changed.
    EXPECT_EQ(options.file, Expand(QStringLiteral("BOOK")));
    EXPECT_EQ(options.to.value_or(QString()), QStringLiteral("out"));
    EXPECT_EQ(options.voice, QStringLiteral("mike"));
    EXPECT_EQ(options.rate.value, -4);
    EXPECT_TRUE(options.OneFile());
    EXPECT_EQ(options.title.value_or(QString()), QStringLiteral("Été"));
    EXPECT_EQ(options.chapterPhrase, QStringLiteral("Book"));
    EXPECT_TRUE(options.perBook);
}

TEST_F(OptionChecks, HelpAndVersionGoToStandardOutput)
{
    RecordOptions options;
    // ParseOptions alone is called: --help and --version end during parsing with text for standard
    // output and no error.
    const std::optional<Ending> help = headless::ParseOptions({QStringLiteral("--help")}, &options);
    ASSERT_TRUE(help);
    // Only two known pieces of the help text are checked, so rewording the rest does not break
    // this test.
    EXPECT_TRUE(help->output.contains("--format <FORMAT>")) << help->output.constData();
    EXPECT_TRUE(help->output.contains("--resume")) << help->output.constData();
    const std::optional<Ending> version = headless::ParseOptions({QStringLiteral("--version")}, &options);
    ASSERT_TRUE(version);
    // The version comes from the one set on QCoreApplication in main, followed by a newline.
    EXPECT_EQ(version->output, QByteArray("velnor-record 9.8.7\n"));
}

} // namespace

int main(int argc, char **argv)
{
    // The QCoreApplication must exist, with its version set, before any test runs, because
    // --version reports QCoreApplication's application version.
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationVersion(QStringLiteral("9.8.7"));
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
