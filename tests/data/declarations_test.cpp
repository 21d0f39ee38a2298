/*
 * Checks the declarations returned by dataset_declarations and find_dataset_declaration against
 * fixed expectations. For two datasets it checks the field count and the position and value kind
 * of each field the change history records. It checks which datasets carry the numbering and
 * stamping handlers and whether they have the columns those handlers need. Every look-up must
 * refer to declared datasets and fields of matching type and size, and no dataset or field name
 * may repeat. Helpers rebuild the recorded list from a declaration and expand a compact expected
 * table, so both sides compare as lists of strings.
 */
#include "data/dataset_decl.h"

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace qb {
namespace {

std::string str(const QString& s)
{
    return s.toStdString();
}

const DatasetDecl& dataset(const char* name)
{
    // An unknown name throws, and gtest reports that as a failure of the running test.
    const DatasetDecl* d = find_dataset_declaration(QString::fromUtf8(name));
    if (d == nullptr)
        throw std::runtime_error(std::string("no dataset ") + name);
    return *d;
}

// Compares without regard to case and returns the first match, or nullptr when none matches.
const FieldDecl* field_named(const DatasetDecl& d, const QString& name)
{
    for (const FieldDecl& f : d.fields) {
        if (f.name.compare(name, Qt::CaseInsensitive) == 0)
            return &f;
    }
    return nullptr;
}

// How the change history writes a field's value.
enum class Written { Plain, Number, Memo };

// Integer, Text, DateTime and every other type fall to Plain.
Written written_as(FieldType type)
{
    if (type == FieldType::Float)
        return Written::Number;
    if (type == FieldType::Memo)
        return Written::Memo;
    return Written::Plain;
}

// For example, entry(58, "Orio", Number) gives "58 Orio (number)".
std::string entry(int position, const QString& name, Written how)
{
    const char* suffix = how == Written::Number ? " (number)"
                         : how == Written::Memo ? " (memo)"
                                                : "";
    return std::to_string(position) + " " + str(name) + suffix;
}

// The fields the change history records, as "position name (kind)".
std::vector<std::string> recorded_fields(const DatasetDecl& d)
{
    // Matched in lower case. The position is the index among all fields, so skipped and hidden
    // fields still take up positions.
    static const QStringList never = {"hmeromhnia", "modified", "eggrafh", "aa"};
    std::vector<std::string> out;
    for (int i = 0; i < int(d.fields.size()); ++i) {
        const FieldDecl& f = d.fields[i];
        if (f.visible && !never.contains(f.name.toLower()))
            out.push_back(entry(i, f.name, written_as(f.type)));
    }
    return out;
}

struct Recorded {
    int position;
    // The default kind is Plain.
    const char* name;  // "custom*": custom1 to custom20 from this position on
    Written how = Written::Plain;
};

std::vector<std::string> expand(const std::vector<Recorded>& table)
{
    std::vector<std::string> out;
    for (const Recorded& r : table) {
        // For example, position 22 expands to "22 custom1" through "41 custom20", which is why
        // pelates resumes at 42.
        if (std::string(r.name) == "custom*") {
            for (int i = 0; i < 20; ++i)
                out.push_back(entry(r.position + i, QStringLiteral("custom%1").arg(i + 1), r.how));
        } else {
            out.push_back(entry(r.position, QString::fromUtf8(r.name), r.how));
        }
    }
    return out;
}

// The ERP's history views decode recorded values by these positions, so they
// must not move; the value kinds decide how each value is written.
TEST(DatasetDeclarations, HistoryPositionsOfCustomersAndItems)
{
    constexpr Written N = Written::Number;
    constexpr Written M = Written::Memo;
    struct Case {
        const char* dataset;
        int field_count;
        std::vector<Recorded> recorded;
    };
    // For apouhkh, custom* starting at 52 fills positions 52 to 71 of its 73 fields.
    const Case cases[] = {
        {"pelates", 68,
         {{1, "Kvdikos"}, {2, "titloseidoysp"}, {3, "Onoma"}, {4, "Epiueto"}, {5, "Dieyuynsh"},
          {6, "Perioxh"}, {7, "titlospolh"}, {8, "Tk"}, {9, "Thlefvno"}, {10, "Kinhto"},
          {11, "Fax"}, {12, "Email"}, {13, "Url"}, {14, "Epvnymia"}, {15, "titlosepaggelma"},
          {16, "Afm"}, {18, "titlosdoy"}, {22, "custom*"}, {42, "Tu"}, {44, "Kentriko"},
          {47, "Shmeivseis", M}, {50, "Ekptvseis"}, {51, "foros"}, {52, "kentriko_"},
          {54, "accountingnumber"}, {56, "accountingcode"}, {58, "Orio", N},
          {61, "troposplhrvmhs"}, {63, "taxob"}, {64, "active"}, {65, "no_loyalties"}}},
        {"apouhkh", 73,
         {{0, "Kvdikos"}, {1, "Perigrafh"}, {2, "fpaT", N}, {3, "Lianikh", N}, {5, "omadaT"},
          {7, "monadaT"}, {9, "Url"}, {10, "Shmeivseis", M}, {22, "Kvdikos_s"},
          {25, "Timh_s", N}, {29, "Y", N}, {30, "P", N}, {31, "B", N}, {32, "Embado", N},
          {33, "Ogkos", N}, {34, "Baros", N}, {37, "posostokerdoys", N},
          {38, "posokerdoys", N}, {40, "minquantity", N}, {42, "measureunit1"},
          {43, "measureunit2"}, {44, "quantity1", N}, {45, "quantity2", N}, {46, "active"},
          {47, "scale"}, {48, "internet"}, {49, "color"}, {52, "custom*"}}},
    };
    for (const Case& c : cases) {
        // Tags each failure with the dataset's name.
        SCOPED_TRACE(c.dataset);
        const DatasetDecl& d = dataset(c.dataset);
        EXPECT_EQ(int(d.fields.size()), c.field_count);
        // Compares whole ordered lists, so a moved, missing or extra field fails.
        EXPECT_EQ(recorded_fields(d), expand(c.recorded));
    }
}

// Keeps the names that are not in not_built.
std::set<std::string> declared_among(const std::vector<const char*>& names,
                                     const std::set<std::string>& not_built)
{
    std::set<std::string> out;
    for (const char* n : names) {
        if (!not_built.contains(n))
            out.insert(n);
    }
    return out;
}

// number_new_row draws "Aa" from a sequence and before_post_stamp stamps "modified",
// so each needs its column, and each must be attached exactly where the ERP's
// form attaches it: a dataset without number_new_row appends rows without a key.
TEST(DatasetDeclarations, NumberingAndStampHandlers)
{
    // Datasets of the ERP's form that the connector does not use.
    const std::set<std::string> not_built = {
        "seiriakoi", "rantevou", "dromologhsh", "dromologhshxvroi", "xvroi",
        "timhapokvdiko", "typosrantevou", "oxhmata"};
    const std::set<std::string> numbered = declared_among(
        {"pelates", "doy", "apouhkh", "fpa", "monades", "pvlhseis", "epaggelmata", "sxeseis",
         "eidhpar", "diakanonismos", "tameia", "grammes", "seiriakoi", "rantevou", "biblio",
         "tropos", "skopos", "xrhstes", "dikaivmata", "ekptvseis", "ekptvseisgrammes",
         "dromologhsh", "dromologhshxvroi", "apouhkh_times", "apouhkh_pedia", "xvroi", "fpam",
         "tameiam", "poleis", "omades", "timhapokvdiko", "typosrantevou", "kathgories", "usage",
         "oxhmata", "subcategories_relations"},
        not_built);
    const std::set<std::string> stamped = declared_among(
        {"pelates", "doy", "apouhkh", "fpa", "monades", "pvlhseis", "epaggelmata", "sxeseis",
         "rantevou", "ekptvseis", "ekptvseisgrammes", "poleis", "omades", "kathgories", "usage",
         "subcategories_relations", "barcodes"},
        not_built);

    std::set<std::string> with_db_inc, with_stamp;
    std::vector<std::string> missing_columns;
    // Handlers are named by string, so the check compares the names "db_inc" and
    // "pelatesBeforePost".
    for (const DatasetDecl& d : dataset_declarations()) {
        if (d.on_new_record == "db_inc") {
            with_db_inc.insert(str(d.name));
            const FieldDecl* aa = field_named(d, "Aa");
            // Aa must be a plain data field of type Integer; a look-up or calculated Aa counts as
            // missing.
            if (aa == nullptr || aa->kind != FieldKind::Data || aa->type != FieldType::Integer)
                missing_columns.push_back(str(d.name) + ": integer Aa");
        }
        if (d.on_before_post == "pelatesBeforePost") {
            with_stamp.insert(str(d.name));
            const FieldDecl* modified = field_named(d, "modified");
            if (modified == nullptr || modified->kind != FieldKind::Data ||
                modified->type != FieldType::DateTime)
                missing_columns.push_back(str(d.name) + ": date-time modified");
        }
    }
    EXPECT_EQ(with_db_inc, numbered);
    EXPECT_EQ(with_stamp, stamped);
    EXPECT_EQ(missing_columns, std::vector<std::string>{});
    // The datasets that are not built must have no declaration at all.
    for (const std::string& name : not_built)
        EXPECT_EQ(find_dataset_declaration(QString::fromStdString(name)), nullptr) << name;
}

// A look-up that names a missing dataset or field shows nothing at run time
// instead of failing, so every reference is checked here. Names match without
// regard to case; the shown field may itself be a look-up or calculated.
TEST(DatasetDeclarations, LookupsReferToDeclaredFields)
{
    std::vector<std::string> problems;
    for (const DatasetDecl& d : dataset_declarations()) {
        for (const FieldDecl& f : d.fields) {
            if (f.kind != FieldKind::Lookup)
                continue;
            const std::string where = str(d.name) + "." + str(f.name);
            // The key field belongs to the look-up's own dataset.
            if (field_named(d, f.key_field) == nullptr)
                problems.push_back(where + ": no key field " + str(f.key_field));
            const DatasetDecl* target = find_dataset_declaration(f.lookup_dataset);
            if (target == nullptr) {
                problems.push_back(where + ": no dataset " + str(f.lookup_dataset));
                // The remaining checks need the target declaration, so the loop moves on.
                continue;
            }
            if (field_named(*target, f.lookup_key) == nullptr)
                problems.push_back(where + ": no field " + str(f.lookup_key) + " in " +
                                   str(target->name));
            const FieldDecl* shown = field_named(*target, f.result_field);
            if (shown == nullptr)
                problems.push_back(where + ": no field " + str(f.result_field) + " in " +
                                   str(target->name));
            else if (shown->type != f.type || shown->size != f.size)
                problems.push_back(where + ": type or size differs from " + str(target->name) +
                                   "." + str(shown->name));
        }
    }
    EXPECT_EQ(problems, std::vector<std::string>{});
}

TEST(DatasetDeclarations, NoFieldDeclaredTwice)
{
    std::vector<std::string> duplicates;
    std::set<std::string> datasets;
    for (const DatasetDecl& d : dataset_declarations()) {
        // Dataset names must match exactly to count as duplicates, while field names are
        // lower-cased, matching the case-insensitive lookup in field_named.
        if (!datasets.insert(str(d.name)).second)
            duplicates.push_back("dataset " + str(d.name));
        std::set<std::string> seen;
        for (const FieldDecl& f : d.fields) {
            if (!seen.insert(str(f.name.toLower())).second)
                duplicates.push_back(str(d.name) + "." + str(f.name));
        }
    }
    EXPECT_EQ(duplicates, std::vector<std::string>{});
}

}  // namespace
}  // namespace qb
