// The pronunciation dictionary on the real eSpeak NG: a row that is not there on purpose must
// leave every word as the engine says the plain word. Measured with the engine's own phonemes
// over every word of a dictionary and of the King James text, each in a sentence.

#include "speech/Pronunciation.h"

#include <espeak-ng/speak_lib.h>
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <cstdio>
#include <cstdlib>

namespace {

// Where the words come from: installed by scripts/deps --test (wamerican, bible-kjv).
const char *const kWordList = "/usr/share/dict/words";

QSet<QString> Words(QString *problem)
{
    QSet<QString> words;
    QFile list(QString::fromLatin1(kWordList));
    if (!list.open(QIODevice::ReadOnly | QIODevice::Text)) {
        *problem = QStringLiteral("no word list at %1 (the wamerican package)").arg(QLatin1String(kWordList));
        return words;
    }
    for (const QByteArray &line : list.readAll().split('\n'))
        if (!line.trimmed().isEmpty())
            words.insert(QString::fromUtf8(line.trimmed()));
    QProcess bible;
    bible.start(QStringLiteral("bible"), {QStringLiteral("-f"), QStringLiteral("Gen1:1-Rev22:21")});
    if (!bible.waitForFinished(60000) || bible.exitCode() != 0) {
        *problem = QStringLiteral("the bible program (the bible-kjv package) did not give the King James text");
        return words;
    }
    const QString kjv = QString::fromUtf8(bible.readAllStandardOutput());
    static const QRegularExpression word(QStringLiteral("[A-Za-z']+"));
    int kjvWords = 0;
    for (auto it = word.globalMatch(kjv); it.hasNext(); ++kjvWords)
        words.insert(it.next().captured());
    if (kjvWords < 700000)
        *problem = QStringLiteral("the King James text is short: %1 words").arg(kjvWords);
    return words;
}

QByteArray Phonemes(const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    const void *p = utf8.constData();
    QByteArray out;
    while (p) {
        if (const char *ph = espeak_TextToPhonemes(&p, espeakCHARS_UTF8, 0))
            out += QByteArray(ph) + '|';
    }
    return out;
}

// Every word whose phonemes the rows not kept on purpose change, with the voice and how.
QStringList Changed(const QSet<QString> &words)
{
    QStringList changed;
    // Mid-sentence and at a sentence's end, where rows such as " no." apply.
    const QString frames[][2] = {{QStringLiteral("They said "), QStringLiteral(" to them")},
                                 {QStringLiteral("They said "), QStringLiteral(".")}};
    for (const char *language : {"en", "en-us"}) { // the personas' languages
        if (espeak_SetVoiceByName(language) != EE_OK)
            return {QStringLiteral("no voice %1").arg(QLatin1String(language))};
        for (const QString &w : words) {
            for (const auto &frame : frames) {
                const QString plain = frame[0] + w + frame[1];
                QString rewritten = plain;
                for (const speech::DictionaryRow &row : speech::DictionaryRows())
                    if (!row.onPurpose)
                        speech::ApplyRow(rewritten, row);
                if (rewritten == plain)
                    continue;
                const QByteArray before = Phonemes(plain), after = Phonemes(rewritten);
                if (before != after)
                    changed << QStringLiteral("%1 \"%2\": %3 -> %4")
                                   .arg(QLatin1String(language), plain, QString::fromUtf8(before),
                                        QString::fromUtf8(after));
            }
        }
    }
    return changed;
}

// The measurement, in the process it runs in: 0 when no word changed.
int Measure()
{
    int argc = 1;
    char name[] = "velnor_espeak_tests";
    char *argv[] = {name, nullptr};
    const QCoreApplication app(argc, argv); // for the process that gives the King James text
    QString problem;
    const QSet<QString> words = Words(&problem);
    if (!problem.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(problem));
        return 2;
    }
    if (espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 0, nullptr, 0) <= 0 || espeak_SetVoiceByName("en") != EE_OK) {
        std::fputs("eSpeak NG did not start\n", stderr);
        return 2;
    }
    // The measure finds the respellings once written for another engine.
    if (Phonemes(QStringLiteral("They said to them.")) == Phonemes(QStringLiteral("They said too them.")) ||
        Phonemes(QStringLiteral("a station")) == Phonemes(QStringLiteral("a steighshnmn"))) {
        std::fputs("the measure cannot tell words apart\n", stderr);
        return 2;
    }
    const QStringList changed = Changed(words);
    std::fprintf(stderr, "words: %lld; changed: %lld\n%s\n", static_cast<long long>(words.size()),
                 static_cast<long long>(changed.size()), qPrintable(changed.mid(0, 20).join(u'\n')));
    return changed.isEmpty() ? 0 : 1;
}

TEST(Dictionary, RowsNotKeptOnPurposeLeaveEveryWordAsTheEngineSaysIt)
{
    // In a process of its own: the engine is used directly here, not through a voice.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::exit(Measure()), testing::ExitedWithCode(0), "changed: 0\n");
}

} // namespace
