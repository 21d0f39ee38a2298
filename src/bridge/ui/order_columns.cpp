#include "bridge/ui/order_columns.h"

namespace qb {

const std::vector<GridColumn>& netdb_columns()
{
    static const std::vector<GridColumn> columns{
        {"orderid", "Αρ.παραγγελίας", 48},
        {"dateorder", "Ημερομηνία", 72},
        {"name", "Επωνυμία πελάτη", 133},
        {"custid", "Κωδ.πελάτη", 58},
        {"discount", "Έκπτωση", 36},
        {"shipcost", "Μεταφορικά", 34},
        {"paycost", "Κόστος τρόπου πληρωμής", 35},
        {"comment", "Σχόλιο", 7004},
        {"user", "Χρήστης", 75},
        {"voucher", "Voucher", 0},
        {"status", "Κατάσταση", 0},
        {"shippingname", "Επωνυμία πελάτη αποστολής", 131},
        {"shippingcustid", "Κωδ.πελάτη αποστολής", 71},
    };
    return columns;
}

const std::vector<GridColumn>& netgrammes_columns()
{
    static const std::vector<GridColumn> columns{
        {"productid", "Κωδικός", 66},
        {"description1", "Περιγραφή 1", 249},
        {"description2", "Περιγραφή 2", 118},
        {"description3", "Περιγραφή 3", 118},
        {"quantity", "Ποσότητα", 62},
        {"measurementunit", "Μονάδα μέτρησης", 111},
        {"price", "Τιμή", 60},
        {"vat", "ΦΠΑ", 54},
        {"discount", "Έκπτωση", 0},
        {"start", "Έναρξη", 102},
        {"end", "Λήξη", 106},
        {"position", "Θέση", 59},
    };
    return columns;
}

}  // namespace qb
