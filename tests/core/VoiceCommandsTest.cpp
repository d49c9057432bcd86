// Voice, rate and spelling commands; the help and about pages.
#include "Harness.h"
#include "speech/Help.h"

#include <gtest/gtest.h>

using fakes::Harness;

namespace {

// Voice indices used by every row below; the table expects a clash between main and special to be
// settled by moving special to Mike, or to Mary when Mike is the main voice.
constexpr int kMary = 1, kMike = 2, kSam = 3;

// One case: the indices before the command, the menu item sent, the indices expected after it, and
// the one sentence expected to be spoken.
struct VoiceRow {
    const char *label;
    int main, special; // before
    const char *item;
    int mainAfter, specialAfter;
    const char *heard;
};

TEST(VoiceCommands, FromEachStartingState)
{
    // The first three rows choose a main voice equal to the current special voice, so special is
    // moved. The three "as special while main" rows ask for a special voice equal to the main one:
    // the request is refused, special gets the fallback, and the sentence names the two voices
    // that are allowed. The other two rows are plain changes.
    const VoiceRow rows[] = {
        {"Mary as main while special is Mary", kSam, kMary, "mnuSpeechSelectMainVoiceMary", kMary, kMike,
         "Main voice is now Mary."},
        {"Sam as main while special is Sam", kMary, kSam, "mnuSpeechSelectMainVoiceSam", kSam, kMike,
         "Main voice is now Sam."},
        {"Mike as main while special is Mike", kMary, kMike, "mnuSpeechSelectMainVoiceMike", kMike, kMary,
         "Main voice is now Mike."},
        {"Mike as main, special elsewhere", kMary, kSam, "mnuSpeechSelectMainVoiceMike", kMike, kSam,
         "Main voice is now Mike."},
        {"Mike as special while main", kMike, kSam, "mnuSpeechSelectSpecialVoiceMike", kMike, kMary,
         "Your main voice is Mike so your special voice has to be Mary or Sam. I've set it to Mary for now."},
        {"Mary as special while main", kMary, kMike, "mnuSpeechSelectSpecialVoiceMary", kMary, kMike,
         "Your main voice is Mary so your special voice has to be Mike or Sam. I've set it to Mike for now."},
        {"Sam as special while main", kSam, kMary, "mnuSpeechSelectSpecialVoiceSam", kSam, kMike,
         "Your main voice is Sam so your special voice has to be Mike or Mary. I've set it to Mike for now."},
        {"Sam as special", kMary, kMike, "mnuSpeechSelectSpecialVoiceSam", kMary, kSam, "Special voice is now Sam."},
    };
    for (const VoiceRow &r : rows) {
        // A fresh harness for each row, so no voice choice or spoken history carries over from the
        // previous row.
        Harness h;
        h.v.speech.mainVoiceIndex = r.main;
        h.v.speech.specialVoiceIndex = r.special;
        h.v.MenuCommand(QString::fromLatin1(r.item));
        EXPECT_EQ(h.v.speech.mainVoiceIndex, r.mainAfter) << r.label;
        EXPECT_EQ(h.v.speech.specialVoiceIndex, r.specialAfter) << r.label;
        // ASSERT ends the whole test, not just this row, so spoken()[0] below is never read from
        // an empty list.
        ASSERT_EQ(h.spoken().size(), 1u) << r.label;
        EXPECT_EQ(h.spoken()[0].text, QString::fromLatin1(r.heard)) << r.label;
        // Refusals included, the sentence is in the main voice as it stands after the command,
        // which is r.mainAfter.
        EXPECT_EQ(h.spoken()[0].voice, r.mainAfter) << "confirmations are in the main voice";
    }
}

TEST(VoiceCommands, RateStepsStayWithinTheScale)
{
    Harness h;
    // The step counts below depend on this starting rate of 3.
    ASSERT_EQ(h.voice().Rate(), 3);
    // Seven steps of one each take the rate from 3 to 10.
    for (int i = 0; i < 7; ++i)
        h.v.MenuCommand(QStringLiteral("mnuSpeechSpeedUpVoice"));
    EXPECT_EQ(h.voice().Rate(), 10);
    // One step past the top: the rate is held at 10, yet the command still announces itself.
    h.v.MenuCommand(QStringLiteral("mnuSpeechSpeedUpVoice"));
    EXPECT_EQ(h.voice().Rate(), 10);
    EXPECT_EQ(h.texts().last(), QStringLiteral("speeding up voice"));
    // Of these 25 steps, 20 take the rate from 10 down to -10 and the last 5 are held at the
    // floor.
    for (int i = 0; i < 25; ++i)
        h.v.MenuCommand(QStringLiteral("mnuSpeechSlowDownVoice"));
    EXPECT_EQ(h.voice().Rate(), -10);
    EXPECT_EQ(h.texts().last(), QStringLiteral("slowing down voice"));
    // 33 is 8 speed-up plus 25 slow-down announcements, one per command with the clamped ones
    // included, so the harness starts with nothing spoken.
    EXPECT_EQ(h.texts().size(), 33);
}

TEST(VoiceCommands, SpellingSpellsTypedWordsButNotPrompts)
{
    Harness h;
    h.v.MenuCommand(QStringLiteral("mnuSpellingOnOff"));
    EXPECT_TRUE(h.v.pronunciation.spellingOn);
    EXPECT_TRUE(h.window.menuChecked.value(QStringLiteral("mnuSpellingOnOff")));
    EXPECT_EQ(h.texts().last(), QStringLiteral("spelling is awn"));
    h.v.speech.QuickSay(QStringLiteral("Word"));
    // With spelling on, a quick utterance is spelled letter by letter, and a capital is marked
    // with the word "Capitl".
    EXPECT_EQ(h.texts().last(), QStringLiteral("Capitl W o r d"));
    // One scripted OK so that the prompt below returns at once.
    h.window.answers = {platform::AnswerOk};
    h.v.prompts.AskYesNo(QStringLiteral("Word."), 0);
    // The prompt is the second-to-last text rather than the last, because something is spoken
    // after the answer. The prompt is not spelled, and " Hit Enter." is appended to it.
    EXPECT_EQ(h.texts().at(h.texts().size() - 2), QStringLiteral("Word. Hit Enter."));
    h.v.MenuCommand(QStringLiteral("mnuSpellingOnOff"));
    EXPECT_FALSE(h.v.pronunciation.spellingOn);
    EXPECT_FALSE(h.window.menuChecked.value(QStringLiteral("mnuSpellingOnOff")));
    EXPECT_EQ(h.texts().last(), QStringLiteral("spelling is off"));
}

TEST(Help, FivePagesInOrderEachReadAloud)
{
    Harness h;
    h.window.text2.SetText(QStringLiteral("typed"));
    // A different button closes each page, to show that the next page follows whichever answer is
    // given.
    h.window.answers = {1, 2, 1, 0, 1}; // whatever closes a page, the next follows
    h.v.MenuCommand(QStringLiteral("mnuHelpInstructions"));
    ASSERT_EQ(h.window.messages.size(), 5u);
    EXPECT_EQ(h.v.editor.lines.Line(1), QStringLiteral("typed"));
    EXPECT_TRUE(h.window.messages[0].text.startsWith(
        QStringLiteral(" Velnor is a keyboard driven talking text editor.  Most of the controls are similar to any notepad.")));
    EXPECT_TRUE(h.window.messages[0].text.contains(QStringLiteral("HearBlock and LineRead")));
    EXPECT_TRUE(h.window.messages[0].text.endsWith(QStringLiteral(" By default it will adjust spacing when editing between lines.")));
    EXPECT_TRUE(h.window.messages[1].text.startsWith(QStringLiteral(
        " To move one word ahead or backward, use a cursor key while  holding the control key.  This is fairly standard. "
        "But if you want to hear something spelled out, turn on spelling.")));
    EXPECT_TRUE(h.window.messages[1].text.endsWith(
        QStringLiteral(" interrupt message box and input box announcements by hitting any key.  ")));
    // Thirteen pieces: the heading line plus one line each for F1 to F12.
    EXPECT_EQ(h.window.messages[2].text.split(QStringLiteral("\r\n")).size(), 13) << "one function key per line";
    EXPECT_TRUE(h.window.messages[2].text.startsWith(QStringLiteral(" The following is a Function Key list:\r\n F1 = help")));
    EXPECT_TRUE(h.window.messages[3].text.startsWith(QStringLiteral(" There are three prepackaged voices")));
    EXPECT_TRUE(h.window.messages[3].text.contains(QStringLiteral("Reading Language in the Speech menu")))
        << "the help says how to set the language";
    EXPECT_TRUE(h.window.messages[4].text.endsWith(QStringLiteral("really is pretty easy when you just do it.")));
    // Every page is shown with button code 0.
    for (const auto &m : h.window.messages)
        EXPECT_EQ(m.buttons, 0);

    // Spoken: LineRead as "Line Reed", tails without a comma after a full stop, the echo after each.
    const QStringList heard = h.texts();
    // Ten texts: each of the five pages is followed by one echo.
    ASSERT_EQ(heard.size(), 10);
    EXPECT_TRUE(heard[0].contains(QStringLiteral("Hear Block and Line Reed")));
    // A page that ends in a full stop gets " Hit Enter." straight after it.
    EXPECT_TRUE(heard[0].endsWith(QStringLiteral("between lines. Hit Enter.")));
    // This page ends in "any key.  " with trailing spaces, not a full stop, so the spoken tail
    // gets ", Hit Enter.".
    EXPECT_TRUE(heard[2].endsWith(QStringLiteral("any key.  , Hit Enter.")));
    EXPECT_TRUE(heard[4].endsWith(QStringLiteral("\r\n F12 = speed up voice. Hit Enter.")));
    for (int i = 1; i < 10; i += 2)
        EXPECT_EQ(heard[i], QStringLiteral("Thank you."));
}

TEST(Help, PagesShowThePlainWordsAndSpeakTheRespellings)
{
    Harness h;
    h.window.answers = {1, 1, 1, 1, 1};
    h.v.MenuCommand(QStringLiteral("mnuHelpInstructions"));
    ASSERT_EQ(h.window.messages.size(), 5u);
    const QStringList heard = h.texts();
    // Page p is spoken at texts index 2*p, because an echo follows each page.
    for (int page : {0, 1}) {
        EXPECT_TRUE(h.window.messages[page].text.contains(QStringLiteral(" Velnor "))) << page;
        EXPECT_FALSE(h.window.messages[page].text.contains(QStringLiteral("Vel Nor"))) << page;
        EXPECT_TRUE(heard[2 * page].contains(QStringLiteral("Vel Nor "))) << "the engine's two words, page " << page;
    }
    // One story about F10: the movement page and the function keys agree that it opens the menus.
    EXPECT_TRUE(h.window.messages[1].text.contains(QStringLiteral("F10 or the Alt key alone open the menus")));
    EXPECT_TRUE(h.window.messages[2].text.contains(QStringLiteral("\r\n F10 = open the menus.\r\n")));
    EXPECT_FALSE(h.window.messages[2].text.contains(QStringLiteral("F10 = not assigned")));
}

TEST(Help, AboutSpellsTheEncoderSiteAndSplitsCamelCase)
{
    Harness h;
    h.v.MenuCommand(QStringLiteral("mnuHelpAbout"));
    // Two boxes; their spoken forms are checked at texts indices 0 and 2.
    ASSERT_EQ(h.window.messages.size(), 2u);
    EXPECT_TRUE(h.window.messages[0].text.contains(QStringLiteral("lame.sourceforge.io")));
    // The box shows the site as written, while speech says each dot as "dot" and spells "io" as
    // single letters.
    EXPECT_TRUE(h.texts()[0].contains(QStringLiteral("lame dot source forge dot i o")));
    EXPECT_FALSE(h.texts()[0].contains(QStringLiteral("sourceforge")));
    EXPECT_TRUE(h.window.messages[1].text.contains(QStringLiteral("ReadToMe")));
    // A camel-case name is spoken as separate words.
    EXPECT_TRUE(h.texts()[2].contains(QStringLiteral("With Read To Me and")));
}

TEST(Help, AboutNamesTheLicenceThePackageShips)
{
    Harness h;
    h.v.MenuCommand(QStringLiteral("mnuHelpAbout"));
    ASSERT_EQ(h.window.messages.size(), 2u);
    const QString first = h.window.messages[0].text;
    EXPECT_TRUE(first.contains(QStringLiteral("free software")));
    // The first About box names the licence.
    EXPECT_TRUE(first.contains(QStringLiteral("GNU General Public License, version 3 or any later version")));
}

} // namespace
