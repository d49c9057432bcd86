/*
 * Registers the Speech and Spelling menu commands and carries them out: main and special voice
 * chosen among Mary, Mike and Sam, faster or slower speech, spelling mode, the reading language
 * and automatic language switching. Each command first calls BeginMenuCommand and EnsureFirstLine,
 * then changes the speech channels or the pronunciation switches, then speaks a confirmation.
 * Voice positions are the indices LookUpVoices stored in the speech channels. Main and special
 * voice are kept on different positions by moving the special voice to the chosen persona's
 * fallback.
 */
#include "speech/VoiceCommands.h"
#include "menus/MenuItems.h"

#include "app/Velnor.h"

namespace speech {

namespace {

// One row per persona: the name that ends its two menu commands, the persona the special voice
// moves to when it would match the main voice, and the three spoken replies.
struct PersonaTexts {
    Persona persona;
    const char *name;
    Persona fallback;
    const char *mainConfirmation;
    const char *specialConfirmation;
    const char *refusal;
};

const PersonaTexts kPersonas[] = {
    {Persona::Mary, "Mary", Persona::Mike, "Main voice is now Mary.", "Special voice is now Mary.",
     "Your main voice is Mary so your special voice has to be Mike or Sam. I've set it to Mike for now."},
    {Persona::Mike, "Mike", Persona::Mary, "Main voice is now Mike.", "Special voice is now Mike.",
     "Your main voice is Mike so your special voice has to be Mary or Sam. I've set it to Mary for now."},
    {Persona::Sam, "Sam", Persona::Mike, "Main voice is now Sam.", "Special voice is now Sam.",
     "Your main voice is Sam so your special voice has to be Mike or Mary. I've set it to Mike for now."},
};

// Linear search over kPersonas; all three Persona values have a row, so the return of the first
// row after the loop is only reached for a value outside them.
const PersonaTexts &TextsOf(Persona x)
{
    for (const PersonaTexts &t : kPersonas)
        if (t.persona == x)
            return t;
    return kPersonas[0];
}

const char *const kLanguageQuestion =
    "Which language is the document read in? Type its code, such as f r, or its name, such as French.";
const char *const kReadingLanguageIs = "Reading language: ";
const char *const kUnknownLanguage = "I do not know the language ";
const char *const kLanguageKept = ". The reading language stays ";
const char *const kAutoLanguageOn = "automatic language switching is awn";
const char *const kAutoLanguageOff = "automatic language switching is off";

// Rate steps stop at these bounds; a step past them leaves the rate as it is, but the confirmation
// is still spoken.
constexpr int kSlowest = -10;
constexpr int kFastest = 10;

} // namespace

VoiceCommands::VoiceCommands(Velnor &v) : v_(v)
{
    for (const PersonaTexts &t : kPersonas) {
        const QString name = QString::fromLatin1(t.name);
        const Persona x = t.persona;
        // A command's name is the menu prefix followed by the persona's name. Each lambda copies
        // the persona and captures this, so the registered commands rely on this object staying
        // alive.
        v.RegisterCommand(QString::fromLatin1(menus::item::SpeechSelectMainVoicePrefix) + name, [this, x] { SelectMainVoice(x); });
        v.RegisterCommand(QString::fromLatin1(menus::item::SpeechSelectSpecialVoicePrefix) + name, [this, x] { SelectSpecialVoice(x); });
    }
    v.RegisterCommand(QString::fromLatin1(menus::item::SpeechSpeedUpVoice), [this] { SpeedUpVoice(); });
    v.RegisterCommand(QString::fromLatin1(menus::item::SpeechSlowDownVoice), [this] { SlowDownVoice(); });
    v.RegisterCommand(QString::fromLatin1(menus::item::SpellingOnOff), [this] { SpellingOnOff(); });
    v.RegisterCommand(QString::fromLatin1(menus::item::SpeechReadingLanguage), [this] { ReadingLanguage(); });
    v.RegisterCommand(QString::fromLatin1(menus::item::SpeechAutoLanguage), [this] { AutoLanguageOnOff(); });
}

// Each position is the one LookUpVoices found for that name, or 0 when no description contained
// it; a value outside the three cases also gives 0.
int VoiceCommands::PositionOf(Persona x) const
{
    switch (x) {
    case Persona::Mary:
        return v_.speech.maryIndex;
    case Persona::Mike:
        return v_.speech.mikeIndex;
    case Persona::Sam:
        return v_.speech.samIndex;
    }
    return 0;
}

void VoiceCommands::SelectMainVoice(Persona x)
{
    v_.menus.BeginMenuCommand();
    v_.editor.EnsureFirstLine();
    const PersonaTexts &t = TextsOf(x);
    const int position = PositionOf(x);
    v_.speech.SetMainVoice(position);
    v_.speech.SetVoice(position); // at once; the channels' own record is left as it was
    v_.window.ProcessEvents();
    v_.speech.QuickSay(QString::fromLatin1(t.mainConfirmation));
    // The special voice moves only when it now matches the new main voice. For example, special
    // voice Mary and Mary chosen as main gives the special voice Mike's position.
    if (v_.speech.specialVoiceIndex == position)
        v_.speech.SetSpecialVoice(PositionOf(t.fallback));
}

void VoiceCommands::SelectSpecialVoice(Persona x)
{
    v_.menus.BeginMenuCommand();
    v_.editor.EnsureFirstLine();
    const PersonaTexts &t = TextsOf(x);
    const int position = PositionOf(x);
    // A special voice equal to the main voice is refused, but the special voice is still moved to
    // the fallback. For example, with Mike as main, choosing Mike as special says the refusal and
    // sets Mary's position.
    if (v_.speech.mainVoiceIndex == position) {
        v_.speech.QuickSay(QString::fromLatin1(t.refusal));
        v_.speech.SetSpecialVoice(PositionOf(t.fallback));
        return;
    }
    v_.speech.SetSpecialVoice(position);
    v_.speech.QuickSay(QString::fromLatin1(t.specialConfirmation));
}

void VoiceCommands::ChangeRate(int step, const QString &confirmation)
{
    v_.menus.BeginMenuCommand();
    v_.editor.EnsureFirstLine();
    v_.window.ProcessEvents();
    const int rate = v_.speech.Rate();
    // For example, at rate 10 a step of +1 changes nothing, while at rate 9 it sets 10.
    if ((step > 0 && rate < kFastest) || (step < 0 && rate > kSlowest))
        v_.speech.SetRate(rate + step);
    v_.window.ProcessEvents();
    v_.speech.QuickSay(confirmation); // heard at the new rate
}

void VoiceCommands::SpeedUpVoice() { ChangeRate(1, QStringLiteral("speeding up voice")); }

void VoiceCommands::SlowDownVoice() { ChangeRate(-1, QStringLiteral("slowing down voice")); }

void VoiceCommands::SpellingOnOff()
{
    v_.menus.BeginMenuCommand();
    v_.editor.EnsureFirstLine();
    // Either way the confirmation is prepared with spelling off, so it is heard as words.
    if (v_.pronunciation.spellingOn) {
        v_.pronunciation.SetSpelling(false);
        v_.speech.QuickSay(QStringLiteral("spelling is off"));
        v_.window.SetMenuChecked(QString::fromLatin1(menus::item::SpellingOnOff), false);
    } else {
        v_.speech.QuickSay(QStringLiteral("spelling is awn"));
        v_.pronunciation.SetSpelling(true);
        v_.window.SetMenuChecked(QString::fromLatin1(menus::item::SpellingOnOff), true);
    }
}

} // namespace speech

