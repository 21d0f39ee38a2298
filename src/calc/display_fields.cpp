/*
 * Computes display-only values for nine datasets of the data module. The constructor installs one
 * member handler per dataset as that dataset's on_calc_fields callback. Each handler reads the
 * current row and writes derived fields back with set_value. The movement and price-list handlers
 * also read the current row of another dataset, so their results depend on where that dataset
 * stands.
 */
#include "calc/display_fields.h"

#include <algorithm>

#include "common/text_tools.h"
#include "data/dataset_names.h"
#include "data/data_module.h"

namespace qb {
namespace {

// Phone and mobile as one text: both joined by ",", or whichever is there.
QString phone_list(const QString& phone, const QString& mobile)
{
    if (!IsBlank(phone) && !IsBlank(mobile))
        return phone + QLatin1Char(',') + mobile;
    if (!IsBlank(phone))
        return phone;
    if (!IsBlank(mobile))
        return mobile;
    return QString();
}

}  // namespace

QString customer_display_name(const QString& epv, const QString& ono, const QString& epi, bool all_)
{
    // With no first name the person is the surname alone, with no leading space. For example, epv
    // "ACME", ono "Ann" and epi "Lee" give "ACME", or "ACME - Ann Lee" with all_.
    const QString person = IsBlank(ono) ? epi : ono + QLatin1Char(' ') + epi;
    if (IsBlank(epv))
        return person;
    return all_ ? epv + QStringLiteral(" - ") + person : epv;
}

DisplayFields::DisplayFields(DataModule& dbs) : dbs_(dbs)
{
    // Each callback captures this, so every name attached here must also be cleared in the
    // destructor.
    const auto attach = [&](const char* name, void (DisplayFields::*handler)(Dataset&)) {
        dbs_[QLatin1String(name)].on_calc_fields = [this, handler](Dataset& d) { (this->*handler)(d); };
    };
    attach("pelates", &DisplayFields::customer_fields);
    attach("pvlhseis", &DisplayFields::document_fields);
    attach("apouhkh", &DisplayFields::item_fields);
    attach("kinhseis", &DisplayFields::movement_fields);
    attach("ekptvseisgrammes", &DisplayFields::discount_line_fields);
    attach("tameia", &DisplayFields::cash_desk_fields);
    attach("times", &DisplayFields::analysis_line_fields);
    attach("biblio", &DisplayFields::ledger_fields);
    attach("sxeseis", &DisplayFields::relation_fields);
}

DisplayFields::~DisplayFields()
{
    // dataset() yields a pointer, and a null one is skipped.
    for (const char* name : {"pelates", "pvlhseis", "apouhkh", "kinhseis", "ekptvseisgrammes", "tameia", "times",
                             "biblio", "sxeseis"})
        if (Dataset* ds = dbs_.dataset(QLatin1String(name)))
            ds->on_calc_fields = nullptr;
}

void DisplayFields::customer_fields(Dataset& rows)
{
    rows.set_value(QStringLiteral("epvnymia_nea"),
                      customer_display_name(rows.as_string(QStringLiteral("Epvnymia")), rows.as_string(QStringLiteral("Onoma")),
                                  rows.as_string(QStringLiteral("Epiueto")), false));
}

void DisplayFields::document_fields(Dataset& rows)
{
    // The customer, the delivery recipient and the assignor: each party's name
    // look-up shows its display name instead.
    struct Party {
        const char* prefix;
        const char* phone;
        const char* mobile;
    };
    // Each prefix builds one party's three name columns. The phone and mobile columns are given in
    // full rather than built from the prefix.
    static const Party parties[] = {
        {"_", "_thlefwno", "_kinhto"},
        {"p_", "p_thlefvno", "p_kinhto"},
        {"s_", "s_thlefvno", "s_kinhto"},
    };
    for (const Party& p : parties) {
        const QString prefix = QLatin1String(p.prefix);
        const QString name = customer_display_name(rows.as_string(prefix + QStringLiteral("epvnymia")),
                                         rows.as_string(prefix + QStringLiteral("onoma")),
                                         rows.as_string(prefix + QStringLiteral("epiueto")), false);
        // Overwrites the company-name field in place. When a company name is present it is written
        // back unchanged, and only a blank one becomes first name and surname.
        rows.set_value(prefix + QStringLiteral("epvnymia"), name);
        rows.set_value(prefix + QStringLiteral("thlkin"),
                          phone_list(rows.as_string(QLatin1String(p.phone)), rows.as_string(QLatin1String(p.mobile))));
    }
}

void DisplayFields::item_fields(Dataset& rows)
{
    const double r = rows.as_float(QStringLiteral("fpaT"));
    const double L = rows.as_float(QStringLiteral("Lianikh"));
    const double S = rows.as_float(QStringLiteral("Timh_s"));
    // For example, fpaT 24, Lianikh 10 and Timh_s 8 give mefpa_ 12.4, fpa_ 2.4, mefpa_s 9.92,
    // fpap_ 1.92 and diafora 100 - 80 = 20.
    const double mefpa = (r / 100 + 1) * L;
    rows.set_value(QStringLiteral("mefpa_"), mefpa);
    rows.set_value(QStringLiteral("fpa_"), mefpa - L);
    rows.set_value(QStringLiteral("mefpa_s"), (r / 100 + 1) * S);
    rows.set_value(QStringLiteral("fpap_"), r / 100 * S);
    if (L != 0)
        rows.set_value(QStringLiteral("diafora"), 100 - (S * 100) / L);
    // kerdos_ and posostokerdous_ are written only when the retail price is null.
    if (rows.is_null(QStringLiteral("Lianikh"))) {
        rows.set_value(QStringLiteral("kerdos_"), 0.0);
        rows.set_value(QStringLiteral("posostokerdous_"), 0.0);
    }
}

void DisplayFields::movement_fields(Dataset& rows)
{
    // Movements are shown under their line: the line's quantity scales them.
    const double q = dbs_[datasets::grammes].as_float(QStringLiteral("Posothta"));
    const double posothta = rows.as_float(QStringLiteral("posothta"));
    const double quantity = rows.as_float(QStringLiteral("quantity"));
    // Each division is skipped when its divisor is 0, leaving that field unwritten. For example,
    // Posothta 4 on the line and posothta 2 give quantity1 2.
    if (posothta != 0)
        rows.set_value(QStringLiteral("quantity1"), q / posothta);
    if (quantity != 0)
        rows.set_value(QStringLiteral("quantity2"), q / quantity);
    rows.set_value(QStringLiteral("ogkos_pos"), rows.as_float(QStringLiteral("Ogkos")) * q);
    rows.set_value(QStringLiteral("embado_pos"), q * rows.as_float(QStringLiteral("Embado")));
    rows.set_value(QStringLiteral("baros_pos"), q * rows.as_float(QStringLiteral("Baros")));
    rows.set_value(QStringLiteral("ajia_pos"), q * rows.as_float(QStringLiteral("Ajia")));
}

void DisplayFields::discount_line_fields(Dataset& rows)
{
    // A price-list line is shown against the item in view: its purchase price for
    // lines on purchase prices (fixed 2), its sales price otherwise.
    const Dataset& apouhkh = dbs_[datasets::apouhkh];
    const int fixed = rows.as_integer(QStringLiteral("fixed"));
    // fixed 1 ignores this base and takes Poso as the final price before VAT.
    const double B = apouhkh.as_float(fixed == 2 ? QStringLiteral("Timh_s") : QStringLiteral("Lianikh"));
    const double r = apouhkh.as_float(QStringLiteral("fpaT"));
    const double poso = rows.as_float(QStringLiteral("Poso"));
    if (fixed == 1) {
        rows.set_value(QStringLiteral("telikoprofpa_"), poso);
        rows.set_value(QStringLiteral("telikomefpa_"), poso + poso * r / 100);
        return;
    }
    // Otherwise Poso is added to the base: B 10, Poso -1 and fpaT 24 give 9 and 11.16.
    if (!rows.is_null(QStringLiteral("Poso"))) {
        rows.set_value(QStringLiteral("telikoprofpa_"), poso + B);
        rows.set_value(QStringLiteral("telikomefpa_"), (B + poso) + (poso + B) * r / 100);
    }
    // A percentage wins over an amount.
    if (!rows.is_null(QStringLiteral("Pososto"))) {
        // This runs after the amount branch and overwrites it: B 10, Pososto 20 and fpaT 24 give N
        // 12 and 14.88.
        const double N = B + B * rows.as_float(QStringLiteral("Pososto")) / 100;
        rows.set_value(QStringLiteral("telikoprofpa_"), N);
        rows.set_value(QStringLiteral("telikomefpa_"), N + N * r / 100);
    }
}

void DisplayFields::cash_desk_fields(Dataset& rows)
{
    rows.set_value(QStringLiteral("set_"),
                      rows.as_string(QStringLiteral("Aa")) + QLatin1Char('|') + rows.as_string(QStringLiteral("sxetiko")));
}

void DisplayFields::analysis_line_fields(Dataset& rows)
{
    // Analysis rows put the surname first, unlike the customer display name.
    const QString epvnymia = rows.as_string(QStringLiteral("epvnymia"));
    // Falls back to surname, space, first name, keeping the space even when a part is blank.
    rows.set_value(QStringLiteral("epvnymia_"),
                      !IsBlank(epvnymia) ? epvnymia
                                         : rows.as_string(QStringLiteral("epiueto")) + QLatin1Char(' ')
                                               + rows.as_string(QStringLiteral("onoma")));
}

void DisplayFields::ledger_fields(Dataset& rows)
{
    rows.set_value(QStringLiteral("kerdh1"),
                      rows.as_float(QStringLiteral("Esoda1")) - rows.as_float(QStringLiteral("Ejoda1")));
    rows.set_value(QStringLiteral("kerdh2"),
                      rows.as_float(QStringLiteral("Esoda2")) - rows.as_float(QStringLiteral("Ejoda2")));
}

void DisplayFields::relation_fields(Dataset& rows)
{
    // Measures the displayed text, not the stored value.
    sxeseis_tag = std::max(sxeseis_tag, static_cast<int>(rows.display_text(QStringLiteral("Perigrafh")).size()));
}

}  // namespace qb
