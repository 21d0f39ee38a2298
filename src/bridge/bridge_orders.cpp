// The order tables: the order list in folder mode (a web folder of ".txt" order
// files) and list mode (a delimited page, lines on a second page), customer
// codes resolved through the customer-code map, opening an order with its
// charge lines, and the import that hands the lines to a calling program.

#include "bridge/bridge_eidwn.h"

#include "bridge/payload.h"
#include "bridge/url_encode.h"
#include "common/date_time_text.h"
#include "common/file_tools.h"
#include "common/number_tools.h"
#include "common/text_tools.h"
#include "data/fb/fb.h"
#include "data/tdbs.h"

namespace qb {
namespace {

const QString orders_caption = QStringLiteral("Λήψη παραγγελιών από το διαδίκτυο");
const QString order_caption = QStringLiteral("Λήψη παραγγελίας από το διαδίκτυο");
constexpr int log_import = 878;

// The charges an order carries besides its lines, each a line of its own.
struct Charge {
    const char* field;  // of netdb
    const char* text;   // the line text, also the description of the stock item behind it
};
constexpr Charge charges[] = {
    {"shipcost", "ΚΟΣΤΟΣ ΜΕΤΑΦΟΡΙΚΩΝ"},
    {"paycost", "ΚΟΣΤΟΣ ΤΡΟΠΟΥ ΠΛΗΡΩΜΗΣ"},
    {"discount", "ΕΚΠΤΩΣΗ"},
};

// The fields of a list-file line, in their order.
constexpr const char* list_fields[] = {"productid",  "description1", "description2", "description3",
                                       "quantity",   "measurementunit", "price",    "vat",
                                       "discount",   "start",        "end",          "orderid"};

// An order that the database or a conversion refused: which field held what.
// Anything else (a lost connection) is not the record's fault and goes on up.
template <typename Work>
void per_record(RecordProblem& problem, Work work)
{
    try {
        work();
    } catch (const fb::Error& e) {
        if (e.connection_lost())
            throw;
        problem.reason = e.message();
    } catch (const RecordError& e) {
        problem.reason = QString::fromUtf8(e.what());
    } catch (const std::exception& e) {
        problem.reason = QString::fromUtf8(e.what());
    }
}

}  // namespace

// A date field of the shop: set only when the field is filled and readable; one
// that cannot be read is said, the order is still taken.
void Tbridge_eidwn::set_date(Dataset& table, const char* field, const QString& text, const QString& orderid)
{
    if (text.isEmpty())
        return;
    if (const QDateTime value = ParseDateTimeText(text); value.isValid()) {
        table.set_value(QLatin1String(field), value);
        return;
    }
    warn_once(QStringLiteral("order %1: the date '%2' (%3) cannot be read; taken without it")
                  .arg(orderid, text.left(80), QLatin1String(field)),
              log_unreadable_date);
}

void Tbridge_eidwn::open_tables()
{
    if (!netgrammes.active())
        netgrammes.open();
    if (!netdb.active())
        netdb.open();
}

QString Tbridge_eidwn::kwdikos(const QString& file_name) const
{
    return qb::kwdikos(file_name, config.grabtype);
}

QString Tbridge_eidwn::display_name()
{
    return dbs_[QStringLiteral("pelates")].as_string(QStringLiteral("epvnymia_nea"));
}

// A code longer than the customers' code column is no customer's code, and the
// database would refuse it as a value: the order cannot be taken.
void Tbridge_eidwn::check_customer_code(const QString& field, const QString& code)
{
    const int width = widths_.width(dbs_.EDatabase(), QStringLiteral("pelates"), QStringLiteral("Kvdikos"));
    if (width > 0 && code.size() > width)
        throw RecordError(field, code,
                          QStringLiteral("longer than the customer code column (%1 characters, %2 fit)").arg(code.size()).arg(width));
}

Tbridge_eidwn::Customer Tbridge_eidwn::resolve_customer(const QString& code)
{
    Dataset& pelates = dbs_[QStringLiteral("pelates")];
    Customer customer{code, QString()};
    if (dbs_.instead_locate(pelates, QStringLiteral("Kvdikos"), customer.code))
        customer.name = display_name();
    if (!customer.name.isEmpty())
        return customer;
    // Codes merged away by the customer pass lead to the customer kept in their place;
    // a later line may map the new code on again.
    for (const QString& line : id_map) {
        const qsizetype bar = line.indexOf(QLatin1Char('|'));
        if (bar >= 0 && line.left(bar) == customer.code)
            customer.code = line.mid(bar + 1);
    }
    pelates.set_param(QStringLiteral("kvdikos"), customer.code);
    pelates.execute({QStringLiteral("select * from \"pelates\" where \"Kvdikos\" = :kvdikos")});
    if (pelates.record_count() > 0) {
        customer.name = display_name();
        customer.code = pelates.as_string(QStringLiteral("Kvdikos"));
    }
    return customer;
}

void Tbridge_eidwn::load_orders()
{
    if (config.dirtype == 0)
        load_folder_orders();
    else if (config.dirtype == 1)
        load_list_orders();
}

void Tbridge_eidwn::load_folder_orders()
{
    const QString listing = fetch_page(orders_caption, config.orderlist, true);
    order_list_page = MaskUrlForLog(URLEncode(config.orderlist));
    if (page_failed()) {
        order_list_failed = true;
        order_list_error = page_error();
    }
    netgrammes.empty_table();
    netdb.empty_table();
    open_tables();
    if (order_list_failed)
        return;
    order_list_read = true;
    Dataset& pelates = dbs_[QStringLiteral("pelates")];
    for (const QString& file_name : OrderFileNames(listing)) {
        RecordProblem problem{order_list_page, 0, QStringLiteral("order"), file_name, QStringLiteral("customer code"),
                              kwdikos(file_name), QString()};
        QString name;
        per_record(problem, [&] {
            check_customer_code(problem.field, problem.value);
            name = dbs_.instead_locate(pelates, QStringLiteral("Kvdikos"), problem.value) ? display_name() : QString();
        });
        if (!problem.reason.isEmpty()) {
            order_problems << problem;
            log_line(problem.text(), log_order_failed);
            continue;
        }
        netdb.append();
        netdb.set_value(QStringLiteral("orderid"), file_name);
        netdb.set_value(QStringLiteral("name"), name);
        netdb.post();
    }
}

void Tbridge_eidwn::load_list_orders()
{
    fetch_lines(orders_caption, config.orderlist, true);
    order_list_page = MaskUrlForLog(URLEncode(config.orderlist));
    if (page_failed()) {
        // The shop could not be reached: the orders of the last good list stay
        // for the window, and nothing is imported on account of this pass.
        order_list_failed = true;
        order_list_error = page_error();
        return;
    }
    if (!PageQualifies(page_lines)) {
        // The orders of the last good list stay. A header alone is a list without
        // orders; a page with something else under its first line (a maintenance
        // page) is not an order list at all.
        for (qsizetype i = 1; i < page_lines.size(); ++i)
            if (!IsBlank(page_lines.at(i))) {
                order_list_failed = true;
                order_list_error = QStringLiteral("not an order list (line %1 is '%2')").arg(i + 1).arg(page_lines.at(i).left(80));
                break;
            }
        return;
    }
    order_list_read = true;
    netgrammes.empty_table();
    netdb.empty_table();
    open_tables();
    const QStringList lines = page_lines;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const PayloadRecord record(lines.at(i));
        const QString orderid = if_kefalaia(record.field(1));
        if (!IsAllDigits(orderid)) {
            if (!IsBlank(orderid)) {
                ++skipped_order_ids;
                warn_once(QStringLiteral("%1: line %2: the order id '%3' is not a number; the order is skipped")
                              .arg(order_list_page)
                              .arg(i + 1)
                              .arg(orderid.left(80)),
                          log_order_id_skipped);
            }
            continue;
        }
        RecordProblem problem{order_list_page, static_cast<int>(i) + 1, QStringLiteral("order"), orderid, {}, {}, {}};
        if (const QString reason = rejected(lines, i, order_list_page, QStringLiteral("order ") + orderid);
            !reason.isEmpty()) {
            problem.reason = reason;
            order_problems << problem;
            continue;
        }
        // Each field is read under its name, so that a value that cannot be taken names itself.
        auto field = [&](int n, const char* name) {
            problem.field = QStringLiteral("%1 %2").arg(n).arg(QLatin1String(name));
            problem.value = record.field(n);
            return problem.value;
        };
        bool appended = false;
        per_record(problem, [&] {
            const QString code = if_kefalaia(field(2, "custid"));
            check_customer_code(problem.field, code);
            const Customer customer = resolve_customer(code);
            const double shipcost = ParseDecimal(field(3, "shipcost"));
            const double paycost = ParseDecimal(field(4, "paycost"));
            const double discount = ParseDecimal(field(5, "discount"));
            const QString delivery_code = if_kefalaia(field(11, "shippingcustid"));
            check_customer_code(problem.field, delivery_code);
            const Customer delivery = delivery_code.isEmpty() ? Customer() : resolve_customer(delivery_code);
            problem.field.clear();

            netdb.append();
            appended = true;
            netdb.set_value(QStringLiteral("orderid"), orderid);
            netdb.set_value(QStringLiteral("line"), problem.line);
            netdb.set_value(QStringLiteral("name"), customer.name);
            netdb.set_value(QStringLiteral("custid"), customer.code);
            netdb.set_value(QStringLiteral("shipcost"), shipcost);
            netdb.set_value(QStringLiteral("paycost"), paycost);
            netdb.set_value(QStringLiteral("discount"), discount);
            set_date(netdb, "dateorder", record.field(6), orderid);
            netdb.set_value(QStringLiteral("comment"), record.field(7));
            netdb.set_value(QStringLiteral("user"), record.field(8));
            netdb.set_value(QStringLiteral("voucher"), record.field(9));
            netdb.set_value(QStringLiteral("status"), record.field(10));
            if (!delivery_code.isEmpty()) {
                netdb.set_value(QStringLiteral("shippingcustid"), delivery.code);
                netdb.set_value(QStringLiteral("shippingname"), delivery.name);
            }
            netdb.post();
        });
        if (!problem.reason.isEmpty()) {
            if (appended && netdb.state() != DatasetState::Browse)
                netdb.cancel();
            order_problems << problem;
            log_line(problem.text(), log_order_failed);
        }
    }
    if (!config.one_order) {
        load_grammes();
        // No line shows until an order is opened.
        netgrammes.set_filter(QStringLiteral("orderid=-1"));
    }
}

