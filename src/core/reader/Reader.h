#pragma once
// Read To Me: continuous reading of the document, a piece (about a sentence) at a time, paced
// by the heartbeat, with a breath between pieces.

#include "speech/Languages.h"

#include <QList>
#include "reader/BookInfo.h"

#include <QString>
#include <vector>

class Velnor;

namespace reader {

class Reader {
public:
    explicit Reader(Velnor &v) : v_(v) {}

    bool readingActive = false;
    QString readingPiece; // the next piece, already made speakable; empty when none is waiting
    int pieceStart = 0;   // 1-based start of the next piece in the current line; 0 reads as 1
    bool lastPiece = false;
    bool endReached = false; // the last reading stopped because it had read the text to its end
    int breathSize = 3; // 1..10

    // Puts the Read To Me commands on their menu items.
    void RegisterCommands();

    // Read To Me > StartStop (F5): starts reading at the current line, or stops it.
    void StartStopReading();
    // One reading step of the heartbeat: speaks the waiting piece and fetches the next.
    void ReadingTick();
    // Speaks one piece and then fetches the following one into piece.
    void SpeakReadingPiece(QString &piece);
    // Cuts the next piece out of the document and moves the reading position past it.
    QString NextReadingPiece();
    // Read To Me > Breath Size Between Sentences.
    void BreathSizeCommand();
    // The breath between sentences (1..10) from the next piece on, without a word.
    void SetBreathSize(int size) { breathSize = size; }
    // The menu's caption shows the breath size, silently.
    void MarkBreathSizeInMenu();
    // The program is ending: the reading stops at once, without a word.
    void StopForEnding();
    // A reading step is under way (it pumps events, so a nested heartbeat tick may run).
    bool Stepping() const { return inTick_; }

private:
    Velnor &v_;
    int run_ = 0;          // counts starts, so a stop and restart inside a pump ends the old piece
    bool inTick_ = false;  // a reading step is running (a modal box can let the heartbeat in)
    // The line the next piece is cut from, as read (chapter-checked, with its closing blank),
    // and which line of which reading it is.
    QString lineText_;
    std::vector<LanguageSpan> lineSpans_;  // the passages of lineText_ in another language
    std::vector<LanguageSpan> pieceSpans_; // the same, placed in the piece last prepared
    int lineRead_ = 0;
    int lineRun_ = -1;
    // readingPiece cut by language, each part made speakable; readingPiece is them joined.
    QList<speech::LanguagePiece> readingParts_;

    // A piece as read from the document, made speakable part by part (readingParts_).
    QString Speakable(const QString &piece);

    bool StillReading(int run) const { return readingActive && run_ == run; }
    void WaitForSpeech(int run);
    void HoldWhileMenuOpen(int run);
    void ShowReadingPosition();
};

} // namespace reader
