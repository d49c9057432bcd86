/*
 * Writes the speech log's tab-separated lines to stderr or to a file opened for appending. Write
 * builds each line outside the lock, then writes and flushes it under the mutex, so lines from
 * several threads never interleave.
 */
#include "SpeechLog.h"

#include <QFile>
#include <chrono>

namespace espeak {

namespace {
// Set while the program loads, before main runs.
const auto processStart = std::chrono::steady_clock::now();
} // namespace

long long SpeechLog::Elapsed()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - processStart).count();
}

SpeechLog::SpeechLog(const QString &where)
{
    if (where.isEmpty())
        return;
    if (where == QLatin1String("-")) {
        out_ = stderr;
        return;
    }
    out_ = std::fopen(QFile::encodeName(where).constData(), "a");
    // Only a file opened here is closed by the destructor; stderr is left open.
    ownsFile_ = out_ != nullptr;
    if (!out_)
        std::fprintf(stderr, "velnor: cannot open the speech log %s\n", QFile::encodeName(where).constData());
}

SpeechLog::~SpeechLog()
{
    if (ownsFile_)
        std::fclose(out_);
}

QString SpeechLog::Escape(const QString &text)
{
    QString out;
    // The escaped text is at least as long as the input, since escaping only lengthens it.
    out.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '\\': out += QLatin1String("\\\\"); break;
        case '\t': out += QLatin1String("\\t"); break;
        case '\r': out += QLatin1String("\\r"); break;
        case '\n': out += QLatin1String("\\n"); break;
        default: out += c;
        }
    }
    return out;
}

void SpeechLog::Write(const QString &voiceName, int rate, int flags, const QString &output, const QString &text)
{
    if (!out_)
        return;
    // Escaping the text keeps tabs and newlines in it from breaking the line's fields.
    const QByteArray line = (QString::number(Elapsed()) + u'\t' + voiceName + u'\t' + QString::number(rate) + u'\t'
                             + QString::number(flags) + u'\t' + output + u'\t' + Escape(text) + u'\n')
                                .toUtf8();
    std::lock_guard lock(mutex_);
    std::fwrite(line.constData(), 1, static_cast<std::size_t>(line.size()), out_);
    // Flushing each line lets a tool following the log see it as soon as it is written.
    std::fflush(out_);
}

} // namespace espeak
