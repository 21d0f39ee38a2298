// What an operator does with the selected online orders besides importing them:
// complete or cancel them on the shop, reset the shop, search the order list,
// and gather them for printing. The order-review window only calls these.

#include <cmath>

#include <QTimer>

#include "bridge/bridge_eidwn.h"
#include "common/regional_format.h"
#include "common/text_tools.h"
#include "data/tdbs.h"

namespace qb {
namespace {

const QString wait_caption = QStringLiteral("Παρακαλώ περιμένετε");

using FieldTexts = QList<QPair<QString, QString>>;

}  // namespace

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
    const qsizetype dot = format.indexOf(QLatin1Char('.'));
    const int decimals = dot < 0 ? 0 : static_cast<int>(format.size() - dot - 1);
    // A value that rounds to zero shows as zero, never as "-0,00".
    if (std::abs(value) < 0.5 * std::pow(10.0, -decimals))
        value = 0;
    return QString::number(value, 'f', decimals).replace(QLatin1Char('.'), RegionalFormat::current().decimal_separator);
}

QString Tbridge_eidwn::display_text(const Dataset& table, int row, int field) const
{
    const QVariant value = table.row_value(row, field);
    if (value.typeId() == QMetaType::Double) {
        const QString format = display_formats.of(table.name(), table.fields().at(field).name);
        if (!format.isEmpty())
            return FormatDisplayNumber(format, value.toDouble());
    }
    return Dataset::display_text_of(value);
}

void Tbridge_eidwn::stop_close_timer()
{
    close_timer_->stop();
}

// ---- complete, cancel, reset ----------------------------------------------------------

void Tbridge_eidwn::run_order_command(const std::function<QString()>& url_of_current_order, const QString& step)
{
    const std::vector<int> rows = selected_rows();
    if (rows.empty())
        return;
    view_->show_wait(wait_caption, 0, static_cast<int>(rows.size()));
    int done = 0;
    for (const int row : rows) {
        netdb.move_to(row);
        // The shop's answer is not checked; a page that does not load is logged and the next order goes on.
        load_page(step, url_of_current_order(), true);
        view_->set_progress(++done);
    }
    view_->hide_wait();
    if (rows.size() < 2)
        load_data_from_net();
    else
        close_now(false);
}

void Tbridge_eidwn::complete_orders()
{
    if (config.confirmorder.isEmpty())
        return;
    run_order_command(
        [this] {
            QString url = config.confirmorder;
            url.remove(QStringLiteral("#voucherno"), Qt::CaseInsensitive);
            url.remove(QStringLiteral("#shipcomp"), Qt::CaseInsensitive);
            url.replace(QStringLiteral("#docid"), dbs_[QStringLiteral("eidhpar")].as_string(QStringLiteral("Aa")),
                        Qt::CaseInsensitive);
            return url + netdb.as_string(QStringLiteral("orderid"));
        },
        QStringLiteral("Ολοκλήρωση παραγγελίας"));
}

void Tbridge_eidwn::cancel_orders()
{
    if (config.cancelorder.isEmpty())
        return;
    run_order_command([this] { return config.cancelorder + netdb.as_string(QStringLiteral("orderid")); },
                      QStringLiteral("Ακύρωση παραγγελίας"));
}

void Tbridge_eidwn::reset_orders()
{
    if (config.deletetmp.isEmpty())
        return;
    if (!dbs_.notifier().question(QStringLiteral("Σίγουρα;")))
        return;
    load_page(QStringLiteral("Επαναφορά παραγγελιών"), config.deletetmp, true);
    Dataset& genquery = dbs_[QStringLiteral("genquery")];
    genquery.set_sql({QStringLiteral("update \"apouhkh\" set \"apouhkh\".\"internet\"=0")});
    genquery.exec_sql();
    load_data_from_net();
}

// ---- search -----------------------------------------------------------------------------

void Tbridge_eidwn::start_search()
{
    FSelPos = 0;
    found_word = false;
}

bool Tbridge_eidwn::search_orders(const QString& text, QString* message)
{
    // Both sides folded: a Greek word also finds its Latin look-alike capitals.
    const QString wanted = GreekToLatin(text);
    const int count = netdb.active() ? netdb.record_count() : 0;
    bool found = false;
    while (!found && FSelPos <= count) {
        ++FSelPos;
        if (FSelPos > count)
            break;
        const int row = FSelPos - 1;
        auto field = [&](const char* name) {
            return netdb.row_value(row, netdb.field_index(QLatin1String(name))).toString();
        };
        found = GreekToLatin(field("orderid") + field("name") + field("comment") + field("custid")).contains(wanted);
    }
    if (found) {
        found_word = true;
        netdb.move_to(FSelPos - 1);
        open_selected();
        return true;
    }
    if (message)
        *message = (found_word ? QStringLiteral("Δεν υπάρχουν άλλα αντίγραφα της λέξης")
                               : QStringLiteral("Δεν βρέθηκε η λέξη"))
                   + QStringLiteral(" \"") + text + QLatin1Char('"');
    start_search();  // the next press starts from the first row again
    return false;
}

// ---- printing ---------------------------------------------------------------------------

std::vector<PrintedOrder> Tbridge_eidwn::prepare_print()
{
    std::vector<PrintedOrder> printed;
    if (selected_rows().empty())
        return printed;

    // Only the selected orders stay, until the download pass after the print.
    const int count = netdb.record_count();
    view_->show_wait(wait_caption, 0, count);
    for (int row = count - 1; row >= 0; --row) {
        netdb.move_to(row);
        if (!order_selected(netdb.bookmark()))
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
    Dataset& pelates = dbs_[QStringLiteral("pelates")];
    for (int row = 0; row < netdb.record_count(); ++row) {
        netdb.move_to(row);
        // Every order is opened for its own lines, also when the customer is
        // the one of the order before it.
        open_selected();
        PrintedOrder order;
        order.order = texts_of_row(netdb, row);
        if (netgrammes.active())
            for (int line = 0; line < netgrammes.record_count(); ++line)
                order.lines << texts_of_row(netgrammes, line);
        const QString custid = netdb.as_string(QStringLiteral("custid"));
        if (!custid.isEmpty() && dbs_.instead_locate(pelates, QStringLiteral("Kvdikos"), custid))
            order.customer = texts_of_row(pelates, pelates.rec_no() - 1);
        prevcustid = custid;
        printed.push_back(std::move(order));
    }
    return printed;
}

}  // namespace qb
