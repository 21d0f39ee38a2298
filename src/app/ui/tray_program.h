#pragma once
// The tray program's start-up: splash, main window (the single-instance guard),
// data module, exchange engine, then the event loop until "Exit".

#include "data/data_module.h"

namespace qb {

// SIGTERM and SIGINT end the program as "Exit" does. Call before the
// QApplication exists, so that every thread, the toolkit's and the database
// engine's, leaves the signals to the one thread that waits for them.
void catch_tray_stop_signals();

// Needs a QApplication. The options come parsed; the notifier is the program's
// own (message boxes). Returns the exit status: 0 also for a second copy, which
// ends at once and silently.
int run_tray_program(StartOptions options);

}  // namespace qb
