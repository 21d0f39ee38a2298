#pragma once
// The declarations of the data module's datasets: which table or SQL text each
// one starts with, its options and event handlers, and its fields in declaration
// order. They are data, kept in one place (declarations.cpp): the change history
// records fields by their position in this order, and the schema tool builds the
// ERP's tables for tests and the demo from the same lists.

#include <QString>
#include <QStringList>
#include <vector>

namespace qb {

enum class FieldType { Integer, SmallInt, Float, Date, Time, DateTime, Memo, Text };

enum class FieldKind {
    Data,        // a column of the dataset's rows
    Lookup,      // shows result_field of the lookup_dataset row whose lookup_key equals key_field
    Calculated,  // filled by the handler the calculations attach to the dataset
};

struct FieldDecl {
    QString name;
    FieldType type = FieldType::Text;
    FieldKind kind = FieldKind::Data;
    bool visible = true;
    int size = 0;           // characters of a text column; 0 means the default, 1000
    bool required = false;
    // Look-ups only.
    QString key_field;      // this dataset's field holding the key
    QString lookup_dataset; // the dataset searched
    QString lookup_key;     // its field compared with key_field
    QString result_field;   // its field shown
};

// Event handlers are named, as the data module attaches them by name.
struct DatasetDecl {
    QString name;            // component name, e.g. "pelates", "fpam"
    QString table;           // the table rows are posted to; empty for free queries and in-memory tables
    QStringList sql;         // SQL text, a line per entry; empty for in-memory tables
    bool in_memory = false;  // no database table at all (naioxi, netdb, netgrammes)
    bool cached_updates = false;
    bool read_only = false;
    bool optimistic_locking = false;
    bool record_count = false;   // "record count queried"
    QString on_new_record;       // "db_inc" or empty
    QString on_before_post;      // "pelatesBeforePost" or empty
    std::vector<FieldDecl> fields;  // declaration order
};

// Every dataset of the data module that the connector's flows use, in the order
// the data module declares them.
const std::vector<DatasetDecl>& dataset_declarations();
// One of them by component name; nullptr when there is none.
const DatasetDecl* find_dataset_declaration(const QString& name);

}  // namespace qb
