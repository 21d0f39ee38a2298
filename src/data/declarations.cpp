// The data module's datasets as the ERP's form declares them. Each entry reads
// like the form: table, SQL text line by line, options, handlers, then the
// fields in declaration order. That order is not cosmetic: the change history
// stores values by field position, and the ERP's own history views decode them
// with the same positions, so a field moved here breaks existing history.

#include "data/dataset_decl.h"

#include <initializer_list>
#include <utility>

// Each entry names only the members it sets; the rest keep their defaults on
// purpose, which GCC 12 would otherwise report for every designated initializer.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace qb {
namespace {

// Short aliases for the FieldType values, so that each declaration in build reads like col("Aa",
// Int) rather than col("Aa", FieldType::Integer). Like every helper here, they sit in the unnamed
// namespace, so nothing outside this file sees them.
constexpr FieldType Int = FieldType::Integer;
constexpr FieldType SmallInt = FieldType::SmallInt;
constexpr FieldType Float = FieldType::Float;
constexpr FieldType Date = FieldType::Date;
constexpr FieldType Time = FieldType::Time;
constexpr FieldType DateTime = FieldType::DateTime;
constexpr FieldType Memo = FieldType::Memo;
constexpr FieldType Text = FieldType::Text;

// Builds a plain data column. Every other helper starts from it: calc, lookup and series all begin
// with a col and then change one or more members. Example: col("accountingnumberin", Text, 20)
// gives a visible, optional Data field of type Text with size 20.
FieldDecl col(const char* name, FieldType type, int size = 0)
{
    // A default FieldDecl is a visible, optional Data field of type Text with size 0 and empty
    // look-up strings. Only name, type and size are set below.
    FieldDecl f;
    // Names arrive as C string literals and are read as UTF-8, so a name in any script keeps its
    // characters.
    f.name = QString::fromUtf8(name);
    f.type = type;
    // With size left at 0 the field takes the default the header gives for text columns; only a
    // few columns, such as fpa's accountingnumberin or omades' accountingcode, pass 20.
    f.size = size;
    return f;
}

// Takes the field by value, changes one flag and returns the copy, so it wraps any other helper's
// result: required(col("Onoma", Text)) in xrhstes.
FieldDecl required(FieldDecl f)
{
    // Only the flag changes; name, type, kind and position in the list stay as they were.
    f.required = true;
    return f;
}

// Same pattern as required. A hidden field is still declared and keeps its place in the order;
// only its visible flag goes false. It also wraps look-ups and calculated fields, as in
// hidden(lookup("aadoy", ...)) in pelates.
FieldDecl hidden(FieldDecl f)
{
    // Nothing else is reset, so a hidden look-up keeps its four look-up strings and still gets its
    // type from the pass at the end of build.
    f.visible = false;
    return f;
}

// Most calculated fields hold amounts; the text ones say so.
FieldDecl calc(const char* name, FieldType type = Float)
{
    // Reusing col keeps size at 0 for every calculated field; a text one, such as
    // calc("kentriko_", Text), has to pass its type explicitly, otherwise it is Float.
    FieldDecl f = col(name, type);
    // Only the kind differs from a data column; the field gets no values from the dataset's rows.
    f.kind = FieldKind::Calculated;
    return f;
}

// `name` shows `result` of the `dataset` row whose `dataset_key` equals this
// row's `key`. Its type is filled in later from the field it shows.
FieldDecl lookup(const char* name, const char* key, const char* dataset, const char* dataset_key,
                 const char* result)
{
    // Text is a placeholder. The real type and size cannot be known here, because the dataset
    // searched may be declared further down: pelates, declared first, looks up sxeseis, poleis,
    // doy and epaggelmata, all of which come after it. The final pass in build fills them in.
    FieldDecl f = col(name, Text);
    f.kind = FieldKind::Lookup;
    // key_field names a field of the dataset being declared; the three strings that follow name
    // the other dataset and fields of it. Nothing here checks that any of them exist. If the chain
    // cannot be resolved later, the field simply stays Text with size 0.
    f.key_field = QString::fromUtf8(key);
    f.lookup_dataset = QString::fromUtf8(dataset);
    f.lookup_key = QString::fromUtf8(dataset_key);
    f.result_field = QString::fromUtf8(result);
    // Returned by value, so the result can still go through hidden or required.
    return f;
}

// Several look-ups through the same key, each pair {field, shown field}.
std::vector<FieldDecl> lookups(const char* key, const char* dataset, const char* dataset_key,
                               std::initializer_list<std::pair<const char*, const char*>> shown)
{
    // Produces one look-up per pair, in the order the pairs are written, all with the same key and
    // dataset. Example: the Plhrvmh entry in pvlhseis yields plhrvmhT showing diakanonismos'
    // Perigrafh and then ejoflhuh01 showing its Ejoflhuh. An empty list yields no fields.
    std::vector<FieldDecl> out;
    // The structured binding unpacks each pair as {field name, shown field}; the order in the pair
    // matters, since swapping the two would declare a field named after the shown field.
    for (const auto& [name, result] : shown)
        out.push_back(lookup(name, key, dataset, dataset_key, result));
    return out;
}

// custom1 ... custom20 and the like: copies of `like` named stem + number.
std::vector<FieldDecl> series(const FieldDecl& like, int first, int last)
{
    // Both ends are inclusive: first 1 and last 20 give twenty fields, custom1 through custom20.
    // If first is greater than last, the loop never runs and the run is empty.
    std::vector<FieldDecl> out;
    for (int i = first; i <= last; ++i) {
        // The copy keeps everything from `like`, including kind and visibility. So
        // series(calc("custom", Text), 1, 20) in grammes gives twenty calculated text fields,
        // while the same call on col in pelates gives twenty data columns.
        FieldDecl f = like;
        // The number is appended with no separator or padding, so custom1 and custom10 sort by
        // text differently from their number order. The list keeps loop order, which is numeric.
        f.name = like.name + QString::number(i);
        out.push_back(f);
    }
    return out;
}

// One entry of a field list: a single field or a run of them.
struct FieldRun {
    // Lets one braced list passed to fields mix single fields, from col, calc, lookup and the
    // wrappers, with vectors, from lookups and series. The two constructors are not explicit, so
    // each list element converts implicitly.
    std::vector<FieldDecl> fields;
    // A single field becomes a run of one.
    FieldRun(FieldDecl f) : fields{std::move(f)} {}
    // A whole vector is moved in as it is, keeping its internal order.
    FieldRun(std::vector<FieldDecl> fs) : fields(std::move(fs)) {}
};

// Flattens the runs into one vector. The result is the dataset's declaration order: the runs in
// the order written, and each run's fields in its own order. A series of twenty therefore takes
// twenty consecutive positions.
std::vector<FieldDecl> fields(std::initializer_list<FieldRun> runs)
{
    std::vector<FieldDecl> out;
    // Appending at the end, run after run, is what keeps the written order; no sorting or
    // de-duplication happens, so a name written twice is declared twice.
    for (const FieldRun& run : runs)
        out.insert(out.end(), run.fields.begin(), run.fields.end());
    return out;
}

// A table component: every column of the table.
QStringList whole_table(const char* table)
{
    // Yields a single SQL line with the table name in double quotes: whole_table("fpa") gives
    // select * from "fpa". It is used where the whole table is read without ordering or filtering.
    return {QStringLiteral("select * from \"%1\"").arg(QString::fromUtf8(table))};
}

// Returns a pointer into d.fields, or nullptr if no field matches. When two names differ only in
// case, the first in declaration order wins.
const FieldDecl* field_named(const DatasetDecl& d, const QString& name)
{
    // Field names are matched without regard to case, as the ERP's form does
    // (pvlhseis shows pelates' `shmeivseis`, declared there as `Shmeivseis`).
    for (const FieldDecl& f : d.fields) {
        // compare returns 0 for equal strings; with Qt::CaseInsensitive, "Shmeivseis" and
        // "shmeivseis" count as equal.
        if (f.name.compare(name, Qt::CaseInsensitive) == 0)
            return &f;
    }
    // Reached when no field matches, for instance a misspelt result_field. The caller then treats
    // the look-up as unresolved.
    return nullptr;
}

// Unlike field names, dataset names are compared exactly, with case. The first entry with the name
// wins. The pointer refers into `all` and stays valid as long as that vector is not resized.
const DatasetDecl* dataset_named(const std::vector<DatasetDecl>& all, const QString& name)
{
    for (const DatasetDecl& d : all) {
        // A QString equality test, so "Pelates" would not find "pelates".
        if (d.name == name)
            return &d;
    }
    // Null here makes shown_field give up on the whole chain.
    return nullptr;
}

// The stored or calculated field a look-up finally shows. A look-up may show
// another look-up (pvlhseis' `_polh` shows pelates' `titlospolh`), so the chain
// is followed; the hop limit only guards against a cycle.
const FieldDecl* shown_field(const std::vector<DatasetDecl>& all, const FieldDecl& look)
{
    // The walk starts at the look-up itself; each hop replaces f with the field its lookup_dataset
    // and result_field name. Example: pvlhseis' _polh leads to pelates' titlospolh, itself a
    // look-up, which leads to poleis' Onomasia, a Text column, so the loop stops after two hops.
    const FieldDecl* f = &look;
    // The loop ends on the first non-look-up field, on a broken link (f null), or after 8 hops. A
    // chain that reaches a stored field within 8 hops resolves normally.
    for (int hop = 0; f != nullptr && f->kind == FieldKind::Lookup && hop < 8; ++hop) {
        // An unknown dataset name gives nullptr, which ends the loop at once.
        const DatasetDecl* d = dataset_named(all, f->lookup_dataset);
        // The result_field is searched in the dataset found, ignoring case. A missing field also
        // yields nullptr.
        f = d != nullptr ? field_named(*d, f->result_field) : nullptr;
    }
    // Null for a broken chain, and also when the eighth hop still lands on a look-up. Either way
    // the caller leaves the look-up's placeholder type and size alone.
    return f != nullptr && f->kind != FieldKind::Lookup ? f : nullptr;
}

// Builds the whole list once. Each entry uses C++20 designated initializers, which must follow the
// member order of DatasetDecl: name, table, sql, in_memory, cached_updates, read_only,
// optimistic_locking, record_count, on_new_record, on_before_post, fields. Writing them out of
// that order does not compile. Members left out keep their defaults, so genquery, for example, has
// no table, no SQL text and no fields.
std::vector<DatasetDecl> build()
{
    // The entries appear here in the order dataset_declarations returns them. Two entries, fpam
    // and tameiam, read the same tables as fpa and tameia under other names, and the look-ups
    // refer to them by those names.
    std::vector<DatasetDecl> all{
    // Customers and the tables their look-ups read. The customer fields keep the
    // ERP's order and visibility exactly: history values are read back by position.
    {.name = "pelates", .table = "pelates",
     .sql = {R"(select first 0 * from "pelates")"},
     .on_new_record = "db_inc", .on_before_post = "pelatesBeforePost",
     .fields = fields({
         hidden(col("Aa", Int)),
         col("Kvdikos", Text),
         lookup("titloseidoysp", "Eidosp", "sxeseis", "Aa", "Perigrafh"),
         col("Onoma", Text), col("Epiueto", Text), col("Dieyuynsh", Text), col("Perioxh", Text),
         lookup("titlospolh", "Polh", "poleis", "Aa", "Onomasia"),
         col("Tk", Text), col("Thlefvno", Text), col("Kinhto", Text), col("Fax", Text),
         col("Email", Text), col("Url", Text), col("Epvnymia", Text),
         lookup("titlosepaggelma", "Epaggelma", "epaggelmata", "Aa", "Epaggelmata"),
         col("Afm", Text),
         hidden(col("Doy", Int)),
         lookup("titlosdoy", "Doy", "doy", "Aa", "Titlos"),
         hidden(lookup("aadoy", "Doy", "doy", "Aa", "kvdikos")),
         hidden(col("Hmeromhnia", Date)),
         hidden(col("Eidosp", SmallInt)),
         series(col("custom", Text), 1, 20),
         col("Tu", Text),
         hidden(col("Polh", Int)),
         col("Kentriko", Int),
         hidden(col("Epaggelma", Int)),
         hidden(col("Xrhsths", SmallInt)),
         col("Shmeivseis", Memo),
         hidden(calc("epvnymia_nea", Text)),
         hidden(col("Ypoloipo", Float)),
         col("Ekptvseis", SmallInt), col("foros", SmallInt),
         calc("kentriko_", Text),
         hidden(lookup("kvdikoslogistikhs", "Eidosp", "sxeseis", "Aa", "accountingcode")),
         col("accountingnumber", Text),
         hidden(lookup("accountingnumber_", "Eidosp", "sxeseis", "Aa", "accountingnumber")),
         col("accountingcode", Int),
         hidden(lookup("accountingcode_", "Eidosp", "sxeseis", "Aa", "accountingcode")),
         col("Orio", Float),
         hidden(col("agores", Float)), hidden(col("pvlhseis", Float)),
         col("troposplhrvmhs", Int),
         hidden(col("modified", DateTime)),
         col("taxob", Int), col("active", SmallInt), col("no_loyalties", SmallInt),
         hidden(col("latitude", Float)), hidden(col("longitude", Float)),
     })},
    {.name = "doy", .table = "doy",
     .sql = {R"(select * from "doy" order by "Titlos")"},
     .on_new_record = "db_inc", .on_before_post = "pelatesBeforePost",
     .fields = fields({
         col("Aa", Int), col("kvdikos", Int), col("Titlos", Text), col("modified", DateTime),
     })},
    {.name = "epaggelmata", .table = "epaggelmata",
     .sql = {R"(select * from "epaggelmata" order by "Epaggelmata")"},
     .on_new_record = "db_inc", .on_before_post = "pelatesBeforePost",
     .fields = fields({
         col("Aa", Int), col("Epaggelmata", Text), col("modified", DateTime),
     })},
    {.name = "poleis", .table = "poleis",
     .sql = {R"(select * from "poleis")"},
     .optimistic_locking = true, .on_new_record = "db_inc", .on_before_post = "pelatesBeforePost",
     .fields = fields({
         col("Aa", Int), col("Onomasia", Text), col("modified", DateTime),
     })},
    {.name = "sxeseis", .table = "sxeseis",
     .sql = whole_table("sxeseis"),
     .on_new_record = "db_inc", .on_before_post = "pelatesBeforePost",
     .fields = fields({
         col("Aa", Int), col("Perigrafh", Text), col("accountingcode", SmallInt),
         col("accountingnumber", Text), col("modified", DateTime), col("readonly", SmallInt),
         lookups("readonly", "naioxi", "Aa", {{"readonly_", "Apanthsh_m"}}),
     })},

    // Items and their look-ups. Stock item fields, like customer fields, keep the
    // ERP's order and visibility exactly.
    {.name = "apouhkh", .table = "apouhkh",
     .sql = {
         R"(select first 0 *)",
         R"(from "apouhkh")",
     },
     .on_new_record = "db_inc", .on_before_post = "pelatesBeforePost",
     .fields = fields({
         col("Kvdikos", Text), col("Perigrafh", Text), col("fpaT", Float), col("Lianikh", Float),
         hidden(col("Hmeromhnia", Date)),
         lookup("omadaT", "Omada", "omades", "Aa", "Omada"),
         hidden(lookup("kathgoriaT", "Omada", "omades", "Aa", "titloskathgoria")),
         lookup("monadaT", "Monada", "monades", "Aa", "Monades"),
         hidden(col("Monada", SmallInt)),
         col("Url", Text), col("Shmeivseis", Memo),
         hidden(col("Eggrafh", Date)), hidden(col("Fvtografia", Text)), hidden(col("Omada", Int)),
         hidden(calc("mefpa_")), hidden(calc("fpa_")), hidden(calc("fpap_")),
         hidden(calc("kerdos_")), hidden(calc("posostokerdous_")),
         hidden(col("Aa", Int)),
         hidden(calc("meshtimh")), hidden(calc("synolo_mes")),
         col("Kvdikos_s", Text),
         hidden(col("Diauesimothta", Float)), hidden(col("Pvlhseis", Float)),
         col("Timh_s", Float),
         hidden(calc("mefpa_s")),
         hidden(col("Esoda", Float)), hidden(col("Ejoda", Float)),
         col("Y", Float), col("P", Float), col("B", Float),
         col("Embado", Float), col("Ogkos", Float), col("Baros", Float),
         hidden(col("Xrhsths", SmallInt)),
         // The key is written in lower case here; field names match regardless of case.
         hidden(lookup("kathgoria", "omada", "omades", "Aa", "Kathgoria")),
         col("posostokerdoys", Float), col("posokerdoys", Float),
         hidden(calc("diafora")),
         col("minquantity", Float),
         hidden(col("modified", DateTime)),
         col("measureunit1", SmallInt), col("measureunit2", SmallInt),
         col("quantity1", Float), col("quantity2", Float),
         col("active", SmallInt), col("scale", SmallInt), col("internet", SmallInt),
         col("color", Int),
         hidden(lookup("scalecat_", "Omada", "omades", "Aa", "scalecat")),
         hidden(col("order", Int)),
         series(col("custom", Text), 1, 20),
         hidden(lookup("internet_", "internet", "naioxi", "Aa", "Apanthsh_m")),
     })},
    {.name = "fpa", .table = "fpa",
     .sql = {R"(select * from "fpa")"},
     .on_new_record = "db_inc", .on_before_post = "pelatesBeforePost",
     .fields = fields({
         col("Aa", Int), col("Fpa", Float), col("tameio", Int), col("kvdikosekrovn", Int),
         col("kvdikoseisrovn", Int), col("Meivmeno", Int), col("accountingnumberin", Text, 20),
         col("accountingnumberout", Text, 20), col("modified", DateTime), col("tax_id", SmallInt),
         lookups("Meivmeno", "fpam", "Aa", {{"meivmeno_", "Fpa"}}),
     })},
    // A second view of "fpa", so that a rate can look up its reduced rate.
    {.name = "fpam", .table = "fpa",
     .sql = whole_table("fpa"),
     .on_new_record = "db_inc",
     .fields = fields({
         col("Aa", Int), col("Fpa", Float),
     })},
    {.name = "monades", .table = "monades",
     .sql = whole_table("monades"),
     .on_new_record = "db_inc", .on_before_post = "pelatesBeforePost",
     .fields = fields({
         col("Aa", Int), col("Monades", Text), col("quantity", Float), col("modified", DateTime),
     })},
    {.name = "omades", .table = "omades",
     .sql = {
         R"(select "omades"."Aa", "omades"."Kathgoria", "omades"."Omada","omades"."color","per_item",)",
         R"(trim((select "kathgories"."Kathgoria")",
         R"(from "kathgories")",
         R"(where "kathgories"."Aa" = "omades"."Kathgoria") )",
         R"(|| ' / ' ||)",
         R"("omades"."Omada") as "kathgoria_ypokathgoria")",
         R"(,"modified")",
         R"(,"accountingnumber")",
         R"(,"accountingcode","order")",
         R"(,"scalecat")",
         R"(,"buttonwidth")",
         R"(from "omades")",
         R"(where )",
         R"((select "kathgories"."Kathgoria")",
         R"(from "kathgories")",
         R"(where "kathgories"."Aa" = "omades"."Kathgoria") <>'')",
     },
     .on_new_record = "db_inc", .on_before_post = "pelatesBeforePost",
     .fields = fields({
         col("Aa", Int), col("Kathgoria", Int), col("Omada", Text),
         col("kathgoria_ypokathgoria", Text), col("order", Int), col("accountingcode", Text, 20),
         col("accountingnumber", Text, 20), col("modified", DateTime), col("Color", Int),
         col("scalecat", Int), col("buttonwidth", Int), col("per_item", SmallInt),
         lookups("Kathgoria", "kathgories", "Aa", {{"titloskathgoria", "Kathgoria"}}),
     })},
    {.name = "kathgories", .table = "kathgories",
     .sql = {R"(select * from "kathgories")"},
     .on_new_record = "db_inc", .on_before_post = "pelatesBeforePost",
     .fields = fields({
         col("Aa", Int), col("Kathgoria", Text), col("modified", DateTime), col("order", Int),
         col("Color", Int),
     })},
    {.name = "barcodes", .table = "barcodes",
     .sql = {R"(select * from "barcodes")"},
     .cached_updates = true, .on_before_post = "pelatesBeforePost",
     .fields = fields({
         col("product_id", Int), col("barcode", Text), col("quantity", Float),
         col("modified", DateTime),
     })},
    {.name = "apouhkh_pedia", .table = "apouhkh_pedia",
     .sql = whole_table("apouhkh_pedia"),
     .on_new_record = "db_inc",
     .fields = fields({
         required(col("Aa", Int)), col("Titlos", Text), col("indexkey", SmallInt),
         lookups("indexkey", "naioxi", "Aa", {{"indexkey_", "Apanthsh_ad"}}),
     })},
    {.name = "apouhkh_times", .table = "apouhkh_times",
     .sql = {R"(select * from "apouhkh_times")"},
     .on_new_record = "db_inc",
     .fields = fields({
         required(col("Aa", Int)), col("Titlos", Text), col("Pedio", Int),
         lookups("Pedio", "apouhkh_pedia", "Aa", {{"pedio_", "Titlos"}}),
     })},
    {.name = "relatedproducts", .table = "relatedproducts",
     .sql = {
         R"(select)",
         R"("relatedproducts"."BaseAa",)",
         R"("relatedproducts"."RelatedAa",)",
         R"("relatedproducts"."Quantity",)",
         R"("relatedproducts"."show",)",
         R"("relatedproducts"."modified",)",
         R"("relatedproducts"."totalsaleprice",)",
         R"("relatedproducts"."totalpurchaseprice")",
         R"(from "relatedproducts")",
         R"(where "BaseAa" = :baseaa)",
         R"(and "RelatedAa" is not null)",
     },
     .cached_updates = true,
     .fields = fields({
         col("BaseAa", Int), col("RelatedAa", Int), col("Quantity", Float), col("show", SmallInt),
         col("totalsaleprice", Float), col("totalpurchaseprice", Float),
         lookups("show", "naioxi", "Aa", {{"show_", "Apanthsh_bu"}}),
         calc("prodid", Text), calc("descr", Text), calc("monada", Text), calc("saleprice"),
         calc("purchaseprice"),
     })},
    {.name = "subcategories_relations", .table = "subcategories_relations",
     .sql = {
         R"(select first 0  *)",
         R"(from "subcategories_relations" where "Aa"=-1)",
     },
     .cached_updates = true, .on_new_record = "db_inc", .on_before_post = "pelatesBeforePost",
     .fields = fields({
         col("Aa", Int), col("product_id", Int), col("parent_subcat", Int), col("order", Int),
         col("subcat", Int), col("modified", DateTime),
     })},
    {.name = "ekptvseis", .table = "ekptvseis",
     .sql = whole_table("ekptvseis"),
     .on_new_record = "db_inc", .on_before_post = "pelatesBeforePost",
     .fields = fields({
         col("Aa", Int), col("Titlos", Text), col("Pososto", Float), col("Poso", Float),
         col("calc", SmallInt), col("modified", DateTime), col("from_time", Time),
         col("to_time", Time), col("from_date", Date), col("to_date", Date),
         lookups("calc", "naioxi", "Aa", {{"calc_", "Apanthsh_m"}}),
     })},
    {.name = "ekptvseisgrammes", .table = "ekptvseisgrammes",
     .sql = {R"(select * from "ekptvseisgrammes")"},
     .cached_updates = true, .on_new_record = "db_inc", .on_before_post = "pelatesBeforePost",
     .fields = fields({
         col("Aa", Int), col("Ekptvseis", SmallInt), col("Pososto", Float), col("fixed", SmallInt),
         col("Poso", Float), col("Omada", SmallInt), col("Kathgoria", SmallInt), col("Eidos", Int),
         col("calc", SmallInt), col("modified", DateTime), col("fixedprice", Float),
         col("from_time", Time), col("to_time", Time), col("from_date", Date),
         col("to_date", Date), col("quantityfrom", Float), col("quantityto", Float),
         col("customfield", SmallInt), col("customfieldvalue", Text),
         lookups("Ekptvseis", "ekptvseis", "Aa", {{"kathgoriatitlos", "Titlos"}}),
         lookups("calc", "naioxi", "Aa", {{"calc_", "Apanthsh_m"}}),
         lookups("fixed", "naioxi", "Aa", {{"fixed_", "Apanthsh_ti"}}),
         lookups("Kathgoria", "kathgories", "Aa", {{"kathgoria_", "Kathgoria"}}),
         lookups("Omada", "omades", "Aa", {{"omada_", "Omada"}}),
         lookups("customfield", "apouhkh_pedia", "Aa", {{"customfield_", "Titlos"}}),
         calc("telikoprofpa_"), calc("telikomefpa_"), calc("Kvdikos", Text),
         calc("Perigrafh", Text),
     })},

    // Documents, lines, movements and their look-ups.
    {.name = "pvlhseis", .table = "pvlhseis",
     .sql = {R"(select first 0 * from "pvlhseis")"},
     .cached_updates = true, .on_new_record = "db_inc", .on_before_post = "pelatesBeforePost",
     .fields = fields({
         col("Seira", Text), col("Ariumospar", Int), col("Hmeromhnia", DateTime),
         col("Parastatiko", Int), col("Kvdikospelath", Int), col("Plhrvmh", Int),
         col("synolo_", Float), col("Sxetika", Text), col("Vra", Time), col("Vrato", Time),
         col("synolofpa_", Float), col("synoloposothtas_", Float), col("Aa", Int),
         col("Pinakida", Text), col("Paradosh", Int), col("Tropos", SmallInt),
         col("Skopos", SmallInt), col("Sxolio", Text), col("Apostolh", Text), col("Fortvsh", Text),
         col("Xrhsths", SmallInt), col("ogkos_syn", Float), col("embado_syn", Float),
         col("baros_syn", Float), col("ajia_syn", Float), col("Sxetiko", Int),
         col("synolonpe_", Float), col("ypografh", Text), col("synolikopososto", Float),
         col("loipes_", Float), col("modified", DateTime), col("scheduleid", Int),
         col("custom", Text), col("deliverday", Date), col("Payment", Float),
         col("Payment2", Float), col("voucher", Text), col("custom1", Text), col("custom2", Text),
         col("assignor", Int),
         lookups("Parastatiko", "eidhpar", "Aa", {
             {"parastatikoT", "Parastatiko"}, {"counter", "Ariumos"}, {"emfanish_", "Emf_timvn"},
         }),
         lookups("Kvdikospelath", "pelates", "Aa", {
             {"_kvdikos", "Kvdikos"}, {"_onoma", "Onoma"}, {"_epiueto", "Epiueto"},
             {"_epvnymia", "Epvnymia"}, {"_polh", "titlospolh"}, {"_tath", "Tu"}, {"_tk", "Tk"},
             {"_afm", "Afm"}, {"_doy", "titlosdoy"}, {"_fax", "Fax"}, {"_thlefwno", "Thlefvno"},
             {"_kinhto", "Kinhto"}, {"_perioxh", "Perioxh"}, {"_dieyuynsh", "Dieyuynsh"},
             {"_epaggelma", "titlosepaggelma"}, {"_custom1", "custom1"}, {"_custom2", "custom2"},
             {"_custom3", "custom3"}, {"_custom4", "custom4"}, {"_custom5", "custom5"},
             {"_custom6", "custom6"}, {"_email", "Email"}, {"_shmeivseis", "shmeivseis"},
             {"_foros", "foros"}, {"_tu", "Tu"}, {"_kentriko", "Kentriko"}, {"orio_", "Orio"},
             {"no_loyalties", "no_loyalties"},
         }),
         lookups("Plhrvmh", "diakanonismos", "Aa", {
             {"plhrvmhT", "Perigrafh"}, {"ejoflhuh01", "Ejoflhuh"},
         }),
         lookups("assignor", "pelates", "Aa", {
             {"s_kvdikos", "Kvdikos"}, {"s_onoma", "Onoma"}, {"s_epiueto", "Epiueto"},
             {"s_epvnymia", "Epvnymia"}, {"s_polh", "titlospolh"}, {"s_tk", "Tk"},
             {"s_afm", "Afm"}, {"s_doy", "titlosdoy"}, {"s_thlefvno", "Thlefvno"},
             {"s_kinhto", "Kinhto"}, {"s_perioxh", "Perioxh"}, {"s_dieyuynsh", "Dieyuynsh"},
             {"s_epaggelma", "titlosepaggelma"}, {"s_foros", "foros"}, {"s_email", "Email"},
             {"s_tu", "Tu"},
         }),
         lookups("Paradosh", "pelates", "Aa", {
             {"p_kvdikos", "Kvdikos"}, {"p_onoma", "Onoma"}, {"p_epiueto", "Epiueto"},
             {"p_epvnymia", "Epvnymia"}, {"p_polh", "titlospolh"}, {"p_tk", "Tk"},
             {"p_afm", "Afm"}, {"p_doy", "titlosdoy"}, {"p_thlefvno", "Thlefvno"},
             {"p_kinhto", "Kinhto"}, {"p_perioxh", "Perioxh"}, {"p_dieyuynsh", "Dieyuynsh"},
             {"p_epaggelma", "titlosepaggelma"}, {"p_foros", "foros"}, {"p_email", "Email"},
             {"p_tu", "Tu"},
         }),
         lookups("Tropos", "tropos", "Aa", {{"tropos_", "Titlos"}}),
         lookups("Skopos", "skopos", "Aa", {{"skopos_", "Titlos"}}),
         calc("pos1"), calc("pos2"), calc("sum1"), calc("sum2"), calc("_thlkin", Text),
         calc("p_thlkin", Text), calc("s_thlkin", Text),
     })},
    {.name = "grammes", .table = "grammes",
     .sql = {
         R"(select first 0 * )",
         R"(from "grammes")",
     },
     .cached_updates = true, .record_count = true,
     .on_new_record = "db_inc", .on_before_post = "grammesBeforePost",
     .fields = fields({
         col("Posothta", Float), col("Timh", Float), col("fpa_", Float), col("Ekptvsh", Float),
         col("Eidos", Int), col("Aapar", Int), col("Monada", Int), col("PerigrafhEidoys", Text),
         col("KvdikosEidoys", Text), col("Aa", Int), col("order", Int), col("action", SmallInt),
         col("type", SmallInt), col("related", Int),
         lookups("Monada", "monades", "Aa", {{"monada_", "Monades"}}),
         calc("aa_", Text), calc("Seiriakoi_", Text), calc("mefpa_"), calc("monadameekptvsh_"),
         calc("synolo_"), calc("synolomefpa_"), calc("kinhsh_", Text),
         calc("hmeromhnia", DateTime), calc("enarjh_", Text), calc("kinhseis_", Text),
         calc("embado_"), calc("ogkos_"), calc("uesh_", Text), calc("merida_", Text),
         calc("kinhseis_used", Text), calc("meridasx_", Text), calc("stixossx_", Text),
         calc("baros_"), calc("ajia_"), calc("ogkos_pos"), calc("embado_pos"), calc("baros_pos"),
         calc("ajia_pos"), calc("grammhshmeivseis", Text), calc("ajiafpa_"), calc("posothta_diak"),
         calc("quantity_diak"), calc("quantity1"), calc("quantity2"), calc("measureunit1", Text),
         calc("measureunit2", Text), calc("monada_diak", Text), calc("measureunit_diak", Text),
         series(calc("custom", Text), 1, 20),
     })},
    {.name = "kinhseis", .table = "kinhseis",
     .sql = {R"(select first 0 * from "kinhseis")"},
     .cached_updates = true,
     .fields = fields({
         col("Grammh", Int), col("Uesh", Text), col("Sxetiko", Int), col("Baros", Float),
         col("Embado", Float), col("Ogkos", Float), col("Merida", Text, 20),
         col("Stixos", Text, 20), col("Ajia", Float), col("Y", Float), col("P", Float),
         col("B", Float), col("aapar", Int), col("Enarjh", DateTime), col("Lhjh", DateTime),
         col("monada", SmallInt), col("posothta", Float), col("measureunit", SmallInt),
         col("quantity", Float),
         lookups("monada", "monades", "Aa", {{"measureunit1", "Monades"}}),
         lookups("measureunit", "monades", "Aa", {{"measureunit2", "Monades"}}),
         calc("quantity1"), calc("quantity2"), calc("ogkos_pos"), calc("baros_pos"),
         calc("ajia_pos"), calc("embado_pos"),
     })},
    {.name = "eidhpar", .table = "eidhpar",
     .sql = {R"(select * from "eidhpar" order by "Tameio","Parastatiko")"},
     .on_new_record = "db_inc",
     .fields = fields({
         col("Aa", Int), col("Koino", Int), col("parallhlo", Int), col("Parastatiko", Text),
         col("Seira", Text), col("Ariumos", Int), col("Tameio", Int), col("Xrevstiko", Int),
         col("Emf_timvn", Int), col("Eisagvgh", Int), col("Ektypwsh", SmallInt),
         col("Kvdikosparastatikou", Text), col("recipienttitles", Text), col("Mefpa", SmallInt),
         col("Paradosh", SmallInt), col("Antigrafa", SmallInt), col("doccopytitles", Text),
         col("Ektypvths", Text), col("Arxeio", Text), col("troposplhrvmhs", Int),
         col("shmansh", SmallInt), col("tax_id", SmallInt), col("foros", SmallInt),
         col("seiriakoi", SmallInt), col("lhjeis", SmallInt), col("specialfieldstitles", Text),
         col("accountingcode", Text), col("accountingnumber", Text),
         col("sygkentrvtikes", SmallInt), col("timokatalogos", Text),
         col("related_products", SmallInt), col("emptyexpirationtext", Text),
         col("customsql", Memo), col("order", Int), col("einvoicing", SmallInt),
         lookups("Tameio", "tameia", "Aa", {{"tameioT", "Tameio"}}),
         lookups("Xrevstiko", "naioxi", "Aa", {{"xrevstiko_", "Apanthsh_xr"}}),
         lookups("Eisagvgh", "naioxi", "Aa", {{"eisagvgh_", "Apanthsh_m"}}),
         lookups("Emf_timvn", "naioxi", "Aa", {{"emf_timvn_", "Apanthsh_ep"}}),
         lookups("Mefpa", "naioxi", "Aa", {{"mefpa_", "Apanthsh_m"}}),
         lookups("Paradosh", "naioxi", "Aa", {{"paradosh_", "Apanthsh_p"}}),
         lookups("Ektypwsh", "naioxi", "Aa", {{"ektypwsh_", "Apanthsh_ek"}}),
         lookups("troposplhrvmhs", "diakanonismos", "Aa", {{"troposplhrvmhs_", "Perigrafh"}}),
         lookups("shmansh", "naioxi", "Aa", {{"shmansh_", "Apanthsh_m"}}),
         lookups("seiriakoi", "naioxi", "Aa", {{"seiriakoi_", "Apanthsh_m"}}),
         lookups("related_products", "naioxi", "Aa", {{"related_products_", "Apanthsh_rp"}}),
         lookups("foros", "naioxi", "Aa", {{"foros_", "Apanthsh_e"}}),
         lookups("sygkentrvtikes", "naioxi", "Aa", {{"sygkentrvtikes_", "Apanthsh_t"}}),
         lookups("timokatalogos", "ekptvseis", "Titlos", {{"timokatalogos_", "Titlos"}}),
         lookups("einvoicing", "naioxi", "Aa", {{"einvoicing_", "Apanthsh_m"}}),
         calc("parastatiko_tameio", Text), calc("lhjeis_", Text),
     })},
    {.name = "tameia", .table = "tameia",
     .sql = {
         R"(select * from "tameia" )",
         R"(where   ("order">-1 or "order" is null))",
         R"(order by "order" asc)",
     },
     .on_new_record = "db_inc",
     .fields = fields({
         col("Aa", Int), col("Tameio", Text), col("sxetiko", Int), col("ekdosh", SmallInt),
         col("order", SmallInt),
         lookups("sxetiko", "tameiam", "Aa", {{"sxetiko_tameio", "Tameio"}}),
         lookups("ekdosh", "naioxi", "Aa", {{"ekdosh_", "Apanthsh_m"}}),
         calc("set_", Text),
     })},
    // A second view of "tameia", so that a desk can look up its parent desk.
    {.name = "tameiam", .table = "tameia",
     .sql = whole_table("tameia"),
     .on_new_record = "db_inc",
     .fields = fields({
         col("Aa", Int), col("Tameio", Text), col("sxetiko", Int),
     })},
    {.name = "diakanonismos", .table = "diakanonismos",
     .sql = {
         R"(select * from "diakanonismos" )",
         R"(where ("order">-1 or "order" is null))",
         R"(order by "order" asc)",
     },
     .on_new_record = "db_inc",
     .fields = fields({
         col("Aa", Int), col("Perigrafh", Text), col("other_payment_title", Text),
         col("Ejoflhuh", Int), col("order", SmallInt), col("accountingcode", Text),
         col("accountingnumber", Text),
         lookups("Ejoflhuh", "naioxi", "Aa", {{"ejoflhuh_", "Apanthsh_m"}}),
     })},
    {.name = "tropos", .table = "tropos",
     .sql = whole_table("tropos"),
     .on_new_record = "db_inc",
     .fields = fields({
         col("Aa", Int), col("Titlos", Text), col("courier", Text), col("senderid", Text),
         col("courieruser", Text), col("courierpass", Text), col("cpuser", Text),
         col("cppass", Text),
     })},
    {.name = "skopos", .table = "skopos",
     .sql = whole_table("skopos"),
     .on_new_record = "db_inc",
     .fields = fields({
         col("Aa", Int), col("Titlos", Text),
     })},
    // Invoice analysis rows: the analysis writes the SQL text each time it runs.
    {.name = "times",
     .read_only = true,
     .fields = fields({
         col("Hmeromhnia", DateTime), col("epvnymia", Text), col("seira", Text),
         col("ariumospar", Int), col("timh", Float), col("posothta", Float),
         col("posothta2", Float), col("xrevstiko", SmallInt), col("kvdikospelath", Int),
         col("aa", Int), col("parastatiko", SmallInt), col("eidos", Int), col("aapar", Int),
         col("aa_1", Int), col("sum1", Float), col("parastatiko_1", Text), col("epiueto", Text),
         col("onoma", Text), col("emf_timvn", SmallInt), col("Lhjh", DateTime), col("Uesh", Text),
         col("aa_2", Int), col("kauarh", Float), col("Ekptvsh", Float), col("tameio_", Text),
         col("fpa_", Float), col("mefpaena", Float), col("mefpa", Float),
         col("KvdikosEidoys", Text), col("deliverday", Date),
         lookups("eidos", "apouhkh", "Aa", {{"perigrafh", "Perigrafh"}}),
         calc("epvnymia_", Text), calc("prood"),
     })},
    {.name = "biblio", .table = "biblio",
     .sql = whole_table("biblio"),
     .on_new_record = "db_inc",
     .fields = fields({
         col("Aa", Int), col("Esoda1", Float), col("Esoda2", Float), col("Ejoda1", Float),
         col("Ejoda2", Float), col("Hmeromhnia", Date),
         calc("kerdh1"), calc("kerdh2"),
     })},

    // Users.
    {.name = "xrhstes", .table = "xrhstes",
     .sql = {
         R"(select)",
         R"("xrhstes"."Aa","xrhstes"."Onoma","xrhstes"."Kvdikos","xrhstes"."Dikaivmata","xrhstes"."Pelaths",)",
         R"("xrhstes"."Email","pelates"."Kvdikos" as pkvdikos,"pelates"."Onoma" as ponoma,"pelates"."Epiueto","pelates"."Epvnymia",)",
         R"("pelates"."Email"  as pemail, "xrhstes"."pososto","xrhstes"."Ekptvseis")",
         R"(from "xrhstes")",
         R"(left join "pelates")",
         R"(on "pelates"."Aa"="xrhstes"."Pelaths" and "xrhstes"."Pelaths" is not null)",
     },
     .on_new_record = "db_inc",
     .fields = fields({
         col("Aa", Int), required(col("Onoma", Text)), required(col("Kvdikos", Text)),
         col("Email", Text), col("Dikaivmata", SmallInt), col("Pelaths", Int),
         col("pkvdikos", Text), col("ponoma", Text), col("Epiueto", Text), col("Epvnymia", Text),
         col("pemail", Text), col("pososto", Float), col("Ekptvseis", SmallInt),
         lookups("Dikaivmata", "dikaivmata", "Aa", {{"dikaivmata_", "Titlos"}}),
         lookups("Ekptvseis", "ekptvseis", "Aa", {{"Ekptvseis_", "Titlos"}}),
     })},
    {.name = "dikaivmata", .table = "dikaivmata",
     .sql = whole_table("dikaivmata"),
     .on_new_record = "db_inc",
     .fields = fields({
         col("Aa", Int), required(col("Titlos", Text)), col("Pelates", SmallInt),
         col("Apouhkh", SmallInt), col("Pvlhseis", SmallInt), col("Esodaejoda", SmallInt),
         col("Rantevou", SmallInt), col("Hotel", SmallInt), col("Ryumiseis", SmallInt),
         col("hide_cust_relations", Text), col("modifyview", SmallInt),
         col("hidetotals", SmallInt), col("noprint", SmallInt), col("hidedoctotals", SmallInt),
         col("oneday", SmallInt), col("hidepurchases", SmallInt), col("hideshifttotals", SmallInt),
         col("doc_line", SmallInt), col("limit_docs", Text),
         lookups("Pelates", "naioxi", "Aa", {{"pelates_", "Apanthsh_di"}}),
         lookups("Apouhkh", "naioxi", "Aa", {{"apouhkh_", "Apanthsh_di"}}),
         lookups("hidepurchases", "naioxi", "Aa", {{"hidepurchases_", "Apanthsh_m"}}),
         lookups("Pvlhseis", "naioxi", "Aa", {{"pvlhseis_", "Apanthsh_di"}}),
         lookups("hideshifttotals", "naioxi", "Aa", {{"hideshifttotals_", "Apanthsh_m"}}),
         lookups("oneday", "naioxi", "Aa", {{"oneday_", "Apanthsh_m"}}),
         lookups("Esodaejoda", "naioxi", "Aa", {{"esodaejoda_", "Apanthsh_di"}}),
         lookups("Rantevou", "naioxi", "Aa", {{"rantevou_", "Apanthsh_di"}}),
         lookups("Hotel", "naioxi", "Aa", {{"hotel_", "Apanthsh_di"}}),
         lookups("Ryumiseis", "naioxi", "Aa", {{"ryumiseis_", "Apanthsh_di"}}),
         lookups("modifyview", "naioxi", "Aa", {{"modifyview_", "Apanthsh_m"}}),
         lookups("hidetotals", "naioxi", "Aa", {{"hidetotals_", "Apanthsh_m"}}),
         lookups("noprint", "naioxi", "Aa", {{"noprint_", "Apanthsh_m"}}),
         lookups("hidedoctotals", "naioxi", "Aa", {{"hidedoctotals_", "Apanthsh_m"}}),
         lookups("doc_line", "naioxi", "Aa", {{"doc_line_", "Apanthsh_dl"}}),
     })},
    {.name = "usage", .table = "usage",
     .sql = {R"(select first 0 * from "usage")"},
     .optimistic_locking = true, .on_new_record = "db_inc", .on_before_post = "pelatesBeforePost",
     .fields = fields({
         required(col("Aa", Int)), col("Amount", Float), col("UserID", SmallInt),
         col("Action", SmallInt), col("modified", DateTime), col("pass", SmallInt),
         col("pcuser", Text),
     })},

    // Settings and change history.
    {.name = "settings", .table = "settings",
     .sql = {R"(select * from "settings")"},
     .cached_updates = true,
     .fields = fields({
         required(col("pc", Text)), col("initext", Memo), col("root", Text), col("key", Text),
         col("user", Int),
     })},
    {.name = "history", .table = "history",
     .sql = {R"(SELECT * FROM "history")"},
     .fields = fields({
         // The recorded values are shown by the ERP's history views, not as raw text.
         col("id", Int), col("type", SmallInt), col("modified", DateTime),
         hidden(col("text", Memo)), col("user", SmallInt), col("Aa", Int),
         lookups("user", "xrhstes", "Aa", {{"user_", "Onoma"}}),
     })},

    // Yes/no words in the user's language for the small integer flags; kept in
    // memory only.
    {.name = "naioxi", .in_memory = true,
     .fields = fields({
         required(col("Aa", Int)), col("Apanthsh", Text), col("Apanthsh_di", Text),
         col("Apanthsh_e", Text), col("Apanthsh_ek", Text), col("Apanthsh_elu", Text),
         col("Apanthsh_ep", Text), col("Apanthsh_ki", Text), col("Apanthsh_m", Text),
         col("Apanthsh_p", Text), col("Apanthsh_se", Text), col("Apanthsh_t", Text),
         col("Apanthsh_xr", Text), col("Apanthsh_we", Text), col("Apanthsh_rp", Text),
         col("Apanthsh_zp", Text), col("Apanthsh_ti", Text), col("Apanthsh_yf", Text),
         col("Apanthsh_ad", Text), col("Apanthsh_bu", Text), col("Apanthsh_dl", Text),
     })},
    // Free queries: the code that uses them supplies the SQL text.
    {.name = "genquery"},
    {.name = "genquery2"},
    {.name = "genquery3"},
    {.name = "telosQ"},  // sequence values for number_new_row
    {.name = "firstdatetimeQ",
     .sql = {
         R"(--FIRST DATETIME)",
         R"(select min("pvlhseis"."Hmeromhnia") dt )",
         R"(from "pvlhseis" where "pvlhseis"."Hmeromhnia" is not null)",
     }},
    };

    // A look-up displays like the field it shows, so it takes that field's
    // type and size (a flag looked up in naioxi becomes text, a rate a float).
    // Only look-ups are written, and shown_field never stops at one, so the
    // order of this pass does not matter.
    for (DatasetDecl& d : all) {
        // Each field is changed in place while shown_field reads other entries of the same vector.
        // This works because no element is added or removed, so the pointers from dataset_named
        // and field_named stay valid throughout.
        for (FieldDecl& f : d.fields) {
            // Data and calculated fields keep the type they were declared with.
            if (f.kind != FieldKind::Lookup)
                continue;
            // Examples: pelates' aadoy shows doy's kvdikos and becomes Int; fpa's meivmeno_ shows
            // fpam's Fpa and becomes Float; pvlhseis' counter shows eidhpar's Ariumos and becomes
            // Int; sxeseis' readonly_ shows naioxi's Apanthsh_m and stays Text.
            if (const FieldDecl* shown = shown_field(all, f)) {
                // Only type and size are copied. Visibility, requiredness and the look-up strings
                // stay as declared.
                f.type = shown->type;
                // A look-up of a column declared with size 20 becomes 20 characters; one of a
                // column left at 0 keeps 0, the default.
                f.size = shown->size;
            }
        }
    }
    // The finished vector is returned by value and ends up in the function-local static below.
    return all;
}

}  // namespace

// Callers get a reference to the same vector on every call, so a reference or pointer taken from
// it stays valid for the rest of the program.
const std::vector<DatasetDecl>& dataset_declarations()
{
    // A function-local static is initialised on the first call only, and C++ guarantees that this
    // happens once even when several threads call at the same time. build therefore runs once per
    // process.
    static const std::vector<DatasetDecl> all = build();
    // The vector is const: no caller can change a declaration after the pass in build.
    return all;
}

// The name must match exactly, with case, as in dataset_named. The qb::datasets constants spell
// the names as declared here; "Pelates" would return nullptr.
const DatasetDecl* find_dataset_declaration(const QString& name)
{
    // A linear scan over the list on every call. The first call to either function also triggers
    // build.
    return dataset_named(dataset_declarations(), name);
}

}  // namespace qb
