#pragma once
// How the layers below the windows tell the operator something or ask a
// question. The windows answer with message boxes, the headless runner with the
// log and standard error, tests with scripted answers.

#include <QString>

namespace qb {

// The program's exit statuses (README, --help).
enum ExitStatus : int {
    exit_done = 0,             // everything was done
    exit_failed = 1,           // an order or record failed, the shop could not be reached,
                               // or what the shop must hear is still waiting in the outbox
    exit_startup_failed = 2,   // database missing or refused, login refused, settings unreadable,
                               // no shop page configured
    exit_connection_lost = 3,  // the database connection was lost during the work (after one reconnect)
};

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
    // The program is to end with this exit status. The data module calls it after
    // the message that says why, marks itself as ending (DataModule::end_requested) and
    // lets the error travel on, so the work in hand unwinds and rolls back; the
    // application then leaves its event loop and shuts down normally (log
    // flushed, connection closed). The default quits the running event loop.
    virtual void end_process(int code);
};

// Writes every message to standard error and answers questions with "no".
class ConsoleNotifier : public Notifier {
public:
    void information(const QString& text) override;
    void warning(const QString& text) override;
    bool question(const QString& text) override;
    void status(const QString& text) override;
    // No event loop to leave: the runner reads DataModule::end_requested and decides
    // (--once ends with its status, --headless tries again on the next tick).
    void end_process(int code) override;
};

}  // namespace qb
