// The lines a run without windows prints during a long pass: at most one every
// few seconds, with the rate and the time left; page loads inside count nothing.

#include <gtest/gtest.h>

#include "app/pass_progress.h"

namespace qb {
namespace {

using namespace std::chrono_literals;

TEST(PassProgress, ALongPassSaysHowFarItIsEveryFewSeconds)
{
    PassProgress::Clock::time_point now{};
    QStringList said;
    PassProgress progress([&](const QString& line) { said << line; }, [&] { return now; });

    progress.show_wait(QStringLiteral("Λήψη πελατών από το διαδίκτυο"), 0, 10000);
    struct Step {
        std::chrono::milliseconds at;
        int position;
        const char* line;  // nullptr: nothing said
    };
    const Step steps[] = {
        {1s, 400, nullptr},
        {4900ms, 1900, nullptr},
        {5s, 2000, "customers: 2000 of 10000, 400 a second, about 20 s left"},
        {9s, 3600, nullptr},  // four seconds after the last line
        {10s, 4000, "customers: 4000 of 10000, 400 a second, about 15 s left"},
    };
    for (const Step& s : steps) {
        now = PassProgress::Clock::time_point{} + s.at;
        const qsizetype before = said.size();
        progress.set_progress(s.position);
        if (s.line)
            EXPECT_EQ(said.value(before), QString::fromUtf8(s.line)) << s.at.count();
        else
            EXPECT_EQ(said.size(), before) << s.at.count();
    }

    // A page loading inside (no count) neither speaks nor ends the pass's count.
    progress.show_wait(QStringLiteral("Επιβεβαίωση λήψης πελατών"), 0, 0);
    progress.hide_wait();
    now += 6s;
    progress.set_progress(8000);
    EXPECT_EQ(said.last(), QStringLiteral("customers: 8000 of 10000, 500 a second, about 4 s left"));

    // Over: nothing more is said; a products pass counts from its own start.
    progress.hide_wait();
    now += 6s;
    progress.set_progress(9000);
    EXPECT_EQ(said.size(), 3);
    progress.show_wait(QStringLiteral("Λήψη ειδών από το διαδίκτυο"), 0, 50);
    now += 5s;
    progress.set_progress(10);
    EXPECT_EQ(said.last(), QStringLiteral("products: 10 of 50, 2.0 a second, about 20 s left"));
}

}  // namespace
}  // namespace qb
