/*
 * Registers seven recorder menu commands with Velnor and carries them out, each changing one
 * setting of v_.recorder or v_.chapters, then speaking the new value or showing it in the menu.
 * The toggles and SoundQuality update the menu caption or check mark themselves, so the menu
 * matches the setting even when the wizard changes it. The wizard runs these steps in order. It
 * may offer to load the bible file, then asks a series of yes/no questions that set Wave or MP3,
 * quality, the verse filter and quick record. It then switches the recorder on, makes a folder
 * named after the loaded file, asks for a speed, and starts the reading.
 */
#include "reader/RecorderSettings.h"
#include "menus/MenuItems.h"

#include "app/Velnor.h"
#include "speech/Text.h"
#include "files/Browser.h"
#include "files/FileNames.h"
#include "reader/EncoderPool.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>
#include <cmath>

namespace reader {

namespace {

// Each name is used both to register its command and to find the menu item whose caption or check
// mark changes, so both uses go through the same Text key.
const char *const kRecorderOnOffItem = menus::item::MP3RecorderOnOff;
const char *const kQuickRecordItem = menus::item::MP3QuickRecord;
const char *const kMp3OrWaveItem = menus::item::MP3SelectMP3OrWav;
const char *const kChapterBreaksItem = menus::item::MP3DefineChapterBreaks;
const char *const kRecordingDirItem = menus::item::MP3ChooseRecordingDirectory;
const char *const kSoundQualityItem = menus::item::MP3SoundQuality;
const char *const kWizardItem = menus::item::MP3Wizard;

const char *const kRecorderOn = "Read to me Recorder is on";
const char *const kRecorderOff = "Read to me Recorder is off";
const char *const kRecorderOnCaption = "Recorder is on";
const char *const kRecorderOffCaption = "Recorder is off";
const char *const kQuickOn = "Quick Reekord is on.  Only the first line of each chapter will be read out loud.";
const char *const kQuickOff = "Quick Reekord is off. Everything will be read out loud.";
const char *const kWaveCaption = "Selected type is Wave.";
const char *const kMp3Caption = "Selected type is MP3.";
const char *const kWaveSaid = "You will be recording Wave files.";
const char *const kMp3Said = "You will be recording MP3 files.";

// SoundQuality joins these lines with CRLF into one question for a single text prompt.
const char *const kQualityQuestion[] = {
    "On a scale of 1 to 10, please choose your MP3 sound quality, with 10 being the best quality and most "
    "demanding of hard drive space.",
    "Just for reference as an example, at a voice speed of zero, which is in the middle, the whole Bible takes up "
    "the following amount of space at the following quality levels:",
    "Quality 1 at bit rate 24 k, the bible fills 449 Meg.",
    "Quality 2 at bit rate 32 k, it fills 586 Meg.",
    "Quality 3 at bit rate 40 k, it fills 711 Meg.",
    "Quality 4 at bit rate 48 k, it fills 801 Meg.",
    "Quality 5 at bit rate 56 k, it fills 896 Meg.",
    "Quality 6 at bit rate 64 k, it fills 965 Meg.",
    "Quality 7 at bit rate 80 k, it fills 1035 Meg.",
    "Quality 8 at bit rate 96 k, it fills 1056 Meg.",
    "Quality 9 at bit rate 112 k, it fills 1065 Meg.",
    "Quality 10 at bit rate 128 k, it fills 1072 Meg.",
};
const char *const kQualityChosenForYou =
    "Since you have not made an MP3 sound quality selection, I have chosen for you.  ";

const char *const kChapterBreaksIntro = "This function defines where you break up the book into MP3 chapters.";
const char *const kChapterBreaksScripture =
    "Verse Filter is on, therefore I will be using the scripture preset for Chapter Breaks. "
    "If you want to define your own Chapter Breaks then you will need to turn off the verse filter.";
const char *const kChapterPhraseQuestion =
    "Please enter the phrase that begins every chapter.  For example, if your book says My Book, Chapter 1 then "
    "enter My Book, Chapter. Please keep in mind that the chapter phrase must be the first phrase on the line.";
const char *const kPhraseWillBe = "Our Chapter Phrase will be ";
const char *const kPhraseContinues = "Our Chapter Phrase will continue to be ";
const char *const kDefaultPhrase = "Chapter";

const char *const kChooseDirNotice =
    "Please browse to select your directory to record in.\r\n"
    " When you have the directory you want, cursor down to where \r\n"
    " the files would be, and hit enter.";

const char *const kBibleFile = "bible.txt";
const char *const kLoadBible =
    "I notice that you have not loaded or saved any file.  Perhaps you have been typing something important.  But "
    "if not, would you like to test Velnor's MP3 operation by loading the whole bible and making and MP3 file set "
    "out of it? \r\n";
const char *const kFileLoaded = "File is loaded.";
const char *const kLoadFirst = "Please load a file or save what you may have written before using this Wizard.\r\n";
const char *const kCreateSet = "Do you want to create a Sound File Set from the text file presently loaded in Velnor?";
const char *const kSpecialDir =
    "Do you want me to create a special directory for your file set within the My Documents Folder? If you say No, "
    "you will have to make your MP3 file set without the wizard guiding you.";
const char *const kWizardEnding =
    "Wizard is ending. You can still make your MP3 files manually doing everything from the menu.";
const char *const kHugeWaves =
    "Do you want to make a bunch of huge Wave files that take up too much room on your hard drive? If you want to "
    "make MP3 files, say no.";
const char *const kVerseQuestion =
    "Do you want to filter out Verse Numbers to make scriptures sound like a story book? Say no, unless you're doing "
    "the bible or something like that.";
const char *const kReadAloudQuestion =
    "I'll make your file set as fast as I can. In order to do this, I'll only say out loud the first line of every "
    "chapter for you to hear, even though I'll be recording the whole text. Do you want me to slow down and read "
    "out loud to you every line that I'm putting into your MP3 files? Say no, unless you want this to take forever "
    "to happen.";
const char *const kFolderChosen =
    "I have selected the my documents folder as the location for your sound recordings. ";
const char *const kFolderCalled = "You will find your sound recordings in a subdirectory there called ";
const char *const kHappy =
    "Are you happy with all your settings?  Do you want me to go ahead now and start making the file set you "
    "ordered?";
const char *const kSpeedIs = "I am now talking at a speed of ";
const char *const kSpeedOk = ".  That is how fast I will read.  Is that OK?";
const char *const kFaster = "Should I read faster? If I should slow down, say no.";

// SpeedLoop sets this rate before its first question, whatever rate was in use before.
constexpr int kWizardStartRate = 2;

using speech::Text;

// The typed answer as a whole number; false when it is not a number.
bool WholeNumber(const QString &answer, int *value)
{
    bool isNumber = false;
    const double d = answer.toDouble(&isNumber);
    if (!isNumber || !std::isfinite(d))
        return false;
    *value = static_cast<int>(std::lrint(qBound(-1e6, d, 1e6)));
    return true;
}

} // namespace

// Each command is registered under the Text of its menu item, and its lambda runs the matching
// method on this object.
RecorderSettings::RecorderSettings(Velnor &v) : v_(v)
{
    v_.RegisterCommand(Text(kRecorderOnOffItem), [this] { RecorderOnOff(); });
    v_.RegisterCommand(Text(kQuickRecordItem), [this] { QuickRecordOnOff(); });
    v_.RegisterCommand(Text(kMp3OrWaveItem), [this] { SelectMp3OrWave(); });
    v_.RegisterCommand(Text(kChapterBreaksItem), [this] { DefineChapterBreaks(); });
    v_.RegisterCommand(Text(kRecordingDirItem), [this] { ChooseRecordingDirectory(); });
    v_.RegisterCommand(Text(kSoundQualityItem), [this] { SoundQuality(); });
    v_.RegisterCommand(Text(kWizardItem), [this] { Wizard(); });
}

// The wizard passes true and uses FullSay; the menu toggles pass false and use QuickSay.
void RecorderSettings::Say(const QString &text, bool untilSpoken)
{
    if (untilSpoken)
        v_.speech.FullSay(text);
    else
        v_.speech.QuickSay(text);
}

// Only AnswerYes counts; a "no", or any other result such as AnswerNone, reads as no.
bool RecorderSettings::AskYes(const QString &question)
{
    return v_.prompts.AskYesNo(question, platform::ButtonsYesNo) == platform::AnswerYes;
}

// A yes/no prompt with only an OK button; its answer is ignored.
void RecorderSettings::Notice(const QString &text) { v_.prompts.AskYesNo(text, platform::ButtonsOk); }

// ---- the toggles ---------------------------------------------------------------------------

void RecorderSettings::RecorderOnOff()
{
    v_.menus.BeginMenuCommand();
    // A reading under way was started with the other setting: it ends first (and a recording
    // with it), so that a recording never begins or ends halfway through a reading.
    Recorder &r = v_.recorder;
    const bool wasOn = r.recorderOn;
    // The reading is stopped before the switch flips, so any recording it made is finished under
    // the old setting.
    if (v_.reader.readingActive)
        v_.reader.StartStopReading();
    v_.editor.EnsureFirstLine();
    r.SetRecorderOn(!wasOn);
    const QString item = Text(kRecorderOnOffItem);
    // Unlike quick record, this toggle sets both the caption and the check mark.
    v_.speech.QuickSay(Text(r.recorderOn ? kRecorderOn : kRecorderOff));
    v_.window.SetMenuCaption(item, Text(r.recorderOn ? kRecorderOnCaption : kRecorderOffCaption));
    v_.window.SetMenuChecked(item, r.recorderOn);
}

void RecorderSettings::QuickRecordOnOff()
{
    v_.menus.BeginMenuCommand();
    v_.editor.EnsureFirstLine();
    // The setting is flipped first, then spoken and marked from its new value.
    v_.recorder.SetQuickRecord(!v_.recorder.quickRecord);
    ShowQuickRecord(false);
}

void RecorderSettings::ShowQuickRecord(bool untilSpoken)
{
    Say(Text(v_.recorder.quickRecord ? kQuickOn : kQuickOff), untilSpoken);
    MarkQuickRecordInMenu();
}

void RecorderSettings::MarkQuickRecordInMenu()
{
    v_.window.SetMenuChecked(Text(kQuickRecordItem), v_.recorder.quickRecord); // the caption stays as it is
}

void RecorderSettings::SelectMp3OrWave()
{
    v_.menus.BeginMenuCommand();
    v_.editor.EnsureFirstLine();
    v_.recorder.SetRecordWave(!v_.recorder.recordWave);
    ShowRecordWave(false);
}

void RecorderSettings::ShowRecordWave(bool untilSpoken)
{
    Say(Text(v_.recorder.recordWave ? kWaveSaid : kMp3Said), untilSpoken);
    MarkRecordWaveInMenu();
}

void RecorderSettings::MarkRecordWaveInMenu()
{
    const QString item = Text(kMp3OrWaveItem);
    const bool wave = v_.recorder.recordWave;
    v_.window.SetMenuCaption(item, Text(wave ? kWaveCaption : kMp3Caption));
    v_.window.SetMenuChecked(item, wave);
}

// ---- sound quality and chapter breaks ------------------------------------------------------

void RecorderSettings::SoundQuality()
{
    v_.menus.BeginMenuCommand();
    v_.editor.EnsureFirstLine();
    QStringList question;
    for (const char *line : kQualityQuestion)
        question << Text(line);
    int quality = v_.recorder.mp3Quality; // kept when the answer is not a number
    WholeNumber(v_.prompts.AskText(question.join(QStringLiteral("\r\n"))), &quality);
    QString notice;
    // Answers above the best quality are cut down to it. Zero or less takes the default and adds
    // the "chosen for you" notice. For example, "12" gives kBestMp3Quality and "-3" gives
    // kDefaultMp3Quality. A non-number keeps mp3Quality, so it also leads to the default while
    // mp3Quality is still 0.
    if (quality > kBestMp3Quality)
        quality = kBestMp3Quality;
    if (quality <= 0) {
        quality = kDefaultMp3Quality;
        notice = Text(kQualityChosenForYou);
    }
    v_.recorder.SetMp3Quality(quality);
    notice += QStringLiteral("Your MP3 sound quality will be ") + QString::number(quality) +
              QStringLiteral(" out of 10.");
    Notice(notice);
    // The caption shows the number chosen, so the menu holds the current quality.
    v_.window.SetMenuCaption(Text(kSoundQualityItem), QStringLiteral("MP3 Sound Quality = ") + QString::number(quality));
}

void RecorderSettings::DefineChapterBreaks()
{
    v_.menus.BeginMenuCommand();
    Notice(Text(kChapterBreaksIntro));
    v_.editor.EnsureFirstLine();
    Chapters &chapters = v_.chapters;
    // With the verse filter on, no phrase is asked for and the existing phrase stays as it is.
    if (chapters.verseFilterOn) {
        Notice(Text(kChapterBreaksScripture));
        return;
    }
    const QString answer = v_.prompts.AskText(Text(kChapterPhraseQuestion));
    // An empty answer keeps the current phrase. If there is none yet, "Chapter" is set, so there
    // is always a phrase after this step.
    if (!answer.isEmpty()) {
        chapters.SetChapterPhrase(answer);
        v_.speech.QuickSay(Text(kPhraseWillBe) + answer);
    } else if (!chapters.chapterPhrase.isEmpty()) {
        v_.speech.QuickSay(Text(kPhraseContinues) + chapters.chapterPhrase);
    } else {
        chapters.SetChapterPhrase(Text(kDefaultPhrase));
        v_.speech.QuickSay(Text(kPhraseWillBe) + Text(kDefaultPhrase));
    }
}

// ---- the recording folder ------------------------------------------------------------------

void RecorderSettings::ChooseRecordingDirectory()
{
    // The browse mode is cleared before the menu command begins; the folder is not set when this
    // method returns.
    v_.browser.SetBrowseMode(QString());
    v_.menus.BeginMenuCommand();
    Notice(Text(kChooseDirNotice));
    // The browser's Enter in "Record" mode sets the recorder's folder.
    v_.browser.ShowBrowser(QStringLiteral("Record"));
    v_.window.ProcessEvents();
}

// ---- the wizard ----------------------------------------------------------------------------

QString RecorderSettings::WizardFolder() const
{
    // The home folder is used when no Documents folder is known.
    return v_.myDocumentsShort.isEmpty() ? QDir::homePath() : v_.myDocumentsShort;
}

void RecorderSettings::Wizard()
{
    v_.menus.BeginMenuCommand();
    // Its questions are not to be talked over, and its last step starts the reading anew.
    if (v_.reader.readingActive)
        v_.reader.StartStopReading();
    const files::Path folder = WizardFolder();
    files::TextFiles &files = v_.files;
    const files::Path bible = files::JoinPath(folder, Text(kBibleFile));
    // The bible is offered only when no document has a name and bible.txt exists in the wizard
    // folder. The document is named only when LoadFile succeeds.
    if (files.fileName.IsEmpty() && QFileInfo(bible.String()).isFile() && AskYes(Text(kLoadBible))) {
        if (files.LoadFile(bible))
            files.NameDocument(bible);
        v_.speech.FullSay(Text(kFileLoaded));
    }
    // After a failed load the name is still empty, so the wizard ends here as well.
    if (files.fileName.IsEmpty()) {
        Notice(Text(kLoadFirst));
        return;
    }
    // Refusing either question leaves every setting as it was before the wizard.
    if (!AskYes(Text(kCreateSet)))
        return;
    if (!AskYes(Text(kSpecialDir))) {
        Notice(Text(kWizardEnding));
        return;
    }
    Recorder &r = v_.recorder;
    // Answering yes gives Wave files; only MP3 asks for quality. SoundQuality begins its own menu
    // command and prompts as it would from the menu.
    r.SetRecordWave(AskYes(Text(kHugeWaves)));
    ShowRecordWave(true);
    if (!r.recordWave)
        SoundQuality();
    v_.chapters.SetVerseFilter(AskYes(Text(kVerseQuestion)), true);
    // The question is the inverse of the setting: a yes to reading every line aloud switches quick
    // record off.
    r.SetQuickRecord(!AskYes(Text(kReadAloudQuestion)));
    ShowQuickRecord(true);

    // The reading was stopped at the start, so the switch is set directly rather than through
    // RecorderOnOff. The caption and check mark are set to match it.
    r.SetRecorderOn(true);
    v_.speech.FullSay(Text(kRecorderOn));
    v_.window.SetMenuCaption(Text(kRecorderOnOffItem), Text(kRecorderOnCaption));
    v_.window.SetMenuChecked(Text(kRecorderOnOffItem), true);

    // The folder name is "MP3" followed by the last name of the loaded file, shortened by FitName
    // to the byte limit that NameMaxBytes gives for the folder.
    const QString name =
        files::FitName(QStringLiteral("MP3") + files::LastName(files.fileName).String(), files::NameMaxBytes(folder));
    const files::Path recordingDir = files::JoinPath(folder, name);
    r.SetRecordingFolder(recordingDir.String());
    Notice(Text(kFolderChosen) + Text(kFolderCalled) + name);
    // The folder is made before the final question, so it stays even if the user then declines.
    files::MakePath(recordingDir); // with its parents; an existing folder is used as it is

    if (!AskYes(Text(kHappy))) {
        // The recorder was switched on just above, so RecorderOnOff switches it back off, stopping
        // no reading. The Wave, quality, verse and quick-record choices stay.
        RecorderOnOff();
        return;
    }
    SpeedLoop();
    // The reading was stopped at the wizard's start, so this call starts a fresh reading with the
    // new settings.
    v_.reader.StartStopReading();
}

// Each question is asked at the speed it asks about; the speed stays for the recording.
void RecorderSettings::SpeedLoop()
{
    // Each "not OK" is followed by the faster question: yes adds 1 and no takes 1 away, with no
    // bound in this loop. Starting at 2, answering "not OK" then "no" sets 1, and the next
    // question is spoken at rate 1.
    v_.speech.SetRate(kWizardStartRate);
    for (;;) {
        const int answer = v_.prompts.AskYesNo(
            Text(kSpeedIs) + QString::number(v_.speech.Rate()) + Text(kSpeedOk), platform::ButtonsYesNo);
        // A box that cannot be shown would otherwise ask for ever.
        if (answer == platform::AnswerYes || answer == platform::AnswerNone)
            return;
        const int faster = v_.prompts.AskYesNo(Text(kFaster), platform::ButtonsYesNo);
        // A box that could not be shown here ends the loop too, keeping the rate reached so far.
        if (faster == platform::AnswerNone)
            return;
        v_.speech.SetRate(v_.speech.Rate() + (faster == platform::AnswerYes ? 1 : -1));
    }
}

} // namespace reader
