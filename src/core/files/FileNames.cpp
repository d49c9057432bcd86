#include "files/FileNames.h"

#include "editor/TextEncoding.h"
#include "files/DiskFiles.h"

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace files {

namespace {

constexpr int kUsualNameMax = 255;
// A byte that is not UTF-8 is carried as this plus the byte (0x80..0xFF: U+DC80..U+DCFF).
constexpr char16_t kEscapeBase = 0xDC00;

// How many bytes the well-formed UTF-8 character at bytes[i] has; 0 when none begins there.
// The ranges of the second byte keep out overlong forms, surrogates and code points past
// U+10FFFF, so no well-formed character gives an escape character.
int WellFormedLength(QByteArrayView bytes, qsizetype i)
{
    const auto at = [&](qsizetype k) { return static_cast<unsigned char>(bytes[k]); };
    const unsigned char b = at(i);
    if (b < 0x80)
        return 1;
    int length = 0;
    unsigned char low = 0x80, high = 0xBF; // the second byte's range
    if (b >= 0xC2 && b <= 0xDF) {
        length = 2;
    } else if (b >= 0xE0 && b <= 0xEF) {
        length = 3;
        low = b == 0xE0 ? 0xA0 : 0x80;
        high = b == 0xED ? 0x9F : 0xBF;
    } else if (b >= 0xF0 && b <= 0xF4) {
        length = 4;
        low = b == 0xF0 ? 0x90 : 0x80;
        high = b == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    if (i + length > bytes.size() || at(i + 1) < low || at(i + 1) > high)
        return 0;
    for (int k = 2; k < length; ++k)
        if (at(i + k) < 0x80 || at(i + k) > 0xBF)
            return 0;
    return length;
}

bool IsEscape(QStringView s, qsizetype i)
{
    const char16_t c = s[i].unicode();
    return c >= kEscapeBase + 0x80 && c <= kEscapeBase + 0xFF && (i == 0 || !s[i - 1].isHighSurrogate());
}

// How many bytes the character at name[i] takes on disk, and how many UTF-16 units it has.
struct Extent {
    int bytes;
    int units;
};
Extent ExtentAt(QStringView name, qsizetype i)
{
    if (IsEscape(name, i))
        return {1, 1};
    const QChar c = name[i];
    if (c.isHighSurrogate() && i + 1 < name.size() && name[i + 1].isLowSurrogate())
        return {4, 2};
    const char16_t u = c.unicode();
    return {u < 0x80 ? 1 : u < 0x800 ? 2 : 3, 1};
}

} // namespace

QString NameFromBytes(QByteArrayView bytes)
{
    QString name;
    name.reserve(bytes.size());
    qsizetype i = 0;
    while (i < bytes.size()) {
        // A run of well-formed characters at a time, decoded as usual.
        qsizetype end = i;
        while (end < bytes.size()) {
            const int length = WellFormedLength(bytes, end);
            if (length == 0)
                break;
            end += length;
        }
        name += QString::fromUtf8(bytes.sliced(i, end - i));
        if (end < bytes.size()) {
            name += QChar(static_cast<char16_t>(kEscapeBase + static_cast<unsigned char>(bytes[end])));
            ++end;
        }
        i = end;
    }
    return name;
}

QByteArray NameBytes(const QString &name)
{
    if (!HasForeignBytes(name))
        return name.toUtf8();
    QByteArray bytes;
    bytes.reserve(name.size());
    qsizetype plain = 0; // where the text not yet written begins
    for (qsizetype i = 0; i < name.size(); ++i) {
        if (!IsEscape(name, i))
            continue;
        bytes += name.sliced(plain, i - plain).toUtf8();
        bytes += static_cast<char>(name[i].unicode() - kEscapeBase);
        plain = i + 1;
    }
    bytes += name.sliced(plain).toUtf8();
    return bytes;
}

bool HasForeignBytes(QStringView name)
{
    for (qsizetype i = 0; i < name.size(); ++i)
        if (IsEscape(name, i))
            return true;
    return false;
}

QString ReadableName(const QString &name)
{
    if (!HasForeignBytes(name))
        return name;
    QString readable;
    readable.reserve(name.size());
    for (qsizetype i = 0; i < name.size(); ++i) {
        if (IsEscape(name, i)) {
            const char byte = static_cast<char>(name[i].unicode() - kEscapeBase);
            readable += editor::Decode(QByteArrayView(&byte, 1), editor::TextEncoding::Windows1252);
        } else {
            readable += name[i];
        }
    }
    return readable;
}

QStringList ArgumentNames(int argc, const char *const *argv, int first)
{
    QStringList names;
    for (int i = first; i < argc; ++i)
        names << NameFromBytes(QByteArrayView(argv[i]));
    return names;
}

int NameMaxBytes(const Path &folder)
{
#ifdef Q_OS_UNIX
    Path existing = folder.IsEmpty() ? Path(QStringLiteral("/")) : folder;
    while (!IsFolder(existing) && FolderOf(existing) != existing)
        existing = FolderOf(existing);
    const long max = pathconf(existing.Bytes().constData(), _PC_NAME_MAX);
    if (max > 0)
        return static_cast<int>(qMin<long>(max, 4096));
#else
    Q_UNUSED(folder);
#endif
    return kUsualNameMax;
}

QString FitName(const QString &name, qsizetype maxBytes)
{
    qsizetype bytes = 0;
    for (qsizetype i = 0; i < name.size();) {
        const Extent e = ExtentAt(name, i);
        bytes += e.bytes;
        if (bytes > maxBytes)
            return name.left(i);
        i += e.units;
    }
    return name;
}

} // namespace files
