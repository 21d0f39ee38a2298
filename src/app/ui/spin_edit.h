#pragma once
// The interval control: its text is shown as the settings file holds it (even
// a word), except 0, automatic synchronisation off, which shows as "ανενεργός".
// Typing takes digits only.
// The arrows move it by 1 between 30 and 1800, and from 30 down to off and
// back; a number from 1 to 29 or above 1800 is pulled to the nearer bound when
// the focus leaves. Nothing else changes what it holds.

#include <QAbstractSpinBox>
#include <QCoreApplication>
#include <functional>

namespace qb {

class SpinEdit : public QAbstractSpinBox {
    Q_DECLARE_TR_FUNCTIONS(qb::SpinEdit)

public:
    explicit SpinEdit(QWidget* parent = nullptr);
    // The text as an integer; 0 when off, 30 when it is no number.
    int value() const;
    // As the settings file holds it: "0" when off.
    QString setting_text() const;
    void setText(const QString& text);
    // What the control shows for 0, in the windows' language.
    static QString off_text();
    // Called with the new text on every change, typed or set.
    std::function<void()> on_change;

    void stepBy(int steps) override;
    void fixup(QString&) const override {}
    // Digits, the off text, or the text as it was set; a key that makes anything else is refused.
    QValidator::State validate(QString& input, int& position) const override;

protected:
    StepEnabled stepEnabled() const override { return StepUpEnabled | StepDownEnabled; }
    void focusOutEvent(QFocusEvent* event) override;

private:
    QString set_text_;  // as set (a word from a hand-edited file stays until changed)
};

}  // namespace qb
