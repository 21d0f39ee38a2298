// The ERP schema derived from the dataset declarations, and the demo rows.
//
// Every value reaches the database as a bound parameter: the DDL holds only
// names and types, demo rows are inserted with "?" markers, and sequences are
// moved with gen_id and a bound step.

#include "data/schema.h"

#include <limits>
#include <map>
#include <stdexcept>

#include <QDate>
#include <QVariant>

namespace qb {
namespace {

QString quoted(const QString& name)
{
    QString escaped = name;
    escaped.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

bool same_name(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// ---- Reading the column names out of a dataset's SQL text

struct Token {
    enum Kind { Quoted, Word, String, Symbol } kind;
    QString text;  // a quoted name without its quotes
};

std::vector<Token> tokenize(const QString& sql)
{
    std::vector<Token> out;
    const qsizetype n = sql.size();
    qsizetype i = 0;
    const auto is_word_char = [](QChar c) {
        return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$');
    };
    while (i < n) {
        const QChar c = sql[i];
        if (c.isSpace()) {
            ++i;
        } else if (c == QLatin1Char('-') && i + 1 < n && sql[i + 1] == QLatin1Char('-')) {
            while (i < n && sql[i] != QLatin1Char('\n'))
                ++i;
        } else if (c == QLatin1Char('/') && i + 1 < n && sql[i + 1] == QLatin1Char('*')) {
            const qsizetype end = sql.indexOf(QLatin1String("*/"), i + 2);
            i = end < 0 ? n : end + 2;
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            QString text;
            ++i;
            while (i < n) {
                if (sql[i] == c) {
                    if (i + 1 < n && sql[i + 1] == c) {  // doubled: the character itself
                        text += c;
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                text += sql[i++];
            }
            out.push_back({c == QLatin1Char('"') ? Token::Quoted : Token::String, text});
        } else if (is_word_char(c)) {
            const qsizetype start = i;
            while (i < n && is_word_char(sql[i]))
                ++i;
            out.push_back({Token::Word, sql.mid(start, i - start)});
        } else {
            out.push_back({Token::Symbol, QString(c)});
            ++i;
        }
    }
    return out;
}

bool is_word(const Token& t, const char* word)
{
    return t.kind == Token::Word && t.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

bool is_symbol(const Token& t, char c)
{
    return t.kind == Token::Symbol && t.text == QLatin1Char(c);
}

// select [first n] [skip n] * from ...: the dataset carries the whole table.
bool selects_all(const std::vector<Token>& tokens)
{
    if (tokens.empty() || !is_word(tokens[0], "select"))
        return false;
    size_t i = 1;
    while (i + 1 < tokens.size() && (is_word(tokens[i], "first") || is_word(tokens[i], "skip")))
        i += 2;
    return i < tokens.size() && is_symbol(tokens[i], '*');
}

// The columns of `table` that a column-list select names: "table"."X", or a
// bare "X" that is neither an alias, a table name nor another table's column.
QStringList named_columns(const std::vector<Token>& tokens, const QString& table)
{
    QStringList out;
    const auto add = [&](const QString& name) {
        for (const QString& have : out) {
            if (same_name(have, name))
                return;
        }
        out << name;
    };
    for (size_t i = 0; i < tokens.size(); ++i) {
        if (tokens[i].kind != Token::Quoted)
            continue;
        if (i + 2 < tokens.size() && is_symbol(tokens[i + 1], '.') && tokens[i + 2].kind == Token::Quoted) {
            if (tokens[i].text == table)
                add(tokens[i + 2].text);
            i += 2;
            continue;
        }
        if (i > 0) {
            const Token& prev = tokens[i - 1];
            if (is_word(prev, "as") || is_word(prev, "from") || is_word(prev, "join"))
                continue;
            // A name right after another name or a closing parenthesis is an alias;
            // one after a dot belongs to an alias of some table.
            if (prev.kind == Token::Quoted || is_symbol(prev, ')') || is_symbol(prev, '.'))
                continue;
        }
        if (i + 1 < tokens.size() && is_symbol(tokens[i + 1], '.'))
            continue;  // a qualifier
        add(tokens[i].text);
    }
    return out;
}

// ---- The tables

// Text columns default to 1000 characters, 4 bytes each in UTF8.
constexpr int default_text_length = 1000;
constexpr int utf8_bytes = 4;
// Firebird refuses a table whose record could pass 64 KiB; the margin covers the
// null flags and the alignment of the fields.
constexpr int record_limit = 65535;
constexpr int record_margin = 512;
constexpr int length_step = 50;

int stored_bytes(const ErpColumn& c)
{
    switch (c.type) {
    case FieldType::Integer: return 4;
    case FieldType::SmallInt: return 2;
    case FieldType::Float: return 8;
    case FieldType::Date: return 4;
    case FieldType::Time: return 4;
    case FieldType::DateTime: return 8;
    case FieldType::Memo: return 8;  // the blob id; the text lives outside the record
    case FieldType::Text: return c.length * utf8_bytes + 2;
    }
    return 8;
}

// Customers and items carry 20 custom texts besides their own, so 1000 UTF8
// characters each would pass the record limit. Their default-width texts get
// the widest length that fits, in steps of 50; declared widths stay.
void fit_record(ErpTable& t, const std::vector<bool>& default_width)
{
    int total = record_margin;
    int widened = 0;
    for (size_t i = 0; i < t.columns.size(); ++i) {
        total += stored_bytes(t.columns[i]);
        if (default_width[i])
            ++widened;
    }
    if (total <= record_limit || widened == 0)
        return;
    const int others = total - widened * (default_text_length * utf8_bytes + 2);
    const int per_column = (record_limit - others) / widened;
    const int length = (per_column - 2) / utf8_bytes / length_step * length_step;
    if (length < length_step)
        throw std::logic_error("table \"" + t.name.toStdString() + "\" does not fit a Firebird record");
    for (size_t i = 0; i < t.columns.size(); ++i) {
        if (default_width[i])
            t.columns[i].length = length;
    }
}

std::vector<ErpTable> build_tables()
{
    std::vector<ErpTable> tables;
    std::vector<std::vector<bool>> default_width;  // per table, per column
    std::map<QString, size_t> index_of;
    std::map<QString, bool> numbered;  // table -> some dataset of it uses number_new_row

    for (const DatasetDecl& d : dataset_declarations()) {
        if (d.table.isEmpty() || d.in_memory)
            continue;
        auto [it, fresh] = index_of.try_emplace(d.table, tables.size());
        if (fresh) {
            tables.emplace_back();
            tables.back().name = d.table;
            default_width.emplace_back();
        }
        ErpTable& t = tables[it->second];
        std::vector<bool>& widths = default_width[it->second];
        numbered[d.table] = numbered[d.table] || d.on_new_record == QLatin1String("db_inc");

        const auto add = [&](const QString& name, const FieldDecl* f) {
            if (t.column(name) != nullptr)
                return;
            ErpColumn c;
            c.name = name;
            if (f != nullptr) {
                c.type = f->type;
                c.required = f->required;
                c.length = f->type == FieldType::Text ? (f->size > 0 ? f->size : default_text_length) : 0;
            } else if (same_name(name, QStringLiteral("modified"))) {
                c.type = FieldType::DateTime;
            } else {
                c.type = FieldType::Text;
                c.length = default_text_length;
            }
            t.columns.push_back(c);
            widths.push_back(c.type == FieldType::Text && (f == nullptr || f->size == 0));
        };
        const auto data_field = [&](const QString& name) -> const FieldDecl* {
            for (const FieldDecl& f : d.fields) {
                if (f.kind == FieldKind::Data && same_name(f.name, name))
                    return &f;
            }
            return nullptr;
        };

        const std::vector<Token> tokens = tokenize(d.sql.join(QLatin1Char('\n')));
        if (selects_all(tokens)) {
            for (const FieldDecl& f : d.fields) {
                if (f.kind == FieldKind::Data)
                    add(f.name, &f);
            }
        } else {
            for (const QString& name : named_columns(tokens, d.table))
                add(name, data_field(name));
        }
    }

    for (size_t i = 0; i < tables.size(); ++i) {
        ErpTable& t = tables[i];
        for (ErpColumn& c : t.columns) {
            if (!same_name(c.name, QStringLiteral("Aa")))
                continue;
            t.keyed = true;
            c.required = true;
            // History rows are numbered by the database: no dataset of the
            // table draws "Aa" from a sequence.
            c.identity = !numbered[t.name];
        }
        fit_record(t, default_width[i]);
    }
    return tables;
}

QString column_type(const ErpColumn& c)
{
    switch (c.type) {
    case FieldType::Integer: return QStringLiteral("integer");
    case FieldType::SmallInt: return QStringLiteral("smallint");
    case FieldType::Float: return QStringLiteral("double precision");
    case FieldType::Date: return QStringLiteral("date");
    case FieldType::Time: return QStringLiteral("time");
    case FieldType::DateTime: return QStringLiteral("timestamp");
    case FieldType::Memo: return QStringLiteral("blob sub_type text");
    case FieldType::Text: return QStringLiteral("varchar(%1)").arg(c.length);
    }
    return {};
}

QString create_table(const ErpTable& t)
{
    QStringList lines;
    for (const ErpColumn& c : t.columns) {
        QString line = QStringLiteral("    ") + quoted(c.name) + QLatin1Char(' ') + column_type(c);
        if (c.identity)
            line += QStringLiteral(" generated by default as identity");
        else if (c.required)
            line += QStringLiteral(" not null");
        lines << line;
    }
    if (t.keyed) {
        const ErpColumn* key = t.column(QStringLiteral("Aa"));
        lines << QStringLiteral("    constraint %1 primary key (%2)")
                     .arg(quoted(QStringLiteral("pk_") + t.name), quoted(key->name));
    }
    return QStringLiteral("create table %1 (\n%2\n)").arg(quoted(t.name), lines.join(QStringLiteral(",\n")));
}

// ---- Demo data
//
// A small delicatessen that sells online: three document kinds and two more for
// purchases and deliveries, the Greek VAT rates with their island rates, units
// with one charge unit, and the three charge items that order imports look up
// by description. No users: with a row in "xrhstes" the connector would ask for
// a login at start-up.

struct DemoRows {
    const char* table;
    QStringList columns;
    std::vector<std::vector<QVariant>> rows;
};

const QVariant null;

// Greek VAT: each rate points at its reduced island rate through "Meivmeno"; the
// island rates have no further reduction (-1); 0 % points at itself, so exempt
// customers get 0 %.
const std::vector<DemoRows>& demo_rows()
{
    static const std::vector<DemoRows> rows{
        {"fpa", {"Aa", "Fpa", "Meivmeno", "tax_id"}, {
            {1, 24.0, 5, 1},
            {2, 13.0, 6, 2},
            {3, 6.0, 7, 3},
            {4, 0.0, 4, 7},
            {5, 17.0, -1, 4},
            {6, 9.0, -1, 5},
            {7, 4.0, -1, 6},
        }},
        {"monades", {"Aa", "Monades", "quantity"}, {
            {1, "ΤΕΜΑΧΙΑ", 1.0},
            {2, "ΚΙΛΑ", 1.0},
            {3, "ΛΙΤΡΑ", 1.0},
            {erp_first_charge_unit, "ΧΡΕΩΣΗ", 1.0},
        }},
        {"tameia", {"Aa", "Tameio", "sxetiko", "ekdosh", "order"}, {
            {1, "ΚΕΝΤΡΙΚΟ ΤΑΜΕΙΟ", null, 1, 1},
            {2, "ΗΛΕΚΤΡΟΝΙΚΟ ΚΑΤΑΣΤΗΜΑ", 1, 1, 2},
        }},
        {"diakanonismos", {"Aa", "Perigrafh", "Ejoflhuh", "order"}, {
            // "Ejoflhuh" 1: settled at once; 0: on account.
            {1, "ΜΕΤΡΗΤΑ", 1, 1},
            {2, "ΑΝΤΙΚΑΤΑΒΟΛΗ", 0, 2},
            {3, "ΚΑΤΑΘΕΣΗ ΣΕ ΤΡΑΠΕΖΑ", 0, 3},
            {4, "ΠΙΣΤΩΤΙΚΗ ΚΑΡΤΑ", 1, 4},
            {5, "ΕΠΙ ΠΙΣΤΩΣΕΙ", 0, 5},
        }},
        // "Xrevstiko": 1 goods go out, 0 goods come in. "Emf_timvn": 1 priced,
        // 2 credit, 0 without prices. "Ariumos" is the next number to give.
        {"eidhpar", {"Aa", "Parastatiko", "Kvdikosparastatikou", "Seira", "Ariumos", "Tameio",
                     "Xrevstiko", "Emf_timvn", "Paradosh", "Antigrafa", "troposplhrvmhs",
                     "related_products", "order"}, {
            {1, "ΑΠΟΔΕΙΞΗ ΛΙΑΝΙΚΗΣ", "ΑΛΠ", "Η", 1, 2, 1, 1, 0, 1, 1, 0, 1},
            {2, "ΤΙΜΟΛΟΓΙΟ ΠΩΛΗΣΗΣ", "ΤΠΥ", "Α", 1, 1, 1, 1, 0, 2, 5, 0, 2},
            {3, "ΠΙΣΤΩΤΙΚΟ ΤΙΜΟΛΟΓΙΟ", "ΠΤΕ", "Π", 1, 1, 0, 2, 0, 2, 5, 0, 3},
            {4, "ΔΕΛΤΙΟ ΑΠΟΣΤΟΛΗΣ", "ΔΑ", "Δ", 1, 1, 1, 0, 0, 2, null, 0, 4},
            {5, "ΤΙΜΟΛΟΓΙΟ ΑΓΟΡΑΣ", "ΤΑΓ", "", 1, 1, 0, 1, 0, 1, 5, 0, 5},
        }},
        {"tropos", {"Aa", "Titlos"}, {
            {1, "ΠΑΡΑΛΑΒΗ ΑΠΟ ΤΟ ΚΑΤΑΣΤΗΜΑ"},
            {2, "ΑΠΟΣΤΟΛΗ ΜΕ COURIER"},
            {3, "ΑΠΟΣΤΟΛΗ ΜΕ ΤΑΧΥΔΡΟΜΕΙΟ"},
        }},
        {"skopos", {"Aa", "Titlos"}, {
            {1, "ΠΩΛΗΣΗ"},
            {2, "ΕΠΙΣΤΡΟΦΗ"},
            {3, "ΔΕΙΓΜΑΤΙΣΜΟΣ"},
        }},
        {"doy", {"Aa", "kvdikos", "Titlos"}, {
            {1, 1104, "Δ' ΑΘΗΝΩΝ"},
            {2, 1159, "ΦΑΕ ΑΘΗΝΩΝ"},
            {3, 4232, "Ε' ΘΕΣΣΑΛΟΝΙΚΗΣ"},
            {4, 3321, "ΚΑΛΑΜΑΤΑΣ"},
            {5, 8341, "ΠΑΡΟΥ"},
        }},
        {"epaggelmata", {"Aa", "Epaggelmata"}, {
            {1, "ΙΔΙΩΤΗΣ"},
            {2, "ΚΑΦΕΚΟΠΤΕΙΟ"},
            {3, "ΕΜΠΟΡΙΟ ΤΡΟΦΙΜΩΝ"},
            {4, "ΠΑΡΑΓΩΓΗ ΕΛΑΙΟΛΑΔΟΥ"},
        }},
        {"poleis", {"Aa", "Onomasia"}, {
            {1, "ΑΘΗΝΑ"},
            {2, "ΘΕΣΣΑΛΟΝΙΚΗ"},
            {3, "ΠΑΤΡΑ"},
            {4, "ΚΑΛΑΜΑΤΑ"},
            {5, "ΠΑΡΟΣ"},
        }},
        {"sxeseis", {"Aa", "Perigrafh", "accountingcode", "accountingnumber", "readonly"}, {
            {1, "ΠΕΛΑΤΗΣ", 30, "30.00.00", 0},
            {2, "ΠΡΟΜΗΘΕΥΤΗΣ", 50, "50.00.00", 0},
            {3, "ΠΕΛΑΤΗΣ ΗΛΕΚΤΡΟΝΙΚΟΥ ΚΑΤΑΣΤΗΜΑΤΟΣ", 30, "30.00.01", 0},
        }},
        // "foros": 0 normal VAT, 1 reduced island rates, 2 exempt.
        {"pelates", {"Aa", "Kvdikos", "Onoma", "Epiueto", "Epvnymia", "Dieyuynsh", "Perioxh", "Tk",
                     "Polh", "Thlefvno", "Kinhto", "Email", "Afm", "Doy", "Epaggelma", "Eidosp",
                     "foros", "active", "Hmeromhnia"}, {
            {1, "C0001", "ΓΕΩΡΓΙΟΣ", "ΠΑΠΑΔΟΠΟΥΛΟΣ", null, "ΕΡΜΟΥ 25", "ΣΥΝΤΑΓΜΑ", "10563",
             1, "2103221456", "6944123456", "g.papadopoulos@example.gr", null, null, 1, 3,
             0, 1, QDate(2024, 3, 4)},
            {2, "C0002", "ΜΑΡΙΑ", "ΝΙΚΟΛΑΟΥ", "ΝΙΚΟΛΑΟΥ ΜΑΡΙΑ ΚΑΦΕΚΟΠΤΕΙΟ", "ΤΣΙΜΙΣΚΗ 112", "ΚΕΝΤΡΟ",
             "54622", 2, "2310245789", "6977456123", "info@nikolaou-cafe.example.gr", "123987650",
             3, 2, 1, 0, 1, QDate(2024, 5, 17)},
            {3, "C0003", "ΚΩΝΣΤΑΝΤΙΝΟΣ", "ΔΗΜΗΤΡΙΟΥ", "ΑΙΓΑΙΟ ΤΡΟΦΙΜΑ Ο.Ε.", "ΠΑΡΑΛΙΑ ΠΑΡΟΙΚΙΑΣ 4",
             "ΠΑΡΟΙΚΙΑ", "84400", 5, "2284021345", null, "orders@aigaio.example.gr", "997345129",
             5, 3, 1, 1, 1, QDate(2024, 9, 2)},
            {4, "S0001", "ΕΛΕΝΗ", "ΣΤΑΥΡΟΠΟΥΛΟΥ", "ΕΛΑΙΩΝΕΣ ΜΕΣΣΗΝΙΑΣ Α.Ε.", "ΑΡΙΣΤΟΜΕΝΟΥΣ 80",
             "ΚΕΝΤΡΟ", "24100", 4, "2721087654", null, "sales@elaiones.example.gr", "094412878",
             4, 4, 2, 0, 1, QDate(2023, 11, 20)},
        }},
        // An item group is shown only when its category has a name.
        {"kathgories", {"Aa", "Kathgoria", "order"}, {
            {1, "ΤΡΟΦΙΜΑ", 1},
            {2, "ΒΙΒΛΙΑ", 2},
            {3, "ΧΡΕΩΣΕΙΣ", 3},
        }},
        {"omades", {"Aa", "Kathgoria", "Omada", "order"}, {
            {1, 1, "ΕΛΑΙΟΛΑΔΟ", 1},
            {2, 1, "ΜΕΛΙ", 2},
            {3, 2, "ΒΙΒΛΙΑ ΜΑΓΕΙΡΙΚΗΣ", 3},
            {4, 3, "ΧΡΕΩΣΕΙΣ ΠΑΡΑΓΓΕΛΙΑΣ", 4},
        }},
        // "fpaT" is the rate itself; "Lianikh" the retail price, "Timh_s" the
        // purchase price; "Baros" kilograms per unit. Order imports find the
        // charge items by their exact description.
        {"apouhkh", {"Aa", "Kvdikos", "Kvdikos_s", "Perigrafh", "fpaT", "Lianikh", "Timh_s", "Monada",
                     "Omada", "Baros", "active", "internet", "Eggrafh"}, {
            {1, "EL-001", "ME-1L", "ΕΛΑΙΟΛΑΔΟ ΕΞΑΙΡΕΤΙΚΟ ΠΑΡΘΕΝΟ 1L", 13.0, 12.90, 7.50, 1, 1, 0.95, 1, 1, QDate(2024, 1, 10)},
            {2, "EL-005", "ME-5L", "ΕΛΑΙΟΛΑΔΟ ΕΞΑΙΡΕΤΙΚΟ ΠΑΡΘΕΝΟ 5L", 13.0, 54.00, 32.00, 1, 1, 4.70, 1, 1, QDate(2024, 1, 10)},
            {3, "ME-045", null, "ΜΕΛΙ ΘΥΜΑΡΙΣΙΟ 450ΓΡ", 13.0, 9.80, 5.20, 1, 2, 0.60, 1, 1, QDate(2024, 2, 1)},
            {4, "ME-100", null, "ΜΕΛΙ ΑΝΘΕΩΝ ΧΥΜΑ", 13.0, 11.00, 6.00, 2, 2, 1.00, 1, 1, QDate(2024, 2, 1)},
            {5, "BK-001", null, "ΒΙΒΛΙΟ ΜΑΓΕΙΡΙΚΗΣ ΜΕ ΕΛΑΙΟΛΑΔΟ", 6.0, 18.00, 10.00, 1, 3, 0.80, 1, 1, QDate(2024, 4, 15)},
            {6, "SHIP", null, "ΚΟΣΤΟΣ ΜΕΤΑΦΟΡΙΚΩΝ", 24.0, 0.0, null, erp_first_charge_unit, 4, null, 1, 0, QDate(2024, 1, 10)},
            {7, "PAYCOST", null, "ΚΟΣΤΟΣ ΤΡΟΠΟΥ ΠΛΗΡΩΜΗΣ", 24.0, 0.0, null, erp_first_charge_unit, 4, null, 1, 0, QDate(2024, 1, 10)},
            {8, "DISCOUNT", null, "ΕΚΠΤΩΣΗ", 24.0, 0.0, null, erp_first_charge_unit, 4, null, 1, 0, QDate(2024, 1, 10)},
        }},
        {"barcodes", {"product_id", "barcode", "quantity"}, {
            {1, "5201234567890", 1.0},
            {2, "5201234567906", 1.0},
            {3, "5209876543217", 1.0},
        }},
    };
    return rows;
}

void insert_rows(fb::Transaction& transaction, const DemoRows& table)
{
    QStringList names;
    QStringList markers;
    for (const QString& c : table.columns) {
        names << quoted(c);
        markers << QStringLiteral("?");
    }
    fb::Statement insert(transaction, QStringLiteral("insert into %1 (%2) values (%3)")
                                          .arg(quoted(QString::fromUtf8(table.table)), names.join(QLatin1Char(',')),
                                               markers.join(QLatin1Char(','))));
    for (const std::vector<QVariant>& row : table.rows) {
        if (row.size() != static_cast<size_t>(table.columns.size()))
            throw std::logic_error(std::string("demo row of ") + table.table + " has the wrong number of values");
        insert.bind_all(row);
        insert.execute();
    }
}

// The highest "Aa" in use, below `limit`; 0 for an empty table.
qint64 highest_key(fb::Attachment& attachment, const QString& table, qint64 limit)
{
    fb::Transaction transaction(attachment, fb::Transaction::Mode::ReadOnly);
    const auto rows = fb::query_rows(
        transaction, QStringLiteral("select max(\"Aa\") from %1 where \"Aa\" < ?").arg(quoted(table)), {limit});
    transaction.commit();
    return rows.empty() || rows[0][0].isNull() ? 0 : rows[0][0].toLongLong();
}

}  // namespace

const ErpColumn* ErpTable::column(const QString& wanted) const
{
    for (const ErpColumn& c : columns) {
        if (same_name(c.name, wanted))
            return &c;
    }
    return nullptr;
}

const std::vector<ErpTable>& erp_tables()
{
    static const std::vector<ErpTable> tables = build_tables();
    return tables;
}

QStringList erp_sequences()
{
    QStringList out;
    for (const DatasetDecl& d : dataset_declarations()) {
        if (d.on_new_record == QLatin1String("db_inc"))
            out << QStringLiteral("gen_%1_id").arg(d.name);
    }
    return out;
}

// Codes that imports and the shop passes look up (as stored and in capitals),
// and the links that documents, lines, movements and price lists are read back by.
const std::vector<ErpIndex>& erp_indexes()
{
    static const std::vector<ErpIndex> indexes{
        {"pelates", "Kvdikos"},
        {"pelates", "Kvdikos", true},
        {"apouhkh", "Kvdikos"},
        {"apouhkh", "Kvdikos", true},
        {"apouhkh", "Kvdikos_s"},
        {"barcodes", "barcode"},
        {"grammes", "Aapar"},
        {"grammes", "Eidos"},
        {"kinhseis", "Grammh"},
        {"pvlhseis", "Sxetika"},
        {"pvlhseis", "Parastatiko"},
        {"pvlhseis", "Kvdikospelath"},
        {"pvlhseis", "Hmeromhnia"},
        {"history", "id"},
        {"ekptvseisgrammes", "Eidos"},
    };
    return indexes;
}

QStringList erp_schema_ddl()
{
    QStringList ddl;
    // The ERP's domain for summed amounts; balance queries cast their sums to it.
    ddl << QStringLiteral("create domain sum_decimals as double precision");
    for (const ErpTable& t : erp_tables())
        ddl << create_table(t);
    for (const QString& s : erp_sequences())
        ddl << QStringLiteral("create sequence %1").arg(quoted(s));
    for (const ErpIndex& ix : erp_indexes()) {
        const ErpTable* table = nullptr;
        for (const ErpTable& t : erp_tables()) {
            if (t.name == ix.table)
                table = &t;
        }
        const ErpColumn* column = table != nullptr ? table->column(ix.column) : nullptr;
        if (column == nullptr)
            throw std::logic_error("index on a column no dataset declares: " + ix.table.toStdString() + "." +
                                   ix.column.toStdString());
        if (ix.upper)
            ddl << QStringLiteral("create index %1 on %2 computed by (upper(%3))")
                       .arg(quoted(QStringLiteral("ix_%1_upper_%2").arg(ix.table, column->name)), quoted(ix.table),
                            quoted(column->name));
        else
            ddl << QStringLiteral("create index %1 on %2 (%3)")
                       .arg(quoted(QStringLiteral("ix_%1_%2").arg(ix.table, column->name)), quoted(ix.table),
                            quoted(column->name));
    }
    return ddl;
}

void create_erp_schema(fb::Attachment& attachment)
{
    // Each statement commits on its own: later statements see the tables and
    // sequences the earlier ones made.
    for (const QString& statement : erp_schema_ddl())
        attachment.execute_immediate(statement);
}

void load_demo_data(fb::Attachment& attachment)
{
    fb::Transaction transaction(attachment);
    for (const DemoRows& table : demo_rows())
        insert_rows(transaction, table);
    transaction.commit();

    // New rows must not collide with the demo's. Units stop short of the charge
    // range: a unit the product import adds must not count as a charge.
    for (const DatasetDecl& d : dataset_declarations()) {
        if (d.on_new_record != QLatin1String("db_inc") || d.table.isEmpty())
            continue;
        const qint64 limit = d.table == QLatin1String("monades") ? erp_first_charge_unit
                                                                  : std::numeric_limits<qint32>::max();
        const QString sequence = quoted(QStringLiteral("gen_%1_id").arg(d.name));
        const qint64 used = highest_key(attachment, d.table, limit);
        const qint64 current = attachment.next_sequence_value(sequence, 0);
        if (used > current)
            attachment.next_sequence_value(sequence, static_cast<int>(used - current));
    }
}

fb::Attachment create_erp_database(const fb::ConnectParams& params, bool demo, const QString& charset)
{
    fb::Attachment attachment = fb::Attachment::create(params, erp_page_size, charset);
    try {
        create_erp_schema(attachment);
        if (demo)
            load_demo_data(attachment);
    } catch (...) {
        try {
            attachment.drop_database();
        } catch (const fb::Error&) {
            // The original failure is the one worth reporting.
        }
        throw;
    }
    return attachment;
}

}  // namespace qb
