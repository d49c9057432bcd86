#pragma once
// The choices a user makes once and expects to find again: voices, rate, spelling, the reading
// language, breath,
// verse filter, auto-spacing and the recorder's settings. Not whether the recorder is on (a new
// run never records until asked to), nor its folder, which is made for each book after its
// name. They live in one small file in the user's configuration folder, written whole (never
// half) whenever one of them changes.

#include <QString>

class Velnor;

namespace app {

struct Settings {
    QString mainVoice = QStringLiteral("Mary");
    QString specialVoice = QStringLiteral("Mike");
    int rate = 3; // -10..10
    bool spelling = false;
    QString language;          // the reading language's code; empty: none chosen
    bool autoLanguage = true;  // other scripts read by a voice of their language
    int breathSize = 3; // 1..10
    bool verseFilter = false;
    QString autoSpace = QStringLiteral("Line to Line");
    bool recordWave = false;
    bool quickRecord = false;
    int mp3Quality = 0;      // 1..10; 0: not chosen yet
    QString chapterPhrase;   // empty: "Chapter"

    bool operator==(const Settings &) const = default;
};

// ~/.config/velnor/velnor.conf, or under $XDG_CONFIG_HOME when that is set.
QString SettingsFilePath();

struct SettingsRead {
    Settings settings;
    // Empty when the file was read whole or is not there yet; otherwise one line saying why the
    // defaults are used.
    QString problem;
};
// A missing file gives the defaults quietly; an unreadable or damaged one gives the defaults
// and a problem. Each value is checked: one out of range damages the whole file, so that a
// half-understood file never mixes with the defaults.
SettingsRead ReadSettings(const QString &path);
// Writes all settings to a new file and renames it over the old one. False when it failed.
bool WriteSettings(const QString &path, const Settings &s);

// What the program is using now.
Settings CurrentSettings(const Velnor &v);
// Puts settings into use silently: the menus show them, nothing is spoken.
void ApplySettings(Velnor &v, const Settings &s);

} // namespace app