void Tbridge_eidwn::append_order_line(const QString& line, bool empty_vat_is_zero, const QString& orderid,
                                      RecordProblem& problem)
{
    const PayloadRecord record(line);
    auto field = [&](int n, const char* name) {
        problem.field = QStringLiteral("%1 %2").arg(n).arg(QLatin1String(name));
        problem.value = record.field(n);
        return problem.value;
    };
    const double quantity = ParseDecimal(field(5, "quantity"));
    const double price = ParseDecimal(field(7, "price"));
    const QString vat_text = field(8, "vat");
    const QVariant vat = vat_text.isEmpty() && !empty_vat_is_zero ? QVariant() : QVariant(ParseDecimal(vat_text));
    const double discount = ParseDecimal(field(9, "discount"));
    problem.field.clear();
    const QString date_order = orderid.isEmpty() ? record.field(13) : orderid;

    netgrammes.append();
    netgrammes.set_value(QStringLiteral("productid"), if_kefalaia(record.field(1)));
    netgrammes.set_value(QStringLiteral("description1"), if_kefalaia(record.field(2)));
    netgrammes.set_value(QStringLiteral("description2"), if_kefalaia(record.field(3)));
    netgrammes.set_value(QStringLiteral("description3"), if_kefalaia(record.field(4)));
    netgrammes.set_value(QStringLiteral("quantity"), quantity);
    netgrammes.set_value(QStringLiteral("measurementunit"), record.field(6));
    netgrammes.set_value(QStringLiteral("price"), price);
    netgrammes.set_value(QStringLiteral("vat"), vat);
    netgrammes.set_value(QStringLiteral("discount"), discount);
    set_date(netgrammes, "start", record.field(10), date_order);
    set_date(netgrammes, "end", record.field(11), date_order);
    netgrammes.set_value(QStringLiteral("position"), record.field(12));
    netgrammes.set_value(QStringLiteral("orderid"), record.field(13));
    netgrammes.set_value(QStringLiteral("line"), problem.line);
    netgrammes.post();
}

