#pragma once
// The Speech and Spelling menus: which voice speaks as main and special voice, the speed,
// the language the document is read in, and spelling mode.

#include <QString>

class Velnor;

namespace speech {

enum class Persona { Mary, Mike, Sam };

class VoiceCommands {
public:
    explicit VoiceCommands(Velnor &v);

    void SelectMainVoice(Persona x);
    void SelectSpecialVoice(Persona x);
    void SpeedUpVoice();
    void SlowDownVoice();
    void SpellingOnOff();
    // Speech > Reading Language: asks for a language by code or English name.
    void ReadingLanguage();
    // Speech > Automatic Language Switching: turns it off and on.
    void AutoLanguageOnOff();

private:
    int PositionOf(Persona x) const;
    void ChangeRate(int step, const QString &confirmation);

    Velnor &v_;
};

} // namespace speech
