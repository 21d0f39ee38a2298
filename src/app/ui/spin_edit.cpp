/*
 * Keeps the interval as free text in the line edit rather than as a spin-box number. validate
 * decides what may be typed, setText turns a numeric 0 into the off word, and value and
 * setting_text convert the shown text back through ConnectorSettings. stepBy and focusOutEvent
 * both write through setText, so set_text_ holds the last text set, and validate keeps accepting
 * that text even when it is neither digits nor the off word.
 */
#include "app/ui/spin_edit.h"

#include <QLineEdit>
#include <algorithm>

#include "app/connector_settings.h"

namespace qb {

SpinEdit::SpinEdit(QWidget* parent) : QAbstractSpinBox(parent)
{
    setCorrectionMode(QAbstractSpinBox::CorrectToPreviousValue);
    setKeyboardTracking(true);
    // Written straight to the line edit, not through setText, so set_text_ is left as it was.
    lineEdit()->setText(QStringLiteral("30"));
    // textChanged fires for typed keys and for setText alike, so on_change hears both.
    connect(lineEdit(), &QLineEdit::textChanged, this, [this] {
        if (on_change)
            on_change();
    });
}

QString SpinEdit::off_text()
{
    return tr("ανενεργός");
}

QValidator::State SpinEdit::validate(QString& input, int&) const
{
    const QString typed = input.trimmed();
    const bool digits = std::all_of(typed.begin(), typed.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    // Four digits at most: "1800" is acceptable, while a fifth key making "12345" is refused.
    if ((digits && typed.size() <= 4) || typed == off_text() || input == set_text_)
        return QValidator::Acceptable;
    return QValidator::Invalid;
}

int SpinEdit::value() const
{
    ConnectorSettings s;
    // The text is parsed by ConnectorSettings, so the control and the settings file read a value
    // the same way.
    s.docs_time = setting_text();
    return s.docs_time_value();
}

QString SpinEdit::setting_text() const
{
    // Only the off word is mapped, to "0"; any other text is returned untrimmed.
    return text().trimmed() == off_text() ? QStringLiteral("0") : text();
}

void SpinEdit::setText(const QString& text)
{
    bool number = false;
    const int seconds = text.trimmed().toInt(&number);
    // "0" or " 00 " become the off word; "abc" fails toInt and is stored as given.
    set_text_ = number && seconds == 0 ? off_text() : text;
    lineEdit()->setText(set_text_);
}

void SpinEdit::stepBy(int steps)
{
    const int now = value();
    int next = now + steps;
    // From off, any step up lands on 30 and any step down stays at 0.
    if (now <= 0)
        next = steps > 0 ? 30 : 0;  // off: up turns it on at the least
    else if (next < 30)
        next = 0;  // below the least: off
    // At 30, one step down gives 29, which is below 30 and so becomes 0 (off); at 1800, one step
    // up gives 1801, which min cuts back to 1800.
    setText(QString::number(std::min(next, 1800)));
}

void SpinEdit::focusOutEvent(QFocusEvent* event)
{
    bool number = false;
    const int typed = text().trimmed().toInt(&number);
    // The text is replaced only when clamping changes the number, so an in-range number keeps its
    // exact typed text.
    if (number && typed > 0 && ConnectorSettings::clamp_docs_time(typed) != typed)
        setText(QString::number(ConnectorSettings::clamp_docs_time(typed)));
    else if (number && typed == 0)
        setText(QStringLiteral("0"));  // typed as a number: shown as off
    // The text is settled first, then the base class does its own focus-out handling.
    QAbstractSpinBox::focusOutEvent(event);
}

}  // namespace qb
