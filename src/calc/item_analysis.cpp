// The item analysis behind the stock figures. The item table's available
// quantity, quantity sold, sales and purchase values are not kept up to date
// line by line; after each imported document they are worked out again from
// every dated document line of the item. One query lists the lines (kept in
// `times` for the analysis window), a second sums them by the document kinds'
// sign rules with the first as its derived table.
//
// How a line counts: Xrevstiko 1 sends goods out (sales side), 0 takes them in
// (purchase side), 5 and 6 are further purchase- and sales-side kinds that count
// in values only; Emf_timvn 2 marks a credit document, whose quantities and
// values count negatively, and 0 and 3 documents carry no net value.

#include <limits>

#include "calc/calculations.h"
#include "common/text_tools.h"
#include "data/tdbs.h"

namespace qb {
namespace {

// One row per document line of the item. Every line joins one document, one
// type and one customer by their keys, so the rows need no grouping: a grouping
// by every column would give each line a group of its own, and sorting rows this
// wide for it (and for an ORDER BY) cost several times the whole query. The rows
// are put in date order on the client instead; the aggregate does not need any.
const QStringList detail_query{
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
    QStringLiteral(R"sql((case "eidhpar"."Emf_timvn" when 2 then -1 else 1 end)*"Posothta" as "Posothta",)sql"),
    QStringLiteral(R"sql("Ariumospar", "Xrevstiko", "Kvdikospelath", "eidhpar"."Aa", "pvlhseis"."Parastatiko", )sql"),
    QStringLiteral(R"sql("Eidos", "pelates"."Aa" "Aa_1", "pelates"."Epvnymia", "eidhpar"."Parastatiko" "Parastatiko_1", "Epiueto", "Onoma", )sql"),
    QStringLiteral(R"sql("Emf_timvn", "grammes"."Aa" "Aa_2",)sql"),
    QStringLiteral(R"sql((case "eidhpar"."Emf_timvn" when 2 then -1 when 0 then 0 else 1 end)*"grammes"."Ekptvsh" as "Ekptvsh",)sql"),
    QStringLiteral(R"sql((case "eidhpar"."Emf_timvn" when 2 then -1 when 0 then 0 when 3 then 0 else 1 end)* ("Posothta"*("Timh"-(("Timh"*"grammes"."Ekptvsh")/100))) as sum1,)sql"),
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
    QStringLiteral(R"sql(from "grammes", "pvlhseis", "eidhpar", "pelates")sql"),
    QStringLiteral(R"sql(where)sql"),
    QStringLiteral(R"sql(("grammes"."Eidos"=:bashaa))sql"),
    QStringLiteral(R"sql(and ("grammes"."Aapar"="pvlhseis"."Aa"))sql"),
    QStringLiteral(R"sql(and ("eidhpar"."Aa"="pvlhseis"."Parastatiko"))sql"),
    QStringLiteral(R"sql(and ("pelates"."Aa"="pvlhseis"."Kvdikospelath"))sql"),
    QStringLiteral(R"sql(and ("grammes"."KvdikosEidoys"<>''))sql"),
    // Whole days: a document dated any time on the window's last day counts.
    QStringLiteral(R"sql(and (cast("pvlhseis"."Hmeromhnia" as date)>= :apo)sql"),
    QStringLiteral(R"sql(and cast("pvlhseis"."Hmeromhnia" as date)<= :ews))sql"),
};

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

QVariant day_of(const QDateTime& moment)
{
    return moment.isValid() ? QVariant(moment.date()) : QVariant();
}

}  // namespace

void Calculations::calc_analysh_timologivn(const QString& bashaa, int /*eis*/, int /*xrhsths_*/,
                                           const QString& /*pelaths_*/)
{
    summ_synolo_poso = 0;
    const qint64 item = item_serial(bashaa);
    const auto bind = [&](Dataset& query) {
        query.set_param(QStringLiteral("bashaa"), item);
        query.set_param(QStringLiteral("apo"), day_of(apo));
        query.set_param(QStringLiteral("ews"), day_of(ews));
    };

    Dataset& times = dbs_[QStringLiteral("times")];
    times.sort_by(QStringLiteral("Hmeromhnia"));  // the lines in date order
    bind(times);
    times.execute(detail_query);

    Dataset& genquery = dbs_[QStringLiteral("genquery")];
    bind(genquery);
    genquery.execute(aggregate_head + detail_query + QStringList{QStringLiteral(")")});
    agores_pos = genquery.as_float(QStringLiteral("agores_pos"));
    pvlhseis_pos = genquery.as_float(QStringLiteral("pvlhseis_pos"));
    c_agores = genquery.as_float(QStringLiteral("c_agores"));
    c_pvlhseis = genquery.as_float(QStringLiteral("c_pvlhseis"));
    summ_synolo_poso = agores_pos - pvlhseis_pos;
}

}  // namespace qb
