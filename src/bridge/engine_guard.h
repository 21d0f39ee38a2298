#pragma once
// One engine call at a time. The engine processes pending events while it waits
// for a page, so a timer tick or a click can arrive in the middle of a cycle, of
// the review window's download pass or of one of its commands. Everything that
// works on the engine's order tables or runs a unit of work goes through this
// guard: a call that arrives while another runs is refused (run() returns
// false), and the caller either queues it for when the guard is free again or
// has made it impossible to ask for meanwhile (its buttons are disabled).

#include <functional>
#include <utility>
#include <vector>

namespace qb {

class EngineGuard {
public:
    bool busy() const { return busy_; }

    // Runs work unless another engine call runs; false when refused. What work
    // throws travels on, after the guard is free again.
    template <typename Work>
    bool run(Work&& work)
    {
        if (busy_)
            return false;
        set_busy(true);
        struct Release {
            EngineGuard& guard;
            ~Release() { guard.set_busy(false); }
        } release{*this};
        std::forward<Work>(work)();
        return true;
    }

    // Told with true when an engine call starts and with false when it has
    // ended; windows enable and disable their commands, and run what waited.
    // Returns the listener's number for forget(); a listener must not throw.
    int on_change(std::function<void(bool busy)> listener)
    {
        listeners_.push_back({++last_id_, std::move(listener)});
        return last_id_;
    }
    // A listener that goes away before the engine.
    void forget(int id)
    {
        std::erase_if(listeners_, [id](const Listener& l) { return l.id == id; });
    }

private:
    void set_busy(bool busy)
    {
        busy_ = busy;
        // A copy: a listener may add another.
        const auto listeners = listeners_;
        for (const Listener& listener : listeners)
            listener.told(busy);
    }

    struct Listener {
        int id;
        std::function<void(bool)> told;
    };
    bool busy_ = false;
    int last_id_ = 0;
    std::vector<Listener> listeners_;
};

}  // namespace qb