namespace speech {

void VoiceCommands::ReadingLanguage()
{
    v_.menus.BeginMenuCommand();
    v_.editor.EnsureFirstLine();
    const QList<platform::Language> languages = v_.speech.voice ? v_.speech.voice->Languages() : QList<platform::Language>{};
    // An answer that is empty after trimming, from a cancelled box or blanks only, just reports
    // the reading language in force.
    const QString answer = v_.prompts.AskText(QString::fromLatin1(kLanguageQuestion)).trimmed();
    const QString before = v_.speech.ReadingLanguage();
    const QString beforeName = before.isEmpty() ? QStringLiteral("English") : LanguageName(before, languages);
    if (answer.isEmpty()) {
        v_.speech.SystemSay(QString::fromLatin1(kReadingLanguageIs) + beforeName + QLatin1Char('.'));
        return;
    }
    const QString code = FindLanguage(answer, languages);
    if (code.isEmpty()) {
        // An unknown answer leaves the choice as it was; the message repeats what was typed and
        // names the language that stays.
        v_.speech.SystemSay(QString::fromLatin1(kUnknownLanguage) + answer + QString::fromLatin1(kLanguageKept) +
                            beforeName + QLatin1Char('.'));
        return;
    }
    v_.speech.ChooseLanguage(code);
    // When VoiceLanguage gives no code for the choice, it is reported as English.
    const QString name = VoiceLanguage(code).isEmpty() ? QStringLiteral("English") : LanguageName(code, languages);
    v_.speech.SystemSay(QString::fromLatin1(kReadingLanguageIs) + name + QLatin1Char('.'));
}

void VoiceCommands::AutoLanguageOnOff()
{
    v_.menus.BeginMenuCommand();
    v_.editor.EnsureFirstLine();
    // The setting flips first, so both the spoken state and the menu check show the new value.
    v_.speech.SetAutoLanguage(!v_.speech.autoLanguage);
    v_.speech.QuickSay(QString::fromLatin1(v_.speech.autoLanguage ? kAutoLanguageOn : kAutoLanguageOff));
    v_.window.SetMenuChecked(QString::fromLatin1(menus::item::SpeechAutoLanguage), v_.speech.autoLanguage);
}

} // namespace speech
