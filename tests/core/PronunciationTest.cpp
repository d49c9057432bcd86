// Pronunciation rewriting as tables: add a row for every mispronunciation fixed.
#include "speech/Pronunciation.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>

using speech::CharacterName;
using speech::FixPronunciation;
using speech::SpeakableText;

namespace {

// One SpeakableText case: the input, whether spelling is on, whether dots are said as words, and
// the expected output.
struct SpeakableRow {
    const char *label;
    const char16_t *text;
    bool spelling;
    bool dots;
    const char16_t *expected;
};

// Lets gtest name a failing row by its label rather than dumping the struct's bytes.
void PrintTo(const SpeakableRow &r, std::ostream *os) { *os << r.label; }

// A value-parameterised fixture, so each SpeakableRow becomes its own test instance.
class SpeakableTextTest : public testing::TestWithParam<SpeakableRow> {};

TEST_P(SpeakableTextTest, Prepares)
{
    const SpeakableRow &r = GetParam();
    // The char16_t rows go through fromUtf16, so an accented capital such as É arrives as one
    // character.
    EXPECT_EQ(SpeakableText(QString::fromUtf16(r.text), r.spelling, r.dots), QString::fromUtf16(r.expected))
        << r.label;
}

// Digits beside digits are parted by two blanks, and a digit between letters by one. Runs of a
// repeated dash or blank are cut to four, but repeated digits are not. A capital inside a word
// gets a blank before it, and "LORD" becomes "Lord". With spelling on, each letter is said apart,
// a capital is prefixed "Capitl", and the letter a becomes "eigh" rather than the article.
// Instances are named row0 onward by index.
INSTANTIATE_TEST_SUITE_P(
    Rows, SpeakableTextTest,
    testing::Values(
        SpeakableRow{"empty", u"", false, false, u""},
        SpeakableRow{"four digits read one by one", u"1984", false, false, u"1  9  8  4"},
        SpeakableRow{"digits inside words", u"a1b", false, false, u"a 1 b"},
        SpeakableRow{"ten dashes cut to four", u"----------", false, false, u"----"},
        SpeakableRow{"five blanks between words cut to four", u"a     b", false, false, u"a    b"},
        SpeakableRow{"repeated digits are not a run", u"00000", false, false, u"0  0  0  0  0"},
        SpeakableRow{"capital inside a word", u"camelCase", false, false, u"camel Case"},
        SpeakableRow{"word in capitals letter by letter", u"NBC", false, false, u"N B C"},
        SpeakableRow{"capital after a blank gets no extra blank", u"a Bee", false, false, u"a Bee"},
        SpeakableRow{"capital at the start trimmed again", u"Hello", false, false, u"Hello"},
        SpeakableRow{"spelling a capitalised word", u"Hi", true, false, u"Capitl H i"},
        SpeakableRow{"spelling a lower-case word", u"abc", true, false, u"eigh b c"},
        SpeakableRow{"spelled a is the letter, not the article", u"Cat", true, false, u"Capitl C eigh t"},
        SpeakableRow{"spelled capital A inside a word", u"bAd", true, false, u"b Capitl eigh d"},
        SpeakableRow{"spelled words with the article", u"a cat", true, false, u"eigh   c eigh t"},
        SpeakableRow{"the article unspelled is still mended", u"be a man", false, false, u"be uh man"},
        SpeakableRow{"file name with dots", u"notes.txt", false, true, u"notes dot txt"},
        SpeakableRow{"dots untouched without sayDots", u"notes.txt", false, false, u"notes.txt"},
        SpeakableRow{"LORD repaired after the walk", u"the LORD said", false, false, u"the Lord said"},
        SpeakableRow{"dictionary applies afterwards", u"say no. now", false, false, u"say know.  now"},
        SpeakableRow{"accented capital inside a word", u"caféÉtoile", false, false, u"café Étoile"}),
    [](const testing::TestParamInfo<SpeakableRow> &info) { return "row" + std::to_string(info.index); });

// One FixPronunciation case: the input and its expected rewrite.
struct FixRow {
    const char *label;
    const char *text;
    const char *expected;
};

void PrintTo(const FixRow &r, std::ostream *os) { *os << r.label; }

// One test instance for each FixRow below, named by index like the rows above.
class FixPronunciationTest : public testing::TestWithParam<FixRow> {};

TEST_P(FixPronunciationTest, Rewrites)
{
    const FixRow &r = GetParam();
    EXPECT_EQ(FixPronunciation(QString::fromUtf8(r.text)), QString::fromUtf8(r.expected)) << r.label;
}

// The rows show words matched with blanks around them. An "a" between words becomes "uh", and "A"
// becomes "eigh" except at the very start. "no." becomes "know." with a blank after it. In "x a a
// y" the two matches share a blank, so only the first is rewritten.
INSTANTIATE_TEST_SUITE_P(
    Rows, FixPronunciationTest,
    testing::Values(FixRow{"empty", "", ""},
                    FixRow{"the alone is left to the engine", "the", "the"},
                    FixRow{"words the engine says right are left alone", "The information station is at this location, a premium citation.",
                           "The information station is at this location, uh premium citation."},
                    FixRow{"to is not respelled", "go to town", "go to town"},
                    FixRow{"A at the very start is not rewritten", "A dog and A cat", "A dog and eigh cat"},
                    FixRow{"a between words", "be a man", "be uh man"},
                    FixRow{"tabs are not trimmed", "\tword\t", "\tword\t"},
                    FixRow{"no. at the end keeps its new blank", "say no.", "say know. "},
                    FixRow{"program name split", "use velnor now", "use vel nor now"},
                    FixRow{"capitalised name split", "the Velnor editor", "the Vel Nor editor"},
                    FixRow{"P as a word", "page P here", "page Pee here"},
                    FixRow{"rows see earlier output: ' a a '", "x a a y", "x uh a y"}),
    [](const testing::TestParamInfo<FixRow> &info) { return "row" + std::to_string(info.index); });

// CharacterName names each punctuation mark in the rows and names a blank only when nameSpaces is
// true; "#", "/", letters and the empty string come back unchanged.
TEST(CharacterNameTest, NamesPunctuationAndSpacesOnlyWhenAsked)
{
    const struct {
        const char *ch;
        bool nameSpaces;
        const char *expected;
    } rows[] = {
        {".", false, "dot"},     {"-", false, "dash"},       {"?", false, "question mark"},
        {":", false, "colon"},   {";", false, "semicolon"},  {"'", false, "apostrophe"},
        {" ", true, "space"},    {" ", false, " "},          {"(", false, "left paren"},
        {")", false, "right paren"}, {"*", false, "star"},   {"&", false, "ampersand"},
        {"^", false, "caret"},   {"@", false, "at sign"},    {"!", false, "exclamation point"},
        {"\"", false, "quote"},  {",", false, "comma"},      {"<", false, "less than"},
        {">", false, "greater than"}, {"[", false, "left bracket"}, {"]", false, "right bracket"},
        {"{", false, "left brace"}, {"}", false, "right brace"}, {"|", false, "vertical bar"},
        {"_", false, "underscore"}, {"`", false, "back quote"}, {"#", false, "#"},
        {"/", false, "/"},       {"x", true, "x"},           {"X", false, "X"},
        {"", true, ""},
    };
    for (const auto &r : rows)
        EXPECT_EQ(CharacterName(QString::fromUtf8(r.ch), r.nameSpaces), QString::fromUtf8(r.expected))
            << "'" << r.ch << "'";
}

} // namespace
