#pragma once
// The connector without a desktop: "--once" runs one cycle and prints what it
// did; "--headless" runs a cycle every docs_time seconds until SIGTERM or
// SIGINT, which end it after the order in hand.

#include "data/data_module.h"

namespace qb {

// Exit statuses (ExitStatus in data/notifier.h; the summary is printed in every case):
//   --once      0 everything was done;
//               1 an order or record failed, the shop could not be reached, or
//                 confirmations or stock figures are still waiting in the outbox;
//               2 start-up failed: database missing or refused, login refused,
//                 settings unreadable, or no shop page configured at all;
//               3 the database connection was lost during the cycle (after one reconnect).
//   --headless  2 when start-up fails, else 0 when stopped: a cycle that lost the
//               database ends (logged) and the next one connects again.
// The options come parsed; the notifier is the runner's own (standard error).
int run_once(StartOptions options);
int run_headless(StartOptions options);
// "--status": the last cycles from the history and what waits, read from the
// files alone (beside a running connector too). 0 when the last cycle ended
// without failures, 1 when it had some or ended early, 3 when there is no history.
int run_status(const StartOptions& options);
constexpr int exit_no_history = 3;

}  // namespace qb
