#pragma once
// The encodings a text file can be in: UTF-16 when it begins with a byte-order mark, else UTF-8
// when every byte of it is valid UTF-8, otherwise Windows-1252, whose five undefined bytes are
// kept as the control characters of the same number so that every byte survives a load and a
// save.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace editor {

enum class TextEncoding { Utf8, Windows1252, Utf16LE, Utf16BE };

inline bool IsUtf16(TextEncoding e) { return e == TextEncoding::Utf16LE || e == TextEncoding::Utf16BE; }

// Checks UTF-8 piece by piece, so a character split between two pieces is judged whole.
class Utf8Validator {
public:
    void Feed(const char *data, qsizetype size);
    // True when everything fed so far is valid UTF-8 and no character is left unfinished.
    bool Valid() const { return valid_ && need_ == 0; }
    // True while nothing fed so far is invalid (a character may still be unfinished).
    bool ValidSoFar() const { return valid_; }
    void Reset() { *this = Utf8Validator(); }

private:
    bool valid_ = true;
    int need_ = 0;            // continuation bytes still expected
    unsigned char lower_ = 0x80, upper_ = 0xBF; // range of the next continuation byte
};

bool IsValidUtf8(QByteArrayView bytes);
QString Decode(QByteArrayView bytes, TextEncoding encoding);
// Windows-1252 bytes for text; false (and out left incomplete) when a character has no byte.
bool EncodeWindows1252(const QString &text, QByteArray &out);
// Where the first character Windows-1252 has no byte for stands in text; -1 when none.
qsizetype IndexOfMisfit1252(const QString &text);
// The byte-order mark a file in the encoding begins with (UTF-16 only).
QByteArrayView ByteOrderMark(TextEncoding encoding);
// Appends the bytes of text in the encoding; false when Windows-1252 cannot hold it.
bool Encode(const QString &text, TextEncoding encoding, QByteArray &out);

} // namespace editor
