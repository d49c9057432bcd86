/*
 * Builds the spoken help and about pages as lists of strings and shows each page in its own OK box
 * through Prompts::AskYesNo. The constructor registers two commands with Velnor under the menu
 * items' names, and each command builds its page list afresh and hands it to ShowPages. AskYesNo
 * speaks the text after SpokenPromptForm has rewritten it: CamelCase names such as HearBlock are
 * heard as separate words, LineRead is heard as "Line Reed", and the encoder's host name is read
 * out in parts.
 */
#include "speech/Help.h"
#include "menus/MenuItems.h"

#include "app/Velnor.h"

namespace speech {

QStringList InstructionPages()
{
    // Adjacent literals are joined with nothing between them, so each one opens with a space to
    // keep the last word of one piece from running into the first word of the next.
    const QString overview = QStringLiteral(
        " Velnor is a keyboard driven talking text editor. "
        " Most of the controls are similar to any notepad."
        " Feel free to explore the menus, every item is read out loud as you arrow to it."
        " Here are the noteworthy differences."
        " The audio commands HearBlock and LineRead let you hear the contents of the copy buffer"
        " and the current line."
        " You can set the start and the end of the selection block from the Edit menu, but if you move"
        " while holding the shift key, the new block is what you have just painted."
        " The Edit menu also has automatic spacing for cut and paste, called AutoSpace."
        " By default it will adjust spacing when editing between lines.");
    // VELNOR_SCREEN_READER and VELNOR_BRAILLE are all capitals, so the CamelCase rule in
    // SpokenPromptForm leaves them as they are written.
    const QString movement = QStringLiteral(
        " To move one word ahead or backward, use a cursor key while "
        " holding the control key.  This is fairly standard. But if"
        " you want to hear something spelled out, turn on spelling."
        " Up and down move one line and say it, page up and page down move ten lines,"
        " and left and right say the character you move onto."
        " Velnor is not designed for the mouse, but it does not get in the way of a screen reader"
        " such as Orca: while one runs, it stays quiet inside Velnor, so that you hear every thing once,"
        " and speaks again in other windows."
        " VELNOR_SCREEN_READER set to share lets it read Velnor too; set to quiet, it keeps any"
        " screen reader out. F10 or the Alt key alone open the menus, also when sharing."
        " A braille display shows the line, menus and questions through BRLTTY, and its keys work"
        " as yours do; VELNOR_BRAILLE set to off leaves it alone, set to on says why it cannot connect."
        " Blocks of several lines cannot be selected with the mouse: use the shift key with the"
        " cursor keys, or the Begin Block and End Block menu commands."
        " You can"
        " interrupt message box and input box announcements by hitting"
        " any key.  ");
    // Each key has its own string, and the strings are joined with CR LF on return, so the box
    // shows thirteen lines while the whole list stays one page and one box.
    const QStringList keys = {
        QStringLiteral(" The following is a Function Key list:"),
        QStringLiteral(" F1 = help, namely this file."),
        QStringLiteral(" F2 = not assigned."),
        QStringLiteral(" F3 = find next."),
        QStringLiteral(" F4 = not assigned."),
        QStringLiteral(" F5 = read to me."),
        QStringLiteral(" F6 = not assigned."),
        QStringLiteral(" F7 = spelling on off."),
        QStringLiteral(" F8 = say full path name during browse for file."),
        QStringLiteral(" F9 = not assigned."),
        QStringLiteral(" F10 = open the menus."),
        QStringLiteral(" F11 = slow down voice."),
        QStringLiteral(" F12 = speed up voice."),
    };
    const QString voices = QStringLiteral(
        " There are three prepackaged voices you can use. They are Mary"
        " Mike and Sam.  You may find them familiar. Here's the twist:"
        " One of them will be your main voice and another is for special"
        " cases where it's important that you know things are different."
        " You can select your main voice and special voice from the menu."
        " The document is read in its own language: a book that names its"
        " language is read in it, and Reading Language in the Speech menu"
        " sets it by hand. Type a language code such as f r, or a name such"
        " as French. Menus, questions and help stay in English. Text in"
        " another alphabet, such as Russian or Greek, is read by a voice of"
        " that language; Automatic Language Switching in the Speech menu"
        " turns that off and on.");
    const QString mp3 = QStringLiteral(
        " The MP3 file generation is best understood by listening to the"
        " explanations offered by the MP3 file set creation wizard. The"
        " first few times you should use the wizard until you get a firm"
        " grip on what's going on and what the features are called.  It"
        " really is pretty easy when you just do it.");
    // These are five pages in a fixed order: overview, movement, keys, voices and MP3.
    return {overview, movement, keys.join(QStringLiteral("\r\n")), voices, mp3};
}

QStringList AboutPages()
{
    // In the first page, the box shows lame.sourceforge.io as written, while speech hears
    // SpokenPromptForm's spelled-out form of it. In the second page, ReadToMe is heard as "Read To
    // Me".
    return {
        QStringLiteral("Velnor was written by the Velnor developers. It is free software: you may give it away and"
                       " change it under the GNU General Public License, version 3 or any later version."
                       " Its MP3 function uses the LAME encoder, which you can find at lame.sourceforge.io."),
        QStringLiteral("Velnor is free software, and free of charge. If it helps you, please tell several people about it."
                       " Its voices come from the free eSpeak NG speech synthesizer, and it works well beside"
                       " the Orca screen reader. With ReadToMe and the MP3 wizard, any book you can open"
                       " becomes an audiobook."),
    };
}

// Both lambdas capture this, so the Help object must outlive every call Velnor makes to these two
// commands.
Help::Help(Velnor &v) : v_(v)
{
    v.RegisterCommand(QString::fromLatin1(menus::item::HelpInstructions), [this] { Instructions(); });
    v.RegisterCommand(QString::fromLatin1(menus::item::HelpAbout), [this] { About(); });
}

// While the program is ending, AskYesNo shows no box and only speaks each page, waiting a bounded
// time for the speech to finish. The pages are then still heard one after another.
void Help::ShowPages(const QStringList &pages)
{
    // These two calls come before the first box, so no page appears until the menu command has
    // begun and the editor has its first line.
    v_.menus.BeginMenuCommand();
    v_.editor.EnsureFirstLine();
    for (const QString &page : pages)
        v_.prompts.AskYesNo(page, platform::ButtonsOk); // every page, whatever closed the last
}

// Both commands rebuild their pages on every call, and nothing is cached.
void Help::Instructions() { ShowPages(InstructionPages()); }

void Help::About() { ShowPages(AboutPages()); }

} // namespace speech
