/*
 * Reads velnor-record's arguments with QCommandLineParser into RecordOptions, then checks them in
 * a second pass, so a bad run is refused before anything is made. Both steps return an Ending only
 * when the run must stop: code 1 with the parser's or a check's message, or code 0 with help or
 * version text for standard output; nullopt means go on. ParseOptions only records what was given,
 * marking numbers that do not read as whole numbers rather than refusing them, and CheckOptions,
 * run after it, judges ranges, formats, combinations and the file.
 */
#include "RecordOptions.h"

#include "files/DiskFiles.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>

namespace headless {

namespace {

// Every refusal exits with code 1 and writes nothing to standard output.
Ending Refuse(const QString &why) { return {1, why, {}}; }

// An option not given keeps the fallback; a given one takes whatever toInt makes and records
// whether it read: "--rate 7" gives 7 and true, "--rate 4x" gives 0 and false, which Within later
// refuses.
NumberOption Number(const QCommandLineParser &parser, const QCommandLineOption &option, int fallback)
{
    NumberOption number{fallback};
    if (parser.isSet(option))
        number.value = parser.value(option).toInt(&number.whole);
    return number;
}

std::optional<QString> Text(const QCommandLineParser &parser, const QCommandLineOption &option)
{
    // An option not given stays nullopt, so an empty value given on purpose can be told apart from
    // none, as CheckOptions does for --title.
    return parser.isSet(option) ? std::optional(parser.value(option)) : std::nullopt;
}

std::optional<files::Path> PathOption(const QCommandLineParser &parser, const QCommandLineOption &option)
{
    return parser.isSet(option) ? std::optional(files::Path(parser.value(option))) : std::nullopt;
}

} // namespace

std::optional<Ending> ParseOptions(const QStringList &arguments, RecordOptions *options)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Records a text file or a book (EPUB, HTML, Markdown, PDF) into numbered chapter sound files (MP3 through lame, or WAV) with playlists."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("FILE"), QStringLiteral("The text file or book to record."));
    const QCommandLineOption to(QStringLiteral("to"), QStringLiteral("Folder for the files (default ./MP3<name>)."),
                                QStringLiteral("DIR"));
    const QCommandLineOption wave(QStringLiteral("wave"), QStringLiteral("Keep WAV files; start no encoder."));
    const QCommandLineOption quality(QStringLiteral("quality"), QStringLiteral("MP3 quality 1..10 (default 2)."),
                                     QStringLiteral("N"));
    const QCommandLineOption verseFilter(QStringLiteral("verse-filter"),
                                         QStringLiteral("Scripture: drop verse numbers, a file per chapter."));
    const QCommandLineOption perBook(QStringLiteral("one-file-per-book"),
                                     QStringLiteral("Scripture: one file per book instead of per chapter."));
    const QCommandLineOption phrase(QStringLiteral("chapter-phrase"),
                                    QStringLiteral("What every chapter heading begins with (default Chapter)."),
                                    QStringLiteral("TEXT"));
    const QCommandLineOption voice(QStringLiteral("voice"), QStringLiteral("Mary (default), Mike or Sam."),
                                   QStringLiteral("NAME"));
    const QCommandLineOption rate(QStringLiteral("rate"), QStringLiteral("Speed -10..10 (default 3)."),
                                  QStringLiteral("N"));
    const QCommandLineOption breath(QStringLiteral("breath"), QStringLiteral("Breath between sentences 1..10 (default 3)."),
                                    QStringLiteral("N"));
    const QCommandLineOption format(
        QStringLiteral("format"),
        QStringLiteral("mp3 (default: a file per chapter), m4b (one audiobook file with chapter marks) or "
                       "mp3-book (one MP3 file with chapter marks)."),
        QStringLiteral("FORMAT"));
    const QCommandLineOption title(QStringLiteral("title"),
                                   QStringLiteral("The book's title in its tags and playlist (default: the file's name without "
                                                  "its extension)."),
                                   QStringLiteral("TEXT"));
    const QCommandLineOption author(QStringLiteral("author"), QStringLiteral("The book's author, as its tags' artist."), QStringLiteral("TEXT"));
    const QCommandLineOption cover(QStringLiteral("cover"),
                                   QStringLiteral("A JPEG or PNG image shown as the book's cover (m4b, mp3-book)."),
                                   QStringLiteral("FILE"));
    const QCommandLineOption resume(QStringLiteral("resume"),
                                    QStringLiteral("Go on with an interrupted run in the same folder: its complete "
                                                   "files are kept, the rest is recorded."));
    const QCommandLineOption language(QStringLiteral("language"),
                                      QStringLiteral("The book's language: an eSpeak NG code such as fr, or its "
                                                     "English name (default: the book's own, else English)."),
                                      QStringLiteral("CODE"));
    parser.addOptions({to, wave, quality, verseFilter, perBook, phrase, voice, rate, breath, format, title, author, cover,
                       resume, language});
    // QCommandLineParser takes the first entry as the program's name, so one is put before the
    // arguments, which come without it; an unknown option or one missing its value fails here.
    if (!parser.parse(QStringList{QStringLiteral("velnor-record")} + arguments))
        return Refuse(parser.errorText());
    // Help and version are answered before the file count is checked, so they work with no file
    // given.
    if (parser.isSet(QStringLiteral("help"))) {
        QString help = parser.helpText(); // its usage line names the program by its whole path
        // The path from the application's own arguments is cut to its bare file name; with no such
        // path the help text stays as it is.
        if (const QString path = QCoreApplication::arguments().value(0); !path.isEmpty())
            help.replace(path, QFileInfo(path).fileName());
        return Ending{0, {}, help.toLocal8Bit()};
    }
    if (parser.isSet(QStringLiteral("version")))
        return Ending{0, {}, "velnor-record " + QCoreApplication::applicationVersion().toLocal8Bit() + '\n'};
    // No file, or more than one, is refused.
    if (parser.positionalArguments().size() != 1)
        return Refuse(QStringLiteral("give one text file to record (see --help)"));

