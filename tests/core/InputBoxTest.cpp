// Keys in an input box: the logic owns them as it owns the current line's, and the echo is
// the current line's. Add a row for every echo bug fixed.
#include "KeySim.h"

#include <gtest/gtest.h>

using namespace fakes;
using namespace editor;

namespace {

const Key kLeft{VkLeft}, kRight{VkRight}, kUp{VkUp}, kDown{VkDown}, kBack{VkBack}, kDelete{VkDelete},
    kEnter{VkReturn}, kEscape{VkEscape}, kHome{VkHome}, kEnd{VkEnd};

// Keys turns each Latin-1 character of typed into one Typed key and then appends the keys in then,
// in order; Keys("ab", {kLeft}) gives Typed('a'), Typed('b'), kLeft.
std::vector<Key> Keys(const char *typed, std::initializer_list<Key> then = {})
{
    std::vector<Key> keys;
    // fromLatin1 maps each byte to one QChar, so the typed strings in the rows below must stay
    // Latin-1.
    for (const QChar c : QString::fromLatin1(typed))
        keys.push_back(Typed(c));
    keys.insert(keys.end(), then.begin(), then.end());
    return keys;
}

// The boxes' key rules, one predicate for the real window and the fake.
TEST(BoxKeys, WhatTheBoxAppliesItself)
{
    // Each row gives a virtual key, its modifier bits, the text the key would type ("" for keys
    // that type nothing) and which of the box's three treatments BoxAppliesKey must pick for it.
    const struct {
        const char *label;
        int vk;
        int shift;
        const char *typed;
        BoxApplies applies;
    } rows[] = {
        {"a letter", 'A', 0, "a", BoxApplies::Typing},
        {"a shifted mark", '1', ShiftBit, "!", BoxApplies::Typing},
        {"Space", VkSpace, 0, " ", BoxApplies::Typing},
        {"Backspace", VkBack, 0, "\b", BoxApplies::Typing},
        {"Enter types nothing into one line", VkReturn, 0, "\r", BoxApplies::Nothing},
        {"Tab", VkTab, 0, "\t", BoxApplies::Nothing},
        {"Delete", VkDelete, 0, "\x7f", BoxApplies::Nothing},
        {"Ctrl+V is the logic's paste", 'V', CtrlBit, "\x16", BoxApplies::Nothing},
        {"Alt with a letter", 'F', AltBit, "f", BoxApplies::Nothing},
        {"Meta with a letter", 'A', MetaBit, "a", BoxApplies::Nothing},
        {"Left", VkLeft, 0, "", BoxApplies::CaretMove},
        {"Shift+Right", VkRight, ShiftBit, "", BoxApplies::CaretMove},
        {"Ctrl+Left moves by the logic's words", VkLeft, CtrlBit, "", BoxApplies::Nothing},
        {"Ctrl+Shift+End", VkEnd, CtrlBit | ShiftBit, "", BoxApplies::CaretMove},
        {"Alt+Home", VkHome, AltBit, "", BoxApplies::Nothing},
        {"Up", VkUp, 0, "", BoxApplies::Nothing},
    };
    // The label is streamed with each check, so a failure names its row.
    for (const auto &r : rows)
        EXPECT_EQ(BoxAppliesKey(r.vk, r.shift, QString::fromLatin1(r.typed)), r.applies) << r.label;
    // Enter, Escape and Tab are claimed by the dialog; Backspace is not, since the table above has
    // the box apply it as typing.
    for (const int vk : {int(VkReturn), int(VkEscape), int(VkTab)})
        EXPECT_TRUE(DialogTakesKey(vk)) << vk;
    EXPECT_FALSE(DialogTakesKey(VkBack));
}

// What the keys say in the box after its prompt, and the answer they leave.
QStringList HeardInBox(Harness &h, const std::vector<Key> &keys, QString *answer = nullptr,
                       const QString &defaultText = QString())
{
    // The keys are pressed from the fake window's input-box hook rather than after ShowInputBox
    // returns, so they reach the open box; clearing the spoken list there drops the prompt,
    // leaving only the keys' echoes.
    h.window.onInputBox = [&] {
        h.voices.spoken.clear(); // the prompt
        for (const Key &k : keys)
            PressInInputBox(h, k);
    };
    // The string ShowInputBox returns is the answer the keys leave; the Escape row below expects
    // it empty.
    const QString typed = h.v.prompts.ShowInputBox(QStringLiteral("Find what?"), QStringLiteral("Input Box"), defaultText);
    if (answer)
        *answer = typed;
    return h.texts();
}

// The same keys in the current line, on an empty document.
QStringList HeardInLine(Harness &h, const std::vector<Key> &keys)
{
    // Cleared first so that only the echoes of these keys are compared with the box's.
    h.voices.spoken.clear();
    for (const Key &k : keys)
        Press(h, k, 0);
    return h.texts();
}

TEST(InputBox, EchoesAsTheCurrentLineDoes)
{
    // spelling defaults to false, so only rows that set it turn spelling on.
    const struct {
        const char *label;
        std::vector<Key> keys;
        bool spelling = false;
    } rows[] = {
        {"words when finished", Keys("in the beginning, God created.")},
        {"a word ended by each mark", Keys("a;b:c!d?e ")},
        {"Left and Right over letters and marks", Keys("ab, c", {kLeft, kLeft, kLeft, kLeft, kRight, kRight})},
        {"Right onto the last character", Keys("abc", {kHome, kRight, kRight, kRight})},
        {"a word typed after moving into the text", Keys("one two", {kHome, kRight, kRight, kRight, Typed('x'), Typed(' ')})},
        {"spelling on: typed words are spelled", Keys("Cat sat, "), true},
        {"spelling on: characters passed over", Keys("Ab", {kLeft, kLeft}), true},
    };
    for (const auto &r : rows) {
        // A fresh harness for each side, with the same spelling setting, so the box and the line
        // start from the same state.
        Harness inBox, inLine;
        inBox.v.pronunciation.spellingOn = inLine.v.pronunciation.spellingOn = r.spelling;
        const QStringList box = HeardInBox(inBox, r.keys);
        // Checked first so that a row where both sides stay silent cannot pass by two empty lists
        // being equal.
        EXPECT_FALSE(box.isEmpty()) << r.label;
        EXPECT_EQ(box, HeardInLine(inLine, r.keys)) << r.label;
    }
}

TEST(InputBox, KeysOfItsOwnAndTheAnswer)
{
    const struct {
        const char *label;
        const char *defaultText;
        std::vector<Key> keys;
        QStringList heard;
        const char *answer;
    } rows[] = {
        {"Backspace says the character it takes away", "", Keys("ab,", {kBack, kBack, kEnter}), {"ab,", "comma", "b"}, "a"},
        {"Backspace over a blank", "", Keys("a b", {kLeft, kLeft, kRight, kBack, kEnter}), {"a", "b", "space", "b", "space"},
         "ab"},
        {"a word mended with Backspace is heard whole", "", Keys("hellp", {kBack, Typed('o'), Typed(' '), kEnter}),
         {"p", "hello"}, "hello "},
        {"Delete says the character after the caret", "", Keys("abc", {kHome, kDelete, kEnter}), {"a"}, "bc"},
        {"Up says the whole answer so far", "", Keys("gen one", {kUp}), {"gen", "gen one"}, ""},
        {"Down too, wherever the caret is", "", Keys("a b", {kHome, kDown, kEnter}), {"a", "a b"}, "a b"},
        {"a filled-in box: the typed word starts at the caret", "/home/x/", Keys("new.txt", {kEnter}), {"new."},
         "/home/x/new.txt"},
        {"Escape cancels", "", Keys("word ", {kEscape}), {"word"}, ""},
        {"Ctrl+Left is no binding of the box's", "", Keys("ab", {{VkLeft, CtrlBit}, Typed('c'), kEnter}), {}, "abc"},
    };
    // A fresh harness per row; the default text is passed through so the filled-in row starts with
    // "/home/x/" already in the box, its answer being that text with "new.txt" added and its echo
    // only "new." because the word starts at the caret.
    for (const auto &r : rows) {
        Harness h;
        QString answer;
        EXPECT_EQ(HeardInBox(h, r.keys, &answer, QString::fromLatin1(r.defaultText)), r.heard) << r.label;
        EXPECT_EQ(answer, QString::fromLatin1(r.answer)) << r.label;
    }
}

TEST(InputBox, PasteTakesTheClipboardsFirstLineAndSaysIt)
{
    // Ctrl+V pastes only "Genesis", the text before the line break, and says it; Left says the "s"
    // it reaches; Shift+Insert pastes again at that caret, so "in Genesis" becomes "in
    // GenesiGenesiss".
    Harness h;
    h.window.clipboard = QStringLiteral("Genesis\r\nExodus");
    QString answer;
    EXPECT_EQ(HeardInBox(h, Keys("in ", {{'V', CtrlBit}, {VkLeft}, {VkInsert, ShiftBit}, kEnter}), &answer),
              (QStringList{"in", "Genesis", "s", "Genesis"}));
    EXPECT_EQ(answer, QStringLiteral("in GenesiGenesiss"));
}

TEST(InputBox, EveryBoxStartsItsOwnWord)
{
    // One harness for both boxes: the unfinished "tw" of the first box must not be joined to the
    // second box's "three".
    Harness h;
    HeardInBox(h, Keys("one tw"));
    EXPECT_EQ(HeardInBox(h, Keys("three ")), QStringList{"three"}) << "nothing of the last box's word";
}

} // namespace
