#include "speech/SpeechChannels.h"

#include "app/Velnor.h"
#include "files/DiskFiles.h"

namespace speech {

using platform::SpeakAsync;
using platform::SpeakPurge;

void SpeechChannels::Speak(const QString &text, int flags, const QString &language)
{
    SpeakToEngine(text, flags, language);
    if (!v_.quitting)
        v_.braille.Spoken(text);
}

void SpeechChannels::SpeakToEngine(const QString &text, int flags, const QString &language)
{
    // The goodbye is the last thing said.
    if (voice && !v_.quitting) {
        SetLanguage(language);
        voice->Speak(text, flags);
    }
}

void SpeechChannels::SetLanguage(const QString &language)
{
    if (!voice || language == activeLanguage_)
        return;
    voice->SetLanguage(language);
    activeLanguage_ = language;
}

QString SpeechChannels::ReadingLanguage() const
{
    const bool bookWins = !v_.book.language.isEmpty() && chosenFor != CurrentDocument();
    return EngineLanguage(chosenLanguage.isEmpty() || bookWins ? v_.book.language : chosenLanguage);
}

QString SpeechChannels::EngineLanguage(const QString &code) const
{
    const QString language = VoiceLanguage(code);
    if (language.isEmpty() || !voice)
        return language;
    const QList<platform::Language> known = voice->Languages();
    if (known.isEmpty()) // an engine that does not list its languages is trusted
        return language;
    const QString primary = language.section(QLatin1Char('-'), 0, 0);
    for (const platform::Language &l : known)
        if (l.code == language || l.code == primary)
            return language;
    return {};
}

QString SpeechChannels::CurrentDocument() const
{
    // Absolute, so that a book opened from the command line and again from the browser is
    // the same document.
    const files::TextFiles &f = v_.files;
    return files::AbsolutePath(f.bookPath.IsEmpty() ? f.fileName : f.bookPath).String();
}

QList<LanguagePiece> SpeechChannels::SpeakablePieces(const QString &text, std::span<const reader::LanguageSpan> spans) const
{
    QList<LanguagePiece> pieces;
    for (LanguagePiece &piece : LanguagePieces(text, spans, ReadingLanguage(), autoLanguage)) {
        piece.language = EngineLanguage(piece.language);
        // Velnor's rules (digits, capitals, spelling, its dictionary) are made for English; the
        // engine knows how every other language is read.
        piece.text = piece.language.isEmpty() ? v_.pronunciation.SpeakableText(piece.text) : piece.text.trimmed();
        if (!piece.text.isEmpty())
            pieces.append(piece);
    }
    return pieces;
}

void SpeechChannels::SayText(const QString &text, std::span<const reader::LanguageSpan> spans)
{
    DropPendingSpecial();
    ChooseVoice(mainVoiceIndex);
    const QList<LanguagePiece> pieces = SpeakablePieces(text, spans);
    if (pieces.isEmpty()) {
        Speak(QString(), SpeakAsync | SpeakPurge);
        return;
    }
    // Only the first piece cuts off what went before; the rest follow it. The braille display
    // shows them all, as one text.
    int flags = SpeakAsync | SpeakPurge;
    QStringList texts;
    for (const LanguagePiece &piece : pieces) {
        SpeakToEngine(piece.text, flags, piece.language);
        flags = SpeakAsync;
        texts << piece.text;
    }
    if (!v_.quitting)
        v_.braille.Spoken(texts.join(QLatin1Char(' ')));
}

void SpeechChannels::SayCharacter(const QString &ch)
{
    const QString name = CharacterName(ch, true);
    if (name != ch)
        QuickSay(name); // a mark's name is one of Velnor's own words
    else
        SayText(ch);
}

void SpeechChannels::SetVoice(int position)
{
    if (voice)
        voice->SetVoice(position);
}

void SpeechChannels::SetRate(int rate)
{
    if (voice)
        voice->SetRate(rate);
}

void SpeechChannels::ChooseVoice(int wanted)
{
    if (activeVoiceIndex == wanted)
        return;
    SetVoice(wanted);
    activeVoiceIndex = wanted;
}

void SpeechChannels::ChooseLanguage(const QString &code)
{
    chosenLanguage = code;
    chosenFor = CurrentDocument();
}

void SpeechChannels::FollowRenamedDocument(const QString &before)
{
    if (chosenFor == before)
        chosenFor = CurrentDocument();
}

void SpeechChannels::DropPendingSpecial()
{
    if (specialSpeechPending) {
        platform::Timer &timer = v_.window.Timer1();
        timer.SetInterval(100);
        StopHeartbeatUnlessReading();
        specialSpeechPending = false;
    }
}

void SpeechChannels::QuickSay(const QString &text)
{
    DropPendingSpecial();
    ChooseVoice(mainVoiceIndex);
    Speak(v_.pronunciation.SpeakableText(text), SpeakAsync | SpeakPurge);
}

void SpeechChannels::FullSay(const QString &text)
{
    ChooseVoice(mainVoiceIndex);
    Speak(v_.pronunciation.SpeakableText(text), SpeakPurge);
}

void SpeechChannels::FullSayAsync(const QString &text)
{
    ChooseVoice(mainVoiceIndex);
    Speak(v_.pronunciation.SpeakableText(text), SpeakAsync | SpeakPurge);
}

void SpeechChannels::SystemSay(const QString &text)
{
    const QString fixed = FixPronunciation(text);
    ChooseVoice(mainVoiceIndex);
    Speak(fixed, SpeakAsync | SpeakPurge);
}

// The heartbeat also paces Read To Me: an announcement made during the reading must not
// stall it.
void SpeechChannels::StopHeartbeatUnlessReading()
{
    if (v_.reader.readingActive && !v_.reader.Stepping())
        v_.window.Timer1().Start();
    else if (!v_.reader.readingActive)
        v_.window.Timer1().Stop();
}

void SpeechChannels::SpecialSay(const QString &text)
{
    const QString announcement = specialPrefix + text;
    specialPrefix.clear();
    ChooseVoice(specialVoiceIndex);
    v_.window.ProcessEvents();
    pendingSpecialText = v_.pronunciation.SpeakableText(announcement);
    platform::Timer &timer = v_.window.Timer1();
    timer.SetInterval(5);
    timer.Start();
    specialSpeechPending = true;
}

void SpeechChannels::SpecialFullSay(const QString &text)
{
    ChooseVoice(specialVoiceIndex);
    v_.window.ProcessEvents();
    Speak(v_.pronunciation.SpeakableText(text), SpeakPurge);
}

void SpeechChannels::SpeakPendingSpecial()
{
    specialSpeechPending = false;
    v_.window.Timer1().SetInterval(100);
    StopHeartbeatUnlessReading();
    // A prefix added after SpecialSay is spoken as it stands, in front of the prepared text.
    Speak(specialPrefix + pendingSpecialText, SpeakAsync | SpeakPurge);
    specialPrefix.clear();
}

void SpeechChannels::LookUpVoices()
{
    if (!voice)
        return;
    const QStringList descriptions = voice->GetVoices();
    for (int position = 0; position < descriptions.size(); ++position) {
        const QString d = descriptions.at(position).toLower();
        // The first name found decides; a later voice with the same name wins.
        if (d.contains(QLatin1String("mike")))
            mikeIndex = position;
        else if (d.contains(QLatin1String("mary")))
            maryIndex = position;
        else if (d.contains(QLatin1String("sam")))
            samIndex = position;
    }
}

} // namespace speech