    RecordOptions &o = *options;
    o.file = files::Path(parser.positionalArguments().first());
    o.to = PathOption(parser, to);
    o.wave = parser.isSet(wave);
    o.quality = Number(parser, quality, 2);
    o.verseFilter = parser.isSet(verseFilter);
    o.perBook = parser.isSet(perBook);
    // An option not given reads as empty text, which leaves chapterPhrase and voice empty as
    // RecordOptions expects.
    o.chapterPhrase = parser.value(phrase);
    // Lowered so that "Mike" and "MIKE" both match "mike" in CheckOptions.
    o.voice = parser.value(voice).toLower();
    o.rate = Number(parser, rate, 3);
    o.breath = Number(parser, breath, 3);
    // The format keeps its default "mp3" unless given, and is not lowered, so "MP3" is refused
    // later.
    if (parser.isSet(format))
        o.format = parser.value(format);
    o.title = Text(parser, title);
    o.author = Text(parser, author);
    o.cover = PathOption(parser, cover);
    o.resume = parser.isSet(resume);
    o.language = Text(parser, language);
    return std::nullopt;
}

std::optional<Ending> CheckOptions(const RecordOptions &o)
{
    // Within also fails when the text was not a whole number, so one message covers both:
    // "--quality 0" and "--quality high" are refused alike.
    if (!o.quality.Within(1, 10))
        return Refuse(QStringLiteral("--quality takes a whole number from 1 to 10"));
    if (!o.rate.Within(-10, 10))
        return Refuse(QStringLiteral("--rate takes a whole number from -10 to 10"));
    if (!o.breath.Within(1, 10))
        return Refuse(QStringLiteral("--breath takes a whole number from 1 to 10"));
    // The comparison is exact, so only these three spellings pass.
    if (o.format != QLatin1String("mp3") && o.format != QLatin1String("m4b") && o.format != QLatin1String("mp3-book"))
        return Refuse(QStringLiteral("--format is mp3, m4b or mp3-book"));
    // OneFile holds for m4b and mp3-book; both make a single file, which neither WAV output nor
    // resuming per chapter can go with.
    if (o.OneFile() && o.wave)
        return Refuse(QStringLiteral("--wave makes a file per chapter; it does not go with --format %1").arg(o.format));
    if (o.OneFile() && o.resume)
        return Refuse(QStringLiteral("--resume goes on with a file per chapter; it does not go with --format %1")
                          .arg(o.format));
    // A cover only goes into the one-file formats.
    if (!o.OneFile() && o.cover)
        return Refuse(QStringLiteral("--cover goes with --format m4b or mp3-book"));
    // A title of only spaces counts as empty; a title not given passes.
    if (o.title && o.title->trimmed().isEmpty())
        return Refuse(QStringLiteral("--title takes the book's title, not an empty text"));
    // An empty voice stands for the default and passes.
    if (!o.voice.isEmpty() && o.voice != QLatin1String("mary") && o.voice != QLatin1String("mike") &&
        o.voice != QLatin1String("sam"))
        return Refuse(QStringLiteral("--voice is Mary, Mike or Sam"));
    // Names are taken by their bytes throughout: a book's name that is not UTF-8 names its
    // folder and sound files with the same bytes.
    if (!files::IsFile(o.file) || !files::IsReadable(o.file))
        return Refuse(QStringLiteral("cannot read the file %1").arg(o.file.String()));
    // Only the first failing check is reported, in the order above; a run with several problems
    // shows one at a time.
    return std::nullopt;
}

} // namespace headless
