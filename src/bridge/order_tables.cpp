#include "bridge/order_tables.h"

namespace qb {
namespace {

FieldDecl field(const char* name, FieldType type, bool visible = true)
{
    FieldDecl f;
    f.name = QString::fromUtf8(name);
    f.type = type;
    f.visible = visible;
    return f;
}

DatasetDecl in_memory_table(const char* name, std::vector<FieldDecl> fields)
{
    DatasetDecl decl;
    decl.name = QString::fromUtf8(name);
    decl.in_memory = true;
    decl.fields = std::move(fields);
    return decl;
}

}  // namespace

const DatasetDecl& netdb_declaration()
{
    static const DatasetDecl decl = in_memory_table("netdb", {
        field("orderid", FieldType::Text),  // order id, or the order file name in folder mode
        field("dateorder", FieldType::DateTime),
        field("name", FieldType::Text),
        field("custid", FieldType::Text),
        field("discount", FieldType::Float),
        field("shipcost", FieldType::Float),
        field("paycost", FieldType::Float),
        field("comment", FieldType::Text),
        field("user", FieldType::Text),
        field("voucher", FieldType::Text),
        field("status", FieldType::Text),
        field("shippingname", FieldType::Text),
        field("shippingcustid", FieldType::Text),
        field("line", FieldType::Integer, false),  // its line on the order list, for log lines
    });
    return decl;
}

const DatasetDecl& netgrammes_declaration()
{
    static const DatasetDecl decl = in_memory_table("netgrammes", {
        field("productid", FieldType::Text),
        field("description1", FieldType::Text),
        field("description2", FieldType::Text),
        field("description3", FieldType::Text),
        field("quantity", FieldType::Float),
        field("measurementunit", FieldType::Text),
        field("price", FieldType::Float),
        field("vat", FieldType::Float),
        field("discount", FieldType::Float),
        field("start", FieldType::DateTime),
        field("end", FieldType::DateTime),
        field("position", FieldType::Text),
        field("orderid", FieldType::Text, false),
        field("line", FieldType::Integer, false),  // its line on the page, for log lines
    });
    return decl;
}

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
