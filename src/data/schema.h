#pragma once
// The ERP's tables, sequences and indexes as far as the connector knows them,
// built from the dataset declarations (declarations.cpp) so that the two cannot
// drift. The ERP creates and upgrades its own databases; this schema exists for
// tests, the demo and the quillbay-initdb tool.
//
// A table holds the union of the stored fields of every dataset that posts to it
// ("fpa" serves both fpa and fpam). Datasets that select with "*" contribute all
// their stored fields; datasets with a column list contribute the columns their
// SQL text names for their own table, typed as the matching field declares.

#include <QString>
#include <QStringList>
#include <vector>

#include "data/dataset_decl.h"
#include "data/fb/fb.h"

namespace qb {

// Text columns of UTF8 index keys up to 1000 characters need pages this large.
inline constexpr int erp_page_size = 16384;

// Unit ids from here up are charge and service units (shipping, payment costs):
// document totals count their lines as charges, not as quantities.
inline constexpr int erp_first_charge_unit = 1000;

struct ErpColumn {
    QString name;                 // as declared (or as the SQL text spells it)
    FieldType type = FieldType::Text;
    int length = 0;               // characters of a text column; 0 for other types
    bool required = false;
    bool identity = false;        // filled by the database, not by the connector
};

struct ErpTable {
    QString name;
    std::vector<ErpColumn> columns;  // in order of first declaration
    bool keyed = false;              // primary key on "Aa"
    const ErpColumn* column(const QString& name) const;  // case-insensitive; nullptr when absent
};

struct ErpIndex {
    QString table;
    QString column;
    // On upper(column): codes are looked up in capitals, and only an index on
    // that expression serves such a look-up.
    bool upper = false;
};

const std::vector<ErpTable>& erp_tables();
// Sequence names ("gen_" + component + "_id") of the datasets numbered by number_new_row.
QStringList erp_sequences();
const std::vector<ErpIndex>& erp_indexes();

// create domain, create table, create sequence and create index statements, in that order.
QStringList erp_schema_ddl();
// Runs erp_schema_ddl() on an empty database, committing each statement.
void create_erp_schema(fb::Attachment& attachment);
// Inserts the demo rows (document types, VAT rates, units, customers, items ...)
// in one transaction and moves every sequence past the numbers they use.
void load_demo_data(fb::Attachment& attachment);
// Creates the database (erp_page_size) with the schema and, when asked,
// the demo rows. A database that fails half-way is dropped again.
// charset: the database's default character set ("UTF8", "WIN1253", "ISO8859_7").
fb::Attachment create_erp_database(const fb::ConnectParams& params, bool demo,
                                   const QString& charset = QStringLiteral("UTF8"));

}  // namespace qb