// The order lines of a lines page or an order file, lines 2 up to end. A line
// that cannot be read or has too many fields keeps its order from being
// imported: its order is only_order on a page of one order, else the order id
// the line names (for a rejected line: any field where the id may have moved).
void Tbridge_eidwn::load_lines(const QStringList& lines, qsizetype end, bool empty_vat_is_zero, const QString& page,
                               const QString& only_order)
{
    auto blame = [&](const QStringList& orders, const RecordProblem& problem) {
        for (const QString& orderid : orders)
            if (!orderid.isEmpty() && !line_problems.contains(orderid)) {
                RecordProblem p = problem;
                p.key = orderid;
                line_problems.insert(orderid, p);
            }
    };
    for (qsizetype i = 1; i < end; ++i) {
        const QString& line = lines.at(i);
        if (ExtractField(line, 2, QLatin1Char(';')).isEmpty() || IsRepeatedHeader(line))
            continue;
        RecordProblem problem{page, static_cast<int>(i) + 1, QStringLiteral("order"), only_order, {}, {}, {}};
        const PayloadRecord record(line);
        if (const QString reason = rejected(lines, i, page, QStringLiteral("order line")); !reason.isEmpty()) {
            problem.reason = reason;
            QStringList orders{only_order};
            if (only_order.isEmpty())
                for (int n = 13; n <= record.count(); ++n)
                    orders << record.field(n).trimmed();
            blame(orders, problem);
            continue;
        }
        per_record(problem, [&] { append_order_line(line, empty_vat_is_zero, only_order, problem); });
        if (!problem.reason.isEmpty()) {
            if (netgrammes.state() != DatasetState::Browse)
                netgrammes.cancel();
            if (only_order.isEmpty())
                problem.key = record.field(13).trimmed();
            blame({problem.key}, problem);
            log_line(problem.text(), log_order_failed);
        }
    }
}

