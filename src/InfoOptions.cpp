#include "InfoOptions.h"

#include <cstdio>
#include <cstring>
#include <sys/stat.h>

namespace {

const char *const kHelp =
    "Usage: velnor [--defaults] [FILE]\n"
    "Velnor is a keyboard-driven talking text editor for blind and visually impaired people:\n"
    "every key, word, line, menu item and question is answered by speech.\n"
    "\n"
    "FILE is opened at start. The whole command line is its name, blanks included, so a\n"
    "name with blanks needs no quotes. --defaults, --help, -h, --version and -v are read as\n"
    "options only when no file of that name exists.\n"
    "\n"
    "  --defaults     start from the default settings instead of the remembered ones\n"
    "  -h, --help     print this help, then end\n"
    "  -v, --version  print the version, then end\n"
    "\n"
    "Voices, rate, spelling, breath, verse filter, auto-spacing and the recorder's\n"
    "settings are remembered in ~/.config/velnor/velnor.conf.\n"
    "\n"
    "Inside Velnor, F1 speaks the instructions and Alt or F10 opens the menus.\n"
    "\n"
    "Environment:\n"
    "  VELNOR_SPEECH_LOG     a file, or - for standard error, that gets one line for\n"
    "                        everything Velnor says\n"
    "  VELNOR_AUDIO          device (the default), silent, instant or wav:FILE\n"
    "  VELNOR_SCREEN_READER  auto (the default), share or quiet: whether a running screen\n"
    "                        reader also speaks inside Velnor\n"
    "  VELNOR_BRAILLE        auto (the default), on or off: the braille display through\n"
    "                        BRLTTY; on also says why it cannot connect\n"
    "\n"
    "velnor-record makes audiobooks from text files without the window.\n"
    "The manual pages: man velnor, man velnor-record.\n";

bool Exists(const char *path)
{
    struct stat st;
    return ::stat(path, &st) == 0;
}

} // namespace

std::optional<int> AnswerInfoOption(int argc, char *argv[])
{
    if (argc != 2 || Exists(argv[1]))
        return std::nullopt;
    const char *word = argv[1];
    if (std::strcmp(word, "--help") == 0 || std::strcmp(word, "-h") == 0) {
        std::fputs(kHelp, stdout);
        return 0;
    }
    if (std::strcmp(word, "--version") == 0 || std::strcmp(word, "-v") == 0) {
        std::fputs("velnor " VELNOR_VERSION "\n", stdout);
        return 0;
    }
    return std::nullopt;
}

files::Path CommandLineFile(int argc, char *argv[])
{
    QByteArray line;
    for (int i = 1; i < argc; ++i) {
        if (i > 1)
            line += ' ';
        line += argv[i];
    }
    return files::Path::FromBytes(line);
}

bool TakeDefaultsOption(files::Path &commandLine)
{
    const QByteArray option = "--defaults";
    const QByteArray &line = commandLine.Bytes();
    if (line != option && !line.startsWith(option + ' '))
        return false;
    if (Exists(line.constData()))
        return false; // a file of that very name is opened, as it always was
    commandLine = files::Path::FromBytes(line.mid(option.size() + 1));
    return true;
}
