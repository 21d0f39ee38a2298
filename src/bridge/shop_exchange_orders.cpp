// The order tables: the order list in folder mode (a web folder of ".txt" order
// files) and list mode (a delimited page, lines on a second page), customer
// codes resolved through the customer-code map, opening an order with its
// charge lines, and the import that hands the lines to a calling program.

#include "bridge/shop_exchange.h"

#include <utility>

#include <QDir>
#include <QUrl>

#include "bridge/payload.h"
#include "bridge/url_encode.h"
#include "common/date_time_text.h"
#include "common/file_tools.h"
#include "common/number_tools.h"
#include "common/text_tools.h"
#include "data/fb/fb.h"
#include "data/dataset_names.h"
#include "data/data_module.h"
#include "data/sql_text.h"

namespace qb {
namespace {

// Wait captions, marked for the windows, which translate them where they show them.
const QString orders_caption = QStringLiteral(QT_TRANSLATE_NOOP("qb::ExchangeView", "Λήψη παραγγελιών από το διαδίκτυο"));
const QString order_caption = QStringLiteral(QT_TRANSLATE_NOOP("qb::ExchangeView", "Λήψη παραγγελίας από το διαδίκτυο"));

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

}  // namespace

void ShopExchange::open_tables()
{
    if (!netgrammes.active())
        netgrammes.open();
    if (!netdb.active())
        netdb.open();
}

QString ShopExchange::customer_code_of_file(const QString& file_name) const
{
    return qb::customer_code_of_file(file_name, config_.grabtype);
}

namespace {

QString display_name(DataModule& dbs)
{
    return dbs[datasets::pelates].as_string(QStringLiteral("epvnymia_nea"));
}

}  // namespace

ShopExchange::Customer ShopExchange::resolve_customer(const QString& code)
{
    Dataset& pelates = dbs_[datasets::pelates];
    Customer customer{code, QString()};
    if (dbs_.locate_text(pelates, QStringLiteral("Kvdikos"), customer.code))
        customer.name = display_name(dbs_);
    if (!customer.name.isEmpty())
        return customer;
    // Codes merged away by the customer pass lead to the customer kept in their place;
    // a later line may map the new code on again.
    for (const QString& line : id_map_) {
        const qsizetype bar = line.indexOf(QLatin1Char('|'));
        if (bar >= 0 && line.left(bar) == customer.code)
            customer.code = line.mid(bar + 1);
    }
    const CodeMatch match = MatchIgnoringApostrophes(
        QStringLiteral("\"Kvdikos\""), QStringLiteral("kvdikos"),
        dbs_.database().storable_text(QStringLiteral("pelates"), QStringLiteral("Kvdikos"), customer.code));
    pelates.set_param(QStringLiteral("kvdikos"), match.value);
    pelates.execute({QStringLiteral("select * from \"pelates\" where ") + match.condition});
    if (pelates.record_count() > 0) {
        customer.name = display_name(dbs_);
        customer.code = pelates.as_string(QStringLiteral("Kvdikos"));
    }
    return customer;
}

OrderListContext ShopExchange::order_list_context()
{
    OrderListContext context;
    context.normalise = [this](const QString& text) { return normalise_shop_text(text); };
    // A code longer than the customers' code column is no customer's code, and the
    // database would refuse it as a value: the order cannot be taken.
    context.check_customer_code = [this](const QString& field, const QString& code) {
        const int width = widths_.width(dbs_.database(), QStringLiteral("pelates"), QStringLiteral("Kvdikos"));
        if (width > 0 && code.size() > width)
            throw RecordError(field, code, QStringLiteral("longer than the customer code column (%1 characters, %2 fit)")
                                               .arg(code.size())
                                               .arg(width));
    };
    context.resolve_customer = [this](const QString& code) {
        const Customer c = resolve_customer(code);
        return OrderListContext::Customer{c.code, c.name};
    };
    context.customer_name = [this](const QString& code) {
        return dbs_.locate_text(dbs_[datasets::pelates], QStringLiteral("Kvdikos"), code) ? display_name(dbs_)
                                                                                                   : QString();
    };
    context.customer_code_of_file = [this](const QString& file_name) { return customer_code_of_file(file_name); };
    context.log = [this](const QString& detail, LogCode code) { log_line(detail, code); };
    context.warn_once = [this](const QString& detail, LogCode code) { warn_once(detail, code); };
    return context;
}

OrderList ShopExchange::load_orders()
{
    if (config_.dirtype == 0)
        return load_folder_orders();
    if (config_.dirtype == 1)
        return load_list_orders();
    return OrderList();
}

OrderList ShopExchange::load_folder_orders()
{
    const QString listing = fetch_page(orders_caption, config_.orderlist, true);
    const QString page = MaskUrlForLog(URLEncode(config_.orderlist));
    OrderList list;
    if (page_failed()) {
        list.page = page;
        list.failed = true;
        list.error = page_error();
    } else {
        // The files by the listing's links where it has them (a web server's
        // listing), else by the names in its text.
        folder_links_.clear();
        QStringList names;
        for (const OrderFileLink& file : OrderFileLinks(fetcher_->page().links, config_.pagecharset.toLatin1())) {
            names << file.name;
            folder_links_.insert(file.name, file.link);
        }
        if (names.isEmpty())
            names = OrderFileNames(listing);
        list = read_order_files(names, page, order_list_context());
    }
    netgrammes.empty_table();
    netdb.empty_table();
    open_tables();
    fill_order_table(list);
    return list;
}

OrderList ShopExchange::load_list_orders()
{
    const QStringList lines = fetch_lines(orders_caption, config_.orderlist, true, FieldCountCheck::order_fields);
    OrderList list;
    list.page = MaskUrlForLog(URLEncode(config_.orderlist));
    if (page_failed()) {
        // The shop could not be reached, or its answer is no order list: the
        // orders of the last good list stay for the window, and nothing is
        // imported on account of this pass.
        list.failed = true;
        list.unreadable = !page_refused_.isEmpty();
        list.error = page_error();
        return list;
    }
    if (!PageQualifies(lines)) {
        // A header alone, or nothing (fetch_lines failed any other page): the
        // shop lists no orders now, and the window shows none.
        list.read = true;
        netgrammes.empty_table();
        netdb.empty_table();
        open_tables();
        return list;
    }
    list = read_order_list(lines, list.page, order_list_context());
    netgrammes.empty_table();
    netdb.empty_table();
    open_tables();
    fill_order_table(list);
    if (!config_.one_order) {
        load_order_lines(QString());
        // No line shows until an order is opened.
        netgrammes.set_filter(QStringLiteral("orderid=-1"));
    }
    return list;
}

void ShopExchange::fill_order_table(const OrderList& list)
{
    const bool list_mode = config_.dirtype != 0;
    for (const OnlineOrder& order : list.orders) {
        netdb.append();
        netdb.set_value(QStringLiteral("orderid"), order.orderid);
        netdb.set_value(QStringLiteral("name"), order.name);
        if (list_mode) {
            netdb.set_value(QStringLiteral("line"), order.list_line);
            netdb.set_value(QStringLiteral("custid"), order.custid);
            netdb.set_value(QStringLiteral("shipcost"), order.shipcost);
            netdb.set_value(QStringLiteral("paycost"), order.paycost);
            netdb.set_value(QStringLiteral("discount"), order.discount);
            if (order.dateorder.isValid())
                netdb.set_value(QStringLiteral("dateorder"), order.dateorder);
            netdb.set_value(QStringLiteral("comment"), order.comment);
            netdb.set_value(QStringLiteral("user"), order.user);
            netdb.set_value(QStringLiteral("voucher"), order.voucher);
            netdb.set_value(QStringLiteral("status"), order.status);
            if (!order.shippingcustid.isEmpty() || !order.shippingname.isEmpty()) {
                netdb.set_value(QStringLiteral("shippingcustid"), order.shippingcustid);
                netdb.set_value(QStringLiteral("shippingname"), order.shippingname);
            }
        }
        netdb.post();
    }
}

void ShopExchange::append_order_line(const QString& line, bool empty_vat_is_zero, const QString& orderid,
                                     RecordProblem& problem, const OrderListContext& context)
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
    if (vat.toDouble() < 0)
        throw ConversionError(QStringLiteral("a VAT rate cannot be negative"), vat_text);
    const double discount = ParseDecimal(field(9, "discount"));
    problem.field.clear();
    const QString date_order = orderid.isEmpty() ? record.field(13) : orderid;