void Tbridge_eidwn::load_grammes()
{
    QString url = config.selectedorder;
    if (config.one_order)
        url += netdb.as_string(QStringLiteral("orderid"));
    fetch_lines(order_caption, url, true);
    const bool failed = page_failed();
    if (config.one_order)
        lines_failed = failed;
    else
        all_lines_failed = failed;
    lines_page = MaskUrlForLog(URLEncode(url));
    line_problems.clear();
    // Loaded unfiltered (a filter would be applied to every posted line); the
    // caller sets the filter it needs.
    const QString filter = netgrammes.filter();
    netgrammes.set_filter(QString());
    netgrammes.empty_table();
    if (!netgrammes.active())
        netgrammes.open();
    const QStringList lines = page_lines;
    load_lines(lines, lines.size(), false, lines_page,
               config.one_order ? netdb.as_string(QStringLiteral("orderid")) : QString());
    netgrammes.set_filter(filter);
}

void Tbridge_eidwn::open_selected()
{
    lines_failed = false;
    product_lines = 0;
    if (config.one_order)
        netgrammes.empty_table();
    if (!netdb.active() || netdb.record_count() == 0 || netdb.rec_no() == 0)
        return;
    import_enabled = true;
    view_->set_import_enabled(true);
    const QString orderid = netdb.as_string(QStringLiteral("orderid"));

    if (config.dirtype == 1 && !config.selectedorder.isEmpty()) {
        if (config.one_order) {
            load_grammes();
        } else {
            if (!netgrammes.active())
                netgrammes.open();
            // Compared as text: "0123" and "123" are different orders.
            netgrammes.set_filter(QStringLiteral("orderid='") + orderid + QLatin1Char('\''));
            lines_failed = all_lines_failed;
            lines_page = MaskUrlForLog(URLEncode(config.selectedorder));
        }
        count_product_lines();
        add_charge_lines();
    } else if (config.dirtype == 0 && !config.orderlist.isEmpty()) {
        const QString url = config.orderlist + orderid;
        fetch_lines(order_caption, url, true);
        lines_failed = page_failed();
        lines_page = MaskUrlForLog(URLEncode(url));
        line_problems.clear();
        netgrammes.empty_table();
        if (!netgrammes.active())
            netgrammes.open();
        // The last line of an order file is not an order line.
        const QStringList lines = page_lines;
        load_lines(lines, lines.size() - 1, true, lines_page, orderid);
        count_product_lines();
    }
}

