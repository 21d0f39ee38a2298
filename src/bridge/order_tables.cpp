/*
 * Declares the two in-memory datasets, netdb for orders and netgrammes for order lines. Each is
 * built once in a function-local static and handed out by reference. field and in_memory_table
 * fill FieldDecl and DatasetDecl from UTF-8 names.
 */
#include "bridge/order_tables.h"

namespace qb {
namespace {

// Columns are visible unless false is passed, as for the bookkeeping columns.
FieldDecl field(const char* name, FieldType type, bool visible = true)
{
    FieldDecl f;
    f.name = QString::fromUtf8(name);
    f.type = type;
    f.visible = visible;
    return f;
}

// The field list is moved into the declaration, which is always marked in_memory.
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
    // A function-local static is initialised once, on first call and safely across threads, so the
    // returned reference stays valid for the program's life.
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
    // Its hidden orderid column ties each line to an order, and line gives the line's place on its
    // page.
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

}  // namespace qb
