// Spoken questions: the spoken form, the tails and the echoes.
#include "Harness.h"

#include <gtest/gtest.h>

#include <limits>

using fakes::Harness;

namespace {

// SpokenQuestion respells the prompt for the ear and adds a tail chosen by buttons. Buttons 0 adds
// "Hit Enter.", after a blank when the prompt ends in a period and after a comma otherwise; 3 adds
// yes, no and Escape; 4 adds yes and no; 5 gives an empty string.
TEST(Prompts, SpokenQuestionTails)
{
    const struct {
        const char *prompt;
        int buttons;
        const char *spoken;
    } rows[] = {
        {"Done.", 0, "Done. Hit Enter."},
        {"Done", 0, "Done, Hit Enter."},
        {"Save?", 3, "Save? Y for yes, N for No, Escape for Nevermind."},
        {"Quit?", 4, "Quit? Y for yes, N for No."},
        {"Quit?", 5, ""},
        {"Use HearBlock and LineRead.", 0, "Use Hear Block and Line Reed. Hit Enter."},
        {"Get it at lame.sourceforge.io", 0, "Get it at lame dot source forge dot i o, Hit Enter."},
    };
    for (const auto &r : rows)
        EXPECT_EQ(speech::SpokenQuestion(QString::fromUtf8(r.prompt), r.buttons), QString::fromUtf8(r.spoken))
            << r.prompt;
}

// AskYesNo shows the prompt as written with an empty title, then speaks its spoken form with flags
// 3 and echoes the answer: 6 gives "Yes.", 7 gives "No.", and anything else gives "Thank you."
TEST(Prompts, AskYesNoShowsThePromptUnchangedAndEchoes)
{
    const struct {
        int answer;
        const char *echo;
    } rows[] = {{6, "Yes."}, {7, "No."}, {1, "Thank you."}, {2, "Thank you."}, {0, "Thank you."}};
    for (const auto &r : rows) {
        Harness h;
        h.window.answers = {r.answer};
        EXPECT_EQ(h.v.prompts.AskYesNo(QStringLiteral("Use LineRead?"), 3), r.answer);
        ASSERT_EQ(h.window.messages.size(), 1u);
        EXPECT_EQ(h.window.messages[0].text, QStringLiteral("Use LineRead?"));
        EXPECT_EQ(h.window.messages[0].buttons, 3);
        EXPECT_EQ(h.window.messages[0].title, QString());
        // Two items are spoken: the question and the echo.
        ASSERT_EQ(h.spoken().size(), 2u);
        EXPECT_EQ(h.spoken()[0].text, QStringLiteral("Use Line Reed? Y for yes, N for No, Escape for Nevermind."));
        EXPECT_EQ(h.spoken()[0].flags, 3);
        EXPECT_EQ(h.spoken()[1].text, QString::fromUtf8(r.echo));
    }
}

// Spelling being on does not spell the prompt letter by letter, but the word rewriting still turns
// the final "No." into "know. ".
TEST(Prompts, PromptsAreNeverSpelled)
{
    Harness h;
    h.v.pronunciation.spellingOn = true;
    h.window.answers = {6};
    h.v.prompts.AskYesNo(QStringLiteral("Quit?"), 4);
    EXPECT_EQ(h.texts(), (QStringList{QStringLiteral("Quit? Y for yes, N for know. "), QStringLiteral("Yes.")}));
}

// While the program ends no box is shown and a notice is heard out, but not without limit: a
// voice that never finishes (a stuck sound device) lets the ending go on after a minute of
// 200 ms waits, the question unanswered.
TEST(Prompts, WhileEndingANoticeIsWaitedForAMinuteAtMost)
{
    // Setting busyWaits to the largest int keeps the voice busy for good. A minute of 200 ms waits
    // is 60000 / 200 = 300, the upper bound, and AnswerNone comes back without any box shown.
    Harness h;
    h.v.ending = true;
    h.voice().busyWaits = std::numeric_limits<int>::max();
    EXPECT_EQ(h.v.prompts.AskYesNo(QStringLiteral("Cannot write."), 0), platform::AnswerNone);
    EXPECT_TRUE(h.window.messages.empty());
    EXPECT_GE(h.voice().waitCalls, 1);
    EXPECT_LE(h.voice().waitCalls, 300);
}

// AskText shows the prompt with the title "Input Box", speaks it with a typing instruction and
// then thanks the user; a second call with nothing queued returns an empty string.
TEST(Prompts, AskTextSpeaksShowsAndThanks)
{
    Harness h;
    h.window.typed = {QStringLiteral("gen1:1")};
    EXPECT_EQ(h.v.prompts.AskText(QStringLiteral("Find what?")), QStringLiteral("gen1:1"));
    EXPECT_EQ(h.window.inputPrompts, QStringList{QStringLiteral("Find what?|Input Box")});
    EXPECT_EQ(h.texts(), (QStringList{QStringLiteral("Find what? When you're done typing it, please hit enter."),
                                      QStringLiteral("Thank you.")}));
    EXPECT_EQ(h.v.prompts.AskText(QStringLiteral("Again?")), QString()) << "cancelled gives empty";
}

} // namespace
