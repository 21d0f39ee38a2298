// The changed-products page: one stock item per record, found by its code or
// by a barcode, or created. Fields of a record: 1 item code (and "|" purchase
// code), 2 description, 3 notes and custom fields ("\n" between lines),
// 4 VAT percent, 5 retail price and up to four "list:price" entries joined by
// "|", 6 purchase price, 8 unit, 9 category, 10 photograph, 11 web address,
// 13 weight, 14 active flag.
//
// The VAT, price, unit and category steps trap their own errors (location
// codes 250, 265, 283, 299): a bad value there costs that step only.

#include <QDateTime>

#include "bridge/shop_exchange.h"
#include "bridge/payload.h"
#include "bridge/shop_passes.h"
#include "common/errors.h"
#include "common/number_tools.h"
#include "common/text_tools.h"
#include "data/dataset_names.h"
#include "data/schema.h"
#include "data/data_module.h"
#include "data/sql_text.h"

namespace qb {
namespace {


constexpr int max_price_lists = 4;
constexpr int custom_columns = 20;

// Lines of the notes field, cut at CR; a CR at the very end adds no empty line.
QStringList note_lines(const QString& notes)
{
    QStringList lines = notes.split('\r');
    if (lines.size() > 1 && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

}  // namespace

ProductPass::ProductPass(DataModule& dbs, ShopExchange& bridge) : dbs_(dbs), bridge_(bridge) {}

void ProductPass::begin()
{
    widths_.clear();
    Database& db = dbs_.database();

    // The datasets take the rows added here; names are matched against the tables.
    for (const char* name : {"monades", "omades", "fpa"}) {
        Dataset& ds = dbs_[QLatin1String(name)];
        if (!ds.active())
            ds.open();
    }
    monades_chars_ = column_chars(db, QStringLiteral("monades"), QStringLiteral("Monades"));
    omades_chars_ = column_chars(db, QStringLiteral("omades"), QStringLiteral("Omada"));
    monades_.clear();
    omades_.clear();
    fpa_.clear();
    read_names(db, QStringLiteral("monades"), QStringLiteral("Monades"),
               [&](const QVariant& aa, const QVariant& name) { monades_.load(name.toString(), aa); });
    read_names(db, QStringLiteral("omades"), QStringLiteral("Omada"),
               [&](const QVariant& aa, const QVariant& name) { omades_.load(name.toString(), aa); });
    read_names(db, QStringLiteral("fpa"), QStringLiteral("Fpa"),
               [&](const QVariant& aa, const QVariant& rate) { fpa_.load(rate.toDouble(), aa); });

    // Custom fields the ERP's users defined since the last pass count too.
    Dataset& pedia = dbs_[datasets::apouhkh_pedia];
    pedia.close();
    pedia.open();
    custom_fields_.clear();
    for (int row = 0; row < pedia.record_count(); ++row) {
        const QString title = pedia.row_value(row, pedia.field_index(QStringLiteral("Titlos"))).toString();
        if (title.isEmpty())
            continue;
        QString name = title;
        name.replace(' ', '_');
        custom_fields_.push_back({pedia.row_value(row, pedia.field_index(QStringLiteral("Aa"))).toInt(),
                                  AsciiLower(name)});
    }

    Dataset& item = dbs_[datasets::apouhkh];
    if (!item.active())
        item.open();
}

bool ProductPass::record(const QString& line)
{
    const PayloadRecord r(line);
    const QString code = bridge_.normalise_shop_text(ExtractField(r.field(1), 1, '|'));
    if (code.isEmpty())
        return false;
    const char* const touched[] = {"apouhkh", "fpa", "monades", "omades", "history"};
    auto forget_record = [&] {
        monades_.unit_abandoned();
        omades_.unit_abandoned();
        fpa_.unit_abandoned();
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
    monades_.unit_committed();
    omades_.unit_committed();
    fpa_.unit_committed();
    return true;
}

void ProductPass::end()
{
    dbs_[datasets::apouhkh].close();
}

double ProductPass::net_of(double price, double vat) const
{
    return bridge_.config().ekswmefpa ? price * 100 / (100 + vat) : price;
}

namespace {

// A value the item's column refuses fails the record, naming the column.
void set_field(Dataset& item, const QString& field, const QVariant& value)
{
    try {
        item.set_value(field, value);
    } catch (const Dataset::Error& e) {
        throw RecordError(field, value.toString(), QString::fromUtf8(e.what()));
    }
}

// A number of the record outside the trapped steps: one the shop wrote so that
// it has no certain meaning fails the record, naming the field.
double shop_number(const QString& value, const char* field)
{
    try {
        return ParseDecimal(value);
    } catch (const ConversionError& e) {
        throw RecordError(QLatin1String(field), value, QString::fromUtf8(e.what()));
    }
}

// A number inside a trapped step: its log line names the item and the field.
double step_number(const QString& value, const QString& code, const char* field)
{
    try {
        return ParseDecimal(value);
    } catch (const ConversionError& e) {
        throw std::runtime_error(
            QStringLiteral("item %1: field %2: %3").arg(code, QLatin1String(field), QString::fromUtf8(e.what())).toStdString());
    }
}

// Only where the item has nothing yet.
void fill_field(Dataset& item, const QString& field, const QVariant& value)
{
    if (item.is_null(field))
        set_field(item, field, value);
}

}  // namespace

void ProductPass::store(const PayloadRecord& r, const QString& code)
{
    Dataset& item = find_or_start_item(code);
    take_texts(item, r);
    const double vat = take_vat_of(item, r, code);
    // Without setprice the price fields are never read, whatever they hold.
    if (bridge_.config().setprice)
        take_prices_of(item, r, vat, code);
    take_unit(item, r);
    if (bridge_.config().force_replace_categories)
        take_group(item, r);
    fill_defaults(item, r);
    widths_.check(dbs_.database(), item);
    dbs_.save_change_history(item);
    if (item.state() == DatasetState::Browse)
        item.edit();
    item.post();
}

Dataset& ProductPass::find_or_start_item(const QString& code)
{
    Dataset& item = dbs_[datasets::apouhkh];
    // By code whatever the case of its Latin letters, or by one of its barcodes.
    // As the columns store it: a character their set lacks could not even be compared.
    Database& db = dbs_.database();
    const CodeMatch match =
        MatchIgnoringApostrophes(QStringLiteral("upper(\"apouhkh\".\"Kvdikos\")"), QStringLiteral("code"),
                                 AsciiUpper(db.storable_text(QStringLiteral("apouhkh"), QStringLiteral("Kvdikos"), code)));
    item.set_param(QStringLiteral("code"), match.value);
    item.set_param(QStringLiteral("barcode"), db.storable_text(QStringLiteral("barcodes"), QStringLiteral("barcode"), code));
    item.execute({
        QStringLiteral("select * from \"apouhkh\""),
        QStringLiteral("where ") + match.condition,
        QStringLiteral("or \"apouhkh\".\"Aa\" ="),
        QStringLiteral("(select first 1 bc.\"product_id\" from \"barcodes\" bc where bc.\"barcode\"=:barcode)"),
    });
    if (item.record_count() > 0) {
        item.first();
        item.edit();
    } else {
        item.append();
        set_field(item, QStringLiteral("Kvdikos"), code);
    }
    return item;
}

void ProductPass::take_texts(Dataset& item, const PayloadRecord& r)
{
    // The purchase code is the ERP user's once set.
    if (item.as_string(QStringLiteral("Kvdikos_s")).isEmpty())
        set_field(item, QStringLiteral("Kvdikos_s"), bridge_.normalise_shop_text(ExtractField(r.field(1), 2, '|')));
    if (const QString description = bridge_.normalise_shop_text(r.field(2)); !description.isEmpty())
        set_field(item, QStringLiteral("Perigrafh"), description);
    take_notes(item, r.field(3));
    if (const QString url = r.field(11); !url.isEmpty())
        set_field(item, QStringLiteral("Url"), url);
    if (const QString photo = r.field(10); !photo.isEmpty())
        set_field(item, QStringLiteral("Fvtografia"), photo);
    if (const QString weight = r.field(13); !weight.isEmpty())
        set_field(item, QStringLiteral("Baros"), shop_number(weight, "13 weight"));
    set_field(item, QStringLiteral("modified"), QDateTime::currentDateTime());
}

double ProductPass::take_vat_of(Dataset& item, const PayloadRecord& r, const QString& code)
{
    // Prices come VAT-inclusive from most shops; without a usable rate in the
    // record the item's own rate divides them.
    double vat = item.as_float(QStringLiteral("fpaT"));
    const QString field4 = r.field(4);
    if (!field4.isEmpty())
        trapped_step(dbs_, LogCode::product_vat, [&] {
            const double rate = step_number(field4, code, "4 vat");
            if (rate < 0)
                throw ConversionError(QStringLiteral("item %1: field 4 vat: a VAT rate cannot be negative").arg(code), field4);
            take_vat(item, rate);
            vat = rate;
        }, &dbs_[datasets::fpa]);
    return vat;
}

void ProductPass::take_prices_of(Dataset& item, const PayloadRecord& r, double vat, const QString& code)
{
    trapped_step(dbs_, LogCode::product_prices, [&] { take_prices(item, r.field(5), vat, code); });
    trapped_step(dbs_, LogCode::product_prices, [&] {
        if (const QString purchase = r.field(6); !purchase.isEmpty())
            set_field(item, QStringLiteral("Timh_s"), net_of(step_number(purchase, code, "6 purchase price"), vat));
    });
}

void ProductPass::take_unit(Dataset& item, const PayloadRecord& r)
{
    const QString& defaultmonada = bridge_.config().defaultmonada;
    trapped_step(dbs_, LogCode::product_unit, [&] {
        const QString unit = bridge_.normalise_shop_text(cut_to(r.field(8), monades_chars_));
        // Without a default unit configured, a record without one must not wipe the item's.
        if (unit.isEmpty()) {
            if (!IsBlank(defaultmonada))
                set_field(item, QStringLiteral("Monada"), defaultmonada);
        } else
            set_field(item, QStringLiteral("Monada"),
                      find_or_add(monades_, dbs_[datasets::monades], QStringLiteral("Monades"), unit));
    }, &dbs_[datasets::monades]);
}

void ProductPass::take_group(Dataset& item, const PayloadRecord& r)
{
    const BridgeConfig& config = bridge_.config();
    trapped_step(dbs_, LogCode::product_group, [&] {
        const QString group = bridge_.normalise_shop_text(cut_to(r.field(9), omades_chars_));
        if (group.isEmpty())
            return;
        set_field(item, QStringLiteral("Omada"),
                  find_or_add(omades_, dbs_[datasets::omades], QStringLiteral("Omada"), config.catprefix + group,
                              [&](Dataset& omades) { omades.set_value(QStringLiteral("Kathgoria"), config.eshop_cat); }));
    }, &dbs_[datasets::omades]);
}

void ProductPass::fill_defaults(Dataset& item, const PayloadRecord& r)
{
    const QDate today = QDate::currentDate();
    set_field(item, QStringLiteral("Hmeromhnia"), today);
    set_field(item, QStringLiteral("internet"), 1);
    fill_field(item, QStringLiteral("Eggrafh"), today);
    for (const char* field : {"Esoda", "Ejoda", "Pvlhseis", "Diauesimothta", "posostokerdoys", "posokerdoys",
                              "minquantity", "Timh_s"})
        fill_field(item, QLatin1String(field), 0.0);
    // Charge and service units have a colour of their own on the ERP's keyboard.
    fill_field(item, QStringLiteral("color"),
               dbs_.virtual_keyboard_colors[item.as_integer(QStringLiteral("Monada")) < erp_first_charge_unit ? 2 : 3]);
    if (const QString active = r.field(14); !active.isEmpty()) {
        // A yes/no flag; anything else would switch the item on or off by accident.
        const QString flag = active.trimmed();
        if (flag != QLatin1String("0") && flag != QLatin1String("1"))
            throw RecordError(QStringLiteral("14 active"), active, QStringLiteral("not a yes/no flag (1 or 0)"));
        set_field(item, QStringLiteral("active"), flag.toInt());
    }
    fill_field(item, QStringLiteral("active"), 1);
    fill_field(item, QStringLiteral("scale"), 0);
}

// Field 3 holds the notes and the custom fields: a line "Name:value" fills the
// custom field titled Name (blanks written as "_", Latin letters in any case),
// every other line is notes text.
void ProductPass::take_notes(Dataset& item, const QString& field3)
{
    QString notes = field3;
    notes.replace(QStringLiteral("\\n"), QStringLiteral("\r"));
    if (notes.isEmpty())
        return;
    const QStringList lines = note_lines(notes);
    for (const CustomField& f : custom_fields_) {
        for (const QString& line : lines) {
            const qsizetype colon = line.indexOf(':');
            if (colon < 0 || AsciiLower(line.left(colon)) != f.name)
                continue;
            const QString value = ExtractField(line, 2, ':');
            if (!value.isEmpty() && f.number >= 1 && f.number <= custom_columns)
                item.set_value(QStringLiteral("custom%1").arg(f.number), value);
            break;
        }
    }
    QString text;
    for (const QString& line : lines)
        if (!line.contains(':'))
            text += line + '\r';

    // Notes the ERP's users added stay unless the shop's text carries them on.
    const QString stored = item.as_string(QStringLiteral("Shmeivseis"));
    if (bridge_.config().force_replace_notes || stored.isEmpty()) {
        item.set_value(QStringLiteral("Shmeivseis"), text);
    } else if (stored.size() < text.size()) {
        QString added = text;
        if (const qsizetype at = added.indexOf(stored); at >= 0)
            added.remove(at, stored.size());
        item.set_value(QStringLiteral("Shmeivseis"), stored + added);
    }
}

void ProductPass::take_vat(Dataset& item, double rate)
{
    item.set_value(QStringLiteral("fpaT"), rate);
    if (!fpa_.find(rate)) {
        Dataset& fpa = dbs_[datasets::fpa];
        fpa.append();
        fpa.set_value(QStringLiteral("Fpa"), rate);
        fpa.set_value(QStringLiteral("modified"), QDateTime::currentDateTime());
        fpa.post();
        fpa_.add(rate, fpa.value(QStringLiteral("Aa")));
    }
}

// Field 5: the retail price, then up to four "list:price" entries, "|" between them.
void ProductPass::take_prices(Dataset& item, const QString& field5, double vat, const QString& code)
{
    const QStringList parts = (field5 + '|').split('|');
    if (!parts.value(0).isEmpty())
        item.set_value(QStringLiteral("Lianikh"), net_of(step_number(parts.value(0), code, "5 prices"), vat));
    const QVariant item_aa = item.value(QStringLiteral("Aa"));
    for (int i = 1; i <= max_price_lists && !parts.value(i).isEmpty(); ++i)
        take_price_list(item_aa, parts.value(i), vat, code);
}

void ProductPass::take_price_list(const QVariant& item_aa, const QString& entry, double vat, const QString& code)
{
    const QString number = ExtractField(entry, 1, ':');
    bool ok = false;
    const int list = number.trimmed().toInt(&ok);
    if (!ok)
        throw ConversionError(QStringLiteral("item %1: field 5 prices: the price list is not a number").arg(code), number);
    const double price = net_of(step_number(ExtractField(entry, 2, ':'), code, "5 prices"), vat);
    const QDateTime now = QDateTime::currentDateTime();

    Database& db = dbs_.database();
    QVariant existing;
    db.with_transaction([&](fb::Transaction& tr) {
        db.run(tr, QStringLiteral("select first 1 \"Aa\" from \"ekptvseisgrammes\" where \"Ekptvseis\"=? and \"Eidos\"=?"),
               {list, item_aa}, [&](fb::Statement& st) { existing = st.value(0); }, QStringLiteral("ekptvseisgrammes"));
    }, QStringLiteral("ekptvseisgrammes"));
    // A fixed price for the item alone: no category or group of the list applies.
    const QVariant no_group;
    if (existing.isValid()) {
        db.exec(QStringLiteral("update \"ekptvseisgrammes\" set \"Eidos\"=?, \"Ekptvseis\"=?, \"Kathgoria\"=?, "
                               "\"Omada\"=?, \"modified\"=?, \"fixed\"=?, \"fixedprice\"=?, \"Poso\"=? where \"Aa\"=?"),
                {item_aa, list, no_group, no_group, now, 1, price, price, existing}, QStringLiteral("ekptvseisgrammes"));
    } else {
        const qint64 aa = db.next_sequence_value(QStringLiteral("gen_ekptvseisgrammes_id"));
        db.exec(QStringLiteral("insert into \"ekptvseisgrammes\" (\"Aa\", \"Eidos\", \"Ekptvseis\", \"Kathgoria\", "
                               "\"Omada\", \"modified\", \"fixed\", \"fixedprice\", \"Poso\") "
                               "values (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                {aa, item_aa, list, no_group, no_group, now, 1, price, price}, QStringLiteral("ekptvseisgrammes"));
    }
}

}  // namespace qb
