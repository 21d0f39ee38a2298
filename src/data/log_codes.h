#pragma once
// The location codes of the disk log: the last field of every line, which an
// operator or a support desk searches for. The numbers are what the log files
// have always carried; they never change meaning.

namespace qb {

enum class LogCode : int {
    // Steps of a product record that fail alone: the record goes on without them.
    product_vat = 250,
    product_prices = 265,
    product_unit = 283,
    product_group = 299,
    // The exchange engine.
    vat_rates_unreadable = 497,
    import_list = 878,
    page_failed = 879,
    page_read_otherwise = 880,
    report_failed = 881,
    // The data module and the windows.
    slow_statement = 1101,
    lookup_values = 1102,
    no_system_tray = 1103,
    window_failure = 1104,
    index_statistics = 1784,
    login = 2307,
    database_error = 3171,
    statement_copy = 3172,
    program_ends = 3173,
    customer_balance_failed = 3437,
    // The synchronisation cycle and the connector.
    start_up_failed = 4400,
    order_failed = 4401,
    cycle_ended_early = 4402,
    connection_lost = 4404,
    outbox_waiting = 4405,
    outbox_dropped = 4406,
    outbox_unusable = 4407,
    outbox_line_unreadable = 4408,
    history_not_written = 4409,
    history_trimmed = 4410,
    // Records of the shop's pages.
    customer_failed = 4411,
    item_failed = 4412,
    record_rejected = 4413,
    unreadable_date = 4414,
    order_id_skipped = 4415,
    order_waiting = 4416,
    shop_unreachable = 4417,
    settings_not_stored = 4418,
    text_replaced = 4419,
    leftover_removed = 4420,
    folder_made_private = 4421,
    confirmation_sent_again = 4422,
    long_wait = 4423,
    // The duplicate merge.
    merge_store_failed = 5824,
    // Errors that are not the database's.
    unexpected_error = 7151,
};

}  // namespace qb
