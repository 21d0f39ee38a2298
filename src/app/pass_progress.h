#pragma once
// How far a long page of customers or products is, for a run without windows:
// "--once" and "--headless" print a line every few seconds while a pass runs,
//   customers: 3200 of 10000, 410 a second, about 17 s left
// so that a first day's pass of a big shop is not minutes of silence. Page
// loads and short passes say nothing.

#include <chrono>
#include <functional>
#include <vector>

#include <QString>

#include "bridge/shop_exchange.h"

namespace qb {

class PassProgress : public ExchangeView {
public:
    using Clock = std::chrono::steady_clock;
    // say: where a line goes; now: the clock (tests give their own).
    explicit PassProgress(std::function<void(const QString& line)> say,
                          std::function<Clock::time_point()> now = [] { return Clock::now(); });

    // A line at most this often.
    static constexpr std::chrono::seconds every{5};

    void show_wait(const QString& caption, int position, int maximum) override;
    void set_progress(int position) override;
    void hide_wait() override;

private:
    struct Wait {
        QString what;  // "customers", "products", "records"; empty for a wait without a count
        int maximum = 0;
        int position = 0;
        Clock::time_point started;
        Clock::time_point said;
    };
    std::function<void(const QString&)> say_;
    std::function<Clock::time_point()> now_;
    std::vector<Wait> waits_;
};

}  // namespace qb
