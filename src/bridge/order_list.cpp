#include "bridge/order_list.h"

#include <algorithm>

#include "bridge/payload.h"
#include "common/date_time_text.h"
#include "common/number_tools.h"
#include "common/text_tools.h"

namespace qb {
namespace {

// An order of the list that was read, or the problem that left it out (logged).
void keep(OrderList& list, OnlineOrder&& order, const RecordProblem& problem, const OrderListContext& context)
{
    // An empty reason means the record was read whole; otherwise the order, perhaps half filled,
    // is dropped and only its problem is kept.
    if (problem.reason.isEmpty()) {
        list.orders.push_back(std::move(order));
        return;
    }
    // The problem is both listed and logged through context.log, which in list mode is the
    // page-limited log.
    list.problems << problem;
    context.log(problem.text(), LogCode::order_failed);
}

}  // namespace

QString RecordProblem::text() const
{
    QString out = page;
    // A line of 0, as folder mode sets, leaves out the line part.
    if (line > 0)
        out += QStringLiteral(": line %1").arg(line);
    if (!key.isEmpty())
        out += QStringLiteral(", %1 %2").arg(kind, key);
    if (!field.isEmpty()) {
        // A long value is shown cut: a 200-character value shows its first 80 characters followed
        // by " (200 characters)".
        constexpr int shown = 80;
        out += QStringLiteral(": field %1 '%2'").arg(field, value.left(shown));
        if (value.size() > shown)
            out += QStringLiteral(" (%1 characters)").arg(value.size());
    }
    // Database messages come in several lines; a log line and a summary line hold one.
    return out + QStringLiteral(": ") + QString(reason).replace(QLatin1Char('\n'), QLatin1Char(' '));
}

namespace {

// Line 1 of a page is a header of fields when it has as many as a page needs
// to qualify at all.
constexpr int header_fields_at_least = 4;

}  // namespace

FieldCountCheck::FieldCountCheck(const QStringList& lines, int fields_read, const QString& page, Log log)
    : lines_(lines), page_(page), log_(std::move(log)), fields_read_(fields_read)
{
    if (lines.isEmpty())
        return;
    if (const int header = FieldCount(lines.at(0), QLatin1Char(';')); header >= header_fields_at_least) {
        header_ = header;
    } else if (lines.size() > 1) {
        log_(QStringLiteral("%1: line 1 is not a header of fields (%2 where a record has %3); records are read "
                            "as they stand, and a value holding \";\" cannot be told apart there")
                 .arg(page_)
                 .arg(header)
                 .arg(fields_read),
             LogCode::record_rejected);
    }
}

// Only a page with a header rejects, and only a record with more fields than both counts. With
// header 11 and fields_read 11, a 12-field record is rejected; with header 13 it passes. A record
// with fewer fields always passes.
QString FieldCountCheck::rejected(qsizetype index, const QString& what) const
{
    const int fields = FieldCount(lines_.at(index), QLatin1Char(';'));
    if (header_ == 0 || fields <= std::max(header_, fields_read_))
        return QString();
    const QString reason = QStringLiteral("%1 fields where the header line has %2 (a \";\" inside a value?)")
                               .arg(fields)
                               .arg(header_);
    RecordProblem p;
    p.page = page_;
    // index counts from 0, while line numbers count from 1.
    p.line = static_cast<int>(index) + 1;
    // Only the log line carries the "rejected" suffix; the caller gets the bare reason.
    p.reason = reason + QStringLiteral("; the %1 is rejected").arg(what);
    log_(p.text(), LogCode::record_rejected);
    return reason;
}

// Every character other than ';' and codes up to 32 (blank and control characters) makes the line
// a record; an empty string counts as empty.
bool IsEmptyRecord(const QString& line)
{
    for (QChar c : line)
        if (c != QLatin1Char(';') && c.unicode() > 32)
            return false;
    return true;
}

QString CutShortReason(const QStringList& lines, bool ends_inside_line, int record_fields)
{
    // Only a page of records can be cut short: one whose line 1 is a header of
    // fields. Anything else (an error page) is no page of this kind at all.
    if (!ends_inside_line || lines.size() < 2 || IsEmptyRecord(lines.constLast()))
        return QString();
    const int header = FieldCount(lines.constFirst(), QLatin1Char(';'));
    if (header < header_fields_at_least)
        return QString();
    // A whole record has the kind's fields, or the header's when the shop sends fewer.
    const int whole = std::min(header, record_fields);
    const int fields = FieldCount(lines.constLast(), QLatin1Char(';'));
    if (fields >= whole)
        return QString();
    return QStringLiteral("the page was cut short: it ends inside line %1, after %2 of the %3 fields of a record")
        .arg(lines.size())
        .arg(fields)
        .arg(whole);
}

QString NotARecordPageReason(const QStringList& lines)
{
    if (PageQualifies(lines))
        return QString();
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (IsBlank(lines.at(i)) || (i == 0 && FieldCount(lines.at(i), QLatin1Char(';')) >= header_fields_at_least))
            continue;
        return QStringLiteral("the page holds no records: line %1 is '%2'").arg(i + 1).arg(lines.at(i).trimmed().left(80));
    }
    return QString();
}

