#pragma once
// The ERP's document and ledger calculations, as the data module carries them:
// the derived values of a document line and the rules applied when a line is
// stored, a document's totals, the item analysis behind the stock figures, and
// a customer's balance. Constructed on the data module, it attaches its handlers
// to the datasets' events (and the display fields' handlers through
// DisplayFields). The document totals and the item analysis return their
// figures; the analysis and the balance also leave theirs in the public members
// until the next call, for the windows that show them.
//
// Amounts are doubles and nothing here is rounded: the decimal settings shape
// only how numbers are shown.

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "calc/display_fields.h"
#include "calc/duplicate_candidates.h"

namespace qb {

class Dataset;
class DataModule;

// A document's sums over its lines, as its row stores them.
struct DocumentTotals {
    double synolofpa_ = 0;        // net value
    double loipes_ = 0;           // charges (lines in charge units)
    double synolonpe_ = 0;        // value before discounts
    double synolo_ = 0;           // value with VAT
    double synoloposothtas_ = 0;  // quantity, charges left out
    double synolikopososto = 0;   // overall discount, percent
    double ogkos_syn = 0;
    double embado_syn = 0;
    double baros_syn = 0;
    double ajia_syn = 0;
};

// One item's quantities and values over a window of days.
struct ItemFigures {
    double agores_pos = 0;        // purchased quantity
    double pvlhseis_pos = 0;      // sold quantity
    double c_agores = 0;          // purchase value without VAT
    double c_pvlhseis = 0;        // sales value without VAT
    double summ_synolo_poso = 0;  // quantity available: agores_pos - pvlhseis_pos
};

class Calculations {
public:
    // Attach before the data module opens its datasets, so that rows read at
    // start-up are calculated too. The handlers are detached again when it goes,
    // so it goes before the data module.
    explicit Calculations(DataModule& dbs);
    ~Calculations();
    Calculations(const Calculations&) = delete;
    Calculations& operator=(const Calculations&) = delete;

    // ---- document lines ----
    // Prices, totals and measures of the line being calculated, from its inputs,
    // its stock movement and the price mode of the current document type.
    void calculate_line_fields(Dataset& rows);
    // A line stored without a document joins the current one with default VAT,
    // unit, sort position, quantity, discount and price.
    void before_line_post(Dataset& rows);
    // The VAT rate for a customer's VAT regime (0 normal, 1 reduced, 2 exempt)
    // given the item's rate. Moves the current row of fpa.
    double customer_vat_rate(double arxiko, int foros_);

    // ---- document totals ----
    // Sums the lines into the document's current row and leaves it in edit mode,
    // returning the totals the row then holds (a blank one as 0); none when no
    // line was stored since the last sums and nothing forces them. The current
    // document type (eidhpar) says which lines of product combinations count.
    std::optional<DocumentTotals> sum_document(Dataset& document, Dataset& lines, bool forced_update);

    // ---- item analysis ----
    // Quantities and values of one item over every dated document line between
    // from and until (whole days); the figures are also left in the members below.
    // The lines themselves are read into times only while a view observes it.
    ItemFigures analyse_item(const QString& bashaa, const QDateTime& from, const QDateTime& until);
    // The same over the window in apo and ews, as a window sets them. eis,
    // xrhsths_ and pelaths_ are always -1, -1 and empty in this system and narrow nothing.
    ItemFigures analyse_item(const QString& bashaa, int eis, int xrhsths_, const QString& pelaths_);

    // ---- customer balances ----
    // Debits minus credits of a customer from the first document up to ews_,
    // leaving trexonparastatiko out (-1: none); with all_ the grouped rows of every
    // customer stay in genquery2 and the result is 0. 0 with the members at 0 when
    // the query fails (logged with 3437).
    double customer_balance(const QString& eis, const QDateTime& ews_, int trexonparastatiko, bool all_);

    // ---- duplicate customers ----
    // Merges into the kept customer (the current row of a query of "pelates")
    // every other customer that looks like the same person or firm (of relation
    // kind sxesh_ when it is not blank): fills or extends the kept customer's
    // fields, moves the duplicate's documents to it and deletes the duplicate.
    // Returns what it merged. Runs in the caller's unit of work.
    struct Merged {
        int count = 0;
        QStringList codes;  // "removed code|kept code" for every customer merged away
    };
    Merged merge_duplicate_customers(Dataset& kept, const QString& sxesh_);
    // While a page of customers is taken over: the search takes its candidates
    // from an index of the customers read once, instead of reading the whole
    // table for every customer. Without it (outside a page) the table is searched.
    void open_duplicate_index();
    void close_duplicate_index();
    bool duplicate_index_open() const { return duplicate_index_ != nullptr; }

    // A line was stored since the totals were last summed.
    bool prv_grammhedit = false;
    // The last sort position given to a free-text line: 10, 20, 30 ... across all
    // documents of a run.
    int old_order_num = 0;

    // The analysis window of the member form, set by a window, and the last results.
    QDateTime apo;
    QDateTime ews;
    double agores_pos = 0;        // purchased quantity
    double pvlhseis_pos = 0;      // sold quantity
    double c_agores = 0;          // purchase value without VAT (also the balance's signed purchases)
    double c_pvlhseis = 0;        // sales value without VAT (also the balance's signed sales)
    double summ_synolo_poso = 0;  // quantity available: agores_pos - pvlhseis_pos

    // The balance's results.
    double xrewsh = 0;   // debits
    double pistwsh = 0;  // credits
    double c_agores_mefpa = 0;
    double c_pvlhseis_mefpa = 0;
    QDateTime c_min_date;
    QDateTime c_max_date;

    DisplayFields display;

private:
    static ItemFigures sum_detail_rows(const Dataset& times);
    DocumentTotals sum_lines(Dataset& lines);
    void keep(const ItemFigures& figures);
    std::vector<DuplicateCandidates::Condition> upper_cased(
        const std::vector<std::pair<DuplicateCandidates::Column, QString>>& conditions);

    DataModule& dbs_;
    std::unique_ptr<DuplicateCandidates> duplicate_index_;
};

}  // namespace qb
