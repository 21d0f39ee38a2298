#pragma once
// The connector's own settings: which texts in an order's comment choose the
// document type, the payment and the shipping method, how often the cycle runs,
// and two switches of the cycle. They live in "quillbay.ini" (section "General")
// beside the program, are read once at start and written only when the operator
// saves; the cycle works from this object, so an edited value counts at once.

#include <array>
#include <QString>

namespace qb {

class DataModule;

struct ConnectorSettings {
    QString document_text1, document_text2;
    QString document_id1, document_id2;
    QString shipping_text1, shipping_text2;
    QString shipping_id1, shipping_id2;
    QString customers_id;                 // shown and kept; no step of the cycle reads it
    QString docs_time = QStringLiteral("0");  // as the spin edit shows it
    std::array<QString, 4> payment_id;
    std::array<QString, 4> payment_text;
    bool empty_shipping = true;
    bool modify_old = false;
    QString defaultmonada;                // the default unit of order lines, from the ERP's settings

    // Reads every key in its order, writing the missing ones with their defaults.
    // A switch that is not a boolean text raises ConversionError.
    void load(const QString& file);
    // Also takes the default unit from the ERP's settings, then the file.
    void load(DataModule& dbs);
    void save(const QString& file) const;

    static QString file_in(const QString& program_folder);

    // The synchronisation interval in seconds: the text as an integer, 30 when it is none.
    int docs_time_value() const;
    // What the spin edit does when the focus leaves it.
    static int clamp_docs_time(int seconds);
    struct Timer {
        bool enabled = false;
        int interval_ms = 0;
    };
    // Enabled exactly when the value is above 0.
    Timer timer_rule() const;
};

}  // namespace qb
