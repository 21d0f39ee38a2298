#pragma once
// The connector without a desktop: "--once" runs one cycle and prints what it
// did; "--headless" runs a cycle every docs_time seconds until SIGTERM or
// SIGINT, which end it after the order in hand.

#include <QStringList>

namespace qb {

// Exit status: 0 nothing failed, 1 an order failed or the shop could not be reached, 2 start-up failed.
int run_once(const QStringList& arguments);
int run_headless(const QStringList& arguments);
// The folder given with --home, or empty.
QString home_option(const QStringList& arguments);

}  // namespace qb
