#include "menus/MenuBar.h"

namespace menus {

const std::vector<MenuItemDef> &MenuBarItems()
{
    static const std::vector<MenuItemDef> items = {
        {"mnuFile", 0, "&File", "", false},
        {"mnuFileNew", 1, "&New", "Ctrl+N", false},
        {"mnuFleOpen", 1, "&Open", "Ctrl+O", false},
        {"mnuFileSave", 1, "&Save", "Ctrl+S", false},
        {"mnuFileSaveAs", 1, "Save &As", "", false},
        {"mnuFilePrint", 1, "&Print", "Ctrl+P", false},
        {"mnuFileExit", 1, "E&xit", "", false},
        {"mnuEdit", 0, "&Edit", "", false},
        {"mnuEditCut", 1, "Cu&t", "Ctrl+X", false},
        {"mnuEditCopy", 1, "&Copy", "Ctrl+C", false},
        {"mnuEditPasteInsert", 1, "&Paste Insert", "Ctrl+V", false},
        {"mnuEditBeginBlock", 1, "Be&gin Block", "Ctrl+G", false},
        {"mnuEditEndBlock", 1, "End Bloc&k", "Ctrl+K", false},
        {"mnuEditHearBlock", 1, "&Hear Block", "", false},
        {"mnuEditFind", 1, "&Find", "Ctrl+F", false},
        {"mnuEditFindNext", 1, "Find &Next", "F3", false},
        {"mnuEditReplace", 1, "R&eplace", "Ctrl+H", false},
        {"mnuEditFindAddress", 1, "Find Address", "Ctrl+A", false},
        {"mnuEditAutoSpace", 1, "AutoSpace", "", false},
        {"mnuEditAutoSpaceAlways", 2, "Always", "", false},
        {"mnuEditAutoSpaceLineToLine", 2, "Line to Line", "", false},
        {"mnuEditAutoSpaceNever", 2, "Never", "", false},
        {"mnuHelp", 0, "&Help", "", false},
        {"mnuHelpInstructions", 1, "&Help Instructions", "F1", false},
        {"mnuHelpAbout", 1, "&About Velnor", "", false},
        {"mnuLine", 0, "&Line", "", false},
        {"mnuLineRead", 1, "&Read", "", false},
        {"mnuLineClear", 1, "&Clear", "", false},
        {"mnuLineInsert", 1, "&Insert", "", false},
        {"mnuLineDelete", 1, "&Delete", "", false},
        {"mnuSpeech", 0, "&Speech", "", false},
        {"mnuSpeechSpeedUpVoice", 1, "Speed Up Voice", "F12", false},
        {"mnuSpeechSlowDownVoice", 1, "Slow Down Voice", "F11", false},
        {"mnuSpeechSelectMainVoice", 1, "Select Mai&n Voice", "", false},
        {"mnuSpeechSelectMainVoiceMike", 2, "Mi&ke", "", false},
        {"mnuSpeechSelectMainVoiceMary", 2, "Ma&ry", "", false},
        {"mnuSpeechSelectMainVoiceSam", 2, "Sa&m", "", false},
        {"mnuSpeechSelectSpecialVoice", 1, "Select Specia&l Voice", "", false},
        {"mnuSpeechSelectSpecialVoiceMike", 2, "Mi&ke", "", false},
        {"mnuSpeechSelectSpecialVoiceMary", 2, "Ma&ry", "", false},
        {"mnuSpeechSelectSpecialVoiceSam", 2, "Sa&m", "", false},
        {"mnuSpelling", 0, "Spell&ing", "", false},
        {"mnuSpellingOnOff", 1, "Spelling on off (is off)", "F7", true},
        {"mnuReadToMe", 0, "&Read To Me", "", false},
        {"mnuReadToMeStartStop", 1, "&StartStop", "F5", true},
        {"mnuReadToMeVerseFilterOnOff", 1, "Verse Filter On/Off (is off)", "", true},
        {"mnuReadToMeBreathSize", 1, "Breath Size Between Sentences", "", false},
        {"mnuMP3", 0, "MP&3", "", false},
        {"mnuMP3RecorderOnOff", 1, "Recorder On Off (is off)", "", true},
        {"mnuMP3QuickRecord", 1, "Quick Record (is off)", "", true},
        {"mnuMP3SelectMP3OrWav", 1, "Select MP3 Or Wave (is MP3)", "", true},
        {"mnuMP3DefineChapterBreaks", 1, "Define Chapter Breaks", "", false},
        {"mnuMP3ChooseRecordingDirectory", 1, "Choose Recording Directory", "", false},
        {"mnuMP3SoundQuality", 1, "MP3 Sound Quality (is Economical)", "", false},
        {"mnuMP3Wizard", 1, "MP3 File Set Making Wizard", "", false},
    };
    return items;
}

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
    for (size_t i = 0; i + 1 < items.size(); ++i)
        if (name == QLatin1String(items[i].name))
            return items[i].level > 0 && items[i + 1].level > items[i].level;
    return false;
}

} // namespace menus
