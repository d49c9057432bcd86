#pragma once
// The MP3 menu: the recorder's settings (on/off, quick record, Wave or MP3, sound quality,
// chapter phrase, recording folder) and the wizard that asks for them in a row and starts
// the recording.

#include <QString>

class Velnor;

namespace reader {

class RecorderSettings {
public:
    // Registers the MP3 menu's commands.
    explicit RecorderSettings(Velnor &v);

    void RecorderOnOff();
    void QuickRecordOnOff();
    void SelectMp3OrWave();
    void SoundQuality();
    void DefineChapterBreaks();
    void ChooseRecordingDirectory();
    void Wizard();

    // The wizard's folder: the Documents folder, or the root when there is none.
    QString WizardFolder() const;
    // The menu shows the current choice, silently (at start-up, with remembered settings).
    void MarkRecordWaveInMenu();
    void MarkQuickRecordInMenu();

private:
    Velnor &v_;

    void ShowRecordWave(bool untilSpoken);
    void ShowQuickRecord(bool untilSpoken);
    void Say(const QString &text, bool untilSpoken);
    bool AskYes(const QString &question);
    void Notice(const QString &text);
    void SpeedLoop();
};

} // namespace reader
