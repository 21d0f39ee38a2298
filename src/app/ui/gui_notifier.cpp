#include "app/ui/gui_notifier.h"

#include <QApplication>
#include <QCoreApplication>
#include <QLabel>
#include <QMessageBox>

#include "app/ui/splash.h"

namespace qb {

namespace {
const QString box_title = QStringLiteral("Velmoor - quillbay");
}

// The ERP's messages break lines with a lone carriage return.
QString GuiNotifier::box_text(const QString& text)
{
    QString t = text;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return t;
}

QString GuiNotifier::shown_text(const QString& text)
{
    return box_text(QCoreApplication::translate("qb::Notifier", text.toUtf8().constData()));
}

// The splash stays on top of every window: a box shown while it is up would lie
// hidden behind it, with the program waiting for an answer nobody can give.
// A box stands over the window the operator is working in (the order review,
// a dialog), so it is never hidden behind it; else over the main window.
QWidget* GuiNotifier::owner() const
{
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    if (QWidget* active = QApplication::activeWindow(); active && active != splash_)
        return active;
    return parent_;
}

template <typename Box>
auto GuiNotifier::with_splash_aside(Box box)
{
    const bool aside = splash_ && splash_->isVisible();
    if (aside)
        splash_->hide();
    const auto answer = box();
    if (aside)
        splash_->show();
    return answer;
}

void GuiNotifier::information(const QString& text)
{
    said << box_text(text);
    if (!quiet)
        with_splash_aside([&] { return QMessageBox::information(owner(), box_title, shown_text(text)); });
}

void GuiNotifier::warning(const QString& text)
{
    said << box_text(text);
    if (!quiet)
        with_splash_aside([&] { return QMessageBox::warning(owner(), box_title, shown_text(text)); });
}

bool GuiNotifier::question(const QString& text)
{
    said << box_text(text);
    if (scripted_answer != 0)
        return scripted_answer > 0;
    return with_splash_aside([&] {
               return QMessageBox::question(owner(), box_title, shown_text(text), QMessageBox::Yes | QMessageBox::No,
                                            QMessageBox::No);
           })
           == QMessageBox::Yes;
}

void GuiNotifier::end_process(int code)
{
    if (!ending_held)
        Notifier::end_process(code);
}

void GuiNotifier::status(const QString& text)
{
    if (splash_) {
        splash_->step_label->setText(text);
        splash_->step_label->repaint();
    }
}

void GuiNotifier::location(const QString& text)
{
    if (splash_) {
        splash_->location_label->setText(text);
        splash_->location_label->repaint();
    }
}

void GuiNotifier::process_events()
{
    QApplication::processEvents();
}

}  // namespace qb
