// Reading in other languages on the real eSpeak NG: the language's voice under the persona's
// variant and rate, and the speech log naming the language of each piece.

#include "Helpers.h"

#include <QFile>
#include <QTemporaryDir>

namespace espeak::testing {
namespace {

// Each call builds its own Rig, so no setting or queued speech carries over between renders.
// Persona, rate and then language are set before a synchronous Speak (flags 0), so the returned
// samples hold the whole utterance.
std::vector<int16_t> RenderIn(const QString &text, int persona, const QString &language, int rate = 0)
{
    Rig rig;
    rig.voice->SetVoice(persona);
    rig.voice->SetRate(rate);
    rig.voice->SetLanguage(language);
    rig.voice->Speak(text, 0);
    return rig.capture->Samples();
}

const QString kRussian = QStringLiteral("Привет, как дела сегодня?");
const QString kFrench = QStringLiteral("Bonjour, comment allez-vous aujourd'hui ?");

TEST(Languages, TheEngineNamesItsLanguagesInEnglish)
{
    Rig rig;
    const QList<platform::Language> languages = rig.voice->Languages();
    // A code missing from the list gives an empty name, so the comparison fails cleanly instead of
    // indexing past the list.
    const auto name = [&](const char *code) {
        for (const platform::Language &l : languages)
            if (l.code == QLatin1String(code))
                return l.name;
        return QString();
    };
    EXPECT_EQ(name("fr"), QStringLiteral("French"));
    EXPECT_EQ(name("fr-fr"), QStringLiteral("French (France)"));
    EXPECT_EQ(name("ru"), QStringLiteral("Russian"));
    EXPECT_EQ(name("el"), QStringLiteral("Greek"));
    // Only the part before " (" is compared, so whatever qualifier the engine adds after "Chinese"
    // is accepted.
    EXPECT_EQ(name("cmn").section(QLatin1String(" ("), 0, 0), QStringLiteral("Chinese"));
}

TEST(Languages, RussianIsReadByTheRussianVoiceNotSpelled)
{
    // An empty language code gives the persona's plain voice, which is the baseline the Russian
    // reading must be much shorter than.
    const auto english = RenderIn(kRussian, 1, QString());
    const auto russian = RenderIn(kRussian, 1, QStringLiteral("ru"));
    ASSERT_FALSE(russian.empty());
    // The English voice names every Cyrillic letter; read as words it is far shorter.
    EXPECT_LT(russian.size() * 10, english.size() * 6);
    // NearCount allows max(300, 0.5% of expected) samples, so "ru-ru" must give the same reading
    // as "ru", not a fallback to English.
    EXPECT_TRUE(NearCount(RenderIn(kRussian, 1, QStringLiteral("ru-ru")).size(), russian.size()))
        << "a code with a region the engine does not know reads in its language";
}

TEST(Languages, ThePersonaKeepsItsCharacterAndTheRateHolds)
{
    const Fingerprint plainFrench(RenderIn(kFrench, 0, QStringLiteral("fr")));
    const auto maryFrench = RenderIn(kFrench, 1, QStringLiteral("fr"));
    EXPECT_FALSE(Fingerprint(maryFrench).SameVoiceAs(plainFrench)) << "Mary's variant over the French voice";
    // The same settings rendered twice must match, so the mismatch checked just above comes from
    // the persona, not from run-to-run jitter.
    EXPECT_TRUE(Fingerprint(RenderIn(kFrench, 1, QStringLiteral("fr"))).SameVoiceAs(Fingerprint(maryFrench)));
    const auto fast = RenderIn(kFrench, 1, QStringLiteral("fr"), 10);
    // Rate 10 must produce under 60% of the samples of rate 0 (fast*10 < slow*6).
    EXPECT_LT(fast.size() * 10, maryFrench.size() * 6);
    const auto english = RenderIn(kFrench, 1, QString());
    EXPECT_FALSE(NearCount(english.size(), maryFrench.size())) << "French is not read as English";
}

TEST(Languages, AnUnknownCodeReadsInThePersonasOwnEnglish)
{
    const QString text = QStringLiteral("Good morning, how are you today?");
    const auto own = RenderIn(text, 2, QString());
    // "xx" is not a language the engine has, and it must sound like no language set at all, in
    // both length and fingerprint.
    const auto unknown = RenderIn(text, 2, QStringLiteral("xx"));
    EXPECT_TRUE(NearCount(unknown.size(), own.size()));
    EXPECT_TRUE(Fingerprint(unknown).SameVoiceAs(Fingerprint(own)));
}

TEST(Languages, TheSpeechLogTagsEachPieceReadInAnotherLanguage)
{
    QTemporaryDir dir;
    const QString log = dir.filePath(QStringLiteral("speech.log"));
    {
        Rig rig(false, log);
        rig.voice->SetVoice(1);
        rig.voice->Speak(QStringLiteral("He said"), platform::SpeakAsync);
        rig.voice->SetLanguage(QStringLiteral("fr"));
        rig.voice->Speak(kFrench, platform::SpeakAsync);
        rig.voice->SetLanguage(QStringLiteral("ru"));
        rig.voice->Speak(kRussian, platform::SpeakAsync);
        rig.voice->SetLanguage(QString());
        rig.voice->Speak(QStringLiteral("the end"), 0);
    }
    QFile file(log);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QStringList voices, texts;
    for (const QString &line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        // Log lines are tab-separated; field 1 is the voice name with "/code" added for another
        // language, and section(..., 5) takes everything from field 5 on as the text.
        voices << line.section(QLatin1Char('\t'), 1, 1);
        texts << line.section(QLatin1Char('\t'), 5);
    }
    EXPECT_EQ(voices, (QStringList{QStringLiteral("Mary"), QStringLiteral("Mary/fr"), QStringLiteral("Mary/ru"),
                                   QStringLiteral("Mary")}));
    // The Cyrillic text appears in the log exactly as spoken, read back as UTF-8.
    EXPECT_EQ(texts.at(2), kRussian);
}

} // namespace
} // namespace espeak::testing