    netgrammes.append();
    netgrammes.set_value(QStringLiteral("productid"), normalise_shop_text(record.field(1)));
    netgrammes.set_value(QStringLiteral("description1"), normalise_shop_text(record.field(2)));
    netgrammes.set_value(QStringLiteral("description2"), normalise_shop_text(record.field(3)));
    netgrammes.set_value(QStringLiteral("description3"), normalise_shop_text(record.field(4)));
    netgrammes.set_value(QStringLiteral("quantity"), quantity);
    netgrammes.set_value(QStringLiteral("measurementunit"), record.field(6));
    netgrammes.set_value(QStringLiteral("price"), price);
    netgrammes.set_value(QStringLiteral("vat"), vat);
    netgrammes.set_value(QStringLiteral("discount"), discount);
    if (const QDateTime start = shop_date(record.field(10), "start", date_order, context); start.isValid())
        netgrammes.set_value(QStringLiteral("start"), start);
    if (const QDateTime end = shop_date(record.field(11), "end", date_order, context); end.isValid())
        netgrammes.set_value(QStringLiteral("end"), end);
    netgrammes.set_value(QStringLiteral("position"), record.field(12));
    netgrammes.set_value(QStringLiteral("orderid"), NormaliseShopText(record.field(13), false));  // " 6001 " is 6001
    netgrammes.set_value(QStringLiteral("line"), problem.line);
    netgrammes.post();
}

