/*
 * Blocks SIGTERM and SIGINT in the calling thread, so later threads inherit the block. A detached
 * thread takes each one with sigwait, raises a shared flag and then calls the handler.
 */
#include "common/stop_signals.h"

#include <atomic>
#include <csignal>
#include <pthread.h>
#include <thread>

namespace qb {
namespace {

std::atomic<bool> signalled{false};

}  // namespace

bool stop_signalled()
{
    return signalled.load();
}

void catch_stop_signals(std::function<void()> on_signal)
{
    sigset_t stop_set;
    sigemptyset(&stop_set);
    sigaddset(&stop_set, SIGTERM);
    sigaddset(&stop_set, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stop_set, nullptr);
    std::thread([stop_set, on_signal = std::move(on_signal)] {
        for (;;) {
            int signal = 0;
            if (sigwait(&stop_set, &signal) == 0) {
                // Set before on_signal runs, so the handler already sees stop_signalled() as true.
                signalled = true;
                on_signal();
            }
        }
    }).detach();
}

}  // namespace qb
