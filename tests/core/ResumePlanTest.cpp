// Resuming as a value: folders as an interrupted run leaves them, the chapters read again, and
// which files are kept, which are recorded and which numbers they take. A fault found in
// resuming is best added here as one more folder.
#include "FakeTagger.h"
#include "Mp3Fixture.h"
#include "reader/ResumePlan.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <algorithm>

using reader::FolderEntry;
using reader::ResumePlan;

namespace {

// Tests ResumePlan by replaying an interrupted folder against a list of chapter reads. Resume
// feeds each read to Next, retries while another recording claims the fresh number, then commits
// the choice with Take. It sorts the resulting names into kept and recorded and lists every number
// in turn. Each Row pairs a folder listing with those three expected lists. A second test writes
// real files and checks that SurveyFolder turns them into the entries the plan consumes.
const QString kTitle = QStringLiteral("A Story");

// The entries a folder may hold, by what the survey found in them.
FolderEntry Ours(const char *name) { return {QString::fromLatin1(name), kTitle, false, true, false}; }
// Sets the last flag, which the survey test calls full: the chapter went on into a following file,
// as in the split-chapter rows.
FolderEntry OursFull(const char *name) { return {QString::fromLatin1(name), kTitle, false, true, true}; }
// Carries the title, but the stop flag marks the file as ending mid-chapter, so the plan records
// it again.
FolderEntry Stopped(const char *name) { return {QString::fromLatin1(name), kTitle, true, true, false}; }
// Carries the title but is not whole, like the MP3 whose header disagrees with its contents.
FolderEntry Broken(const char *name) { return {QString::fromLatin1(name), kTitle, false, false, false}; }
// Has no album and is not whole: a sound file cut short before its tags were written.
FolderEntry Cut(const char *name) { return {QString::fromLatin1(name), QString(), false, false, false}; }
// Whole but with no album; it is kept only in the row where tagsKnown is false.
FolderEntry Untagged(const char *name) { return {QString::fromLatin1(name), QString(), false, true, false}; }
// Whole, but tagged with another album, so the plan passes over its number.
FolderEntry Theirs(const char *name) { return {QString::fromLatin1(name), QStringLiteral("Other Book"), false, true, false}; }
// Builds the same value as Cut, so only the name's extension (.m3u, .txt, a .wav beside an .mp3)
// tells the plan it is not a sound file.
FolderEntry Plain(const char *name) { return {QString::fromLatin1(name), QString(), false, false, false}; }

// One chapter as the reader reaches it, in reading order.
struct Read {
    QString chapter; // as the file's name has it
    bool goesOn = false; // a later part of the chapter being recorded (its file was full)
};

// One scenario: the folder before resuming, the reads, and the expected kept names, recorded names
// and numbers.
struct Row {
    const char *label;
    QList<FolderEntry> folder;
    std::vector<Read> read;
    QStringList kept;
    QStringList recorded;
    QList<int> numbers; // of each file in turn; the limit where none was free
    // False names every file with .mp3 in place of .wav.
    bool wave = true;
    // False when no tags could be read, so whole files are judged on their header alone.
    bool tagsKnown = true;
    // Resume treats a number at or above this as "none free" and stops reading.
    int limit = reader::kNoFreeSoundFileNumber;
    QList<int> takenMeanwhile = {}; // free numbers another recording makes first
};

struct Outcome {
    QStringList kept, recorded;
    QList<int> numbers;
};

// The chapters read in turn, each file made or kept as the plan says.
Outcome Resume(const Row &row)
{
    // Built once per row, so every choice below depends on the Take and TakenMeanwhile calls
    // before it.
    ResumePlan plan(row.folder, kTitle, row.tagsKnown, row.limit);
    Outcome out;
    // Number 0 with "story.txt" gives "!00000_story.txt.wav", or "!00000_story.txt.mp3" when wave
    // is false.
    const auto name = [&](int n, const QString &chapter) {
        const QString wav = reader::SoundFileName(n, chapter);
        return row.wave ? wav : reader::WithExtension(wav, QStringLiteral(".mp3"));
    };
    for (const Read &read : row.read) {
        // Returns either a kept file with its number or a fresh number to record under.
        ResumePlan::File file = plan.Next(read.chapter, read.goesOn, row.wave);
        // Stands in for a parallel recording: the plan is told the number is gone and asked again;
        // with takenMeanwhile {1}, Chapter1 moves from 1 to 2.
        while (file.fresh && row.takenMeanwhile.contains(file.number)) {
            plan.TakenMeanwhile(file.number);
            file = plan.Next(read.chapter, read.goesOn, row.wave);
        }
        // Pushed before the limit check, so the refused number shows up in the list: the last row
        // expects {1, 3} with limit 3.
        out.numbers << file.number;
        // No number was free, so the remaining reads are dropped.
        if (file.number >= row.limit)
            break;
        // Commits the choice, so a later Next for another chapter cannot hand out the same number.
        plan.Take(file, read.chapter);
        (file.kept ? out.kept : out.recorded) << name(file.number, read.chapter);
        // A kept split chapter brings its later parts along: Chapter1 at 1 with parts 2 and 3
        // yields numbers {0, 1, 2, 3, 4} once Chapter2 takes 4.
        for (const int part : file.parts) {
            out.kept << name(part, read.chapter);
            out.numbers << part;
        }
    }
    return out;
}

TEST(ResumePlan, FoldersBeforeAndAfter)
{
    // Four reads, the first named after the text file itself.
    const std::vector<Read> threeChapters = {{"story.txt"}, {"Chapter1"}, {"Chapter2"}, {"Chapter3"}};
    // Fields are positional, in Row's order. In the other-book row, story.txt takes free 0,
    // Chapter1 keeps 4, Chapter2 is recorded again at 5, and Chapter3 gets 6.
    const Row rows[] = {
        {"an empty folder: every file recorded, numbered from 0",
         {},
         {{"story.txt"}, {"Chapter1"}, {"Chapter2"}},
         {},
         {"!00000_story.txt.wav", "!00001_Chapter1.wav", "!00002_Chapter2.wav"},
         {0, 1, 2}},
        {"a complete file is kept, one cut short recorded again under its number, the rest after them",
         {Ours("!00001_Chapter1.wav"), Plain("!00001_Chapter1.m3u"), Cut("!00002_Chapter2.wav"),
          Plain("!00002_Chapter2.m3u")},
         threeChapters,
         {"!00001_Chapter1.wav"},
         {"!00000_story.txt.wav", "!00002_Chapter2.wav", "!00003_Chapter3.wav"},
         {0, 1, 2, 3}},
        {"another book's files of the same chapter names are passed by and never taken",
         {Theirs("!00001_Chapter1.wav"), Plain("!00001_Chapter1.m3u"), Theirs("!00002_Chapter2.wav"),
          Theirs("!00003_Chapter3.wav"), Ours("!00004_Chapter1.wav"), Plain("!00004_Chapter1.m3u"),
          Cut("!00005_Chapter2.wav")},
         threeChapters,
         {"!00004_Chapter1.wav"},
         {"!00000_story.txt.wav", "!00005_Chapter2.wav", "!00006_Chapter3.wav"},
         {0, 4, 5, 6}},
        {"a split chapter is kept with every part; its last part may be full too",
         {OursFull("!00001_Chapter1.wav"), OursFull("!00002_Chapter1.wav"), OursFull("!00003_Chapter1.wav"),
          Ours("!00004_Chapter2.wav")},
         {{"story.txt"}, {"Chapter1"}, {"Chapter2"}},
         {"!00001_Chapter1.wav", "!00002_Chapter1.wav", "!00003_Chapter1.wav", "!00004_Chapter2.wav"},
         {"!00000_story.txt.wav"},
         {0, 1, 2, 3, 4}},
        {"a part of a split chapter cut short: the chapter is recorded again whole, in its numbers",
         {OursFull("!00001_Chapter1.wav"), OursFull("!00002_Chapter1.wav"), Cut("!00003_Chapter1.wav"),
          Ours("!00004_Chapter2.wav")},
         {{"Chapter1"}, {"Chapter1", true}, {"Chapter1", true}, {"Chapter2"}},
         {"!00004_Chapter2.wav"},
         {"!00001_Chapter1.wav", "!00002_Chapter1.wav", "!00003_Chapter1.wav"},
         {1, 2, 3, 4}},
        {"a file a stop closed mid-chapter is recorded again",
         {Ours("!00001_Chapter1.wav"), Stopped("!00002_Chapter2.wav")},
         threeChapters,
         {"!00001_Chapter1.wav"},
         {"!00000_story.txt.wav", "!00002_Chapter2.wav", "!00003_Chapter3.wav"},
         {0, 1, 2, 3}},
        {"MP3: a WAV file beside its MP3 file, or a header that disagrees, is recorded again",
         {Ours("!00001_Chapter1.mp3"), Ours("!00002_Chapter2.mp3"), Plain("!00002_Chapter2.wav"),
          Broken("!00003_Chapter3.mp3")},
         threeChapters,
         {"!00001_Chapter1.mp3"},
         {"!00000_story.txt.mp3", "!00002_Chapter2.mp3", "!00003_Chapter3.mp3"},
         {0, 1, 2, 3},
         false},
        {"no tags read: a whole file is kept on its header alone",
         {Untagged("!00001_Chapter1.wav"), Cut("!00002_Chapter2.wav")},
         threeChapters,
         {"!00001_Chapter1.wav"},
         {"!00000_story.txt.wav", "!00002_Chapter2.wav", "!00003_Chapter3.wav"},
         {0, 1, 2, 3},
         true,
         false},
        {"a number holding anything besides the chapter's files is left alone",
         {Ours("!00001_Chapter1.wav"), Plain("!00001_Chapter1.txt")},
         {{"Chapter1"}},
         {},
         {"!00000_Chapter1.wav"},
         {0}},
        {"a free number another recording makes first: the next free one",
         {},
         {{"story.txt"}, {"Chapter1"}},
         {},
         {"!00000_story.txt.wav", "!00002_Chapter1.wav"},
         {0, 2},
         true,
         true,
         reader::kNoFreeSoundFileNumber,
         {1}},
        {"the last number is given, then none is free",
         {Theirs("!00000_x.wav"), Ours("!00001_Chapter1.wav"), Theirs("!00002_y.wav")},
         {{"Chapter1"}, {"Chapter2"}},
         {"!00001_Chapter1.wav"},
         {},
         {1, 3},
         true,
         true,
         3},
    };
    // Each row runs on its own plan; the label is streamed so that a failure names its row.
    for (const Row &row : rows) {
        const Outcome got = Resume(row);
        EXPECT_EQ(got.kept, row.kept) << row.label;
        EXPECT_EQ(got.recorded, row.recorded) << row.label;
        EXPECT_EQ(got.numbers, row.numbers) << row.label;
    }
}

// ASSERT_TRUE here returns only from Write, so the test carries on even if the file could not be
// opened.
void Write(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(bytes);
}

// The survey reads what the plan needs from the files themselves: a tag's album and whether a
// stop cut the file, whether its header agrees with it, and whether it was full.
TEST(SurveyFolder, ReadsTagsAndHeadersAndRemovesVelnorsLeftovers)
{
    // The directory and everything left in it are removed when the test ends.
    QTemporaryDir tmp;
    const QString dir = tmp.path();
    fakes::FakeTagger tagger;
    // Tags are keyed by full path, which is how the fake tagger answers when SurveyFolder asks
    // about that file.
    const auto tag = [&](const char *name, const QString &album, bool stopped) {
        platform::SoundTags tags;
        tags.album = album;
        tags.endsWhereReadingStopped = stopped;
        tagger.book->tags.insert(dir + QLatin1Char('/') + QString::fromLatin1(name), tags);
    };
    // The header claims the 200 bytes that follow it, so the file is whole, and expected not full.
    Write(dir + QStringLiteral("/!00001_Chapter1.wav"), fakes::WavHeader(200) + QByteArray(200, '\0'));
    tag("!00001_Chapter1.wav", kTitle, false);
    Write(dir + QStringLiteral("/!00001_Chapter1.m3u"), "!00001_Chapter1.wav\r\n");
    // Exactly 1000 bytes of data, expected full, and tagged as ending where reading stopped.
    Write(dir + QStringLiteral("/!00002_Chapter2.wav"), fakes::WavHeader(1000) + QByteArray(1000, '\0'));
    tag("!00002_Chapter2.wav", kTitle, true);
    // An MP3 whose frame claims more bytes than it holds: expected not whole but full.
    Write(dir + QStringLiteral("/!00003_Chapter3.mp3"), fakes::MakeMp3({.samples = 22050, .bytesClaimed = 7}));
    tag("!00003_Chapter3.mp3", kTitle, false);
    // A header with no data and no tag: empty album, neither whole nor full.
    Write(dir + QStringLiteral("/!00004_Chapter4.wav"), fakes::WavHeader(0));
    Write(dir + QStringLiteral("/!00005_Other.wav"), fakes::WavHeader(200) + QByteArray(200, '\0'));
    tag("!00005_Other.wav", QStringLiteral("Other Book"), false);
    // A tagging leftover the survey deletes; the one on the next line stays, as the expected names
    // show.
    Write(dir + QStringLiteral("/.velnor-tagging-a1B2c3"), "half a file");
    Write(dir + QStringLiteral("/.velnor-tagging-mine"), "the user's");

    // The expected full flags match 1000: the 1000-byte chapter is full and the 200-byte one is
    // not.
    const QList<FolderEntry> entries = reader::SurveyFolder(dir, kTitle, &tagger, 1000);
    QStringList names;
    for (const FolderEntry &e : entries)
        names << e.name;
    // Sorted because the survey's order is not what is under test.
    names.sort();
    EXPECT_EQ(names, (QStringList{"!00001_Chapter1.m3u", "!00001_Chapter1.wav", "!00002_Chapter2.wav",
                                  "!00003_Chapter3.mp3", "!00004_Chapter4.wav", "!00005_Other.wav",
                                  ".velnor-tagging-mine"}));
    EXPECT_FALSE(QFile::exists(dir + QStringLiteral("/.velnor-tagging-a1B2c3")));
    // Each listed file is found by name, and each of its four surveyed values is compared.
    const struct {
        const char *name;
        QString album;
        bool endsWhereStopped, whole, full;
    } expected[] = {
        {"!00001_Chapter1.wav", kTitle, false, true, false},
        {"!00002_Chapter2.wav", kTitle, true, true, true},
        {"!00003_Chapter3.mp3", kTitle, false, false, true}, // its frame claims bytes it lacks
        {"!00004_Chapter4.wav", QString(), false, false, false},
    };
    for (const auto &e : expected) {
        const auto it = std::find_if(entries.begin(), entries.end(),
                                     [&](const FolderEntry &entry) { return entry.name == QLatin1String(e.name); });
        // Stops the test rather than dereferencing end() below.
        ASSERT_NE(it, entries.end()) << e.name;
        EXPECT_EQ(it->album, e.album) << e.name;
        EXPECT_EQ(it->endsWhereStopped, e.endsWhereStopped) << e.name;
        EXPECT_EQ(it->whole, e.whole) << e.name;
        EXPECT_EQ(it->full, e.full) << e.name;
    }
    // The other book's file is still listed; only its album is checked.
    const auto other = std::find_if(entries.begin(), entries.end(),
                                    [](const FolderEntry &entry) { return entry.name == QLatin1String("!00005_Other.wav"); });
    ASSERT_NE(other, entries.end());
    EXPECT_EQ(other->album, QStringLiteral("Other Book"));
}

} // namespace