// The order lines of a lines page or an order file, lines 2 up to end. A line
// that cannot be read or has too many fields keeps its order from being
// imported: its order is only_order on a page of one order, else the order id
// the line names (for a rejected line: any field where the id may have moved).
void ShopExchange::load_lines(const QStringList& lines, qsizetype end, bool empty_vat_is_zero, const QString& page,
                              const QString& only_order)
{
    auto blame = [&](const QStringList& orders, const RecordProblem& problem) {
        for (const QString& orderid : orders)
            if (!orderid.isEmpty() && !line_problems_.contains(orderid)) {
                RecordProblem p = problem;
                p.key = orderid;
                line_problems_.insert(orderid, p);
            }
    };
    const OrderListContext page_context = order_list_context();
    // At most so many lines about the page's bad records.
    PageLogLimit limit(page, page_context.log);
    const OrderListContext context = limited_to(page_context, limit);
    const FieldCountCheck field_count(lines, FieldCountCheck::order_line_fields, page, limit.through());
    for (qsizetype i = 1; i < end; ++i) {
        const QString& line = lines.at(i);
        if (IsEmptyRecord(line) || ExtractField(line, 2, QLatin1Char(';')).isEmpty() || IsRepeatedHeader(line))
            continue;
        RecordProblem problem{page, static_cast<int>(i) + 1, QStringLiteral("order"), only_order, {}, {}, {}};
        const PayloadRecord record(line);
        if (const QString reason = field_count.rejected(i, QStringLiteral("order line"));
            !reason.isEmpty()) {
            problem.reason = reason;
            QStringList orders{only_order};
            if (only_order.isEmpty())
                for (int n = 13; n <= record.count(); ++n)
                    orders << record.field(n).trimmed();
            blame(orders, problem);
            continue;
        }
        work_on_record(problem, [&] { append_order_line(line, empty_vat_is_zero, only_order, problem, context); });
        if (!problem.reason.isEmpty()) {
            if (netgrammes.state() != DatasetState::Browse)
                netgrammes.cancel();
            if (only_order.isEmpty())
                problem.key = record.field(13).trimmed();
            blame({problem.key}, problem);
            limit(problem.text(), LogCode::order_failed);
        }
    }
}

// The lines page: of one order (only_order, when the shop gives each order's
// lines on a page of its own) or of all orders at once.
QString ShopExchange::lines_url(const QString& orderid) const
{
    return config_.one_order ? shop_url().text(config_.selectedorder).value(orderid).encoded()
                             : URLEncode(config_.selectedorder);
}

void ShopExchange::fetch_lines_ahead(const QStringList& orderids)
{
    if (!lines_fetched_ahead())
        return;
    for (const QString& orderid : orderids) {
        const QString url = lines_url(orderid);
        if (!ahead_.count(url))
            ahead_.emplace(url, start_background(url));
    }
}

void ShopExchange::drop_pages_ahead()
{
    for (const auto& [url, load] : std::exchange(ahead_, {}))
        fetcher_->drop_background(load);
}

namespace {

// On a lines page shared by all orders a line is placed by its order id alone.
// A line without one (a line break inside a description, a field left out in
// the middle) belongs to an order that cannot be told, which would be imported
// without it: the page is not used until it reads whole. Why, or empty.
QString unplaced_line(const QStringList& lines)
{
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QString& line = lines.at(i);
        if (IsEmptyRecord(line) || IsRepeatedHeader(line) || ExtractField(line, 2, QLatin1Char(';')).isEmpty())
            continue;
        // A line with a ";" inside a value has its id further on, and is
        // refused for its own order: only a line without any id is unplaced.
        const PayloadRecord record(line);
        bool named = false;
        for (int n = FieldCountCheck::order_line_fields; n <= record.count() && !named; ++n)
            named = !record.field(n).trimmed().isEmpty();
        if (!named)
            return QStringLiteral("line %1 names no order (field 13 is empty: a line break inside a value, or a field "
                                  "left out?); no order of the page is imported until it reads whole")
                .arg(i + 1);
    }
    return QString();
}

}  // namespace

