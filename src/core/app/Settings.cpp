/*
 * Moves the user's settings between an INI file and the running program. ReadSettings checks each
 * key through the ReadInt, ReadBool and ReadChoice helpers. A missing key keeps its default, but
 * any bad key turns the whole read into defaults plus a problem line. WriteSettings clears the
 * file and writes every key with the format number. CurrentSettings gathers the values from
 * Velnor's subsystems, turning voice positions into persona names. ApplySettings pushes the values
 * back and marks menus only where a choice differs from the defaults.
 */
#include "app/Settings.h"
#include "menus/MenuItems.h"

#include "app/Velnor.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QStringList>

namespace app {

namespace {

// The order matters: PersonaAt and PositionOf use indices 0, 1 and 2 for the mary, mike and sam
// positions.
const QStringList kPersonas = {QStringLiteral("Mary"), QStringLiteral("Mike"), QStringLiteral("Sam")};
const QStringList kAutoSpaceModes = {QStringLiteral("Always"), QStringLiteral("Line to Line"),
                                     QStringLiteral("Never")};
// A file of another shape is not ours to guess at.
constexpr int kFormat = 1;

// An absent key returns true and leaves out untouched, so the default stays. The text is trimmed,
// so " 5 " reads as 5. A non-number or a value outside [low, high] fails: a rate of "11" against
// -10..10 returns false.
bool ReadInt(const QSettings &f, const char *key, int low, int high, int &out)
{
    if (!f.contains(QLatin1String(key)))
        return true;
    bool ok = false;
    const int value = f.value(QLatin1String(key)).toString().trimmed().toInt(&ok);
    if (!ok || value < low || value > high)
        return false;
    out = value;
    return true;
}

// Only the exact words "true" and "false" are accepted after trimming; "True" or "1" makes the
// file damaged.
bool ReadBool(const QSettings &f, const char *key, bool &out)
{
    if (!f.contains(QLatin1String(key)))
        return true;
    const QString value = f.value(QLatin1String(key)).toString().trimmed();
    if (value == QLatin1String("true"))
        out = true;
    else if (value == QLatin1String("false"))
        out = false;
    else
        return false;
    return true;
}

// The comparison is exact and untrimmed, so "mary" or "Mary " is rejected as damaged.
bool ReadChoice(const QSettings &f, const char *key, const QStringList &choices, QString &out)
{
    if (!f.contains(QLatin1String(key)))
        return true;
    const QString value = f.value(QLatin1String(key)).toString();
    if (!choices.contains(value))
        return false;
    out = value;
    return true;
}

// When positions coincide, the earlier checks win, so Mary is chosen before Mike and Mike before
// Sam.
QString PersonaAt(const speech::SpeechChannels &s, int position)
{
    // Without an engine every persona sits at position 0; the first listed is as good as any.
    if (position == s.maryIndex)
        return kPersonas.at(0);
    if (position == s.mikeIndex)
        return kPersonas.at(1);
    if (position == s.samIndex)
        return kPersonas.at(2);
    return kPersonas.at(0);
}

// Any name that is not Mike or Sam falls to Mary's position. ReadSettings only lets listed names
// through.
int PositionOf(const speech::SpeechChannels &s, const QString &persona)
{
    if (persona == kPersonas.at(1))
        return s.mikeIndex;
    if (persona == kPersonas.at(2))
        return s.samIndex;
    return s.maryIndex;
}

} // namespace

QString SettingsFilePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/velnor/velnor.conf");
}

SettingsRead ReadSettings(const QString &path)
{
    SettingsRead result;
    const QFileInfo info(path);
    // A missing path gives the defaults with no problem. A dangling symlink fails exists() but
    // passes isSymLink(), so it goes on to be reported as unreadable.
    if (!info.exists() && !info.isSymLink())
        return result;
    // Resets every field, discarding values already read before the failing key, so defaults never
    // mix with file values.
    const auto damaged = [&](const QString &why) {
        result.settings = Settings{};
        result.problem = QStringLiteral("velnor: the settings file %1 %2; starting from the default settings.")
                             .arg(QDir::toNativeSeparators(path), why);
        return result;
    };
    if (!info.isFile() || !info.isReadable())
        return damaged(QStringLiteral("cannot be read"));
    QSettings f(path, QSettings::IniFormat);
    if (f.status() == QSettings::AccessError)
        return damaged(QStringLiteral("cannot be read"));
    if (f.status() == QSettings::FormatError)
        return damaged(QStringLiteral("is damaged"));
    // A file with no format key leaves format at 0, which differs from kFormat, so it counts as
    // damaged.
    int format = 0;
    if (!ReadInt(f, "format", 0, 1000000, format) || format != kFormat)
        return damaged(QStringLiteral("is damaged"));
    Settings &s = result.settings;
    // The && chain stops at the first bad key. The keys after it are left at their defaults, and
    // damaged resets everything anyway.
    const bool ok = ReadChoice(f, "speech/mainVoice", kPersonas, s.mainVoice) &&
                    ReadChoice(f, "speech/specialVoice", kPersonas, s.specialVoice) &&
                    ReadInt(f, "speech/rate", -10, 10, s.rate) && ReadBool(f, "speech/spelling", s.spelling) &&
                    ReadBool(f, "speech/autoLanguage", s.autoLanguage) &&
                    ReadInt(f, "reading/breathSize", 1, 10, s.breathSize) &&
                    ReadBool(f, "reading/verseFilter", s.verseFilter) &&
                    ReadChoice(f, "editing/autoSpace", kAutoSpaceModes, s.autoSpace) &&
                    ReadBool(f, "recorder/wave", s.recordWave) &&
                    ReadBool(f, "recorder/quickRecord", s.quickRecord) &&
                    ReadInt(f, "recorder/mp3Quality", 0, 10, s.mp3Quality);
    // The two voices must differ. A file naming Mary for both is treated as damaged.
    if (!ok || s.mainVoice == s.specialVoice)
        return damaged(QStringLiteral("is damaged"));
    // These two keys are taken without any check, and a missing key gives an empty string. The
    // language is trimmed; the chapter phrase is kept exactly as written.
    s.chapterPhrase = f.value(QStringLiteral("recorder/chapterPhrase")).toString();
    s.language = f.value(QStringLiteral("speech/language")).toString().trimmed();
    return result;
}

