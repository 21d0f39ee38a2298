/*
 * Holds two fixed column tables for the order-review grids, one for the order list and one for an
 * order's lines, and turns a column's stored title into the shown one. Titles are kept
 * untranslated and marked with QT_TRANSLATE_NOOP under the context "qb::OrderColumns", so the
 * translation tools collect them; shown_title translates under that same context, so the two
 * contexts must stay equal.
 */
#include "bridge/ui/order_columns.h"

#include <QCoreApplication>

namespace qb {

const std::vector<GridColumn>& netdb_columns()
{
    // Built once, on the first call, as a function-local static and handed out by reference, so a
    // model may keep the reference for the program's life; the entries' order is the grid's column
    // order.
    static const std::vector<GridColumn> columns{
        {"orderid", QT_TRANSLATE_NOOP("qb::OrderColumns", "Αρ.παραγγελίας"), 48},
        {"dateorder", QT_TRANSLATE_NOOP("qb::OrderColumns", "Ημερομηνία"), 72},
        {"name", QT_TRANSLATE_NOOP("qb::OrderColumns", "Επωνυμία πελάτη"), 133},
        {"custid", QT_TRANSLATE_NOOP("qb::OrderColumns", "Κωδ.πελάτη"), 58},
        {"discount", QT_TRANSLATE_NOOP("qb::OrderColumns", "Έκπτωση"), 36},
        {"shipcost", QT_TRANSLATE_NOOP("qb::OrderColumns", "Μεταφορικά"), 34},
        {"paycost", QT_TRANSLATE_NOOP("qb::OrderColumns", "Κόστος τρόπου πληρωμής"), 35},
        {"comment", QT_TRANSLATE_NOOP("qb::OrderColumns", "Σχόλιο"), 7004},
        {"user", QT_TRANSLATE_NOOP("qb::OrderColumns", "Χρήστης"), 75},
        {"voucher", QT_TRANSLATE_NOOP("qb::OrderColumns", "Voucher"), 0},
        {"status", QT_TRANSLATE_NOOP("qb::OrderColumns", "Κατάσταση"), 0},
        {"shippingname", QT_TRANSLATE_NOOP("qb::OrderColumns", "Επωνυμία πελάτη αποστολής"), 131},
        {"shippingcustid", QT_TRANSLATE_NOOP("qb::OrderColumns", "Κωδ.πελάτη αποστολής"), 71},
    };
    return columns;
}

const std::vector<GridColumn>& netgrammes_columns()
{
    // The lines grid's columns; "discount" is also in the order list, but each table is read on
    // its own, so a shared field name does not clash.
    static const std::vector<GridColumn> columns{
        {"productid", QT_TRANSLATE_NOOP("qb::OrderColumns", "Κωδικός"), 66},
        {"description1", QT_TRANSLATE_NOOP("qb::OrderColumns", "Περιγραφή 1"), 249},
        {"description2", QT_TRANSLATE_NOOP("qb::OrderColumns", "Περιγραφή 2"), 118},
        {"description3", QT_TRANSLATE_NOOP("qb::OrderColumns", "Περιγραφή 3"), 118},
        {"quantity", QT_TRANSLATE_NOOP("qb::OrderColumns", "Ποσότητα"), 62},
        {"measurementunit", QT_TRANSLATE_NOOP("qb::OrderColumns", "Μονάδα μέτρησης"), 111},
        {"price", QT_TRANSLATE_NOOP("qb::OrderColumns", "Τιμή"), 60},
        {"vat", QT_TRANSLATE_NOOP("qb::OrderColumns", "ΦΠΑ"), 54},
        {"discount", QT_TRANSLATE_NOOP("qb::OrderColumns", "Έκπτωση"), 0},
        {"start", QT_TRANSLATE_NOOP("qb::OrderColumns", "Έναρξη"), 102},
        {"end", QT_TRANSLATE_NOOP("qb::OrderColumns", "Λήξη"), 106},
        {"position", QT_TRANSLATE_NOOP("qb::OrderColumns", "Θέση"), 59},
    };
    return columns;
}

QString shown_title(const GridColumn& column)
{
    // Looks the stored source text up in the loaded translations; with none for it, translate
    // returns the source text, so the title shows as written here.
    return QCoreApplication::translate("qb::OrderColumns", column.title);
}

}  // namespace qb