// The first limit_ calls are admitted and counted; every later one only adds to left_out_.
bool PageLogLimit::admit()
{
    if (written_ < limit_) {
        ++written_;
        return true;
    }
    ++left_out_;
    return false;
}

// Writes one summary line, e.g. limit 20 with 25 lines asked reports 5 left out. A destructor must
// not let an exception escape, hence the catch.
PageLogLimit::~PageLogLimit()
{
    if (left_out_ == 0)
        return;
    try {
        log_(QStringLiteral("%1: %2 more lines about bad records of this page were left out of the log")
                 .arg(page_)
                 .arg(left_out_),
             LogCode::record_rejected);
    } catch (...) {
        // The log itself failed; the lines before said enough.
    }
}

// An empty text returns an invalid date silently; one that cannot be parsed also warns once.
QDateTime shop_date(const QString& text, const char* field, const QString& orderid, const OrderListContext& context)
{
    if (text.isEmpty())
        return QDateTime();
    if (const QDateTime value = ParseDateTimeText(text); value.isValid())
        return value;
    context.warn_once(QStringLiteral("order %1: the date '%2' (%3) cannot be read; taken without it")
                          .arg(orderid, text.left(80), QLatin1String(field)),
                      LogCode::unreadable_date);
    return QDateTime();
}

namespace {

// A sale without a date would be left out of its items' figures: an order
// whose date is missing or cannot be read is dated when it is imported, and
// the log says so.
QDateTime order_date(const QString& text, const QString& orderid, const OrderListContext& context)
{
    // Unlike shop_date, a blank date warns too, with its own wording; both cases return an invalid
    // date and never reject the order.
    if (const QDateTime value = ParseDateTimeText(text); value.isValid())
        return value;
    context.warn_once(IsBlank(text) ? QStringLiteral("order %1 has no date (dateorder); it is dated when it is imported")
                                          .arg(orderid)
                                    : QStringLiteral("order %1: the date '%2' (dateorder) cannot be read; the order is "
                                                     "dated when it is imported")
                                          .arg(orderid, text.left(80)),
                      LogCode::unreadable_date);
    return QDateTime();
}

}  // namespace

// Each file name is the order id, and its customer code is cut from the name. The problem is
// preset to name that code, so any failure reading it points at the file and the code.
OrderList read_order_files(const QStringList& file_names, const QString& page, const OrderListContext& context)
{
    OrderList list;
    list.page = page;
    list.read = true;
    for (const QString& file_name : file_names) {
        RecordProblem problem{page, 0, QStringLiteral("order"), file_name, QStringLiteral("customer code"),
                              context.customer_code_of_file(file_name), QString()};
        OnlineOrder order;
        order.orderid = file_name;
        order.custid = problem.value;
        // The code is checked before its name is looked up.
        work_on_record(problem, [&] {
            context.check_customer_code(problem.field, problem.value);
            order.name = context.customer_name(problem.value);
        });
        keep(list, std::move(order), problem, context);
    }
    return list;
}

