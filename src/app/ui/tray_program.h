#pragma once
// The tray program's start-up: splash, main window (the single-instance guard),
// data module, exchange engine, then the event loop until "Exit".

#include <QStringList>

namespace qb {

// Needs a QApplication. Returns the exit status: 0 also for a second copy,
// which ends at once and silently.
int run_tray_program(const QStringList& arguments);

}  // namespace qb