bool WriteSettings(const QString &path, const Settings &s)
{
    // Creates the configuration folder first; if that fails, nothing is written.
    if (!QDir().mkpath(QFileInfo(path).path()))
        return false;
    QSettings f(path, QSettings::IniFormat);
    f.setAtomicSyncRequired(true); // a new file renamed over the old: never half-written
    // Clearing drops keys the old file held that are not rewritten below, so the file holds
    // exactly this set.
    f.clear();
    f.setValue(QStringLiteral("format"), kFormat);
    f.setValue(QStringLiteral("speech/mainVoice"), s.mainVoice);
    f.setValue(QStringLiteral("speech/specialVoice"), s.specialVoice);
    f.setValue(QStringLiteral("speech/rate"), s.rate);
    f.setValue(QStringLiteral("speech/spelling"), s.spelling);
    f.setValue(QStringLiteral("speech/language"), s.language);
    f.setValue(QStringLiteral("speech/autoLanguage"), s.autoLanguage);
    f.setValue(QStringLiteral("reading/breathSize"), s.breathSize);
    f.setValue(QStringLiteral("reading/verseFilter"), s.verseFilter);
    f.setValue(QStringLiteral("editing/autoSpace"), s.autoSpace);
    f.setValue(QStringLiteral("recorder/wave"), s.recordWave);
    f.setValue(QStringLiteral("recorder/quickRecord"), s.quickRecord);
    f.setValue(QStringLiteral("recorder/mp3Quality"), s.mp3Quality);
    f.setValue(QStringLiteral("recorder/chapterPhrase"), s.chapterPhrase);
    f.sync();
    // The status after sync is what reports a failed write; RememberSettings then keeps trying on
    // later changes.
    return f.status() == QSettings::NoError;
}

Settings CurrentSettings(const Velnor &v)
{
    Settings s;
    s.mainVoice = PersonaAt(v.speech, v.speech.mainVoiceIndex);
    s.specialVoice = PersonaAt(v.speech, v.speech.specialVoiceIndex);
    // Mary as main gives Mike as special, and Mike as main gives Mary, so the file written never
    // fails the equal-voices check when read.
    if (s.specialVoice == s.mainVoice) // only without an engine, where all are one
        s.specialVoice = kPersonas.at(s.mainVoice == kPersonas.at(1) ? 0 : 1);
    s.rate = v.speech.Rate();
    s.spelling = v.pronunciation.spellingOn;
    s.language = v.speech.chosenLanguage;
    s.autoLanguage = v.speech.autoLanguage;
    s.breathSize = v.reader.breathSize;
    s.verseFilter = v.chapters.verseFilterOn;
    s.autoSpace = v.blocks.autoSpaceMode;
    s.recordWave = v.recorder.recordWave;
    s.quickRecord = v.recorder.quickRecord;
    s.mp3Quality = v.recorder.mp3Quality;
    s.chapterPhrase = v.chapters.chapterPhrase;
    return s;
}

void ApplySettings(Velnor &v, const Settings &s)
{
    // The menus start with captions of their own for the defaults: only a changed choice is
    // marked, as the command that changed it would have marked it.
    const Settings defaults;
    v.speech.SetMainVoice(PositionOf(v.speech, s.mainVoice));
    v.speech.SetSpecialVoice(PositionOf(v.speech, s.specialVoice));
    v.speech.SetRate(s.rate);
    v.pronunciation.SetSpelling(s.spelling);
    // The spelling item is marked only when the value differs from the default, as with the
    // breath, verse and recorder items below.
    if (s.spelling != defaults.spelling)
        v.window.SetMenuChecked(QString::fromLatin1(menus::item::SpellingOnOff), s.spelling);
    v.speech.RestoreLanguage(s.language);
    v.speech.SetAutoLanguage(s.autoLanguage);
    // Its item starts unchecked like every other, though the switching starts on.
    v.window.SetMenuChecked(QString::fromLatin1(menus::item::SpeechAutoLanguage), s.autoLanguage);
    v.reader.SetBreathSize(s.breathSize);
    if (s.breathSize != defaults.breathSize)
        v.reader.MarkBreathSizeInMenu();
    v.chapters.SetVerseFilterSilently(s.verseFilter);
    if (s.verseFilter != defaults.verseFilter)
        v.chapters.MarkVerseFilterInMenu();
    v.blocks.SetAutoSpaceSilently(s.autoSpace);
    v.recorder.SetRecordWave(s.recordWave);
    if (s.recordWave != defaults.recordWave)
        v.recorderSettings.MarkRecordWaveInMenu();
    v.recorder.SetQuickRecord(s.quickRecord);
    if (s.quickRecord != defaults.quickRecord)
        v.recorderSettings.MarkQuickRecordInMenu();
    v.recorder.SetMp3Quality(s.mp3Quality);
    // An empty phrase is passed on as it stands.
    v.chapters.SetChapterPhrase(s.chapterPhrase);
}

} // namespace app
