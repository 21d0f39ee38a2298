// The order tables: the order list in folder mode (a web folder of ".txt" order
// files) and list mode (a delimited page, lines on a second page), customer
// codes resolved through the customer-code map, opening an order with its
// charge lines, and the import that hands the lines to a calling program.

#include "bridge/bridge_eidwn.h"

#include "bridge/payload.h"
#include "common/date_time_text.h"
#include "common/file_tools.h"
#include "common/number_tools.h"
#include "common/text_tools.h"
#include "data/tdbs.h"

namespace qb {
namespace {

const QString orders_caption = QStringLiteral("Λήψη παραγγελιών από το διαδίκτυο");
const QString order_caption = QStringLiteral("Λήψη παραγγελίας από το διαδίκτυο");
constexpr int log_import = 878;

// A date field of the shop: set only when the field is filled and readable.
void set_date(Dataset& table, const char* field, const QString& text)
{
    if (text.isEmpty())
        return;
    if (const QDateTime value = ParseDateTimeText(text); value.isValid())
        table.set_value(QLatin1String(field), value);
}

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
    netgrammes.empty_table();
    netdb.empty_table();
    open_tables();
    Dataset& pelates = dbs_[QStringLiteral("pelates")];
    for (const QString& file_name : OrderFileNames(listing)) {
        const QString name = dbs_.instead_locate(pelates, QStringLiteral("Kvdikos"), kwdikos(file_name))
                                 ? display_name()
                                 : QString();
        netdb.append();
        netdb.set_value(QStringLiteral("orderid"), file_name);
        netdb.set_value(QStringLiteral("name"), name);
        netdb.post();
    }
}

void Tbridge_eidwn::load_list_orders()
{
    fetch_lines(orders_caption, config.orderlist, true);
    if (!PageQualifies(ListBox2))
        return;  // the orders of the last good list stay
    netgrammes.empty_table();
    netdb.empty_table();
    open_tables();
    const QStringList lines = ListBox2;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const PayloadRecord record(lines.at(i));
        const QString orderid = if_kefalaia(record.field(1));
        if (!IsAllDigits(orderid))
            continue;
        const Customer customer = resolve_customer(if_kefalaia(record.field(2)));
        const double shipcost = ParseDecimal(record.field(3));
        const double paycost = ParseDecimal(record.field(4));
        const double discount = ParseDecimal(record.field(5));
        const QString delivery_code = if_kefalaia(record.field(11));
        const Customer delivery = delivery_code.isEmpty() ? Customer() : resolve_customer(delivery_code);

        netdb.append();
        netdb.set_value(QStringLiteral("orderid"), orderid);
        netdb.set_value(QStringLiteral("name"), customer.name);
        netdb.set_value(QStringLiteral("custid"), customer.code);
        netdb.set_value(QStringLiteral("shipcost"), shipcost);
        netdb.set_value(QStringLiteral("paycost"), paycost);
        netdb.set_value(QStringLiteral("discount"), discount);
        set_date(netdb, "dateorder", record.field(6));
        netdb.set_value(QStringLiteral("comment"), record.field(7));
        netdb.set_value(QStringLiteral("user"), record.field(8));
        netdb.set_value(QStringLiteral("voucher"), record.field(9));
        netdb.set_value(QStringLiteral("status"), record.field(10));
        if (!delivery_code.isEmpty()) {
            netdb.set_value(QStringLiteral("shippingcustid"), delivery.code);
            netdb.set_value(QStringLiteral("shippingname"), delivery.name);
        }
        netdb.post();
    }
    if (!config.one_order) {
        load_grammes();
        // No line shows until an order is opened.
        netgrammes.set_filter(QStringLiteral("orderid=-1"));
    }
}

void Tbridge_eidwn::append_order_line(const QString& line, bool empty_vat_is_zero)
{
    const PayloadRecord record(line);
    const double quantity = ParseDecimal(record.field(5));
    const double price = ParseDecimal(record.field(7));
    const QString vat_text = record.field(8);
    const QVariant vat = vat_text.isEmpty() && !empty_vat_is_zero ? QVariant() : QVariant(ParseDecimal(vat_text));
    const double discount = ParseDecimal(record.field(9));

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
    set_date(netgrammes, "start", record.field(10));
    set_date(netgrammes, "end", record.field(11));
    netgrammes.set_value(QStringLiteral("position"), record.field(12));
    netgrammes.set_value(QStringLiteral("orderid"), record.field(13));
    netgrammes.post();
}

void Tbridge_eidwn::load_grammes()
{
    QString url = config.selectedorder;
    if (config.one_order)
        url += netdb.as_string(QStringLiteral("orderid"));
    fetch_lines(order_caption, url, true);
    // Loaded unfiltered (a filter would be applied to every posted line); the
    // caller sets the filter it needs.
    const QString filter = netgrammes.filter();
    netgrammes.set_filter(QString());
    netgrammes.empty_table();
    if (!netgrammes.active())
        netgrammes.open();
    const QStringList lines = ListBox2;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QString& line = lines.at(i);
        if (ExtractField(line, 2, QLatin1Char(';')).isEmpty() || IsRepeatedHeader(line))
            continue;
        append_order_line(line, false);
    }
    netgrammes.set_filter(filter);
}

void Tbridge_eidwn::open_selected()
{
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
        }
        add_charge_lines();
    } else if (config.dirtype == 0 && !config.orderlist.isEmpty()) {
        fetch_lines(order_caption, config.orderlist + orderid, true);
        netgrammes.empty_table();
        if (!netgrammes.active())
            netgrammes.open();
        // The last line of an order file is not an order line.
        const QStringList lines = ListBox2;
        for (qsizetype i = 1; i + 1 < lines.size(); ++i) {
            const QString& line = lines.at(i);
            if (ExtractField(line, 2, QLatin1Char(';')).isEmpty() || IsRepeatedHeader(line))
                continue;
            append_order_line(line, true);
        }
    }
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
    threadbox << values.join(QLatin1Char(';')) + (last_without_separator ? QString() : QStringLiteral(";"));
}

void Tbridge_eidwn::insert_doc()
{
    if (netdb.record_count() == 0)
        return;
    import_enabled = false;
    view_->set_import_enabled(false);
    threadbox.clear();
    threadbox << QStringLiteral(";;;;;;;;;;;");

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

    QString logged = threadbox.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
    logged.replace(QLatin1Char('\r'), QLatin1Char(';'));
    dbs_.log(dbs_.user_ + QStringLiteral("|e-shop|") + logged + QLatin1Char('|') + QString::number(log_import));

    const QString path = dbs_.newINI(dbs_.cur + QStringLiteral("settings.ini"), QStringLiteral("pvlhseis"),
                                     QStringLiteral("listfolder"), QStringLiteral("list_.txt"), restore);
    WriteFileAtomically(path, QByteArrayLiteral("\xEF\xBB\xBF")
                                  + (threadbox.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8());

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
    threadbox = QStringList{summary};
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
