// Document lines and document totals. A line stores only its inputs; what it
// costs, its VAT and its weight are worked out whenever the line is read or
// changed, and the document keeps the sums of those values in its own row so
// that lists of documents need not read their lines.

#include "calc/calculations.h"

#include <cmath>

#include "common/text_tools.h"
#include "data/dataset_names.h"
#include "data/schema.h"
#include "data/data_module.h"

namespace qb {
namespace {

const QString no_number = QStringLiteral("ΝΓ");  // a line not yet placed in the document

// Text copied into a calculated field: empty stays empty.
QVariant text_or_empty(const QString& text)
{
    return text.isEmpty() ? QVariant() : QVariant(text);
}

// The totals as the document's row stores them, in the order they are written.
const std::pair<double DocumentTotals::*, const char*> total_fields[] = {
    {&DocumentTotals::synolofpa_, "synolofpa_"},
    {&DocumentTotals::loipes_, "loipes_"},
    {&DocumentTotals::synolonpe_, "synolonpe_"},
    {&DocumentTotals::synolo_, "synolo_"},
    {&DocumentTotals::synoloposothtas_, "synoloposothtas_"},
    {&DocumentTotals::synolikopososto, "synolikopososto"},
    {&DocumentTotals::ogkos_syn, "ogkos_syn"},
    {&DocumentTotals::embado_syn, "embado_syn"},
    {&DocumentTotals::baros_syn, "baros_syn"},
    {&DocumentTotals::ajia_syn, "ajia_syn"},
};

DocumentTotals stored_totals(const Dataset& pvlhseis)
{
    DocumentTotals totals;
    for (const auto& [member, field] : total_fields)
        totals.*member = pvlhseis.as_float(QLatin1String(field));
    return totals;
}

}  // namespace

Calculations::Calculations(DataModule& dbs) : display(dbs), dbs_(dbs)
{
    Dataset& grammes = dbs_[datasets::grammes];
    grammes.on_calc_fields = [this](Dataset& d) { calculate_line_fields(d); };
    grammes.before_post = [this](Dataset& d) { before_line_post(d); };
}

Calculations::~Calculations()
{
    if (Dataset* grammes = dbs_.dataset(datasets::grammes)) {
        grammes->on_calc_fields = nullptr;
        grammes->before_post = nullptr;
    }
}

// ---- document lines ------------------------------------------------------------

void Calculations::calculate_line_fields(Dataset& rows)
{
    // Measures per unit live in the line's stock movement. The look-up moves the
    // current movement (and stores one being edited, as any move does).
    Dataset& kinhseis = dbs_[datasets::kinhseis];
    if (rows.record_count() >= 1 && kinhseis.active()
        && kinhseis.locate(QStringLiteral("Grammh"), rows.value(QStringLiteral("Aa")))) {
        static const std::pair<const char*, const char*> texts[] = {
            {"Lhjh", "kinhseis_"}, {"Enarjh", "enarjh_"}, {"Uesh", "uesh_"}, {"Grammh", "kinhseis_used"},
            {"Merida", "meridasx_"}, {"Stixos", "stixossx_"},
            // The movement's unit names go to the *_diak fields, its unit ids to measureunit1/2.
            {"measureunit1", "monada_diak"}, {"measureunit2", "measureunit_diak"},
            {"monada", "measureunit1"}, {"measureunit", "measureunit2"},
        };
        for (const auto& [from, to] : texts)
            rows.set_value(QLatin1String(to), text_or_empty(kinhseis.display_text(QLatin1String(from))));
        static const std::pair<const char*, const char*> numbers[] = {
            {"Embado", "embado_"}, {"Ogkos", "ogkos_"}, {"Baros", "baros_"}, {"Ajia", "ajia_"},
            {"posothta", "posothta_diak"}, {"quantity", "quantity_diak"},
        };
        for (const auto& [from, to] : numbers)
            rows.set_value(QLatin1String(to), kinhseis.as_float(QLatin1String(from)));
        const double posothta = rows.as_float(QStringLiteral("Posothta"));
        if (const double first_unit = kinhseis.as_float(QStringLiteral("posothta")); first_unit != 0)
            rows.set_value(QStringLiteral("quantity1"), posothta / first_unit);
        if (const double second_unit = kinhseis.as_float(QStringLiteral("quantity")); second_unit != 0)
            rows.set_value(QStringLiteral("quantity2"), posothta / second_unit);
    }

    const int place = rows.rec_no();
    rows.set_value(QStringLiteral("aa_"), place >= 1 ? QString::number(place) : no_number);

    const double posothta = rows.as_float(QStringLiteral("Posothta"));
    rows.set_value(QStringLiteral("ogkos_pos"), rows.as_float(QStringLiteral("ogkos_")) * posothta);
    rows.set_value(QStringLiteral("embado_pos"), rows.as_float(QStringLiteral("embado_")) * posothta);
    rows.set_value(QStringLiteral("baros_pos"), rows.as_float(QStringLiteral("baros_")) * posothta);
    rows.set_value(QStringLiteral("ajia_pos"), rows.as_float(QStringLiteral("ajia_")) * posothta);

    // Documents of a type without prices show none.
    const int emf_timvn = dbs_[datasets::eidhpar].as_integer(QStringLiteral("Emf_timvn"));
    if (emf_timvn == 0)
        return;
    // The discount is a percentage of the unit price, taken before VAT; VAT is
    // worked out on the discounted amount.
    const double timh = rows.as_float(QStringLiteral("Timh"));
    const double fpa = rows.as_float(QStringLiteral("fpa_"));
    const double ekptvsh = rows.as_float(QStringLiteral("Ekptvsh"));
    double mefpa = timh + (fpa * timh) / 100;
    double monadameekptvsh = timh - (ekptvsh * timh) / 100;
    double synolo = monadameekptvsh * posothta;
    double synolomefpa = synolo + ((monadameekptvsh * posothta) * fpa) / 100;
    const double ajiafpa = synolomefpa - synolo;
    if (emf_timvn == 3) {
        // A VAT-only document: the line carries its VAT and nothing else.
        mefpa = 0;
        monadameekptvsh = 0;
        synolo = 0;
        synolomefpa = ajiafpa;
    }
    rows.set_value(QStringLiteral("mefpa_"), mefpa);
    rows.set_value(QStringLiteral("monadameekptvsh_"), monadameekptvsh);
    rows.set_value(QStringLiteral("synolo_"), synolo);
    rows.set_value(QStringLiteral("synolomefpa_"), synolomefpa);
    rows.set_value(QStringLiteral("ajiafpa_"), ajiafpa);
}

void Calculations::before_line_post(Dataset& rows)
{
    prv_grammhedit = true;
    // A line that names its document is stored as it is.
    if (!rows.is_null(QStringLiteral("Aapar")) && rows.as_integer(QStringLiteral("Aapar")) >= 0)
        return;

    Dataset& pvlhseis = dbs_[datasets::pvlhseis];
    rows.set_value(QStringLiteral("Aapar"), pvlhseis.value(QStringLiteral("Aa")));

    if (rows.is_null(QStringLiteral("fpa_"))) {
        // The user's preferred rate, else the first one, adjusted to the customer's
        // VAT regime: the one chosen on the screen, or the document's own customer
        // for document types with further recipients.
        const QString fpa_sel = dbs_.ini_value(QStringLiteral("#"), QStringLiteral("main"), QStringLiteral("fpa_sel"),
                                            QString(), IniMode::read);
        Dataset& fpa = dbs_[datasets::fpa];
        if (!fpa.active())
            fpa.open();
        if (fpa_sel.isEmpty())
            fpa.first();
        else
            fpa.locate(QStringLiteral("Aa"), fpa_sel);
        const double arxiko = fpa.as_float(QStringLiteral("Fpa"));
        const int foros = dbs_[datasets::eidhpar].as_integer(QStringLiteral("Paradosh")) < 1
                              ? dbs_[datasets::pelates].as_integer(QStringLiteral("foros"))
                              : pvlhseis.as_integer(QStringLiteral("_foros"));
        rows.set_value(QStringLiteral("fpa_"), customer_vat_rate(arxiko, foros));
    }

    if (IsBlank(rows.as_string(QStringLiteral("monada_")))) {
        // The unit's name is a look-up: setting the unit id shows it.
        const QString& monades_sel = dbs_.default_unit();
        Dataset& monades = dbs_[datasets::monades];
        if (!monades.active())
            monades.open();
        if (!monades.locate(QStringLiteral("Aa"), monades_sel))
            monades.first();
        rows.set_value(QStringLiteral("Monada"), monades.value(QStringLiteral("Aa")));
    }

    // Free-text lines are placed after everything given a place so far in this run.
    if (rows.is_null(QStringLiteral("order")) && rows.is_null(QStringLiteral("Eidos"))) {
        old_order_num += 10;
        rows.set_value(QStringLiteral("order"), old_order_num);
    }
    if (rows.is_null(QStringLiteral("Posothta")))
        rows.set_value(QStringLiteral("Posothta"), 1.0);
    if (rows.is_null(QStringLiteral("Ekptvsh")))
        rows.set_value(QStringLiteral("Ekptvsh"), 0.0);
    if (rows.is_null(QStringLiteral("Timh")))
        rows.set_value(QStringLiteral("Timh"), 0.0);
}

double Calculations::customer_vat_rate(double arxiko, int foros_)
{
    Dataset& fpa = dbs_[datasets::fpa];
    if (!fpa.active())
        fpa.open();
    // A rate without a reduced variant (Meivmeno negative) applies as it is.
    const auto has_reduced_variant = [&] { return fpa.as_integer(QStringLiteral("Meivmeno")) >= 0; };
    if (foros_ == 2) {
        // Exempt customers pay the 0 % rate, where the table has one.
        if (fpa.locate(QStringLiteral("Fpa"), 0.0) && has_reduced_variant())
            return std::trunc(fpa.as_float(QStringLiteral("Fpa")));
        return arxiko;
    }
    if (foros_ == 1) {
        // Customers on reduced rates pay the reduced variant of the item's rate.
        if (fpa.locate(QStringLiteral("Fpa"), arxiko) && has_reduced_variant())
            return fpa.as_float(QStringLiteral("meivmeno_"));
        return arxiko;
    }
    return arxiko;
}

// ---- document totals ------------------------------------------------------------

std::optional<DocumentTotals> Calculations::sum_document(Dataset& pvlhseis, Dataset& grammes, bool forced_update)
{
    if (forced_update)
        prv_grammhedit = true;
    if (grammes.is_empty()) {
        // Only these three are cleared; the other totals of a document that lost
        // its lines keep what they had.
        pvlhseis.edit();
        pvlhseis.set_value(QStringLiteral("synolofpa_"), 0.0);
        pvlhseis.set_value(QStringLiteral("synolo_"), 0.0);
        pvlhseis.set_value(QStringLiteral("synoloposothtas_"), 0.0);
        return stored_totals(pvlhseis);
    }
    if (!prv_grammhedit)
        return std::nullopt;
    prv_grammhedit = false;

    const DocumentTotals totals = sum_lines(grammes);
    pvlhseis.edit();
    for (const auto& [member, field] : total_fields)
        pvlhseis.set_value(QLatin1String(field), totals.*member);
    return totals;
}

DocumentTotals Calculations::sum_lines(Dataset& grammes)
{
    // A line being typed is stored by the walk and a new empty one started after
    // it, so that the user goes on where they were.
    const bool inserting = grammes.state() == DatasetState::Insert;
    const bool editing = grammes.state() == DatasetState::Edit;
    const Dataset::Bookmark mark = grammes.bookmark();
    const int place = grammes.rec_no();  // a line in edit mode has no bookmark yet

    // Product combinations: document types that print only the combination's
    // header (2) or only its parts (3) count only those lines.
    const int related = dbs_[datasets::eidhpar].as_integer(QStringLiteral("related_products"));
    DocumentTotals t;
    for (grammes.first(); !grammes.eof(); grammes.next()) {
        // The line's values as they stand now: price mode and movements may have
        // changed since it was read.
        grammes.calculate_fields();
        const int type = grammes.as_integer(QStringLiteral("type"));
        if (type >= 1 && ((related == 2 && type != 1) || (related == 3 && type != 2)))
            continue;
        if (IsBlank(grammes.as_string(QStringLiteral("KvdikosEidoys")) + grammes.as_string(QStringLiteral("Eidos"))
                    + grammes.as_string(QStringLiteral("PerigrafhEidoys"))))
            continue;
        const double synolo = grammes.as_float(QStringLiteral("synolo_"));
        const double posothta = grammes.as_float(QStringLiteral("Posothta"));
        const int monada = grammes.as_integer(QStringLiteral("Monada"));
        t.synolo_ += grammes.as_float(QStringLiteral("synolomefpa_"));
        t.synolofpa_ += synolo;
        // Lines in charge units (shipping, payment costs) are charges, not quantities.
        if (monada < erp_first_charge_unit)
            t.synoloposothtas_ += posothta;
        else
            t.loipes_ += synolo;
        t.synolonpe_ += posothta * grammes.as_float(QStringLiteral("Timh"));
        t.ogkos_syn += grammes.as_float(QStringLiteral("ogkos_pos"));
        t.embado_syn += grammes.as_float(QStringLiteral("embado_pos"));
        t.baros_syn += grammes.as_float(QStringLiteral("baros_pos"));
        t.ajia_syn += grammes.as_float(QStringLiteral("ajia_pos"));
    }
    t.synolikopososto = t.synolonpe_ != 0 ? 100 - (100 * t.synolofpa_) / t.synolonpe_ : 0.0;

    if (mark != 0)
        grammes.goto_bookmark(mark);
    else if (editing && place >= 1 && place <= grammes.record_count())
        grammes.move_to(place - 1);
    if (inserting)
        grammes.append();
    return t;
}

}  // namespace qb
