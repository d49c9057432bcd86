// What a caret step over one character gives the engine, on the real eSpeak NG: every
// punctuation mark is heard, either by the name Velnor gives it or by the engine's own word.

#include "Helpers.h"
#include "speech/Pronunciation.h"

#include <algorithm>
#include <cstdlib>

using namespace espeak::testing;

namespace {

// Speech, not the silence of a mark the engine skips.
bool Audible(const std::vector<int16_t> &samples)
{
    return std::any_of(samples.begin(), samples.end(), [](int16_t s) { return std::abs(s) > 1000; });
}

// The text a Left or Right over the character gives the engine.
QString SpokenAlone(QChar c)
{
    return speech::SpeakableText(speech::CharacterName(QString(c), true), false, false);
}

TEST(CharacterAlone, TheMeasureHearsSilenceWhereTheEngineSaysNothing)
{
    EXPECT_FALSE(Audible(Render(QStringLiteral(","), -1, 0))); // why the comma needs its name
    EXPECT_TRUE(Audible(Render(QStringLiteral("#"), -1, 0)));
}

TEST(CharacterAlone, EveryAsciiPunctuationMarkIsHeard)
{
    for (char16_t c = u'!'; c <= u'~'; ++c) {
        const QChar ch(c);
        if (ch.isLetterOrNumber())
            continue;
        EXPECT_TRUE(Audible(Render(SpokenAlone(ch), -1, 0)))
            << "'" << QString(ch).toStdString() << "' given as '" << SpokenAlone(ch).toStdString() << "'";
    }
}

} // namespace
