// A customer's balance: the stored totals of the documents that debit the
// customer minus those that credit it, from the first document up to a moment.
// Only document headers are read (their totals, type and payment method).
//
// Document kinds (Xrevstiko): 1 and 6 debit and 0 and 5 credit a customer who
// pays on account; 3 always debits and 2 always credits; 4 never counts. A
// document settled at once (the payment method's Ejoflhuh above 0) debits and
// credits the same amount, so it leaves the balance as it was. Price mode 0
// documents do not count, mode 3 ones count nothing.

#include <QDir>
#include <QFile>

#include <limits>

#include "calc/calculations.h"
#include "common/date_time_text.h"
#include "common/file_tools.h"
#include "common/text_tools.h"
#include "data/dataset_names.h"
#include "data/data_module.h"

namespace qb {
namespace {

// A document's amount, blank read as 0 and nothing for VAT-only documents.
QString amount(const char* column)
{
    return QStringLiteral(R"sql((case when "Emf_timvn"=3 then 0 else coalesce("pvlhseis"."%1",0) end))sql")
        .arg(QLatin1String(column));
}

// Credit documents settled at once turn round on kinds 0, 1, 5 and 6.
const char* const sign =
    R"sql((case when "Emf_timvn"=2 and diak."Ejoflhuh"=1 and "eidhpar"."Xrevstiko" in (0,1,5,6) then -1 else 1 end))sql";
const char* const debit =
    R"sql(((("eidhpar"."Xrevstiko"=1 or "eidhpar"."Xrevstiko"=6) and (diak."Ejoflhuh"=0 or diak."Ejoflhuh" is null)))sql"
    R"sql( or "eidhpar"."Xrevstiko"=3 or ("eidhpar"."Xrevstiko"<>2 and "eidhpar"."Xrevstiko"<>3 and diak."Ejoflhuh">0)))sql";
const char* const credit =
    R"sql(((("eidhpar"."Xrevstiko"=0 or "eidhpar"."Xrevstiko"=5) and (diak."Ejoflhuh"=0 or diak."Ejoflhuh" is null)))sql"
    R"sql( or "eidhpar"."Xrevstiko"=2 or ("eidhpar"."Xrevstiko"<>2 and "eidhpar"."Xrevstiko"<>3 and diak."Ejoflhuh">0)))sql";
const char* const purchase_kinds = R"sql(("eidhpar"."Xrevstiko"=0 or "eidhpar"."Xrevstiko"=5))sql";
const char* const sales_kinds = R"sql(("eidhpar"."Xrevstiko"=1 or "eidhpar"."Xrevstiko"=6))sql";

// The signed purchases or sales of a customer: ordinary documents (price mode 1)
// of the negative kinds count against, the other price modes of the positive kinds for.
QString signed_sum(const char* column, const char* negative_kinds, const char* positive_kinds, const char* alias)
{
    return QStringLiteral(R"sql(cast(sum(case when "Emf_timvn"=1 and %2 then -%1 when "Emf_timvn"<>1 and %3 then %1 else 0 end) as sum_decimals) as %4,)sql")
        .arg(amount(column), QLatin1String(negative_kinds), QLatin1String(positive_kinds), QLatin1String(alias));
}

QString signed_sum_of_sales(const char* column, const char* alias)
{
    return QStringLiteral(R"sql(cast(sum(case when "Emf_timvn"=1 and %2 then %1 when "Emf_timvn"<>1 and %3 then -%1 else 0 end) as sum_decimals) as %4,)sql")
        .arg(amount(column), QLatin1String(sales_kinds), QLatin1String(purchase_kinds), QLatin1String(alias));
}

// The window's moments as the statement's text form holds them: whole seconds.
QVariant whole_seconds(const QDateTime& moment)
{
    if (!moment.isValid())
        return QVariant();
    QDateTime t = moment;
    t.setTime(QTime(t.time().hour(), t.time().minute(), t.time().second()));
    return t;
}

double number(const Dataset& q, const char* field)
{
    return q.as_float(QLatin1String(field));
}

}  // namespace

double Calculations::customer_balance(const QString& eis, const QDateTime& ews_, int trexonparastatiko, bool all_)
{
    const QDateTime first = dbs_.first_document_time();
    QDateTime until = ews_;
    // Beside an open document the balance is never taken before the first document.
    if (trexonparastatiko != -1 && until < first)
        until = QDateTime::currentDateTime();

    c_agores = c_pvlhseis = c_agores_mefpa = c_pvlhseis_mefpa = 0;
    c_min_date = c_max_date = QDateTime();
    xrewsh = pistwsh = 0;
    qint64 customer = 0;
    if (!all_) {
        bool ok = false;
        customer = eis.trimmed().toLongLong(&ok);
        if (IsBlank(eis) || !ok || customer <= 0 || customer > std::numeric_limits<qint32>::max())
            return 0;
    }

    QStringList sql{
        QStringLiteral("select"),
        QStringLiteral("cast(sum(case when %1 then %2*%3 else 0 end) as sum_decimals) as xrewseis,")
            .arg(QLatin1String(debit), amount("synolo_"), QLatin1String(sign)),
        QStringLiteral("cast(sum(case when %1 then %2*%3 else 0 end) as sum_decimals) as pistwseis,")
            .arg(QLatin1String(credit), amount("synolo_"), QLatin1String(sign)),
        signed_sum("synolofpa_", purchase_kinds, sales_kinds, "c_agores"),
        signed_sum_of_sales("synolofpa_", "c_pvlhseis"),
        signed_sum("synolo_", purchase_kinds, sales_kinds, "c_agores_mefpa"),
        signed_sum_of_sales("synolo_", "c_pvlhseis_mefpa"),
        QStringLiteral(R"sql(max("pvlhseis"."Hmeromhnia") as maxdate,)sql"),
        QStringLiteral(R"sql(min("pvlhseis"."Hmeromhnia") as mindate,)sql"),
        QStringLiteral(R"sql("Kvdikospelath" as custid)sql"),
        QStringLiteral(R"sql(from "eidhpar", "pvlhseis")sql"),
        QStringLiteral(R"sql(left join "diakanonismos" as diak)sql"),
        QStringLiteral(R"sql(on diak."Aa"="pvlhseis"."Plhrvmh")sql"),
        QStringLiteral(R"sql(where "pvlhseis"."Ariumospar">-1)sql"),
        QStringLiteral(R"sql(and "eidhpar"."Aa"="pvlhseis"."Parastatiko")sql"),
        QStringLiteral(R"sql(and "Emf_timvn">0)sql"),
        QStringLiteral(R"sql(and "eidhpar"."Xrevstiko"<>4)sql"),
        QStringLiteral(R"sql(and ("pvlhseis"."Hmeromhnia" >= :apo and "pvlhseis"."Hmeromhnia" <= :ews ))sql"),
    };
    Dataset& genquery2 = dbs_[datasets::genquery2];
    genquery2.set_param(QStringLiteral("apo"), whole_seconds(first));
    genquery2.set_param(QStringLiteral("ews"), whole_seconds(until));
    if (trexonparastatiko >= 0) {
        sql << QStringLiteral(R"sql(and "pvlhseis"."Aa"<>:trexonparastatiko)sql");
        genquery2.set_param(QStringLiteral("trexonparastatiko"), trexonparastatiko);
    }
    if (all_) {
        sql << QStringLiteral(R"sql(and "Kvdikospelath">0)sql");
    } else {
        sql << QStringLiteral(R"sql(and "Kvdikospelath"=:eis)sql");
        genquery2.set_param(QStringLiteral("eis"), customer);
    }
    sql << QStringLiteral(R"sql(group by "Kvdikospelath")sql");

    try {
        genquery2.execute(sql);
    } catch (const std::exception& e) {
        dbs_.log_failure(e, LogCode::customer_balance_failed, QString(),
                         QStringLiteral(" calc_ypoloipa custaa:") + (all_ ? QStringLiteral(" all") : eis));
        const QString folder = dbs_.cur + QStringLiteral("logs/");
        MakePrivatePath(folder);
        QFile copy(folder + FormatDateTime(QStringLiteral("yyyymmdd_hhnn"), QDateTime::currentDateTime())
                   + QStringLiteral(".sql"));
        if (copy.open(QIODevice::WriteOnly | QIODevice::Truncate))
            copy.write(sql.join(QLatin1Char('\n')).toUtf8());
        return 0;
    }
    // With all_ the caller reads the rows of every customer from genquery2.
    if (all_)
        return 0;
    c_agores = number(genquery2, "c_agores");
    c_pvlhseis = number(genquery2, "c_pvlhseis");
    c_agores_mefpa = number(genquery2, "c_agores_mefpa");
    c_pvlhseis_mefpa = number(genquery2, "c_pvlhseis_mefpa");
    xrewsh = number(genquery2, "xrewseis");
    pistwsh = number(genquery2, "pistwseis");
    c_min_date = genquery2.as_datetime(QStringLiteral("mindate"));
    c_max_date = genquery2.as_datetime(QStringLiteral("maxdate"));
    return xrewsh - pistwsh;
}

}  // namespace qb
