#pragma once
// The notifier tests give the data module: it records what the operator would
// see, answers every question with yes, and turns the end of the process into
// an exception the test can expect.

#include <QStringList>

#include "data/notifier.h"

namespace qb::test {

struct ProcessEnded {
    int code;
};

class ScriptedNotifier : public Notifier {
public:
    QStringList shown;
    void information(const QString& text) override { shown << "info: " + text; }
    void warning(const QString& text) override { shown << "warning: " + text; }
    bool question(const QString& text) override
    {
        shown << "question: " + text;
        return true;
    }
    [[noreturn]] void end_process(int code) override { throw ProcessEnded{code}; }
};

}  // namespace qb::test
