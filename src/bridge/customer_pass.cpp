// The changed-customers page: one customer per record, found by its code or
// created, its tax office, profession and city found by name or added, its
// change recorded, and then other customers that duplicate it merged into it.
//
// Fields of a record: 1 code, 2 first name, 3 surname, 4 address, 5 postcode,
// 6 second part of the area, 7 city, 8 first part of the area, 9 phone,
// 10 mobile, 11 e-mail, 12 tax number, 13 tax office, 14 company name,
// 15 profession, 17 post-office box.

#include <QDateTime>

#include "bridge/shop_exchange.h"
#include "bridge/payload.h"
#include "bridge/shop_passes.h"
#include "calc/calculations.h"
#include "common/text_tools.h"
#include "data/dataset_names.h"
#include "data/data_module.h"

namespace qb {

CustomerPass::CustomerPass(DataModule& dbs, Calculations& calc, ShopExchange& bridge)
    : dbs_(dbs), calc_(calc), bridge_(bridge)
{
}

void CustomerPass::begin()
{
    widths_.clear();
    Database& db = dbs_.database();
    struct Table {
        const char* name;
        const char* name_field;
        NameMap<QString>& names;
        int& chars;
    };
    const Table tables[] = {{"epaggelmata", "Epaggelmata", epaggelmata_, epaggelmata_chars_},
                            {"doy", "Titlos", doy_, doy_chars_},
                            {"poleis", "Onomasia", poleis_, poleis_chars_}};
    for (const Table& t : tables) {
        Dataset& ds = dbs_[QLatin1String(t.name)];
        if (!ds.active())
            ds.open();
        t.chars = column_chars(db, QLatin1String(t.name), QLatin1String(t.name_field));
        t.names.clear();
        read_names(db, QLatin1String(t.name), QLatin1String(t.name_field),
                   [&](const QVariant& aa, const QVariant& name) { t.names.load(name.toString(), aa); });
    }
    bridge_.set_merged_codes({});
    merged_codes_.clear();
    // Read the customers once for the page's duplicate searches.
    if (bridge_.config().deleteduplicates)
        calc_.open_duplicate_index();
}

bool CustomerPass::record(const QString& line)
{
    const PayloadRecord r(line);
    const QString code = bridge_.normalise_shop_text(r.field(1));
    if (code.isEmpty())
        return false;
    const qsizetype map_before = merged_codes_.size();
    NameMap<QString>* const maps[] = {&doy_, &epaggelmata_, &poleis_};
    const char* const touched[] = {"pelates", "doy", "epaggelmata", "poleis", "genquery2", "history"};
    // Back to where the record started: before a repeated try and after a failure.
    auto forget_record = [&] {
        for (NameMap<QString>* m : maps)
            m->unit_abandoned();
        merged_codes_.resize(map_before);
        for (const char* name : touched)
            dbs_[QLatin1String(name)].cancel();
    };
    try {
        dbs_.database().unit_of_work([&] {
            forget_record();
            store(r, code);
        }, record_conflict_retries);
    } catch (...) {
        forget_record();
        rethrow_as_record_error(code, dbs_.database());
    }
    for (NameMap<QString>* m : maps)
        m->unit_committed();
    return true;
}

QVariant CustomerPass::lookup(NameMap<QString>& names, int width, const QString& table, const QString& name_field,
                              const QString& raw)
{
    const QString name = bridge_.normalise_shop_text(cut_to(raw, width));
    if (name.isEmpty())
        return {};
    return find_or_add(names, dbs_[table], name_field, name);
}

void CustomerPass::store(const PayloadRecord& r, const QString& code)
{
    const BridgeConfig& config = bridge_.config();
    auto k = [&](int field) { return bridge_.normalise_shop_text(r.field(field)); };
    Dataset& pelates = dbs_[datasets::pelates];
    auto set = [&](const char* field, const QVariant& value) {
        try {
            pelates.set_value(QLatin1String(field), value);
        } catch (const Dataset::Error& e) {
            throw RecordError(QLatin1String(field), value.toString(), QString::fromUtf8(e.what()));
        }
    };
    auto fill = [&](const char* field, const QVariant& value) {
        if (pelates.is_null(QLatin1String(field)))
            set(field, value);
    };

    if (dbs_.locate_text(pelates, QStringLiteral("Kvdikos"), '\'' + code + '\'')) {
        pelates.edit();
    } else {
        pelates.append();
        set("Kvdikos", code);
        set("Eidosp", config.sxeshpel);
    }

    // What the shop sends here it owns: an empty field empties the stored one.
    set("Onoma", k(2));
    set("Epiueto", k(3));
    set("Dieyuynsh", k(4));
    set("Tk", r.field(5));
    set("Perioxh", bridge_.normalise_shop_text(r.field(8) + ' ' + r.field(6)));
    set("Thlefvno", r.field(9));
    set("Kinhto", r.field(10));
    set("Email", AsciiLower(r.field(11)));
    // These the ERP's users keep up themselves: the shop only adds to them.
    for (const auto& [field, column] : {std::pair{12, "Afm"}, std::pair{14, "Epvnymia"}, std::pair{17, "Tu"}}) {
        const QString value = k(field);
        if (!value.isEmpty())
            set(column, value);
    }

    fill("Hmeromhnia", QDate::currentDate());
    fill("active", 1);
    fill("foros", config.vat_obl);
    fill("taxob", config.tax_obl);
    fill("Ypoloipo", 0.0);
    fill("no_loyalties", config.eshop_loyalties);
    set("modified", QDateTime::currentDateTime());

    // A name the shop leaves empty leaves the customer's tax office, profession or city alone.
    const QVariant doy = lookup(doy_, doy_chars_, QStringLiteral("doy"), QStringLiteral("Titlos"), r.field(13));
    if (doy.isValid())
        set("Doy", doy);
    const QVariant epaggelma = lookup(epaggelmata_, epaggelmata_chars_, QStringLiteral("epaggelmata"),
                                      QStringLiteral("Epaggelmata"), r.field(15));
    if (epaggelma.isValid())
        set("Epaggelma", epaggelma);
    const QVariant polh = lookup(poleis_, poleis_chars_, QStringLiteral("poleis"), QStringLiteral("Onomasia"), r.field(7));
    if (polh.isValid())
        set("Polh", polh);

    widths_.check(dbs_.database(), pelates);
    dbs_.save_change_history(pelates);
    if (pelates.state() == DatasetState::Browse)
        pelates.edit();
    pelates.post();

    if (config.deleteduplicates) {
        Dataset& genquery2 = dbs_[datasets::genquery2];
        genquery2.set_param(QStringLiteral("aa"), pelates.value(QStringLiteral("Aa")));
        genquery2.execute({QStringLiteral("select * from \"pelates\" where \"pelates\".\"Aa\"=:aa")});
        if (genquery2.record_count() > 0) {
            genquery2.first();
            merged_codes_ << calc_.merge_duplicate_customers(genquery2, config.only_in_related ? config.sxeshpel : QString())
                                 .codes;
        }
    }
}

void CustomerPass::end()
{
    calc_.close_duplicate_index();
    bridge_.set_merged_codes(merged_codes_);
}

}  // namespace qb
