#include "app/ui/gui_notifier.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>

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

void GuiNotifier::information(const QString& text)
{
    said << box_text(text);
    if (!quiet)
        QMessageBox::information(parent_, box_title, box_text(text));
}

void GuiNotifier::warning(const QString& text)
{
    said << box_text(text);
    if (!quiet)
        QMessageBox::warning(parent_, box_title, box_text(text));
}

bool GuiNotifier::question(const QString& text)
{
    said << box_text(text);
    if (scripted_answer != 0)
        return scripted_answer > 0;
    return QMessageBox::question(parent_, box_title, box_text(text), QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
           == QMessageBox::Yes;
}

void GuiNotifier::set_status_labels(QLabel* location_label, QLabel* status_label)
{
    location_ = location_label;
    status_ = status_label;
}

void GuiNotifier::status(const QString& text)
{
    if (status_) {
        status_->setText(text);
        status_->repaint();
    }
}

void GuiNotifier::location(const QString& text)
{
    if (location_) {
        location_->setText(text);
        location_->repaint();
    }
}

void GuiNotifier::process_events()
{
    QApplication::processEvents();
}

}  // namespace qb