void Tbridge_eidwn::count_product_lines()
{
    // Charge lines, the shop's own or added here, do not make an order.
    QStringList charge_texts;
    for (const Charge& charge : charges)
        charge_texts << if_kefalaia(QString::fromUtf8(charge.text));
    const int description = netgrammes.field_index(QStringLiteral("description1"));
    product_lines = 0;
    for (int row = 0; row < netgrammes.record_count(); ++row)
        if (!charge_texts.contains(netgrammes.row_value(row, description).toString()))
            ++product_lines;
}

void Tbridge_eidwn::add_charge_lines()
{
    Dataset& genquery = dbs_[QStringLiteral("genquery")];
    const QString orderid = netdb.as_string(QStringLiteral("orderid"));
    for (const Charge& charge : charges) {
        const double value = netdb.as_float(QLatin1String(charge.field));
        if (value == 0)
            continue;
        const QString text = QString::fromUtf8(charge.text);
        // Opening an order again replaces its charge line instead of adding a second one.
        if (netgrammes.locate(QStringLiteral("description1"), if_kefalaia(text)))
            netgrammes.delete_record();

        // The stock item behind the charge gives its code, unit and VAT rate.
        genquery.set_param(QStringLiteral("perigrafh"), text);
        genquery.execute({
            QStringLiteral("select * from \"apouhkh\" left join \"monades\" on \"monades\".\"Aa\"=\"apouhkh\".\"Monada\""),
            QStringLiteral("where \"apouhkh\".\"Perigrafh\"=:perigrafh"),
        });
        const bool item = genquery.record_count() > 0;
        // A payment cost of exactly 0.01 only marks the payment method; it is not charged.
        const bool marker = QLatin1String(charge.field) == QLatin1String("paycost") && value == 0.01;

        netgrammes.append();
        netgrammes.set_value(QStringLiteral("productid"),
                             item ? if_kefalaia(genquery.as_string(QStringLiteral("Kvdikos"))) : QString());
        netgrammes.set_value(QStringLiteral("description1"), text);
        netgrammes.set_value(QStringLiteral("quantity"), 1.0);
        netgrammes.set_value(QStringLiteral("measurementunit"),
                             item ? genquery.value(QStringLiteral("Monades")) : QVariant(QStringLiteral("ΤΕΜΑΧΙΑ")));
        netgrammes.set_value(QStringLiteral("price"), marker ? 0.0 : value);
        netgrammes.set_value(QStringLiteral("vat"), item ? genquery.value(QStringLiteral("fpaT")) : QVariant(0.0));
        netgrammes.set_value(QStringLiteral("discount"), 0.0);
        netgrammes.set_value(QStringLiteral("orderid"), orderid);
        netgrammes.post();
    }
}

void Tbridge_eidwn::add_list_line(bool last_without_separator)
{
    QStringList values;
    for (const char* field : list_fields)
        values << netgrammes.display_text(QLatin1String(field));
    import_lines << values.join(QLatin1Char(';')) + (last_without_separator ? QString() : QStringLiteral(";"));
}

