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

QString neaepvnymia(const QString& epv, const QString& ono, const QString& epi, bool all_)
{
    const QString person = IsBlank(ono) ? epi : ono + QLatin1Char(' ') + epi;
    if (IsBlank(epv))
        return person;
    return all_ ? epv + QStringLiteral(" - ") + person : epv;
}

DisplayFields::DisplayFields(DataModule& dbs) : dbs_(dbs)
{
    const auto attach = [&](const char* name, void (DisplayFields::*handler)(Dataset&)) {
        dbs_[QLatin1String(name)].on_calc_fields = [this, handler](Dataset& d) { (this->*handler)(d); };
    };
    attach("pelates", &DisplayFields::pelatesCalcFields);
    attach("pvlhseis", &DisplayFields::pvlhseisCalcFields);
    attach("apouhkh", &DisplayFields::apouhkhCalcFields);
    attach("kinhseis", &DisplayFields::kinhseisCalcFields);
    attach("ekptvseisgrammes", &DisplayFields::ekptvseisgrammesCalcFields);
    attach("tameia", &DisplayFields::tameiaCalcFields);
    attach("times", &DisplayFields::timesCalcFields);
    attach("biblio", &DisplayFields::biblioCalcFields);
    attach("sxeseis", &DisplayFields::sxeseisCalcFields);
}

DisplayFields::~DisplayFields()
{
    for (const char* name : {"pelates", "pvlhseis", "apouhkh", "kinhseis", "ekptvseisgrammes", "tameia", "times",
                             "biblio", "sxeseis"})
        if (Dataset* ds = dbs_.dataset(QLatin1String(name)))
            ds->on_calc_fields = nullptr;
}

void DisplayFields::pelatesCalcFields(Dataset& DataSet)
{
    DataSet.set_value(QStringLiteral("epvnymia_nea"),
                      neaepvnymia(DataSet.as_string(QStringLiteral("Epvnymia")), DataSet.as_string(QStringLiteral("Onoma")),
                                  DataSet.as_string(QStringLiteral("Epiueto")), false));
}

void DisplayFields::pvlhseisCalcFields(Dataset& DataSet)
{
    // The customer, the delivery recipient and the assignor: each party's name
    // look-up shows its display name instead.
    struct Party {
        const char* prefix;
        const char* phone;
        const char* mobile;
    };
    static const Party parties[] = {
        {"_", "_thlefwno", "_kinhto"},
        {"p_", "p_thlefvno", "p_kinhto"},
        {"s_", "s_thlefvno", "s_kinhto"},
    };
    for (const Party& p : parties) {
        const QString prefix = QLatin1String(p.prefix);
        const QString name = neaepvnymia(DataSet.as_string(prefix + QStringLiteral("epvnymia")),
                                         DataSet.as_string(prefix + QStringLiteral("onoma")),
                                         DataSet.as_string(prefix + QStringLiteral("epiueto")), false);
        DataSet.set_value(prefix + QStringLiteral("epvnymia"), name);
        DataSet.set_value(prefix + QStringLiteral("thlkin"),
                          phone_list(DataSet.as_string(QLatin1String(p.phone)), DataSet.as_string(QLatin1String(p.mobile))));
    }
}

void DisplayFields::apouhkhCalcFields(Dataset& DataSet)
{
    const double r = DataSet.as_float(QStringLiteral("fpaT"));
    const double L = DataSet.as_float(QStringLiteral("Lianikh"));
    const double S = DataSet.as_float(QStringLiteral("Timh_s"));
    const double mefpa = (r / 100 + 1) * L;
    DataSet.set_value(QStringLiteral("mefpa_"), mefpa);
    DataSet.set_value(QStringLiteral("fpa_"), mefpa - L);
    DataSet.set_value(QStringLiteral("mefpa_s"), (r / 100 + 1) * S);
    DataSet.set_value(QStringLiteral("fpap_"), r / 100 * S);
    if (L != 0)
        DataSet.set_value(QStringLiteral("diafora"), 100 - (S * 100) / L);
    if (DataSet.is_null(QStringLiteral("Lianikh"))) {
        DataSet.set_value(QStringLiteral("kerdos_"), 0.0);
        DataSet.set_value(QStringLiteral("posostokerdous_"), 0.0);
    }
}

