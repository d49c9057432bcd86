// velnor --help (-h) and --version (-v). The whole command line is the file to open, so these
// words are options only when no file of that name exists.
#pragma once

#include "files/Path.h"

#include <optional>

// Prints the help or the version and returns the exit code when the command line asks for one;
// nothing otherwise.
std::optional<int> AnswerInfoOption(int argc, char *argv[]);

// The whole command line after the program's name, its words joined by blanks, by its bytes:
// the file to open, or empty.
files::Path CommandLineFile(int argc, char *argv[]);

// True when the command line starts with --defaults (and is not itself the name of a file):
// the option is then taken off, leaving the file to open.
bool TakeDefaultsOption(files::Path &commandLine);
