#include "reader/Reader.h"
#include "menus/MenuItems.h"

#include "app/Velnor.h"
#include "reader/Pieces.h"

#include <QScopedValueRollback>
#include <cmath>

namespace reader {

namespace {

using platform::SpeakAsync;
using platform::SpeakPurge;

// The parts of a piece as one text, as the piece is spoken.
QString Joined(const QList<speech::LanguagePiece> &parts)
{
    QStringList texts;
    for (const speech::LanguagePiece &part : parts)
        texts << part.text;
    return texts.join(QLatin1Char(' '));
}

const char *const kStartStopItem = menus::item::ReadToMeStartStop;
const char *const kBreathSizeItem = menus::item::ReadToMeBreathSize;
const char *const kVerseFilterItem = menus::item::ReadToMeVerseFilterOnOff;

const char *const kStarting = "starting to reed now.";
const char *const kStopping = "stopping reeding now.";
const char *const kStoppingMp3 =
    "stopping reeding now.  Please wait for a minute or so as the last sound file conversions complete.";
const char *const kSeparateFilesQuestion =
    "Do you want a separate MP3 file for every chapter? (To make only one MP3 file for each book, say no.)";

const char *const kBreathQuestion[] = {
    "Velnor's ReadToMe feature takes a breath between every sentence.",
    "The length of that breath is currently set to a size of three.",
    "You can set it to anything from 1 to 10.",
    "Please select your Sentence Breath Size.",
};
const char *const kBreathChosenForYou =
    "Since you have not made a Sentence Breath Size selection, I have chosen for you.  ";

constexpr int kMenuHoldSliceMs = 250; // the hold sleeps until an event comes, this long at most
constexpr int kDefaultBreathSize = 3;
constexpr int kLargestBreathSize = 10;

bool EndsSentence(QChar c) { return c == QLatin1Char('.') || c == QLatin1Char('?') || c == QLatin1Char('!'); }

} // namespace

void Reader::RegisterCommands()
{
    v_.RegisterCommand(QString::fromLatin1(kStartStopItem), [this] { StartStopReading(); });
    v_.RegisterCommand(QString::fromLatin1(kBreathSizeItem), [this] { BreathSizeCommand(); });
    v_.RegisterCommand(QString::fromLatin1(kVerseFilterItem), [this] { v_.chapters.VerseFilterOnOff(); });
}

// ---- starting and stopping -----------------------------------------------------------------

void Reader::StartStopReading()
{
    v_.menus.BeginMenuCommand();
    Recorder &recorder = v_.recorder;
    if (recorder.recorderOn && !readingActive) {
        QString kind = QStringLiteral("Wave");
        if (!recorder.recordWave) {
            kind = QStringLiteral("MP3");
            if (v_.chapters.verseFilterOn)
                v_.chapters.SetOneFilePerBook(
                    v_.prompts.AskYesNo(QString::fromLatin1(kSeparateFilesQuestion), platform::ButtonsYesNo) !=
                    platform::AnswerYes);
        }
        if (v_.prompts.AskYesNo(QStringLiteral("Recorder is on. Begin creating ") + kind + QStringLiteral(" files?"),
                                platform::ButtonsYesNo) != platform::AnswerYes) {
            v_.prompts.AskYesNo(kind + QStringLiteral(" file set creation cancelled."), platform::ButtonsOk);
            // The menu may have ticked the item on its own when it was chosen.
            v_.window.SetMenuChecked(QString::fromLatin1(kStartStopItem), false);
            return;
        }
        v_.prompts.AskYesNo(QStringLiteral("Creating ") + kind + QStringLiteral(" file set now."), platform::ButtonsOk);
        pieceStart = 0;
    }
    v_.editor.EnsureFirstLine();
    // What the user typed last may only be in the box; reading and the refill at the stop
    // work from the document, so keep it there (inert while reading).
    v_.editor.StoreCurrentLine();
    readingPiece.clear();
    readingActive = !readingActive;
    const QString item = QString::fromLatin1(kStartStopItem);
    platform::Timer &heartbeat = v_.window.Timer1();
    if (readingActive) {
        const int run = ++run_;
        endReached = false;
        if (recorder.recorderOn)
            recorder.BeginReading();
        v_.window.Text2().SetEnabled(false);
        pieceStart = 0;
        if (v_.editor.currentLine < 1)
            v_.editor.SetCurrentLine(1);
        v_.window.SetMenuChecked(item, true);
        // Heard out before the first piece, but with events running meanwhile: the window
        // stays awake, and F5 during it stops the reading there.
        v_.speech.FullSayAsync(QString::fromLatin1(kStarting));
        WaitForSpeech(run);
        if (StillReading(run))
            heartbeat.Start();
        return;
    }
    heartbeat.Stop();
    if (recorder.recorderOn && recorder.recordWave) {
        v_.speech.SystemSay(QString::fromLatin1(kStopping));
        recorder.CloseSoundFile();
    } else if (recorder.recorderOn) {
        v_.speech.SystemSay(QString::fromLatin1(kStoppingMp3));
        recorder.CloseSoundFile();
    } else {
        v_.speech.SystemSay(QString::fromLatin1(kStopping));
    }
    v_.window.SetMenuChecked(item, false);
    v_.window.Text2().SetEnabled(true);
    readingPiece.clear();
    ShowReadingPosition();
}

void Reader::StopForEnding()
{
    if (!readingActive)
        return;
    readingActive = false;
    v_.window.Timer1().Stop();
    readingPiece.clear();
    v_.window.SetMenuChecked(QString::fromLatin1(kStartStopItem), false);
    v_.window.Text2().SetEnabled(true);
}

// The line boxes show where reading got to (one piece ahead of what was last spoken).
void Reader::ShowReadingPosition()
{
    editor::LineWindow &editor = v_.editor;
    // A stop during the final piece finds the position just past the end.
    editor.SetCurrentLine(qBound(1, editor.currentLine, qMax(1, editor.lines.Count())));
    editor.ShowLineWindow();
}

// ---- the reading step ----------------------------------------------------------------------

void Reader::ReadingTick()
{
    // A modal box opened from a pump below runs its own event loop, and the heartbeat ticks
    // inside it: one reading step at a time, or the reading would talk over the question.
    if (inTick_)
        return;
    QScopedValueRollback<bool> guard(inTick_, true);
    const int run = run_;
    platform::Window &w = v_.window;
    editor::LineWindow &editor = v_.editor;

    if (readingPiece.isEmpty()) {
        // The first step after a start fetches the first piece; the next one speaks it.
        // A reading that begins at a heading the book itself marks names its first sound file
        // after that chapter, which then needs no file of its own.
        const bool atBookChapter = editor.lines.StartsChapter(editor.currentLine) && pieceStart <= 1;
        QString first;
        if (atBookChapter)
            first = NextReadingPiece();
        if (v_.recorder.recorderOn) {
            v_.recorder.RecorderStep();
            if (atBookChapter)
                v_.chapters.ClearChapterStart();
        }
        if (!StillReading(run))
            return;
        if (editor.currentLine < 1 || editor.currentLine > editor.lines.Count()) {
            // Nothing left that can be heard (a document of blanks): end as at the last piece.
            endReached = true;
            StartStopReading();
            return;
        }
        readingPiece = Speakable(atBookChapter ? first : NextReadingPiece());
        w.ProcessEvents();
        return;
    }

    lastPiece = false;
    w.ProcessEvents();
    if (!StillReading(run))
        return;
    SpeakReadingPiece(readingPiece);
    w.ProcessEvents();
    if (!StillReading(run) || editor.currentLine <= editor.lines.Count())
        return;
    // The piece just fetched came from the last line: speak it now and stop.
    lastPiece = true;
    w.ProcessEvents();
    if (!StillReading(run))
        return;
    SpeakReadingPiece(readingPiece);
    w.ProcessEvents();
    // Stopped by the user during the final piece: stopping again would start a new reading.
    if (!StillReading(run))
        return;
    editor.SetCurrentLine(editor.lines.Count());
    endReached = true;
    StartStopReading();
}

void Reader::SpeakReadingPiece(QString &piece)
{
    const int run = run_;
    platform::Timer &heartbeat = v_.window.Timer1();
    heartbeat.Stop(); // no tick may enter while this step waits
    Chapters &chapters = v_.chapters;
    Recorder &recorder = v_.recorder;
    bool first = true;
    // A piece given from elsewhere than the reading's own fetch is English.
    const QList<speech::LanguagePiece> parts = Joined(readingParts_) == piece
                                                   ? readingParts_
                                                   : QList<speech::LanguagePiece>{{piece, QString()}};
    QList<speech::LanguagePiece> chunks;
    for (const speech::LanguagePiece &part : parts)
        for (const QString &chunk : SplitIntoChunks(part.text))
            chunks.append({chunk, part.language});
    for (auto [chunk, language] : chunks) {
        HoldWhileMenuOpen(run);
        if (!StillReading(run))
            break; // stopped: the rest of the piece stays silent
        if (chapters.verseFilterOn)
            chunk.replace(QLatin1String("L O R D"), QLatin1String("LORD"), Qt::CaseSensitive);
        // An announcement in the special voice may have come between two chunks.
        v_.speech.ChooseVoice(v_.speech.mainVoiceIndex);
        if (!recorder.quickRecord) {
            // Each blank is heard in full before the next one, as a synchronous call would,
            // but events (a stop) still run while it plays.
            if (first)
                for (int n = BreathCount(breathSize); n > 0 && StillReading(run); --n) {
                    v_.speech.Speak(QStringLiteral(" "), SpeakAsync | SpeakPurge);
                    WaitForSpeech(run);
                    v_.speech.ChooseVoice(v_.speech.mainVoiceIndex);
                }
            if (first) {
                HoldWhileMenuOpen(run); // a menu opened during the breath
                v_.speech.ChooseVoice(v_.speech.mainVoiceIndex);
            }
            if (!StillReading(run))
                break;
            v_.speech.Speak(chunk, SpeakAsync | SpeakPurge, language);
        } else if (chapters.chapterStart) {
            v_.speech.Speak(chunk, SpeakAsync | SpeakPurge, language);
        }
        if (recorder.recorderOn) {
            if (first && chapters.chapterStart)
                recorder.NextSoundFile();
            recorder.Record(chunk, first ? breathSize : 0, language);
        }
        first = false;
        WaitForSpeech(run);
        v_.window.ProcessEvents();
    }
    if (!StillReading(run))
        return; // the stop switched the heartbeat off; it stays off
    heartbeat.Start();
    if (!lastPiece)
        piece = Speakable(NextReadingPiece());
}

QString Reader::Speakable(const QString &piece)
{
    readingParts_ = v_.speech.SpeakablePieces(piece, pieceSpans_);
    return Joined(readingParts_);
}

// Waits in bounded slices until the main voice is done. Pending events run between slices,
// so a stop (F5) silences a long chunk within one slice instead of after it.
void Reader::WaitForSpeech(int run)
{
    while (!v_.speech.WaitUntilDone(speech::kSpeechWaitSlice)) {
        v_.window.ProcessEvents();
        if (!StillReading(run))
            return;
    }
}

// An open menu holds the reading: its menus do not block this step the way a menu loop
// would, so the step itself waits, sleeping until events come and letting them run, until the
// menu is left or a command chosen (which may be the stop). Quick record, which speaks almost
// nothing aloud, yields between its steps instead.
void Reader::HoldWhileMenuOpen(int run)
{
    while (v_.menus.menuHookInstalled && StillReading(run) && !v_.recorder.quickRecord)
        v_.window.WaitForEvents(kMenuHoldSliceMs);
}

// ---- cutting the document into pieces ------------------------------------------------------

QString Reader::NextReadingPiece()
{
    editor::LineWindow &editor = v_.editor;
    Chapters &chapters = v_.chapters;
    if (pieceStart == 0)
        pieceStart = 1;
    const int count = editor.lines.Count();
    if (editor.currentLine > count)
        return {};
    // The last line is cut at its sentences like any other: a book held on one line is read,
    // and recorded, a sentence at a time. The piece that ends the document moves the reading
    // position past the last line, which is how the reading step knows it is the final one.
    QString result;
    pieceSpans_.clear();
    // The line's passages in another language, placed where its text lands in the piece.
    const auto place = [this, &result](qsizetype from, qsizetype length) {
        const qsizetype at = result.size();
        for (const LanguageSpan &span : lineSpans_) {
            const qsizetype start = qMax<qsizetype>(span.start, from);
            const qsizetype end = qMin<qsizetype>(span.start + span.length, from + length);
            if (start < end)
                pieceSpans_.push_back({static_cast<int>(at + start - from), static_cast<int>(end - start), span.language});
        }
    };
    for (;;) {
        if (editor.currentLine > count)
            return result;
        // A line's later pieces come from the text its first piece was cut from: a book on one
        // line is megabytes long, and decoding and checking it again for every sentence would
        // cost more than speaking it.
        if (pieceStart == 1 || lineRead_ != editor.currentLine || lineRun_ != run_) {
            const QString line = editor.lines.Line(editor.currentLine);
            lineText_ = chapters.CheckChapterStart(line, editor.currentLine);
            // Scripture lines are rewritten; a book's marked passages are on lines read as they are.
            lineSpans_.clear();
            if (lineText_ == line)
                lineSpans_ = editor.lines.LanguageSpans(editor.currentLine);
            // The blank after a line's last word keeps it apart from the next line's first.
            if (lineText_.size() > 1 && !lineText_.endsWith(QLatin1Char(' ')))
                lineText_ += QLatin1Char(' ');
            lineRead_ = editor.currentLine;
            lineRun_ = run_;
        }
        const qsizetype from = qMin<qsizetype>(pieceStart - 1, lineText_.size());
        const QStringView rest = QStringView(lineText_).mid(from);
        // A heading line read again for its second piece does not start a chapter again.
        if (chapters.chapterStart && pieceStart > 1)
            chapters.ClearChapterStart();
        const bool lastLine = editor.currentLine == count;
        qsizetype e = 0;
        while (e < rest.size() && !EndsSentence(rest.at(e)))
            ++e;
        if (e < rest.size()) {
            ++e; // the piece takes the terminator
            // Only blanks after the document's last terminator: they end the final piece.
            if (lastLine && rest.mid(e).trimmed().isEmpty())
                e = rest.size();
            if (e == rest.size()) {
                pieceStart = 1;
                editor.SetCurrentLine(editor.currentLine + 1);
            } else {
                pieceStart += static_cast<int>(e);
            }
            result += QLatin1Char(' ');
            place(from, e);
            result += rest.left(e);
            return result;
        }
        result += QLatin1Char(' ');
        place(from, rest.size());
        result += rest;
        pieceStart = 1;
        const bool heading = editor.lines.StartsChapter(editor.currentLine);
        editor.SetCurrentLine(editor.currentLine + 1);
        // A book's heading is a piece of its own, though it ends in no full stop: heard alone,
        // and first in the chapter it starts.
        if ((heading || editor.lines.StartsChapter(editor.currentLine)) && !result.trimmed().isEmpty())
            return result;
    }
}

// ---- breath size ---------------------------------------------------------------------------

void Reader::BreathSizeCommand()
{
    v_.menus.BeginMenuCommand();
    v_.editor.EnsureFirstLine();
    QStringList question;
    for (const char *line : kBreathQuestion)
        question << QString::fromLatin1(line);
    const QString answer = v_.prompts.AskText(question.join(QStringLiteral("\r\n")));
    bool isNumber = false;
    const double value = answer.toDouble(&isNumber);
    if (isNumber && std::isfinite(value))
        breathSize = static_cast<int>(std::lrint(qBound(-1e6, value, 1e6)));
    QString notice;
    if (breathSize > kLargestBreathSize)
        breathSize = kLargestBreathSize;
    if (breathSize <= 0) {
        breathSize = kDefaultBreathSize;
        notice = QString::fromLatin1(kBreathChosenForYou);
    }
    notice += QStringLiteral("Your Sentence Breath Size will be ") + QString::number(breathSize) +
              QStringLiteral(" out of 10.");
    v_.prompts.AskYesNo(notice, platform::ButtonsOk);
    MarkBreathSizeInMenu();
}

void Reader::MarkBreathSizeInMenu()
{
    v_.window.SetMenuCaption(QString::fromLatin1(kBreathSizeItem),
                             QStringLiteral("Sentence Breath Size = ") + QString::number(breathSize));
}

} // namespace reader