void ShopExchange::load_order_lines(const QString& only_order)
{
    const QString url = lines_url(only_order);
    // A page of one order needs no order id on its lines.
    const int record_fields = FieldCountCheck::order_line_fields - (config_.one_order ? 1 : 0);
    QStringList lines = fetch_lines(order_caption, url, false, record_fields);
    bool failed = page_failed();
    QString error = failed ? page_error() : QString();
    const QString page = MaskUrlForLog(url);
    if (!config_.one_order) {
        if (!failed) {
            error = unplaced_line(lines);
            if (!error.isEmpty()) {
                failed = true;
                lines.clear();
                last_failure_ = order_caption + QStringLiteral(": ") + error;
                log_line(page + QStringLiteral(": ") + error, LogCode::page_failed);
            }
        }
        all_lines_failed_ = failed;
        all_lines_error_ = error;
        all_lines_page_ = page;
    }
    line_problems_.clear();
    // Loaded unfiltered (a filter would be applied to every posted line); the
    // caller sets the filter it needs.
    const QString filter = netgrammes.filter();
    netgrammes.set_filter(QString());
    netgrammes.empty_table();
    if (!netgrammes.active())
        netgrammes.open();
    load_lines(lines, lines.size(), false, page, config_.one_order ? only_order : QString());
    netgrammes.set_filter(filter);
}

OrderLines ShopExchange::open_order(const OnlineOrder& order)
{
    // The order's own row: an id listed twice is told apart by its line on the list.
    int row = -1;
    if (netdb.active()) {
        const int id = netdb.field_index(QStringLiteral("orderid"));
        const int line = netdb.field_index(QStringLiteral("line"));
        for (int r = 0; r < netdb.record_count() && row < 0; ++r)
            if (netdb.row_value(r, id).toString() == order.orderid
                && (order.list_line == 0 || netdb.row_value(r, line).toInt() == order.list_line))
                row = r;
    }
    if (row < 0)
        throw std::runtime_error("the order is no longer in the order list");
    return open_order_at(row);
}

OrderLines ShopExchange::open_order_at(int row)
{
    OrderLines result;
    if (config_.one_order)
        netgrammes.empty_table();
    if (!netdb.active() || row < 0 || row >= netdb.record_count())
        return result;
    netdb.move_to(row);
    const QString orderid = netdb.as_string(QStringLiteral("orderid"));

    if (config_.dirtype == 1 && !config_.selectedorder.isEmpty()) {
        if (config_.one_order) {
            load_order_lines(orderid);
            result.failed = page_failed();
            result.error = page_error();
            result.page = MaskUrlForLog(shop_url().text(config_.selectedorder).value(orderid).encoded());
        } else {
            if (!netgrammes.active())
                netgrammes.open();
            // Compared as text: "0123" and "123" are different orders.
            netgrammes.set_filter(QStringLiteral("orderid='") + orderid + QLatin1Char('\''));
            result.failed = all_lines_failed_;
            result.error = all_lines_error_;
            result.page = all_lines_page_;
        }
        result.product_lines = count_product_lines();
        add_charge_lines();
    } else if (config_.dirtype == 0 && !config_.orderlist.isEmpty()) {
        // A file the listing linked to is asked for by its link, as written: the
        // server named it so. A name from the listing's text is a value: an "&"
        // or "=" in it is part of the name.
        const auto link = folder_links_.constFind(orderid);
        const QString url =
            link != folder_links_.constEnd()
                ? QUrl(config_.orderlist, QUrl::TolerantMode)
                      .resolved(QUrl::fromEncoded(*link, QUrl::TolerantMode))
                      .toString(QUrl::FullyEncoded)
                : shop_url().text(config_.orderlist).value(orderid).encoded();
        const QStringList lines = fetch_lines(order_caption, url, false);
        result.failed = page_failed();
        result.error = page_error();
        result.page = MaskUrlForLog(url);
        line_problems_.clear();
        netgrammes.empty_table();
        if (!netgrammes.active())
            netgrammes.open();
        // The last line of an order file is not an order line.
        load_lines(lines, lines.size() - 1, true, result.page, orderid);
        result.product_lines = count_product_lines();
    } else {
        return result;
    }
    if (const auto problem = line_problems_.constFind(orderid); problem != line_problems_.constEnd())
        result.problem = *problem;
    if (netgrammes.active())
        result.lines = read_order_lines(netgrammes);
    return result;
}