// The copy's log and warn_once both count against the same limit. Both capture limit by reference,
// so the returned context must not outlive it.
OrderListContext limited_to(const OrderListContext& context, PageLogLimit& limit)
{
    OrderListContext limited = context;
    limited.log = limit.through();
    // The original warn_once is captured by value, so the wrapper calls the unlimited one and
    // cannot call itself.
    limited.warn_once = [&limit, warn_once = context.warn_once](const QString& detail, LogCode code) {
        if (limit.admit())
            warn_once(detail, code);
    };
    return limited;
}

OrderList read_order_list(const QStringList& lines, const QString& page, const OrderListContext& page_context)
{
    // At most so many lines about the page's bad records.
    PageLogLimit limit(page, page_context.log);
    // limit is declared first, so it outlives every user of the context and writes its summary as
    // the function returns.
    const OrderListContext context = limited_to(page_context, limit);
    OrderList list;
    list.page = page;
    list.read = true;
    const FieldCountCheck field_count(lines, FieldCountCheck::order_fields, page, context.log);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const PayloadRecord record(lines.at(i));
        const QString orderid = context.normalise(record.field(1));
        // A non-blank id that is not all digits is counted and warned about; a blank one is passed
        // over silently.
        if (!IsAllDigits(orderid)) {
            if (!IsBlank(orderid)) {
                ++list.skipped_ids;
                context.warn_once(QStringLiteral("%1: line %2: the order id '%3' is not a number; the order is skipped")
                                      .arg(page)
                                      .arg(i + 1)
                                      .arg(orderid.left(80)),
                                  LogCode::order_id_skipped);
            }
            continue;
        }
        RecordProblem problem{page, static_cast<int>(i) + 1, QStringLiteral("order"), orderid, {}, {}, {}};
        // A rejected record skips keep because rejected() has already logged it; keep would log it
        // a second time.
        if (const QString reason = field_count.rejected(i, QStringLiteral("order ") + orderid);
            !reason.isEmpty()) {
            problem.reason = reason;
            list.problems << problem;
            continue;
        }
        // Each field is read under its name, so that a value that cannot be taken names itself.
        auto field = [&](int n, const char* name) {
            problem.field = QStringLiteral("%1 %2").arg(n).arg(QLatin1String(name));
            problem.value = record.field(n);
            return problem.value;
        };
        OnlineOrder order;
        work_on_record(problem, [&] {
            const QString code = context.normalise(field(2, "custid"));
            context.check_customer_code(problem.field, code);
            const OrderListContext::Customer customer = context.resolve_customer(code);
            order.shipcost = ParseDecimal(field(3, "shipcost"));
            order.paycost = ParseDecimal(field(4, "paycost"));
            order.discount = ParseDecimal(field(5, "discount"));
            const QString delivery_code = context.normalise(field(11, "shippingcustid"));
            context.check_customer_code(problem.field, delivery_code);
            const OrderListContext::Customer delivery =
                delivery_code.isEmpty() ? OrderListContext::Customer() : context.resolve_customer(delivery_code);
            // From here on fields are read unnamed, so a problem raised later does not blame field
            // 11.
            problem.field.clear();

            order.orderid = orderid;
            order.list_line = problem.line;
            order.name = customer.name;
            order.custid = customer.code;
            // Field 6 is read raw, not normalised; a bad date only warns.
            order.dateorder = order_date(record.field(6), orderid, context);
            order.comment = record.field(7);
            order.user = record.field(8);
            order.voucher = record.field(9);
            order.status = record.field(10);
            if (!delivery_code.isEmpty()) {
                order.shippingcustid = delivery.code;
                order.shippingname = delivery.name;
            }
        });
        keep(list, std::move(order), problem, context);
    }
    return list;
}

}  // namespace qb