void Tbridge_eidwn::insert_doc()
{
    if (netdb.record_count() == 0)
        return;
    import_enabled = false;
    view_->set_import_enabled(false);
    import_lines.clear();
    import_lines << QStringLiteral(";;;;;;;;;;;");

    // Every line of the order opened now; an order without lines still gives one line.
    auto add_order_lines = [&](bool last_without_separator) {
        if (netgrammes.active())
            netgrammes.first();
        do {
            add_list_line(last_without_separator);
            if (netgrammes.active())
                netgrammes.next();
        } while (netgrammes.active() && !netgrammes.eof());
    };

    const std::vector<int> rows = selected_rows();
    QString ids;
    if (rows.size() > 1) {
        view_->show_wait(QStringLiteral("Παρακαλώ περιμένετε"), 0, static_cast<int>(rows.size()));
        int done = 0;
        QStringList opened;
        for (const int row : rows) {
            netdb.move_to(row);
            open_selected();
            add_order_lines(false);
            opened << netdb.as_string(QStringLiteral("orderid"));
            view_->set_progress(++done);
        }
        view_->hide_wait();
        ids = opened.join(QLatin1Char(','));
    } else {
        // The current order, as it was opened last.
        add_order_lines(true);
        ids = netdb.as_string(QStringLiteral("orderid"));
    }

    QString logged = import_lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
    logged.replace(QLatin1Char('\r'), QLatin1Char(';'));
    dbs_.log(dbs_.user_ + QStringLiteral("|e-shop|") + logged + QLatin1Char('|') + QString::number(log_import));

    const QString path = dbs_.newINI(dbs_.cur + QStringLiteral("settings.ini"), QStringLiteral("pvlhseis"),
                                     QStringLiteral("listfolder"), QStringLiteral("list_.txt"), restore);
    WriteFileAtomically(path, QByteArrayLiteral("\xEF\xBB\xBF")
                                  + (import_lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8());

    QString summary;
    if (config.dirtype == 0) {
        summary = kwdikos(netdb.as_string(QStringLiteral("orderid")));
    } else {
        auto clean = [&](const char* field) {
            return netdb.as_string(QLatin1String(field)).replace(QLatin1Char(';'), QLatin1Char('?'));
        };
        summary = netdb.as_string(QStringLiteral("custid")) + ';' + ids + ';' + clean("comment") + ';' + clean("user")
                  + ';' + netdb.as_string(QStringLiteral("shippingcustid")) + ';';
    }
    import_lines = QStringList{summary};
    modal_result_ok = true;
    close_now(true);
}

QString Tbridge_eidwn::sort_orders_by(const QString& field)
{
    // The first click sorts with an empty direction word (ascending), the next
    // with "asc", then "desc", and so on.
    netdb.sort_by(field, order_way_part != QLatin1String("desc"));
    order_way_part = order_way_part == QLatin1String("asc") ? QStringLiteral("desc") : QStringLiteral("asc");
    return order_way_part == QLatin1String("desc") ? QStringLiteral("sort_img_down") : QStringLiteral("sort_img_up");
}

void Tbridge_eidwn::select_order(Dataset::Bookmark row, bool selected)
{
    if (selected)
        selected_orders.insert(row);
    else
        selected_orders.remove(row);
}

std::vector<int> Tbridge_eidwn::selected_rows()
{
    std::vector<int> rows;
    if (!netdb.active())
        return rows;
    const Dataset::Bookmark current = netdb.bookmark();
    for (int row = 0; row < netdb.record_count(); ++row) {
        netdb.move_to(row);
        if (order_selected(netdb.bookmark()))
            rows.push_back(row);
    }
    netdb.goto_bookmark(current);
    return rows;
}

void Tbridge_eidwn::select_range_to_current()
{
    const int clicked = netdb.rec_no();
    if (!netdb.goto_bookmark(startofclick))
        return;
    selected_orders.clear();
    // From the anchor down: a click above the anchor selects the anchor alone.
    do {
        selected_orders.insert(netdb.bookmark());
        netdb.next();
    } while (!netdb.eof() && netdb.rec_no() <= clicked);
}

}  // namespace qb
