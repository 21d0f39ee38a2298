/*
 * Turns the exchange's nested waits into printed progress lines: show_wait pushes a wait,
 * hide_wait pops the newest, and set_progress updates the innermost wait that has a count and may
 * say a line. A wait shown with no maximum keeps an empty what and a zero count, so set_progress
 * passes over it to the pass outside it.
 */
#include "app/pass_progress.h"

#include <cmath>

namespace qb {

PassProgress::PassProgress(std::function<void(const QString& line)> say, std::function<Clock::time_point()> now)
    : say_(std::move(say)), now_(std::move(now))
{
}

void PassProgress::show_wait(const QString& caption, int position, int maximum)
{
    Wait wait;
    if (maximum > 0) {
        // The engine's captions are its own (Greek) texts; the runner's lines are English.
        wait.what = caption.contains(QStringLiteral("πελατών"))  ? QStringLiteral("customers")
                    : caption.contains(QStringLiteral("ειδών")) ? QStringLiteral("products")
                                                                 : QStringLiteral("records");
        wait.maximum = maximum;
        wait.position = position;
        // Both stamps start now, so the first line comes no sooner than `every` after the wait is
        // shown.
        wait.started = wait.said = now_();
    }
    waits_.push_back(wait);
}

void PassProgress::set_progress(int position)
{
    // The innermost wait with a count: a page loading inside a pass has none.
    for (auto it = waits_.rbegin(); it != waits_.rend(); ++it) {
        if (it->maximum <= 0)
            continue;
        Wait& w = *it;
        w.position = position;
        const Clock::time_point t = now_();
        // The position is already stored, so the next line that is said reports it even when this
        // call says nothing.
        if (t - w.said < every)
            return;
        w.said = t;
        const double seconds = std::chrono::duration<double>(t - w.started).count();
        // For example, 3200 after 8 s gives 400 a second and ceil(6800 / 400) = 17 s left; a rate
        // below 10 keeps one decimal.
        const double rate = seconds > 0 ? w.position / seconds : 0;
        QString line = QStringLiteral("%1: %2 of %3").arg(w.what).arg(w.position).arg(w.maximum);
        if (rate > 0) {
            line += QStringLiteral(", %1 a second, about %2 s left")
                        .arg(rate, 0, 'f', rate < 10 ? 1 : 0)
                        .arg(std::ceil((w.maximum - w.position) / rate), 0, 'f', 0);
        }
        say_(line);
        return;
    }
}

void PassProgress::hide_wait()
{
    // A hide with no matching show does nothing.
    if (!waits_.empty())
        waits_.pop_back();
}

}  // namespace qb
