// What a caret step over one character gives the engine, on the real eSpeak NG: every
// punctuation mark is heard, either by the name Velnor gives it or by the engine's own word.

#include "Helpers.h"
#include "speech/Pronunciation.h"

#include <QStringList>
#include <algorithm>
#include <cstdio>
#include <cstdlib>

using namespace espeak::testing;

namespace {

// Speech, not the silence of a mark the engine skips.
bool Audible(const std::vector<int16_t> &samples)
{
    return std::any_of(samples.begin(), samples.end(), [](int16_t s) { return std::abs(s) > 1000; });
}

// The text a Left or Right over the character gives the engine.
QString SpokenAlone(QChar c) { return speech::SpeakableText(speech::CharacterName(QString(c), true), false, false); }

// The marks whose text, said by one voice one after another as a user's Right keys would,
// gives no sound.
QStringList SilentMarks()
{
    Rig rig;
    QStringList silent;
    for (char16_t c = u'!'; c <= u'~'; ++c) {
        const QChar ch(c);
        if (ch.isLetterOrNumber())
            continue;
        const std::size_t before = rig.capture->Count();
        rig.voice->Speak(SpokenAlone(ch), 0);
        const std::vector<int16_t> all = rig.capture->Samples();
        if (!Audible(std::vector<int16_t>(all.begin() + std::ptrdiff_t(before), all.end())))
            silent << QStringLiteral("'%1' as '%2'").arg(ch).arg(SpokenAlone(ch));
    }
    return silent;
}

TEST(CharacterAlone, EveryAsciiPunctuationMarkIsHeard)
{
    // In a process of its own: the engine's global state after these utterances moves the
    // fingerprints the voice tests compare.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            // The measure hears the silence of a lone comma, which is why it has a name.
            if (Audible(Render(QStringLiteral(","), -1, 0)) || !Audible(Render(QStringLiteral("#"), -1, 0))) {
                std::fputs("the measure cannot tell speech from silence\n", stderr);
                std::exit(2);
            }
            const QStringList silent = SilentMarks();
            std::fprintf(stderr, "silent: %s\n", qPrintable(silent.join(QStringLiteral(", "))));
            std::exit(silent.isEmpty() ? 0 : 1);
        },
        testing::ExitedWithCode(0), "silent: \n");
}

} // namespace
