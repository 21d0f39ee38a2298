// What an operator does with the selected online orders besides importing them:
// complete or cancel them on the shop, reset the shop, search the order list,
// and gather them for printing. The order-review window only calls these.

#include <cmath>

#include <QSet>

#include "bridge/shop_exchange.h"
#include "bridge/url_encode.h"
#include "common/regional_format.h"
#include "common/text_tools.h"
#include "data/dataset_names.h"
#include "data/data_module.h"
#include "data/sql_text.h"

namespace qb {
namespace {

// The wait captions and step names are marked for the windows, which translate them where they show them.
const QString wait_caption = QStringLiteral(QT_TRANSLATE_NOOP("qb::ExchangeView", "Παρακαλώ περιμένετε"));

using FieldTexts = QList<QPair<QString, QString>>;

}  // namespace

// Only the money fields of netdb and the number fields of netgrammes have a format here; any other
// table and field pair gets an empty string, and display_text then falls back to the dataset's own
// text.
QString DisplayFormats::of(const QString& table, const QString& field) const
{
    if (table == QLatin1String("netdb")) {
        if (field == QLatin1String("shipcost"))
            return shipcost;
        if (field == QLatin1String("paycost"))
            return paycost;
        if (field == QLatin1String("discount"))
            return discount;
    } else if (table == QLatin1String("netgrammes")) {
        if (field == QLatin1String("quantity"))
            return quantity;
        if (field == QLatin1String("price"))
            return price;
        if (field == QLatin1String("vat"))
            return vat;
        if (field == QLatin1String("discount"))
            return line_discount;
    }
    return QString();
}

QString FormatDisplayNumber(const QString& format, double value)
{
    // The decimals are the characters after the first dot: "0.00" gives 2, "#,##0.000" gives 3, a
    // format with no dot gives 0.
    const qsizetype dot = format.indexOf(QLatin1Char('.'));
    const int decimals = dot < 0 ? 0 : static_cast<int>(format.size() - dot - 1);
    // A value that rounds to zero shows as zero, never as "-0,00".
    if (std::abs(value) < 0.5 * std::pow(10.0, -decimals))
        value = 0;
    // QString::number with 'f' writes a dot and no grouping, and the dot is then swapped for the
    // regional decimal separator.
    return QString::number(value, 'f', decimals).replace(QLatin1Char('.'), RegionalFormat::current().decimal_separator);
}

QString ShopExchange::display_text(const Dataset& table, int row, int field) const
{
    const QVariant value = table.row_value(row, field);
    // Only a double whose field has a format is formatted here. Integers, strings, dates, nulls
    // and doubles without a format take Dataset::display_text_of.
    if (value.typeId() == QMetaType::Double) {
        const QString format = display_formats_.of(table.name(), table.fields().at(field).name);
        if (!format.isEmpty())
            return FormatDisplayNumber(format, value.toDouble());
    }
    return Dataset::display_text_of(value);
}

// ---- complete, cancel, reset ----------------------------------------------------------

// How the shop answered a command's page: taken only from the page itself.
CommandAnswer ShopExchange::command_answer(const QString& orderid, const QString& url, const PageResult& page)
{
    // A page that has not finished has no error of its own, so page_error() gives the text. A
    // finished page that failed gives its own error.
    if (!page.finished || page.failed())
        return {orderid, false, page.finished ? page.error : page_error()};
    // A page that finished but ended up somewhere other than the command's URL is still no answer.
    // It is logged with the URL masked.
    if (const QString away = RedirectedElsewhere(url, page); !away.isEmpty()) {
        log_line(MaskUrlForLog(url) + QStringLiteral(": ") + away + QStringLiteral(", which is no answer"),
                 LogCode::page_failed);
        return {orderid, false, away};
    }
    return {orderid, true, QString()};
}

std::vector<CommandAnswer> ShopExchange::run_order_command(const QStringList& orderids,
                                                           const std::function<QString(const QString&)>& url_of,
                                                           const QString& step)
{
    std::vector<CommandAnswer> answers;
    // An empty list returns at once, without showing the wait.
    if (orderids.isEmpty())
        return answers;
    view_->show_wait(wait_caption, 0, static_cast<int>(orderids.size()));
    int done = 0;
    for (const QString& orderid : orderids) {
        // A page that does not load is logged and the next order goes on.
        const QString url = url_of(orderid);
        // The orders load one after another, and answers keep the order of orderids, so answers[i]
        // belongs to orderids[i].
        const PageResult& page = load_page(step, url, false);
        answers.push_back(command_answer(orderid, url, page));
        view_->set_progress(++done);
    }
    view_->hide_wait();
    return answers;
}

std::vector<CommandAnswer> ShopExchange::complete_orders(const QStringList& orderids)
{
    // With no confirmorder address nothing is sent, and the empty list tells the caller there was
    // no command.
    if (config_.confirmorder.isEmpty())
        return {};
    // The document type code is read once from the current eidhpar row and goes into every order's
    // URL.
    const QString doc_type = dbs_[datasets::eidhpar].as_string(QStringLiteral("Aa"));
    return run_order_command(
        orderids,
        [&](const QString& orderid) {
            return ConfirmationUrl(config_.confirmorder, QString(), doc_type, orderid, config_.urlcharset.toLatin1());
        },
        QStringLiteral(QT_TRANSLATE_NOOP("qb::ExchangeView", "Ολοκλήρωση παραγγελίας")));
}

std::vector<CommandAnswer> ShopExchange::cancel_orders(const QStringList& orderids)
{
    if (config_.cancelorder.isEmpty())
        return {};
    return run_order_command(
        orderids, [&](const QString& orderid) { return shop_url().text(config_.cancelorder).value(orderid).encoded(); },
        QStringLiteral(QT_TRANSLATE_NOOP("qb::ExchangeView", "Ακύρωση παραγγελίας")));
}

QStringList ShopExchange::orders_without_document(const QStringList& orderids)
{
    // One read transaction runs one query per id. Any pvlhseis row whose Sxetika equals
    // internetvarconnect followed by the id marks that id as documented.
    QSet<QString> documented;
    dbs_.database().reading([&](fb::Transaction& tr) {
        for (const QString& orderid : orderids)
            dbs_.database().run(tr, QStringLiteral("select first 1 1 from \"pvlhseis\" where \"Sxetika\"=?"),
                                {config_.internetvarconnect + orderid},
                                [&](fb::Statement&) { documented.insert(orderid); }, datasets::genquery);
    });
    QStringList without;
    // The result keeps the given order and any duplicate ids.
    for (const QString& orderid : orderids)
        if (!documented.contains(orderid))
            without << orderid;
    return without;
}

std::optional<CommandAnswer> ShopExchange::reset_orders()
{
    // No deletetmp address gives nullopt, which the caller can tell apart from a reset the shop
    // refused.
    if (config_.deletetmp.isEmpty())
        return std::nullopt;
    const PageResult& page =
        load_page(QStringLiteral(QT_TRANSLATE_NOOP("qb::ExchangeView", "Επαναφορά παραγγελιών")), config_.deletetmp, true);
    // The encoded URL is used only for the redirect check and the log, and the answer carries no
    // order id.
    const CommandAnswer answer = command_answer(QString(), URLEncode(config_.deletetmp), page);
    // The items' shop flags go with the shop's own reset only.
    if (!answer.loaded)
        return answer;
    Dataset& genquery = dbs_[datasets::genquery];
    // This clears the internet flag on every item row, not only on the items of the orders shown.
    genquery.set_sql({QStringLiteral("update \"apouhkh\" set \"apouhkh\".\"internet\"=0")});
    genquery.exec_sql();
    return answer;
}

// ---- printing ---------------------------------------------------------------------------

QList<QPair<QString, QString>> ShopExchange::order_totals()
{
    // The lines as the import makes them document lines: the shop's VAT rate, else
    // the item's; a price with VAT in it when the shop says so; the line discount
    // is not applied (a document line gets none).
    Dataset& genquery = dbs_[datasets::genquery];
    double net = 0, vat = 0, charges = 0;
    if (netgrammes.active()) {
        const auto field = [this](const char* name) { return netgrammes.field_index(QLatin1String(name)); };
        const int quantity = field("quantity"), price = field("price"), rate_field = field("vat"), code = field("productid");
        // The sums run over every row netgrammes holds, which are the lines of the order opened
        // last.
        for (int row = 0; row < netgrammes.record_count(); ++row) {
            const double value = netgrammes.row_value(row, quantity).toDouble() * netgrammes.row_value(row, price).toDouble();
            QVariant rate = netgrammes.row_value(row, rate_field);
            if (rate.isNull()) {
                const CodeMatch match = MatchIgnoringApostrophes(QStringLiteral("\"Kvdikos\""), QStringLiteral("code"),
                                                                 netgrammes.row_value(row, code).toString());
                genquery.set_param(QStringLiteral("code"), match.value);
                genquery.execute({QStringLiteral("select \"fpaT\" from \"apouhkh\" where ") + match.condition});
                // An item the code lookup does not find counts at rate 0.
                rate = genquery.record_count() > 0 ? genquery.value(QStringLiteral("fpaT")) : QVariant(0.0);
            }
            // With ekswmefpa the price already holds VAT. A value of 124 at rate 24 gives a net of
            // 124*100/124 = 100 and VAT of 24. Without it, a value of 100 at rate 24 gives VAT of
            // 24.
            const double line_net = config_.ekswmefpa ? value * 100 / (rate.toDouble() + 100) : value;
            const double line_vat = config_.ekswmefpa ? value - line_net : line_net * rate.toDouble() / 100;
            net += line_net;
            vat += line_vat;
            // Charges are summed gross, net plus VAT, and only for rows that is_charge_line picks.
            if (is_charge_line(row))
                charges += line_net + line_vat;
        }
    }
    // All four totals use the shipcost format, whatever the line fields' formats are.
    const QString& format = display_formats_.shipcost;
    return {{QStringLiteral("total_net"), FormatDisplayNumber(format, net)},
            {QStringLiteral("total_vat"), FormatDisplayNumber(format, vat)},
            {QStringLiteral("total_gross"), FormatDisplayNumber(format, net + vat)},
            {QStringLiteral("total_charges"), FormatDisplayNumber(format, charges)}};
}

std::vector<PrintedOrder> ShopExchange::prepare_print(const std::vector<int>& rows)
{
    std::vector<PrintedOrder> printed;
    // An empty selection prints nothing and deletes no order.
    if (rows.empty())
        return printed;

    // Only the given orders stay, until the download pass after the print.
    QSet<Dataset::Bookmark> kept;
    // Bookmarks are taken before anything is deleted, because deleting shifts the row numbers that
    // rows refers to.
    for (const int row : rows)
        kept.insert(netdb.row_bookmark(row));
    const int count = netdb.record_count();
    view_->show_wait(wait_caption, 0, count);
    // Rows are walked from the last to the first, so a deletion never moves a row still to be
    // visited. The progress count goes 1, 2, … up to count.
    for (int row = count - 1; row >= 0; --row) {
        netdb.move_to(row);
        if (!kept.contains(netdb.bookmark()))
            netdb.delete_record();
        view_->set_progress(count - row);
    }
    view_->hide_wait();

    auto texts_of_row = [this](const Dataset& table, int row) {
        FieldTexts texts;
        for (int f = 0; f < static_cast<int>(table.fields().size()); ++f)
            texts << qMakePair(table.fields().at(f).name, display_text(table, row, f));
        return texts;
    };
    Dataset& pelates = dbs_[datasets::pelates];
    // The rows left are exactly the kept orders, printed in netdb's order and not in the order of
    // rows.
    for (int row = 0; row < netdb.record_count(); ++row) {
        // Every order is opened for its own lines, also when the customer is
        // the one of the order before it.
        open_order_at(row);
        PrintedOrder order;
        order.order = texts_of_row(netdb, row);
        if (netgrammes.active())
            for (int line = 0; line < netgrammes.record_count(); ++line)
                order.lines << texts_of_row(netgrammes, line);
        // The totals follow the order's own fields in the same name and text list.
        order.order << order_totals();
        const QString custid = netdb.as_string(QStringLiteral("custid"));
        // order.customer stays empty when custid is blank or no pelates row has that code;
        // rec_no() - 1 gives the located record's row for texts_of_row.
        if (!custid.isEmpty() && dbs_.locate_text(pelates, QStringLiteral("Kvdikos"), custid))
            order.customer = texts_of_row(pelates, pelates.rec_no() - 1);
        printed.push_back(std::move(order));
    }
    return printed;
}

}  // namespace qb
