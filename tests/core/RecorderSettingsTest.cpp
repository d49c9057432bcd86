// The MP3 menu against the fakes: the toggles, sound quality, chapter breaks, the recording
// folder and the wizard with scripted answers.
#include "Harness.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using fakes::Harness;
using platform::AnswerNo;
using platform::AnswerOk;
using platform::AnswerYes;

namespace {

// Collects the texts of every message box shown so far, in order.
QStringList Shown(const Harness &h)
{
    QStringList texts;
    for (const auto &m : h.window.messages)
        texts << m.text;
    return texts;
}

struct ToggleRow {
    const char *label;
    const char *item;
    // Reads the flag that the menu item toggles.
    std::function<bool(Velnor &)> state;
    // These are texts before pronunciation rewriting; they are compared after SpeakableText.
    QStringList said;       // first use, second use
    // For quick record the list is empty, so its caption is expected to stay an empty string.
    QStringList captions;   // after each use; empty: the caption is never changed
};

TEST(RecorderToggles, Table)
{
    const ToggleRow rows[] = {
        {"recorder on and off", "mnuMP3RecorderOnOff", [](Velnor &v) { return v.recorder.recorderOn; },
         {"Read to me Recorder is on", "Read to me Recorder is off"}, {"Recorder is on", "Recorder is off"}},
        {"quick record", "mnuMP3QuickRecord", [](Velnor &v) { return v.recorder.quickRecord; },
         {"Quick Reekord is on.  Only the first line of each chapter will be read out loud.",
          "Quick Reekord is off. Everything will be read out loud."},
         {}},
        {"Wave or MP3", "mnuMP3SelectMP3OrWav", [](Velnor &v) { return v.recorder.recordWave; },
         {"You will be recording Wave files.", "You will be recording MP3 files."},
         {"Selected type is Wave.", "Selected type is MP3."}},
    };
    for (const ToggleRow &r : rows) {
        Harness h;
        const QString item = QString::fromLatin1(r.item);
        // A fresh Harness has the flag off, so the first use turns it on and the second turns it
        // off.
        for (int use = 0; use < 2; ++use) {
            h.spoken().clear();
            h.v.MenuCommand(item);
            const bool on = use == 0;
            EXPECT_EQ(r.state(h.v), on) << r.label;
            EXPECT_EQ(h.window.menuChecked.value(item), on) << r.label;
            ASSERT_FALSE(h.spoken().empty()) << r.label;
            // Spoken text passes through pronunciation rewriting, so the expected text is
            // rewritten the same way before comparing.
            EXPECT_EQ(h.spoken().back().text, h.v.pronunciation.SpeakableText(r.said[use])) << r.label;
            EXPECT_EQ(h.window.menuCaption.value(item), r.captions.isEmpty() ? QString() : r.captions[use]) << r.label;
        }
    }
}

struct QualityRow {
    const char *label;
    int before;
    const char *typed;
    int after;
    bool chosenForYou;
};

TEST(SoundQuality, Table)
{
    // 15 becomes 10, and 0 means no choice, so 2 is chosen. Empty text or text that is not a
    // number keeps the quality. When the quality is still 0, though, empty text also leads to the
    // chosen 2.
    const QualityRow rows[] = {
        {"a quality", 0, "7", 7, false},
        {"15 becomes 10", 0, "15", 10, false},
        {"0 is chosen for the user", 5, "0", 2, true},
        {"empty keeps the quality", 6, "", 6, false},
        {"not a number keeps the quality", 4, "good", 4, false},
        {"empty with none chosen yet", 0, "", 2, true},
    };
    for (const QualityRow &r : rows) {
        Harness h;
        h.v.recorder.mp3Quality = r.before;
        h.window.typed.push_back(QString::fromUtf8(r.typed));
        h.v.MenuCommand(QStringLiteral("mnuMP3SoundQuality"));
        EXPECT_EQ(h.v.recorder.mp3Quality, r.after) << r.label;
        ASSERT_EQ(h.window.inputPrompts.size(), 1) << r.label;
        // The prompt is one text of twelve lines joined by CRLF, the same in every row.
        const QStringList lines = h.window.inputPrompts[0].split(QStringLiteral("\r\n"));
        ASSERT_EQ(lines.size(), 12) << r.label;
        EXPECT_TRUE(lines[0].startsWith(QStringLiteral("On a scale of 1 to 10, please choose"))) << r.label;
        // The ninth line is the quality-7 entry, with its bit rate and size.
        EXPECT_EQ(lines[8], QStringLiteral("Quality 7 at bit rate 80 k, it fills 1035 Meg.")) << r.label;
        const QString notice = QStringLiteral("Your MP3 sound quality will be %1 out of 10.").arg(r.after);
        EXPECT_EQ(Shown(h), QStringList{r.chosenForYou ? QStringLiteral("Since you have not made an MP3 sound quality "
                                                                        "selection, I have chosen for you.  ") +
                                                             notice
                                                       : notice})
            << r.label;
        EXPECT_EQ(h.window.menuCaption.value(QStringLiteral("mnuMP3SoundQuality")),
                  QStringLiteral("MP3 Sound Quality = %1").arg(r.after))
            << r.label;
    }
}

struct PhraseRow {
    const char *label;
    bool verseFilter;
    const char *before;
    const char *typed;
    const char *after;
    const char *said; // empty: nothing said
};

TEST(DefineChapterBreaks, Table)
{
    const QString intro = QStringLiteral("This function defines where you break up the book into MP3 chapters.");
    // Empty text with no phrase set gives "Chapter". Empty text with a phrase keeps it and says so
    // with "continue to be". With the verse filter on, no prompt is shown, so the typed answer is
    // never used.
    const PhraseRow rows[] = {
        {"a phrase typed", false, "", "My Book, Chapter", "My Book, Chapter", "Our Chapter Phrase will be My Book, Chapter"},
        {"nothing typed, none set", false, "", "", "Chapter", "Our Chapter Phrase will be Chapter"},
        {"nothing typed keeps the phrase", false, "Part", "", "Part", "Our Chapter Phrase will continue to be Part"},
        {"verse filter on: nothing asked", true, "Part", "ignored", "Part", ""},
    };
    for (const PhraseRow &r : rows) {
        Harness h;
        h.v.chapters.verseFilterOn = r.verseFilter;
        h.v.chapters.chapterPhrase = QString::fromLatin1(r.before);
        h.window.typed.push_back(QString::fromLatin1(r.typed));
        h.v.MenuCommand(QStringLiteral("mnuMP3DefineChapterBreaks"));
        EXPECT_EQ(h.v.chapters.chapterPhrase, QString::fromLatin1(r.after)) << r.label;
        // The filter row only checks the notices and that no prompt was shown.
        if (r.verseFilter) {
            EXPECT_EQ(Shown(h), (QStringList{intro, QStringLiteral("Verse Filter is on, therefore I will be using the "
                                                                   "scripture preset for Chapter Breaks. If you want to "
                                                                   "define your own Chapter Breaks then you will need to "
                                                                   "turn off the verse filter.")}))
                << r.label;
            EXPECT_TRUE(h.window.inputPrompts.isEmpty()) << r.label;
            continue;
        }
        EXPECT_EQ(Shown(h), QStringList{intro}) << r.label;
        ASSERT_EQ(h.window.inputPrompts.size(), 1) << r.label;
        EXPECT_TRUE(h.window.inputPrompts[0].endsWith(
            QStringLiteral("Please keep in mind that the chapter phrase must be the first phrase on the line.|Input Box")))
            << r.label;
        // The last spoken text is the confirmation of the phrase.
        EXPECT_EQ(h.texts().last(), h.v.pronunciation.SpeakableText(QString::fromLatin1(r.said))) << r.label;
    }
}

TEST(ChooseRecordingDirectory, ShowsTheBrowserInRecordModeAndEnterSetsTheRecorderFolder)
{
    QTemporaryDir tmp;
    Harness h;
    h.v.files.fileName = QStringLiteral("/texts/story.txt");
    // Starting from Open mode checks that the command switches the browser into Record mode.
    h.v.browser.browseMode = QStringLiteral("Open");
    h.v.browser.lastBrowseDir = tmp.path();
    h.v.MenuCommand(QStringLiteral("mnuMP3ChooseRecordingDirectory"));
    EXPECT_EQ(Shown(h), QStringList{QStringLiteral("Please browse to select your directory to record in.\r\n When you "
                                                   "have the directory you want, cursor down to where \r\n the files "
                                                   "would be, and hit enter.")});
    EXPECT_EQ(h.v.browser.browseMode, QStringLiteral("Record"));
    EXPECT_TRUE(h.window.dir1.visible);
    EXPECT_EQ(h.window.focused, QStringLiteral("Dir1"));
    // This stands for the user moving from the folder list to the file list and pressing Enter
    // there.
    h.window.lstFiles.SetFocus();
    h.window.lstFiles.SetIndex(0);
    // Enter in Record mode makes a folder named MP3 plus the document's file name inside the
    // browsed folder, and makes it the recording folder.
    h.v.browser.lstFilesKeyDown(files::KeyEnter);
    EXPECT_EQ(h.v.recorder.recordingDir, tmp.filePath(QStringLiteral("MP3story.txt")));
    EXPECT_TRUE(QFileInfo(h.v.recorder.recordingDir).isDir());
}

// ---- the wizard ----------------------------------------------------------------------------

struct WizardHarness : Harness {
    // A temporary folder stands in for My Documents, so each wizard run makes its folder there.
    QTemporaryDir docs;
    WizardHarness()
    {
        v.myDocumentsShort = docs.path();
        // The document's file name sets the folder name, here MP3story.txt.
        v.files.fileName = QStringLiteral("/texts/story.txt");
        SetLines({QStringLiteral("Once. Upon.")});
    }
    void Run(std::initializer_list<int> answers, std::initializer_list<const char *> typed = {})
    {
        window.messages.clear();
        // Each run replaces the queued answers. Typed answers are added after any left over.
        window.answers.assign(answers.begin(), answers.end());
        for (const char *t : typed)
            window.typed.push_back(QString::fromLatin1(t));
        v.MenuCommand(QStringLiteral("mnuMP3Wizard"));
        // Every queued answer must have been used. A leftover means the wizard asked fewer
        // questions than scripted.
        EXPECT_TRUE(window.answers.empty()) << "every scripted answer was asked for";
    }
};

TEST(Wizard, RunTwiceInOneRun)
{
    WizardHarness h;
    // Wave files, verse filter, quick record; the speed: not OK, faster, then OK; then the
    // reading's own question is declined.
    h.Run({AnswerYes, AnswerYes, AnswerYes, AnswerYes, AnswerNo, AnswerOk, AnswerYes, AnswerNo, AnswerYes, AnswerYes,
           AnswerNo, AnswerOk});
    reader::Recorder &r = h.v.recorder;
    const QString folder = h.docs.filePath(QStringLiteral("MP3story.txt"));
    EXPECT_TRUE(r.recordWave);
    EXPECT_TRUE(h.v.chapters.verseFilterOn);
    EXPECT_TRUE(r.quickRecord);
    EXPECT_TRUE(r.recorderOn);
    EXPECT_EQ(r.recordingDir, folder);
    EXPECT_TRUE(QFileInfo(folder).isDir());
    // The speed starts at 2 and one "faster" raises it to 3.
    EXPECT_EQ(h.v.speech.Rate(), 3);
    const QStringList shown = Shown(h);
    EXPECT_EQ(shown.mid(0, 5),
              (QStringList{
                  QStringLiteral("Do you want to create a Sound File Set from the text file presently loaded in Velnor?"),
                  QStringLiteral("Do you want me to create a special directory for your file set within the My "
                                 "Documents Folder? If you say No, you will have to make your MP3 file set without the "
                                 "wizard guiding you."),
                  QStringLiteral("Do you want to make a bunch of huge Wave files that take up too much room on your "
                                 "hard drive? If you want to make MP3 files, say no."),
                  QStringLiteral("Do you want to filter out Verse Numbers to make scriptures sound like a story book? "
                                 "Say no, unless you're doing the bible or something like that."),
                  QStringLiteral("I'll make your file set as fast as I can. In order to do this, I'll only say out loud "
                                 "the first line of every chapter for you to hear, even though I'll be recording the "
                                 "whole text. Do you want me to slow down and read out loud to you every line that I'm "
                                 "putting into your MP3 files? Say no, unless you want this to take forever to happen."),
              }));
    EXPECT_EQ(shown.mid(5),
              (QStringList{
                  QStringLiteral("I have selected the my documents folder as the location for your sound recordings. "
                                 "You will find your sound recordings in a subdirectory there called MP3story.txt"),
                  QStringLiteral("Are you happy with all your settings?  Do you want me to go ahead now and start "
                                 "making the file set you ordered?"),
                  QStringLiteral("I am now talking at a speed of 2.  That is how fast I will read.  Is that OK?"),
                  QStringLiteral("Should I read faster? If I should slow down, say no."),
                  QStringLiteral("I am now talking at a speed of 3.  That is how fast I will read.  Is that OK?"),
                  QStringLiteral("Recorder is on. Begin creating Wave files?"),
                  QStringLiteral("Wave file set creation cancelled."),
              }));
    EXPECT_EQ(h.window.menuCaption.value(QStringLiteral("mnuMP3SelectMP3OrWav")), QStringLiteral("Selected type is Wave."));
    EXPECT_TRUE(h.window.menuChecked.value(QStringLiteral("mnuMP3SelectMP3OrWav")));
    EXPECT_EQ(h.window.menuCaption.value(QStringLiteral("mnuReadToMeVerseFilterOnOff")), QStringLiteral("Verse Filter is On"));
    EXPECT_TRUE(h.window.menuChecked.value(QStringLiteral("mnuMP3QuickRecord")));
    EXPECT_EQ(h.window.menuCaption.value(QStringLiteral("mnuMP3RecorderOnOff")), QStringLiteral("Recorder is on"));
    EXPECT_TRUE(h.window.menuChecked.value(QStringLiteral("mnuMP3RecorderOnOff")));

    // Second run: MP3 with quality 15, no verse filter, read everything aloud; not happy.
    h.Run({AnswerYes, AnswerYes, AnswerNo, AnswerOk, AnswerNo, AnswerYes, AnswerOk, AnswerNo}, {"15"});
    EXPECT_FALSE(r.recordWave) << "No to the Wave question returns to MP3 files";
    // The typed 15 becomes 10.
    EXPECT_EQ(r.mp3Quality, 10);
    EXPECT_FALSE(h.v.chapters.verseFilterOn);
    EXPECT_FALSE(r.quickRecord) << "Yes to reading aloud switches quick recording off";
    EXPECT_FALSE(r.recorderOn) << "not happy: the recorder is switched off again";
    EXPECT_EQ(h.window.menuCaption.value(QStringLiteral("mnuMP3SelectMP3OrWav")), QStringLiteral("Selected type is MP3."));
    EXPECT_EQ(h.window.menuCaption.value(QStringLiteral("mnuMP3SoundQuality")), QStringLiteral("MP3 Sound Quality = 10"));
    EXPECT_TRUE(Shown(h).contains(QStringLiteral("Your MP3 sound quality will be 10 out of 10.")));
    EXPECT_EQ(h.window.menuCaption.value(QStringLiteral("mnuMP3RecorderOnOff")), QStringLiteral("Recorder is off"));
    EXPECT_FALSE(h.v.reader.readingActive);
}

TEST(Wizard, SpeaksEachSpeedQuestionAtItsSpeed)
{
    WizardHarness h;
    QStringList heard; // each speed question with the rate the voice had while it was asked
    // Records each speed question together with the voice's rate at the moment the box is shown.
    h.window.onMessageBox = [&](const QString &text) {
        if (text.startsWith(QStringLiteral("I am now talking")))
            heard << text.section(QLatin1Char('.'), 0, 0) + QStringLiteral(" @%1").arg(h.voice().Rate());
    };
    // Not OK, slower, not OK, slower, then OK; decline the recording at the reading's question.
    h.Run({AnswerYes, AnswerYes, AnswerYes, AnswerNo, AnswerNo, AnswerOk, AnswerYes, AnswerNo, AnswerNo, AnswerNo,
           AnswerNo, AnswerYes, AnswerNo, AnswerOk});
    EXPECT_EQ(heard, (QStringList{QStringLiteral("I am now talking at a speed of 2 @2"),
                                  QStringLiteral("I am now talking at a speed of 1 @1"),
                                  QStringLiteral("I am now talking at a speed of 0 @0")}));
    // The last speed accepted stays for the recording that follows.
    EXPECT_EQ(h.v.speech.Rate(), 0) << "the speed stays for the recording";
}

TEST(Wizard, EndsEarly)
{
    struct Row {
        const char *label;
        bool hasFile;
        bool bible;
        std::vector<int> answers;
        QString lastShown;
        bool loaded;
    };
    const QString loadFirst =
        QStringLiteral("Please load a file or save what you may have written before using this Wizard.\r\n");
    const QString createSet =
        QStringLiteral("Do you want to create a Sound File Set from the text file presently loaded in Velnor?");
    // Without a document, the wizard asks for one to be loaded. When bible.txt exists in the
    // documents folder, it is offered first, and accepting it loads that file. No to the special
    // folder ends the wizard.
    const Row rows[] = {
        {"no file, no bible", false, false, {AnswerOk}, loadFirst, false},
        {"no file, bible declined", false, true, {AnswerNo, AnswerOk}, loadFirst, false},
        {"no file, bible loaded; no file set wanted", false, true, {AnswerYes, AnswerNo}, createSet, true},
        {"no special folder", true, false, {AnswerYes, AnswerNo, AnswerOk},
         QStringLiteral("Wizard is ending. You can still make your MP3 files manually doing everything from the menu."),
         false},
    };
    for (const Row &r : rows) {
        WizardHarness h;
        // An empty path stands for no document loaded.
        if (!r.hasFile)
            h.v.files.fileName = files::Path();
        const QString bible = h.docs.filePath(QStringLiteral("bible.txt"));
        if (r.bible) {
            QFile f(bible);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            // This file's existence is what makes the wizard offer it.
            f.write("Gen 1:1 In the beginning.\n");
        }
        h.window.answers.assign(r.answers.begin(), r.answers.end());
        h.v.MenuCommand(QStringLiteral("mnuMP3Wizard"));
        EXPECT_EQ(Shown(h).last(), r.lastShown) << r.label;
        // Only the accepted bible row changes the document's file name and first line.
        EXPECT_EQ(h.v.files.fileName == bible, r.loaded) << r.label;
        EXPECT_EQ(h.v.editor.lines.Line(1) == QStringLiteral("Gen 1:1 In the beginning."), r.loaded) << r.label;
        // The wizard ends before the recorder is switched on in every row.
        EXPECT_FALSE(h.v.recorder.recorderOn) << r.label;
    }
}

TEST(Wizard, FolderIsTheHomeFolderWithoutADocumentsFolder)
{
    Harness h;
    // With no documents folder known, the wizard folder is the home folder.
    h.v.myDocumentsShort.clear();
    EXPECT_EQ(h.v.recorderSettings.WizardFolder(), QDir::homePath());
    h.v.myDocumentsShort = QStringLiteral("/home/ann/Documents");
    EXPECT_EQ(h.v.recorderSettings.WizardFolder(), QStringLiteral("/home/ann/Documents"));
}

TEST(Wizard, MakesItsFolderWithItsParents)
{
    // A document name too long for a folder name is cut to 255 bytes, between two letters.
    const QString e = QStringLiteral("\u00e9");
    const std::pair<QString, QString> rows[] = {
        {QStringLiteral("story.txt"), QStringLiteral("MP3story.txt")},
        {e.repeated(130), QStringLiteral("MP3") + e.repeated(126)},
    };
    for (const auto &[document, folderName] : rows) {
        Harness h;
        QTemporaryDir tmp;
        // The folder does not exist yet, so the wizard must create it along with its parents.
        h.v.myDocumentsShort = tmp.filePath(QStringLiteral("home/Documents")); // not there yet
        h.v.files.fileName = QStringLiteral("/texts/") + document;
        // Create a set, in a special folder, of Wave files, no verse filter, read aloud; the
        // folder notice; then not happy with the settings.
        h.window.answers = {platform::AnswerYes, platform::AnswerYes, platform::AnswerYes, platform::AnswerNo,
                            platform::AnswerYes, platform::AnswerOk,  platform::AnswerNo};
        h.v.MenuCommand(QStringLiteral("mnuMP3Wizard"));
        // The folder is made before the settings question, so it remains even though the user is
        // not happy.
        EXPECT_EQ(h.v.recorder.recordingDir, tmp.filePath(QStringLiteral("home/Documents/") + folderName));
        EXPECT_TRUE(QFileInfo(h.v.recorder.recordingDir).isDir());
    }
}

} // namespace
