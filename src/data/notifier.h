#pragma once
// How the layers below the windows tell the operator something or ask a
// question. The windows answer with message boxes, the headless runner with the
// log and standard error, tests with scripted answers.

#include <QString>

namespace qb {

class Notifier {
public:
    virtual ~Notifier() = default;
    // A box with an OK button.
    virtual void information(const QString& text) = 0;
    virtual void warning(const QString& text) = 0;
    // A yes/no question; true for yes.
    virtual bool question(const QString& text) = 0;
    // Start-up progress (the splash window's status and location lines).
    virtual void status(const QString& /*text*/) {}
    virtual void location(const QString& /*text*/) {}
    // Lets the windows repaint during long work.
    virtual void process_events() {}
    // Ends the process at once: no further handlers, no saving of cached settings.
    [[noreturn]] virtual void end_process(int code);
};

// Writes every message to standard error and answers questions with "no".
class ConsoleNotifier : public Notifier {
public:
    void information(const QString& text) override;
    void warning(const QString& text) override;
    bool question(const QString& text) override;
    void status(const QString& text) override;
};

}  // namespace qb
