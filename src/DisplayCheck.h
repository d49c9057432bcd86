// Whether the window can be shown at all: without a display Qt ends the program with an abort
// and a core dump, which tells a user at a console nothing useful.
#pragma once

// True when the platform Qt will use needs no display server, or has one to talk to.
bool DisplayAvailable();

// The one line said on standard error when there is none.
extern const char *const kNoDisplay;
