#pragma once
// The interval control: its text is shown as the settings file holds it (even
// "0" or a word), the arrows move it by 1 between 30 and 1800, and a number
// outside that range is pulled to the nearer bound when the focus leaves.

#include <QAbstractSpinBox>
#include <functional>

namespace qb {

class SpinEdit : public QAbstractSpinBox {
public:
    explicit SpinEdit(QWidget* parent = nullptr);
    // The text as an integer; 30 when it is none.
    int value() const;
    void setText(const QString& text);
    // Called with the new text on every change, typed or set.
    std::function<void()> on_change;

    void stepBy(int steps) override;
    void fixup(QString&) const override {}
    QValidator::State validate(QString&, int&) const override { return QValidator::Acceptable; }

protected:
    StepEnabled stepEnabled() const override { return StepUpEnabled | StepDownEnabled; }
    void focusOutEvent(QFocusEvent* event) override;
};

}  // namespace qb
