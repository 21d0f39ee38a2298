#pragma once
// The shop's order list read into values: page lines in, order list out. In
// list mode (dirtype 1) the list is a delimited page, header first, one order a
// line; in folder mode (dirtype 0) a web folder of ".txt" order files, the
// customer's code cut out of each file name. An order whose record cannot be
// read fails alone (a problem naming its line, field and value); ids that are
// not numbers are skipped and counted.

#include <functional>
#include <vector>

#include <QList>
#include <QString>
#include <QStringList>

#include "bridge/online_order.h"
#include "bridge/record_problem.h"
#include "data/log_codes.h"

namespace qb {

// What the download pass read from the shop's order list. A list that could not
// be loaded is not an empty list: nothing may be imported on its account.
struct OrderList {
    bool read = false;        // the list was loaded and read in this pass
    bool failed = false;      // the list could not be loaded, or is no order list
    bool unreadable = false;  // failed: it was loaded, but is no order list (an error page, cut short)
    QString page;             // its address, keys masked
    QString error;            // why it failed
    std::vector<OnlineOrder> orders;  // in the list's order
    QList<RecordProblem> problems;    // orders of the list that failed, not listed
    int skipped_ids = 0;              // records whose order id is not all digits
};

// What reading a list needs from outside the page.
struct OrderListContext {
    // The normalisation of a text field from the shop.
    std::function<QString(const QString& text)> normalise;
    // Refuses (RecordError) a code that cannot be a customer's, field naming where it stands.
    std::function<void(const QString& field, const QString& code)> check_customer_code;
    struct Customer {
        QString code;
        QString name;  // empty when the ERP does not know the customer
    };
    // A shop's customer code as the ERP knows it (list mode).
    std::function<Customer(const QString& code)> resolve_customer;
    // The display name of the customer with exactly this code, or empty (folder mode).
    std::function<QString(const QString& code)> customer_name;
    // The customer code in an order file name (folder mode).
    std::function<QString(const QString& file_name)> customer_code_of_file;
    // A log line, and one given once per run for one detail.
    std::function<void(const QString& detail, LogCode code)> log;
    std::function<void(const QString& detail, LogCode code)> warn_once;
};

// List mode: the lines of the order list page (the header first). The caller
// has made sure the page qualifies as a list.
OrderList read_order_list(const QStringList& lines, const QString& page, const OrderListContext& context);
// Folder mode: the order files the folder's listing names.
OrderList read_order_files(const QStringList& file_names, const QString& page, const OrderListContext& context);

// There is no quoting on a shop page: a ";" inside a value shifts every later
// field. When line 1 is a header of fields (four or more), a record with more
// fields than both the header and the page's kind is read as nothing rather
// than as wrong values. A shop whose line 1 is something else (a title, a blank
// line) has its records read as they stand, and the page says once that such
// values cannot be told apart there. A record with fewer fields reads the
// missing ones as empty: shops leave out trailing fields they never fill.
class FieldCountCheck {
public:
    using Log = std::function<void(const QString& detail, LogCode code)>;
    // Fields each kind of page reads.
    static constexpr int customer_fields = 17, product_fields = 14, order_fields = 11, order_line_fields = 13;
    FieldCountCheck(const QStringList& lines, int fields_read, const QString& page, Log log);
    // The reason the record at index is rejected (and its log line), empty when it is read.
    QString rejected(qsizetype index, const QString& what) const;

private:
    const QStringList& lines_;
    QString page_;
    Log log_;
    int header_ = 0;  // fields of line 1 when it is a header of fields, else 0
    int fields_read_;
};

// A record of empty fields only (";;;", a blank line): no record at all.
bool IsEmptyRecord(const QString& line);

// Why a record page (line 1 a header of fields) whose text ends inside its last
// line (no line break after it) was cut short: that line holds fewer fields
// than a whole record. Empty when the page reads whole. A page shorter than its length already failed in
// the transport; this is the page that a server ended properly after a shop
// that died writing it.
QString CutShortReason(const QStringList& lines, bool ends_inside_line, int record_fields);

// Why a page that should hold records does not read as one: it holds text,
// yet no record, and its first line is no header of fields (an error page, a
// garbled body). Empty when it reads as a page: records, a header alone, or
// no text at all (what a shop writes when nothing is new).
QString NotARecordPageReason(const QStringList& lines);

// The log lines about bad records of one page: the first `limit` go to the log,
// the rest are counted and said in one line when the page is done, so that a
// page of junk cannot fill the disk log.
class PageLogLimit {
public:
    using Log = std::function<void(const QString& detail, LogCode code)>;
    static constexpr int default_limit = 20;
    PageLogLimit(QString page, Log log, int limit = default_limit)
        : page_(std::move(page)), log_(std::move(log)), limit_(limit) {}
    ~PageLogLimit();
    PageLogLimit(const PageLogLimit&) = delete;
    PageLogLimit& operator=(const PageLogLimit&) = delete;
    // True while lines may still be written: the caller writes its line then.
    bool admit();
    void operator()(const QString& detail, LogCode code)
    {
        if (admit())
            log_(detail, code);
    }
    // A Log that writes through this limit.
    Log through() { return [this](const QString& detail, LogCode code) { (*this)(detail, code); }; }

private:
    QString page_;
    Log log_;
    int limit_;
    int written_ = 0;
    int left_out_ = 0;
};

// The context with its log lines going through limit (warnings included).
OrderListContext limited_to(const OrderListContext& context, PageLogLimit& limit);

// A date field of the shop: invalid when blank; one that cannot be read is
// said once (the order is still taken, without it).
QDateTime shop_date(const QString& text, const char* field, const QString& orderid, const OrderListContext& context);

}  // namespace qb
