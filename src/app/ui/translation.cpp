#include "app/ui/translation.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTranslator>

namespace qb {
namespace {

// Qt's own texts on the buttons of our message boxes. Qt's translations are
// not shipped with the program; ours carry the few that the windows show (a
// GNOME desktop's theme names "OK" its own way).
[[maybe_unused]] const char* const toolkit_texts[] = {
    QT_TRANSLATE_NOOP("QPlatformTheme", "OK"),
    QT_TRANSLATE_NOOP("QPlatformTheme", "&Yes"),
    QT_TRANSLATE_NOOP("QPlatformTheme", "&No"),
    QT_TRANSLATE_NOOP("QGnomeTheme", "&OK"),
};

// One translation at a time: a second call replaces the first instead of stacking on it.
QPointer<QTranslator>& installed()
{
    static QPointer<QTranslator> translator;
    return translator;
}

}  // namespace

QString window_language(const QLocale& locale)
{
    return locale.language() == QLocale::Greek ? QStringLiteral("el") : QStringLiteral("en");
}

void remove_translation()
{
    if (QTranslator* translator = installed()) {
        QCoreApplication::removeTranslator(translator);
        delete translator;
    }
}

bool install_translation(const QLocale& locale)
{
    remove_translation();
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(QStringLiteral(":/translations/quillbay_%1.qm").arg(window_language(locale)))) {
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    installed() = translator;
    return true;
}

}  // namespace qb
