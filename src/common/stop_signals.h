#pragma once
// SIGTERM and SIGINT, taken by one thread of our own. They are blocked in every
// thread (the database engine's too, which start later and inherit the mask), so
// no system call of the engine is ever interrupted by them; the program ends
// the way its own "Exit" ends it, after the order in hand.

#include <functional>

namespace qb {

// Call before any other thread starts. on_signal runs on the signal thread, once
// for each signal that arrives.
void catch_stop_signals(std::function<void()> on_signal);
// True once a stop signal arrived (from any thread: a cycle asks between orders).
bool stop_signalled();

}  // namespace qb
