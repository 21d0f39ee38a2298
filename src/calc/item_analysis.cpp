// The item analysis behind the stock figures. The item table's available
// quantity, quantity sold, sales and purchase values are not kept up to date
// line by line; after each imported document they are worked out again from
// every dated document line of the item. One query lists the lines (kept in
// `times` for a window that shows them), a second sums them by the document
// kinds' sign rules with the first as its derived table. The item's lines are
// joined once per call: with nobody looking at `times` only the sums are asked
// for; with a window on it the sums are taken from the lines it was given.
//
// How a line counts: Xrevstiko 1 sends goods out (sales side), 0 takes them in
// (purchase side), 5 and 6 are further purchase- and sales-side kinds that count
// in values only; Emf_timvn 2 marks a credit document, whose quantities and
// values count negatively, and 0 and 3 documents carry no net value.

#include <limits>
#include <optional>

#include "calc/calculations.h"
#include "common/text_tools.h"
#include "data/dataset_names.h"
#include "data/data_module.h"

namespace qb {
namespace {

// The document lines of the item that count: dated inside the window, with an
// item code, of a document with a type. A document without a customer row (a
// guest's order, a code the ERP lacks) is a sale all the same.
const QStringList line_source{
    QStringLiteral(R"sql(from "grammes")sql"),
    QStringLiteral(R"sql(join "pvlhseis" on "grammes"."Aapar"="pvlhseis"."Aa")sql"),
    QStringLiteral(R"sql(join "eidhpar" on "eidhpar"."Aa"="pvlhseis"."Parastatiko")sql"),
    QStringLiteral(R"sql(left join "pelates" on "pelates"."Aa"="pvlhseis"."Kvdikospelath")sql"),
    QStringLiteral(R"sql(where)sql"),
    QStringLiteral(R"sql(("grammes"."Eidos"=:bashaa))sql"),
    QStringLiteral(R"sql(and ("grammes"."KvdikosEidoys"<>''))sql"),
    // Whole days: a document dated any time on the window's last day counts.
    QStringLiteral(R"sql(and (cast("pvlhseis"."Hmeromhnia" as date)>= :apo)sql"),
    QStringLiteral(R"sql(and cast("pvlhseis"."Hmeromhnia" as date)<= :ews))sql"),
};

// A line's quantity and net value after discount, negative on credit
// documents; documents of price modes 0 and 3 carry no net value.
const QString signed_quantity =
    QStringLiteral(R"sql((case "eidhpar"."Emf_timvn" when 2 then -1 else 1 end)*"Posothta" as "Posothta")sql");
const QString net_value = QStringLiteral(
    R"sql((case "eidhpar"."Emf_timvn" when 2 then -1 when 0 then 0 when 3 then 0 else 1 end)* ("Posothta"*("Timh"-(("Timh"*"grammes"."Ekptvsh")/100))) as sum1)sql");

// One row per document line of the item, with what a window shows of it. Every
// line joins one document, one type and one customer by their keys, so the rows
// need no grouping: a grouping by every column would give each line a group of
// its own, and sorting rows this wide for it (and for an ORDER BY) cost several
// times the whole query. The rows are put in date order on the client instead.
const QStringList detail_query = QStringList{
    QStringLiteral(R"sql(-- CALC ITEM's QUANTITY, SALES, PURCHASES)sql"),
    QStringLiteral(R"sql(select "Aapar", "pvlhseis"."Hmeromhnia", "pvlhseis"."Seira",)sql"),
    QStringLiteral(R"sql(-- quantity)sql"),
    QStringLiteral(R"sql((case when "eidhpar"."Xrevstiko"=0  then)sql"),
    QStringLiteral(R"sql((case when "eidhpar"."Emf_timvn"=2 then -1 else 1 end))sql"),
    QStringLiteral(R"sql(else 1 end ) *)sql"),
    QStringLiteral(R"sql((case when "eidhpar"."Xrevstiko"=1  then)sql"),
    QStringLiteral(R"sql((case when "eidhpar"."Emf_timvn"=2 then 1 else -1 end))sql"),
    QStringLiteral(R"sql(else 1 end ) *)sql"),
    QStringLiteral(R"sql((case "eidhpar"."Emf_timvn" when 2 then -1 else 1 end)*"Posothta" as "posothta2",)sql"),
    QStringLiteral(R"sql(--)sql"),
    QStringLiteral(R"sql((case "eidhpar"."Emf_timvn" when 2 then -1 when 0 then 0 when 3 then 0 else 1 end)*"Timh" as "Timh",)sql"),
    signed_quantity + QLatin1Char(','),
    QStringLiteral(R"sql("Ariumospar", "Xrevstiko", "Kvdikospelath", "eidhpar"."Aa", "pvlhseis"."Parastatiko", )sql"),
    QStringLiteral(R"sql("Eidos", "pelates"."Aa" "Aa_1", "pelates"."Epvnymia", "eidhpar"."Parastatiko" "Parastatiko_1", "Epiueto", "Onoma", )sql"),
    QStringLiteral(R"sql("Emf_timvn", "grammes"."Aa" "Aa_2",)sql"),
    QStringLiteral(R"sql((case "eidhpar"."Emf_timvn" when 2 then -1 when 0 then 0 else 1 end)*"grammes"."Ekptvsh" as "Ekptvsh",)sql"),
    net_value + QLatin1Char(','),
    QStringLiteral(R"sql((case "eidhpar"."Emf_timvn" when 2 then -1 when 0 then 0 when 3 then 0 else 1 end)* ("Timh"-(("Timh"*"grammes"."Ekptvsh")/100)) as kauarh,)sql"),
    QStringLiteral(R"sql(( select tam."Tameio" from "tameia" as tam where tam."Aa"="eidhpar"."Tameio") as tameio_ ,)sql"),
    QStringLiteral(R"sql((select "Lhjh" from "kinhseis" where "Grammh"="grammes"."Aa") as "Lhjh","fpa_")sql"),
    QStringLiteral(R"sql(,(select "Uesh" from "kinhseis" where "Grammh"="grammes"."Aa") as "Uesh")sql"),
    QStringLiteral(R"sql(,(case "eidhpar"."Emf_timvn" when 2 then -1 when 0 then 0 else 1 end)*)sql"),
    QStringLiteral(R"sql(((((("Timh"-(("Timh"*"grammes"."Ekptvsh")/100)) * "grammes"."fpa_"  / 100) +)sql"),
    QStringLiteral(R"sql((case "eidhpar"."Emf_timvn" when 3 then 0 else 1 end)*()sql"),
    QStringLiteral(R"sql("Timh"-(("Timh"*"grammes"."Ekptvsh")/100))))) as mefpaena)sql"),
    QStringLiteral(R"sql(,(case "eidhpar"."Emf_timvn" when 2 then -1 when 0 then 0 else 1 end)*)sql"),
    QStringLiteral(R"sql((("Posothta"*((("Timh"-(("Timh"*"grammes"."Ekptvsh")/100)) * "grammes"."fpa_"  / 100) +)sql"),
    QStringLiteral(R"sql((case "eidhpar"."Emf_timvn" when 3 then 0 else 1 end)*()sql"),
    QStringLiteral(R"sql("Timh"-(("Timh"*"grammes"."Ekptvsh")/100))))) as mefpa)sql"),
    QStringLiteral(R"sql(,"grammes"."KvdikosEidoys","pvlhseis"."deliverday")sql"),
} + line_source;

// The same lines with only what the sums read: the wide columns (names, the
// movement's and the cash desk's sub-selects) cost as much as the join itself.
const QStringList sum_source = QStringList{
    QStringLiteral(R"sql(select "Aapar", "Xrevstiko", "Emf_timvn",)sql"),
    signed_quantity + QLatin1Char(','),
    net_value,
} + line_source;

// Sales are goods out on ordinary documents plus goods back in on credit
// documents; purchases the other way round. Values follow the same rule, with
// kinds 5 and 6 added on the purchase and sales side.
const QStringList aggregate_head{
    QStringLiteral(R"sql(select)sql"),
    QStringLiteral(R"sql(count("Aapar") countall,)sql"),
    QStringLiteral(R"sql(sum(case when ("Xrevstiko"=0 and "Emf_timvn"=2) or ("Xrevstiko"=1 and "Emf_timvn"<>2) then "Posothta" else 0 end) pvlhseis_pos,)sql"),
    QStringLiteral(R"sql(sum(case when ("Xrevstiko"=0 and "Emf_timvn"<>2) or ("Xrevstiko"=1 and "Emf_timvn"=2) then "Posothta" else 0 end) agores_pos,)sql"),
    QStringLiteral(R"sql(sum(case when ("Emf_timvn"=1 and ("Xrevstiko"=0 or "Xrevstiko"=5)) or ("Emf_timvn"=2 and ("Xrevstiko"=1 or "Xrevstiko"=6)) then sum1 else 0 end) c_agores,)sql"),
    QStringLiteral(R"sql(sum(case when ("Emf_timvn"=1 and ("Xrevstiko"=1 or "Xrevstiko"=6)) or ("Emf_timvn"=2 and ("Xrevstiko"=0 or "Xrevstiko"=5)) then sum1 else 0 end) c_pvlhseis)sql"),
    QStringLiteral(R"sql(from ()sql"),
};

// The item's serial as the lines store it. Anything that is not one (an empty
// text, a text with letters) matches no line.
qint64 item_serial(const QString& bashaa)
{
    QString text = bashaa;
    text.remove(QLatin1Char(';'));
    if (IsBlank(text))
        return -1;
    bool ok = false;
    const qint64 serial = text.trimmed().toLongLong(&ok);
    if (!ok || serial < std::numeric_limits<qint32>::min() || serial > std::numeric_limits<qint32>::max())
        return -1;
    return serial;
}

QStringList aggregate_query()
{
    return aggregate_head + sum_source + QStringList{QStringLiteral(")")};
}

QVariant day_of(const QDateTime& moment)
{
    return moment.isValid() ? QVariant(moment.date()) : QVariant();
}

}  // namespace

ItemFigures Calculations::analyse_item(const QString& bashaa, int /*eis*/, int /*xrhsths_*/,
                                                  const QString& /*pelaths_*/)
{
    return analyse_item(bashaa, apo, ews);
}

ItemFigures Calculations::analyse_item(const QString& bashaa, const QDateTime& from, const QDateTime& until)
{
    // An analysis that fails leaves no earlier item's availability behind.
    summ_synolo_poso = 0;
    const qint64 item = item_serial(bashaa);
    const auto bind = [&](Dataset& query) {
        query.set_param(QStringLiteral("bashaa"), item);
        query.set_param(QStringLiteral("apo"), day_of(from));
        query.set_param(QStringLiteral("ews"), day_of(until));
    };

    ItemFigures figures;
    Dataset& times = dbs_[datasets::times];
    if (times.observed()) {
        times.sort_by(QStringLiteral("Hmeromhnia"));  // the lines in date order
        bind(times);
        times.execute(detail_query);
        figures = sum_detail_rows(times);
    } else {
        // Nobody shows the lines; an earlier item's must not wait there for a view.
        times.close();
        Dataset& genquery = dbs_[datasets::genquery];
        bind(genquery);
        genquery.execute(aggregate_query());
        figures.agores_pos = genquery.as_float(QStringLiteral("agores_pos"));
        figures.pvlhseis_pos = genquery.as_float(QStringLiteral("pvlhseis_pos"));
        figures.c_agores = genquery.as_float(QStringLiteral("c_agores"));
        figures.c_pvlhseis = genquery.as_float(QStringLiteral("c_pvlhseis"));
    }
    figures.summ_synolo_poso = figures.agores_pos - figures.pvlhseis_pos;
    keep(figures);
    return figures;
}

void Calculations::keep(const ItemFigures& figures)
{
    agores_pos = figures.agores_pos;
    pvlhseis_pos = figures.pvlhseis_pos;
    c_agores = figures.c_agores;
    c_pvlhseis = figures.c_pvlhseis;
    summ_synolo_poso = figures.summ_synolo_poso;
}

// The aggregate's sums over the rows of its derived table. They are added in the
// order the database returned the rows, as the aggregate adds them, so that
// every figure comes out to the last bit the same. A sign rule that meets an
// empty kind or price mode does not hold (as in SQL), and an empty quantity or
// value adds nothing (as SUM skips it).
ItemFigures Calculations::sum_detail_rows(const Dataset& times)
{
    const int kind_field = times.field_index(QStringLiteral("Xrevstiko"));
    const int mode_field = times.field_index(QStringLiteral("Emf_timvn"));
    const int quantity_field = times.field_index(QStringLiteral("Posothta"));
    const int value_field = times.field_index(QStringLiteral("sum1"));
    const auto int_of = [](const QVariant& v) { return v.isNull() ? std::optional<int>() : std::optional<int>(v.toInt()); };
    const auto add = [](double& sum, const QVariant& v) {
        if (!v.isNull())
            sum += v.toDouble();
    };
    ItemFigures f;
    for (int row = 0; row < times.stored_count(); ++row) {
        const std::optional<int> x = int_of(times.stored_value(row, kind_field));
        const std::optional<int> m = int_of(times.stored_value(row, mode_field));
        const bool credit = m == 2, not_credit = m.has_value() && *m != 2, ordinary = m == 1;
        const bool purchase_kind = x == 0 || x == 5, sales_kind = x == 1 || x == 6;
        const QVariant quantity = times.stored_value(row, quantity_field);
        const QVariant value = times.stored_value(row, value_field);
        if ((x == 0 && credit) || (x == 1 && not_credit))
            add(f.pvlhseis_pos, quantity);
        if ((x == 0 && not_credit) || (x == 1 && credit))
            add(f.agores_pos, quantity);
        if ((ordinary && purchase_kind) || (credit && sales_kind))
            add(f.c_agores, value);
        if ((ordinary && sales_kind) || (credit && purchase_kind))
            add(f.c_pvlhseis, value);
    }
    return f;
}

}  // namespace qb
