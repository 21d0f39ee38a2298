#pragma once
// Display-only calculated fields of the data module's datasets: customer and
// party names, phone lists, item prices with VAT, price-list results, movement
// measures per line. Nothing stores them and no total or synchronisation step
// reads them; grids and lists show them. A blank number counts as 0 and texts
// are joined as they are, untrimmed.

#include <QString>

namespace qb {

class Dataset;
class DataModule;

// The display name of a customer: the company name when there is one (with
// all_, followed by " - " and the person), else first name and surname.
QString customer_display_name(const QString& epv, const QString& ono, const QString& epi, bool all_);

class DisplayFields {
public:
    // Attaches the handlers to the data module's datasets; it detaches them again
    // when it goes, so it goes before the data module.
    explicit DisplayFields(DataModule& dbs);
    ~DisplayFields();
    DisplayFields(const DisplayFields&) = delete;
    DisplayFields& operator=(const DisplayFields&) = delete;

    void customer_fields(Dataset& rows);
    void document_fields(Dataset& rows);
    void item_fields(Dataset& rows);
    void movement_fields(Dataset& rows);
    void discount_line_fields(Dataset& rows);
    void cash_desk_fields(Dataset& rows);
    void analysis_line_fields(Dataset& rows);
    void ledger_fields(Dataset& rows);
    void relation_fields(Dataset& rows);

    // The relation list's tag: the widest relation name calculated so far, in
    // characters; the list sizes its column by it, so it only grows.
    int sxeseis_tag = 0;

private:
    DataModule& dbs_;
};

}  // namespace qb
