#pragma once
// A started data module with the calculations attached, on a program folder of
// its own whose central database holds the demo rows, plus a few document types
// the demo lacks (kinds 2 to 6, a VAT-only type, product combinations, further
// recipients). Documents and lines for queries are written straight into the
// database with bound statements.

#include <QTemporaryDir>
#include <QVariant>
#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "calc/calculations.h"
#include "data/data_module.h"
#include "support/scripted_notifier.h"

namespace qb::test {


// Document types added to the demo's (1 retail receipt, 2 sales invoice,
// 3 sales credit note, 4 delivery note without prices, 5 purchase invoice).
enum DocType {
    retail_receipt = 1,
    sales_invoice = 2,
    sales_credit = 3,         // Xrevstiko 0, Emf_timvn 2
    delivery_note = 4,        // Xrevstiko 1, Emf_timvn 0
    purchase_invoice = 5,     // Xrevstiko 0, Emf_timvn 1
    purchase_credit = 11,     // Xrevstiko 1, Emf_timvn 2
    vat_only_sale = 12,       // Xrevstiko 1, Emf_timvn 3
    vat_only_purchase = 13,   // Xrevstiko 0, Emf_timvn 3
    kind5 = 14,               // Xrevstiko 5, Emf_timvn 1
    kind6 = 15,               // Xrevstiko 6, Emf_timvn 1
    credit_kind2 = 16,        // Xrevstiko 2, Emf_timvn 1
    debit_kind3 = 17,         // Xrevstiko 3, Emf_timvn 1
    excluded_kind4 = 18,      // Xrevstiko 4, Emf_timvn 1
    incoming_no_prices = 19,  // Xrevstiko 0, Emf_timvn 0
    headers_only = 20,        // related_products 2
    parts_only = 21,          // related_products 3
    with_recipients = 22,     // Paradosh 1
};

// Payment methods of the demo: 1 cash (settled at once), 5 on account.
inline constexpr int cash = 1;
inline constexpr int on_account = 5;

// A number field's value, or that it is empty (nullopt). Amounts are compared to
// a billionth: they are never rounded, but a sum may differ in its last bits.
void expect_number(const Dataset& data, const QString& field, std::optional<double> want);

class DataModuleTest : public ::testing::Test {
protected:
    QTemporaryDir home;
    QTemporaryDir appdata;
    ScriptedNotifier notifier;
    std::unique_ptr<DataModule> dbs;
    std::unique_ptr<Calculations> calc;

    void SetUp() override;
    void TearDown() override;
    // The program started again on the same folder: settings read once at start-up are read anew.
    void restart();

    Dataset& ds(const char* name) { return (*dbs)[QLatin1String(name)]; }
    // Positions eidhpar on a document type (the type of the document being built).
    void use_type(int type);
    // A stored document; returns its Aa.
    int add_document(int type, const QVariant& date, int customer = 1, const QVariant& payment = {},
                     const QVariant& synolo = {}, const QVariant& synolofpa = {}, const QVariant& number = 1);
    // A stored line of a document; returns its Aa.
    int add_line(int document, const QVariant& item, const QString& code, double quantity, double price,
                 double discount = 0, double vat = 24);
    // A stock item of its own for an analysis; returns its Aa.
    int add_item(const QString& code);
    // Opens grammes empty (as the cycle does before building a document's lines).
    Dataset& fresh_lines();
    // The text of the day's log file.
    QString log_text() const;
    qint64 next(const char* sequence);
};

}  // namespace qb::test
