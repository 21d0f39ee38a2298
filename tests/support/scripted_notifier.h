#pragma once
// The notifier tests give the data module: it records what the operator would
// see, answers every question with `answer` (yes unless a test says otherwise),
// and records the end of the program it was asked for (with its exit status).

#include <optional>

#include <QStringList>

#include "data/notifier.h"

namespace qb::test {

class ScriptedNotifier : public Notifier {
public:
    QStringList shown;
    void information(const QString& text) override { shown << "info: " + text; }
    void warning(const QString& text) override { shown << "warning: " + text; }
    bool answer = true;
    bool question(const QString& text) override
    {
        shown << "question: " + text;
        return answer;
    }
    std::optional<int> ended;
    void end_process(int code) override { ended = code; }
};

}  // namespace qb::test