void DisplayFields::kinhseisCalcFields(Dataset& DataSet)
{
    // Movements are shown under their line: the line's quantity scales them.
    const double q = dbs_[datasets::grammes].as_float(QStringLiteral("Posothta"));
    const double posothta = DataSet.as_float(QStringLiteral("posothta"));
    const double quantity = DataSet.as_float(QStringLiteral("quantity"));
    if (posothta != 0)
        DataSet.set_value(QStringLiteral("quantity1"), q / posothta);
    if (quantity != 0)
        DataSet.set_value(QStringLiteral("quantity2"), q / quantity);
    DataSet.set_value(QStringLiteral("ogkos_pos"), DataSet.as_float(QStringLiteral("Ogkos")) * q);
    DataSet.set_value(QStringLiteral("embado_pos"), q * DataSet.as_float(QStringLiteral("Embado")));
    DataSet.set_value(QStringLiteral("baros_pos"), q * DataSet.as_float(QStringLiteral("Baros")));
    DataSet.set_value(QStringLiteral("ajia_pos"), q * DataSet.as_float(QStringLiteral("Ajia")));
}

void DisplayFields::ekptvseisgrammesCalcFields(Dataset& DataSet)
{
    // A price-list line is shown against the item in view: its purchase price for
    // lines on purchase prices (fixed 2), its sales price otherwise.
    const Dataset& apouhkh = dbs_[datasets::apouhkh];
    const int fixed = DataSet.as_integer(QStringLiteral("fixed"));
    const double B = apouhkh.as_float(fixed == 2 ? QStringLiteral("Timh_s") : QStringLiteral("Lianikh"));
    const double r = apouhkh.as_float(QStringLiteral("fpaT"));
    const double poso = DataSet.as_float(QStringLiteral("Poso"));
    if (fixed == 1) {
        DataSet.set_value(QStringLiteral("telikoprofpa_"), poso);
        DataSet.set_value(QStringLiteral("telikomefpa_"), poso + poso * r / 100);
        return;
    }
    if (!DataSet.is_null(QStringLiteral("Poso"))) {
        DataSet.set_value(QStringLiteral("telikoprofpa_"), poso + B);
        DataSet.set_value(QStringLiteral("telikomefpa_"), (B + poso) + (poso + B) * r / 100);
    }
    // A percentage wins over an amount.
    if (!DataSet.is_null(QStringLiteral("Pososto"))) {
        const double N = B + B * DataSet.as_float(QStringLiteral("Pososto")) / 100;
        DataSet.set_value(QStringLiteral("telikoprofpa_"), N);
        DataSet.set_value(QStringLiteral("telikomefpa_"), N + N * r / 100);
    }
}

void DisplayFields::tameiaCalcFields(Dataset& DataSet)
{
    DataSet.set_value(QStringLiteral("set_"),
                      DataSet.as_string(QStringLiteral("Aa")) + QLatin1Char('|') + DataSet.as_string(QStringLiteral("sxetiko")));
}

void DisplayFields::timesCalcFields(Dataset& DataSet)
{
    // Analysis rows put the surname first, unlike the customer display name.
    const QString epvnymia = DataSet.as_string(QStringLiteral("epvnymia"));
    DataSet.set_value(QStringLiteral("epvnymia_"),
                      !IsBlank(epvnymia) ? epvnymia
                                         : DataSet.as_string(QStringLiteral("epiueto")) + QLatin1Char(' ')
                                               + DataSet.as_string(QStringLiteral("onoma")));
}

void DisplayFields::biblioCalcFields(Dataset& DataSet)
{
    DataSet.set_value(QStringLiteral("kerdh1"),
                      DataSet.as_float(QStringLiteral("Esoda1")) - DataSet.as_float(QStringLiteral("Ejoda1")));
    DataSet.set_value(QStringLiteral("kerdh2"),
                      DataSet.as_float(QStringLiteral("Esoda2")) - DataSet.as_float(QStringLiteral("Ejoda2")));
}

void DisplayFields::sxeseisCalcFields(Dataset& DataSet)
{
    sxeseis_tag = std::max(sxeseis_tag, static_cast<int>(DataSet.display_text(QStringLiteral("Perigrafh")).size()));
}

}  // namespace qb
