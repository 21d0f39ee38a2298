#pragma once
// The windows' language: Greek on a Greek desktop, English on any other. The
// texts in the code are partly Greek and partly English; each language's
// translation (translations/quillbay_*.ts, compiled into the program) turns
// the other half. Only the windows change: the log, the INI files, the
// database and what the shop hears keep the code's texts.

#include <QLocale>
#include <QString>

namespace qb {

// "el" or "en": the language the windows speak on a desktop of this locale.
QString window_language(const QLocale& locale);

// Loads that language's translation into the application, in place of one
// installed before. Call it before the first window is built: a window takes
// its texts when it is made. False when the translation cannot be loaded; the
// windows then show the code's own texts.
bool install_translation(const QLocale& locale = QLocale::system());

// Takes the installed translation away: the windows made afterwards show the
// code's own texts again (tests that change the language).
void remove_translation();

}  // namespace qb
