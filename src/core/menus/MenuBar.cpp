/*
 * Holds the menu bar as one flat, ordered table and answers lookups on it by item name. Each entry
 * gives its name, its depth (0 a top menu, 1 an item in it, 2 an item of a submenu), its label
 * with & before the Alt-key letter, and its shortcut text. Depth is read from order: an entry's
 * children follow it directly, so moving rows changes which entries count as submenus.
 * FindMenuItem and IsSubmenu both walk the table from its start.
 */
#include "menus/MenuBar.h"
#include "menus/MenuItems.h"

namespace menus {

const std::vector<MenuItemDef> &MenuBarItems()
{
    // Built once on the first call and never changed afterwards, so pointers into it stay valid
    // for the rest of the program's life. Depth comes in runs: after EditAutoSpace at level 1 come
    // its three level-2 choices, and then Help at level 0 starts a new menu.
    static const std::vector<MenuItemDef> items = {
        {item::File, 0, "&File", "", false},
        {item::FileNew, 1, "&New", "Ctrl+N", false},
        {item::FleOpen, 1, "&Open", "Ctrl+O", false},
        {item::FileSave, 1, "&Save", "Ctrl+S", false},
        {item::FileSaveAs, 1, "Save &As", "", false},
        {item::FilePrint, 1, "&Print", "Ctrl+P", false},
        {item::FileExit, 1, "E&xit", "", false},
        {item::Edit, 0, "&Edit", "", false},
        {item::EditCut, 1, "Cu&t", "Ctrl+X", false},
        {item::EditCopy, 1, "&Copy", "Ctrl+C", false},
        {item::EditPasteInsert, 1, "&Paste Insert", "Ctrl+V", false},
        {item::EditBeginBlock, 1, "Be&gin Block", "Ctrl+G", false},
        {item::EditEndBlock, 1, "End Bloc&k", "Ctrl+K", false},
        {item::EditHearBlock, 1, "&Hear Block", "", false},
        {item::EditFind, 1, "&Find", "Ctrl+F", false},
        {item::EditFindNext, 1, "Find &Next", "F3", false},
        {item::EditReplace, 1, "R&eplace", "Ctrl+H", false},
        {item::EditFindAddress, 1, "Find Address", "Ctrl+A", false},
        {item::EditAutoSpace, 1, "AutoSpace", "", false},
        {item::EditAutoSpaceAlways, 2, "Always", "", false},
        {item::EditAutoSpaceLineToLine, 2, "Line to Line", "", false},
        {item::EditAutoSpaceNever, 2, "Never", "", false},
        {item::Help, 0, "&Help", "", false},
        {item::HelpInstructions, 1, "&Help Instructions", "F1", false},
        {item::HelpAbout, 1, "&About Velnor", "", false},
        {item::Line, 0, "&Line", "", false},
        {item::LineRead, 1, "&Read", "", false},
        {item::LineClear, 1, "&Clear", "", false},
        {item::LineInsert, 1, "&Insert", "", false},
        {item::LineDelete, 1, "&Delete", "", false},
        {item::Speech, 0, "&Speech", "", false},
        {item::SpeechSpeedUpVoice, 1, "Speed Up Voice", "F12", false},
        {item::SpeechSlowDownVoice, 1, "Slow Down Voice", "F11", false},
        {item::SpeechSelectMainVoice, 1, "Select Mai&n Voice", "", false},
        {item::SpeechSelectMainVoiceMike, 2, "Mi&ke", "", false},
        {item::SpeechSelectMainVoiceMary, 2, "Ma&ry", "", false},
        {item::SpeechSelectMainVoiceSam, 2, "Sa&m", "", false},
        {item::SpeechSelectSpecialVoice, 1, "Select Specia&l Voice", "", false},
        {item::SpeechSelectSpecialVoiceMike, 2, "Mi&ke", "", false},
        {item::SpeechSelectSpecialVoiceMary, 2, "Ma&ry", "", false},
        {item::SpeechSelectSpecialVoiceSam, 2, "Sa&m", "", false},
        {item::SpeechReadingLanguage, 1, "Reading Langua&ge", "", false},
        {item::SpeechAutoLanguage, 1, "Automatic Language Switching", "", true},
        {item::Spelling, 0, "Spell&ing", "", false},
        {item::SpellingOnOff, 1, "Spelling on off (is off)", "F7", true},
        {item::ReadToMe, 0, "&Read To Me", "", false},
        {item::ReadToMeStartStop, 1, "&StartStop", "F5", true},
        {item::ReadToMeVerseFilterOnOff, 1, "Verse Filter On/Off (is off)", "", true},
        {item::ReadToMeBreathSize, 1, "Breath Size Between Sentences", "", false},
        {item::MP3, 0, "MP&3", "", false},
        {item::MP3RecorderOnOff, 1, "Recorder On Off (is off)", "", true},
        {item::MP3QuickRecord, 1, "Quick Record (is off)", "", true},
        {item::MP3SelectMP3OrWav, 1, "Select MP3 Or Wave (is MP3)", "", true},
        {item::MP3DefineChapterBreaks, 1, "Define Chapter Breaks", "", false},
        {item::MP3ChooseRecordingDirectory, 1, "Choose Recording Directory", "", false},
        {item::MP3SoundQuality, 1, "MP3 Sound Quality (is Economical)", "", false},
        {item::MP3Wizard, 1, "MP3 File Set Making Wizard", "", false},
    };
    return items;
}

// A linear search over the whole table: the first entry whose name matches is returned as a
// pointer into the static table, and a name that is not there gives nullptr.
const MenuItemDef *FindMenuItem(const QString &name)
{
    for (const MenuItemDef &item : MenuBarItems())
        if (name == QLatin1String(item.name))
            return &item;
    return nullptr;
}

bool IsSubmenu(const QString &name)
{
    const auto &items = MenuBarItems();
    // The loop stops one short of the end because the last entry has no next entry that could be
    // deeper; that entry, and any name not found, gives false. For example, EditAutoSpace is level
    // 1 and the row after it is level 2, so it is a submenu; File is level 0, so it gives false
    // although its items follow at level 1.
    for (size_t i = 0; i + 1 < items.size(); ++i)
        if (name == QLatin1String(items[i].name))
            return items[i].level > 0 && items[i + 1].level > items[i].level;
    return false;
}

} // namespace menus
