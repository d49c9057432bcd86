/*
 * Registers the Line menu's four commands with Velnor by their item names, each running a member
 * of this object. Every command first runs Begin, which ends the menu step, gives an empty
 * document its first line and stores Text2 into the current line, so each action works on the text
 * the user sees. Clear, Insert and Delete ask a yes/no question first. A refusal is spoken for
 * Clear and Delete but not for Insert. Insert and Delete drop a started block because the lines
 * below it have been renumbered.
 */
#include "editor/LineCommands.h"
#include "menus/MenuItems.h"

#include "app/Velnor.h"

namespace editor {

namespace {
const char *const kClearQuestion = "Do you want to clear this line?";
const char *const kNotCleared = "Line was not cleared";
const char *const kInsertQuestion = "Do you want to insert a line before this line?";
const char *const kInsertedReset = "Line inserted block reset";
const char *const kDeleteQuestion = "Do you want to delete this line?";
const char *const kNotDeleted = "Line was not deleted";
const char *const kDeletedReset = "Line deleted block reset";
} // namespace

LineCommands::LineCommands(Velnor &v) : v_(v)
{
    v.RegisterCommand(QString::fromLatin1(menus::item::LineRead), [this] { Read(); });
    v.RegisterCommand(QString::fromLatin1(menus::item::LineClear), [this] { Clear(); });
    v.RegisterCommand(QString::fromLatin1(menus::item::LineInsert), [this] { Insert(); });
    v.RegisterCommand(QString::fromLatin1(menus::item::LineDelete), [this] { Delete(); });
}

void LineCommands::Begin()
{
    v_.menus.BeginMenuCommand();
    v_.editor.EnsureFirstLine();
    v_.editor.StoreCurrentLine();
}

void LineCommands::Read()
{
    Begin();
    // The stored line is spoken with its language spans, after Begin has written Text2 into it.
    v_.speech.SayText(v_.editor.lines.Line(v_.editor.currentLine), v_.editor.lines.LanguageSpans(v_.editor.currentLine));
}

void LineCommands::Clear()
{
    Begin();
    LineWindow &e = v_.editor;
    if (v_.prompts.AskYesNo(QString::fromLatin1(kClearQuestion), platform::ButtonsYesNo) != platform::AnswerYes) {
        v_.speech.SystemSay(QString::fromLatin1(kNotCleared));
        return;
    }
    // The line count stays the same. GoToLine redraws the window, so Text2 now shows the empty
    // line.
    e.lines.Replace(e.currentLine, QString());
    e.GoToLine(e.currentLine);
}

void LineCommands::Insert()
{
    Begin();
    LineWindow &e = v_.editor;
    if (v_.prompts.AskYesNo(QString::fromLatin1(kInsertQuestion), platform::ButtonsYesNo) != platform::AnswerYes)
        return;
    // The empty line takes the current number and the old line moves down one, so GoToLine shows
    // the new empty line as current.
    e.lines.Insert(e.currentLine, QString());
    e.GoToLine(e.currentLine);
    if (e.blockStartLine > 0) {
        e.blockStartLine = 0;
        v_.speech.SystemSay(QString::fromLatin1(kInsertedReset));
    }
}

void LineCommands::Delete()
{
    Begin();
    LineWindow &e = v_.editor;
    if (v_.prompts.AskYesNo(QString::fromLatin1(kDeleteQuestion), platform::ButtonsYesNo) != platform::AnswerYes) {
        v_.speech.SystemSay(QString::fromLatin1(kNotDeleted));
        return;
    }
    e.lines.Remove(e.currentLine);
    if (!e.lines.IsEmpty()) {
        e.GoToLine(e.currentLine);
    } else {
        e.ShowNoLines();
    }
    if (e.blockStartLine > 0) {
        e.blockStartLine = 0;
        v_.speech.SystemSay(QString::fromLatin1(kDeletedReset));
    }
}

} // namespace editor
