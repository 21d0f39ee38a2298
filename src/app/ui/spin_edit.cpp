#include "app/ui/spin_edit.h"

#include <QLineEdit>
#include <algorithm>

#include "app/connector_settings.h"

namespace qb {

SpinEdit::SpinEdit(QWidget* parent) : QAbstractSpinBox(parent)
{
    setCorrectionMode(QAbstractSpinBox::CorrectToPreviousValue);
    setKeyboardTracking(true);
    lineEdit()->setText(QStringLiteral("30"));
    connect(lineEdit(), &QLineEdit::textChanged, this, [this] {
        if (on_change)
            on_change();
    });
}

int SpinEdit::value() const
{
    ConnectorSettings s;
    s.docs_time = text();
    return s.docs_time_value();
}

void SpinEdit::setText(const QString& text)
{
    lineEdit()->setText(text);
}

void SpinEdit::stepBy(int steps)
{
    setText(QString::number(std::clamp(value() + steps, 30, 1800)));
}

void SpinEdit::focusOutEvent(QFocusEvent* event)
{
    bool number = false;
    const int typed = text().trimmed().toInt(&number);
    if (number && ConnectorSettings::clamp_docs_time(typed) != typed)
        setText(QString::number(ConnectorSettings::clamp_docs_time(typed)));
    QAbstractSpinBox::focusOutEvent(event);
}

}  // namespace qb