bool ShopExchange::is_charge_line(int row) const
{
    const QString description =
        netgrammes.row_value(row, netgrammes.field_index(QStringLiteral("description1"))).toString();
    for (const Charge& charge : charges)
        if (description == normalise_shop_text(QString::fromUtf8(charge.text)))
            return true;
    return false;
}

int ShopExchange::count_product_lines()
{
    // Charge lines, the shop's own or added here, do not make an order.
    int product_lines = 0;
    for (int row = 0; row < netgrammes.record_count(); ++row)
        if (!is_charge_line(row))
            ++product_lines;
    return product_lines;
}

void ShopExchange::add_charge_lines()
{
    Dataset& genquery = dbs_[datasets::genquery];
    const QString orderid = netdb.as_string(QStringLiteral("orderid"));
    for (const Charge& charge : charges) {
        const double value = netdb.as_float(QLatin1String(charge.field));
        if (value == 0)
            continue;
        const QString text = QString::fromUtf8(charge.text);
        // Opening an order again replaces its charge line instead of adding a second one.
        if (netgrammes.locate(QStringLiteral("description1"), normalise_shop_text(text)))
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
                             item ? normalise_shop_text(genquery.as_string(QStringLiteral("Kvdikos"))) : QString());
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

void ShopExchange::add_list_line(QStringList& list, bool last_without_separator)
{
    QStringList values;
    for (const char* field : list_fields)
        values << netgrammes.display_text(QLatin1String(field));
    list << values.join(QLatin1Char(';')) + (last_without_separator ? QString() : QStringLiteral(";"));
}

QStringList ShopExchange::import_orders(const std::vector<int>& rows)
{
    if (netdb.record_count() == 0)
        return {};
    QStringList list{QStringLiteral(";;;;;;;;;;;")};

    // Every line of the order opened now; an order without lines still gives one line.
    auto add_order_lines = [&](bool last_without_separator) {
        if (netgrammes.active())
            netgrammes.first();
        do {
            add_list_line(list, last_without_separator);
            if (netgrammes.active())
                netgrammes.next();
        } while (netgrammes.active() && !netgrammes.eof());
    };

    QString ids;
    if (rows.size() > 1) {
        view_->show_wait(QStringLiteral(QT_TRANSLATE_NOOP("qb::ExchangeView", "Παρακαλώ περιμένετε")), 0,
                         static_cast<int>(rows.size()));
        int done = 0;
        QStringList opened;
        for (const int row : rows) {
            open_order_at(row);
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

    QString logged = list.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
    logged.replace(QLatin1Char('\r'), QLatin1Char(';'));
    log_line(logged, LogCode::import_list);

    // A relative path is in the program folder, wherever the process was started.
    const QString path = QDir(dbs_.cur).absoluteFilePath(
        dbs_.ini_value(dbs_.cur + QStringLiteral("settings.ini"), QStringLiteral("pvlhseis"), QStringLiteral("listfolder"),
                       QStringLiteral("list_.txt"), IniMode::read));
    WriteFileAtomically(path, QByteArrayLiteral("\xEF\xBB\xBF")
                                  + (list.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8());

    QString summary;
    if (config_.dirtype == 0) {
        summary = customer_code_of_file(netdb.as_string(QStringLiteral("orderid")));
    } else {
        auto clean = [&](const char* field) {
            return netdb.as_string(QLatin1String(field)).replace(QLatin1Char(';'), QLatin1Char('?'));
        };
        summary = netdb.as_string(QStringLiteral("custid")) + ';' + ids + ';' + clean("comment") + ';' + clean("user")
                  + ';' + netdb.as_string(QStringLiteral("shippingcustid")) + ';';
    }
    return QStringList{summary};
}

void ShopExchange::sort_orders(const QString& field, bool ascending)
{
    netdb.sort_by(field, ascending);
}

int ShopExchange::find_order(const QString& text, int from) const
{
    // Both sides folded: a Greek word also finds its Latin look-alike capitals.
    const QString wanted = GreekToLatin(text);
    const int count = netdb.active() ? netdb.record_count() : 0;
    for (int row = std::max(from, 0); row < count; ++row) {
        auto field = [&](const char* name) {
            return netdb.row_value(row, netdb.field_index(QLatin1String(name))).toString();
        };
        if (GreekToLatin(field("orderid") + field("name") + field("comment") + field("custid")).contains(wanted))
            return row;
    }
    return -1;
}

}  // namespace qb
