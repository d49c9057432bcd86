/*
 * Names every menu title and item once, as compile-time string constants, grouped by title: the
 * title's own name comes first and its items follow. Apart from the two prefixes at the end, each
 * value is its constant's name with "mnu" put in front. Menus.cpp compares these to a title's name
 * through QLatin1String, so a value must match the menu table's name exactly. Being inline
 * constexpr, each constant has one definition shared by every file that includes this header.
 */
#pragma once
// Every menu item's name, once. The menu bar is built from these, each command registers
// under its own, and a misspelt name is a compile error rather than a dead item.

namespace menus::item {

// The eight names without an item part (File, Edit, Help, Line, Speech, Spelling, ReadToMe, MP3)
// are the titles that Menus.cpp gives a spoken announcement when they open.
inline constexpr const char *File = "mnuFile";
inline constexpr const char *FileNew = "mnuFileNew";
inline constexpr const char *FleOpen = "mnuFleOpen";
inline constexpr const char *FileSave = "mnuFileSave";
inline constexpr const char *FileSaveAs = "mnuFileSaveAs";
inline constexpr const char *FilePrint = "mnuFilePrint";
inline constexpr const char *FileExit = "mnuFileExit";
inline constexpr const char *Edit = "mnuEdit";
inline constexpr const char *EditCut = "mnuEditCut";
inline constexpr const char *EditCopy = "mnuEditCopy";
inline constexpr const char *EditPasteInsert = "mnuEditPasteInsert";
inline constexpr const char *EditBeginBlock = "mnuEditBeginBlock";
inline constexpr const char *EditEndBlock = "mnuEditEndBlock";
inline constexpr const char *EditHearBlock = "mnuEditHearBlock";
inline constexpr const char *EditFind = "mnuEditFind";
inline constexpr const char *EditFindNext = "mnuEditFindNext";
inline constexpr const char *EditReplace = "mnuEditReplace";
inline constexpr const char *EditFindAddress = "mnuEditFindAddress";
// AutoSpace is followed by three choices, Always, LineToLine and Never, and each choice's name
// begins with AutoSpace's own text.
inline constexpr const char *EditAutoSpace = "mnuEditAutoSpace";
inline constexpr const char *EditAutoSpaceAlways = "mnuEditAutoSpaceAlways";
inline constexpr const char *EditAutoSpaceLineToLine = "mnuEditAutoSpaceLineToLine";
inline constexpr const char *EditAutoSpaceNever = "mnuEditAutoSpaceNever";
inline constexpr const char *Help = "mnuHelp";
inline constexpr const char *HelpInstructions = "mnuHelpInstructions";
inline constexpr const char *HelpAbout = "mnuHelpAbout";
inline constexpr const char *Line = "mnuLine";
inline constexpr const char *LineRead = "mnuLineRead";
inline constexpr const char *LineClear = "mnuLineClear";
inline constexpr const char *LineInsert = "mnuLineInsert";
inline constexpr const char *LineDelete = "mnuLineDelete";
inline constexpr const char *Speech = "mnuSpeech";
inline constexpr const char *SpeechSpeedUpVoice = "mnuSpeechSpeedUpVoice";
inline constexpr const char *SpeechSlowDownVoice = "mnuSpeechSlowDownVoice";
// The three persona items below this one are its text followed by Mike, Mary or Sam, for example
// "mnuSpeechSelectMainVoiceMary".
inline constexpr const char *SpeechSelectMainVoice = "mnuSpeechSelectMainVoice";
inline constexpr const char *SpeechSelectMainVoiceMike = "mnuSpeechSelectMainVoiceMike";
inline constexpr const char *SpeechSelectMainVoiceMary = "mnuSpeechSelectMainVoiceMary";
inline constexpr const char *SpeechSelectMainVoiceSam = "mnuSpeechSelectMainVoiceSam";
inline constexpr const char *SpeechSelectSpecialVoice = "mnuSpeechSelectSpecialVoice";
inline constexpr const char *SpeechSelectSpecialVoiceMike = "mnuSpeechSelectSpecialVoiceMike";
inline constexpr const char *SpeechSelectSpecialVoiceMary = "mnuSpeechSelectSpecialVoiceMary";
inline constexpr const char *SpeechSelectSpecialVoiceSam = "mnuSpeechSelectSpecialVoiceSam";
inline constexpr const char *SpeechReadingLanguage = "mnuSpeechReadingLanguage";
inline constexpr const char *SpeechAutoLanguage = "mnuSpeechAutoLanguage";
inline constexpr const char *Spelling = "mnuSpelling";
inline constexpr const char *SpellingOnOff = "mnuSpellingOnOff";
inline constexpr const char *ReadToMe = "mnuReadToMe";
inline constexpr const char *ReadToMeStartStop = "mnuReadToMeStartStop";
inline constexpr const char *ReadToMeVerseFilterOnOff = "mnuReadToMeVerseFilterOnOff";
inline constexpr const char *ReadToMeBreathSize = "mnuReadToMeBreathSize";
inline constexpr const char *MP3 = "mnuMP3";
inline constexpr const char *MP3RecorderOnOff = "mnuMP3RecorderOnOff";
inline constexpr const char *MP3QuickRecord = "mnuMP3QuickRecord";
inline constexpr const char *MP3SelectMP3OrWav = "mnuMP3SelectMP3OrWav";
inline constexpr const char *MP3DefineChapterBreaks = "mnuMP3DefineChapterBreaks";
inline constexpr const char *MP3ChooseRecordingDirectory = "mnuMP3ChooseRecordingDirectory";
inline constexpr const char *MP3SoundQuality = "mnuMP3SoundQuality";
inline constexpr const char *MP3Wizard = "mnuMP3Wizard";

// The voice items are these followed by the persona's name (Mary, Mike, Sam).
inline constexpr const char *SpeechSelectMainVoicePrefix = "mnuSpeechSelectMainVoice";
// This prefix has the same text as SpeechSelectSpecialVoice. Adding "Sam" gives
// "mnuSpeechSelectSpecialVoiceSam", the value of SpeechSelectSpecialVoiceSam. A test on the prefix
// alone therefore also matches the submenu's own name, which leaves an empty persona.
inline constexpr const char *SpeechSelectSpecialVoicePrefix = "mnuSpeechSelectSpecialVoice";

} // namespace menus::item
