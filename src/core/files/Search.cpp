/*
 * Registers the four search commands with Velnor and carries them out over the editor's numbered
 * lines. Find asks for a text, keeps it in findText and calls FindNext, which can be called again
 * later to search on from the current line with that same text. FindAddress looks up a whole first
 * word in the address index, which is built first when it does not belong to the file loaded now.
 * Replace changes every exact match in every line after a yes, and there is no undo.
 */
#include "files/Search.h"
#include "menus/MenuItems.h"

#include "app/Velnor.h"
#include "speech/Text.h"
#include "editor/TextColumns.h"

#include <QStringMatcher>

namespace files {

namespace {
const char *const kFindPrompt = "Please enter text to find. It can be small or caps. Case is not important.";
const char *const kFindingNext = "finding next";
const char *const kLine = "Line ";
const char *const kAbort = "abort find operation";
const char *const kFoundAt = "Found it at line number ";
const char *const kPreparing = "Preparing first use.";
const char *const kAddressPrompt =
    "Please enter address to find. This will find the first line that begins with a certain word or cryptic "
    "spaceless phrase. Examples of this are Bible addresses and Mil Spec Outline headings.";
const char *const kAddressNotFound =
    "Address not found. This function requires the entire first word on the line, such as GEN1:1";
const char *const kReplaceQuestion =
    " This is an automatic process and cannot be undone.  Do you want to perform a mass batch search and replace? ";
const char *const kReplaceFindPrompt = "Please enter text to find. It must be exact. Case is important.";
const char *const kReplaceWithPrompt = "Please enter text to replace it with. It must be exact. Case is important.";
const char *const kReplaced = " items were found and replaced";
constexpr int kProgressEvery = 1000;

using speech::Text;

// A line contains the empty text when it is not empty itself.
bool Contains(const QString &line, const QString &text, Qt::CaseSensitivity cs)
{
    return text.isEmpty() ? !line.isEmpty() : line.contains(text, cs);
}
} // namespace

Search::Search(Velnor &v) : v_(v)
{
    v.RegisterCommand(QString::fromLatin1(menus::item::EditFind), [this] { Find(); });
    v.RegisterCommand(QString::fromLatin1(menus::item::EditFindNext), [this] { FindNext(); });
    v.RegisterCommand(QString::fromLatin1(menus::item::EditReplace), [this] { Replace(); });
    v.RegisterCommand(QString::fromLatin1(menus::item::EditFindAddress), [this] { FindAddress(); });
}

void Search::BeginSearchCommand()
{
    v_.menus.BeginMenuCommand();
    v_.editor.EnsureFirstLine();
    v_.editor.StoreCurrentLine();
}

void Search::Find()
{
    // Done before any prompt, so the line being edited is stored before the search reads the
    // lines.
    BeginSearchCommand();
    v_.window.ProcessEvents();
    // The answer stays in findText for later FindNext calls; an empty answer makes FindNext return
    // without searching.
    findText = v_.prompts.AskText(Text(kFindPrompt));
    FindNext();
}

void Search::FindNext()
{
    v_.menus.BeginMenuCommand();
    if (findText.isEmpty())
        return;
    editor::LineWindow &e = v_.editor;
    e.EnsureFirstLine();
    v_.speech.SystemSay(Text(kFindingNext));
    const int count = e.lines.Count();
    const QStringMatcher matcher(findText, Qt::CaseInsensitive); // folded once, not per line
    // A plain scan from the line after the current one; no wrap to the top.
    for (int i = e.currentLine + 1; i <= count; ++i) {
        // Progress is spoken and Ctrl is checked only on every thousandth line, for example 1000
        // and 2000, so Ctrl held between those lines is noticed only at the next one.
        if (i % kProgressEvery == 0) {
            v_.speech.SystemSay(Text(kLine) + QString::number(i));
            if (v_.window.CtrlKeyDown()) {
                v_.speech.SystemSay(Text(kAbort));
                return;
            }
        }
        if (matcher.indexIn(e.lines.Line(i)) >= 0) {
            v_.speech.SystemSay(Text(kFoundAt) + QString::number(i));
            e.GoToLine(i);
            return;
        }
    }
}

void Search::FindAddress()
{
    BeginSearchCommand();
    v_.window.ProcessEvents();
    QHash<QString, int> &index = v_.files.addressIndex;
    // Built for the file loaded now; another load makes it anew.
    if (!v_.files.AddressIndexIsCurrent()) {
        v_.speech.SystemSay(Text(kPreparing));
        v_.files.BuildAddressIndex();
    }
    // The first word typed is trimmed of spaces and lower-cased before the lookup, so "  GEN1:1 "
    // is looked up as "gen1:1".
    const QString key = editor::TrimSpaces(v_.prompts.AskText(Text(kAddressPrompt))).toLower();
    // When the key is not found, line stays 0 and is still passed on to GoToLine.
    int line = 0;
    if (const auto found = index.constFind(key); found != index.constEnd())
        line = *found;
    else
        v_.speech.QuickSay(Text(kAddressNotFound));
    v_.editor.GoToLine(line);
}

void Search::Replace()
{
    BeginSearchCommand();
    // Any answer but yes leaves the text untouched before anything is asked about the texts.
    if (v_.prompts.AskYesNo(Text(kReplaceQuestion), platform::ButtonsYesNo) != platform::AnswerYes)
        return;
    const QString find = v_.prompts.AskText(Text(kReplaceFindPrompt));
    const QString replacement = v_.prompts.AskText(Text(kReplaceWithPrompt));
    editor::LineWindow &e = v_.editor;
    int count = 0;
    // Count() is read again on each pass, while every stored line keeps its place in the
    // numbering.
    for (int i = 1; i <= e.lines.Count(); ++i) {
        QString line = e.lines.Line(i);
        if (!Contains(line, find, Qt::CaseSensitive))
            continue;
        // Left to right over the line as it was: inserted text is never searched again. An
        // empty find text matches every line but changes none.
        if (!find.isEmpty()) {
            line.replace(find, replacement, Qt::CaseSensitive);
            int n = i;
            e.StoreLine(line, n);
        }
        // Lines are counted, not matches: a line holding the find text three times adds one to the
        // number spoken.
        ++count;
    }
    // When nothing was counted, nothing is spoken and the cursor stays where it was.
    if (count > 0) {
        e.GoToLine(e.currentLine);
        v_.speech.SystemSay(QString::number(count) + Text(kReplaced));
    }
}

} // namespace files
