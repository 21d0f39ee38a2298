#include "app/sync_cycle.h"

#include <QHash>
#include <QScopeGuard>
#include <QSet>

#include <algorithm>
#include <utility>

#include "app/connector_settings.h"
#include "app/cycle_progress.h"
#include "app/outbox.h"
#include "app/shop_deliveries.h"
#include "app/stock_movements.h"
#include "bridge/shop_exchange.h"
#include "calc/calculations.h"
#include "common/number_tools.h"
#include "common/regional_format.h"
#include "common/text_tools.h"
#include "data/dataset_names.h"
#include "data/data_module.h"
#include "data/sql_text.h"

namespace qb {
namespace {

// "Contains": the setting's text occurs in the comment, letter case significant;
// a blank setting never matches.
bool mentions(const QString& comment, const QString& text)
{
    return !IsBlank(text) && comment.contains(text, Qt::CaseSensitive);
}

// An id setting ("document_id1", "payment_id2" ...) as the integer it must be.
int id_setting(const QString& text, const char* name)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    if (!ok)
        throw ConversionError(QStringLiteral("the setting %1 is not a number").arg(QLatin1String(name)), text);
    return value;
}

// The order's unit of work found, after taking its number, the document another
// workstation made of the order meanwhile: it is rolled back.
struct ImportedMeanwhile {};

// How often a unit of work may start over when another workstation holds the
// document type's row.
constexpr int conflict_retries = 20;

// What an attempt of the order's unit of work queued (its confirmation, the
// record of the items whose figures it changes) is taken out again when no
// attempt committed, or when the committed one queued no confirmation; unless
// one of the same order was already waiting before this import.
class QueuedForOrder {
public:
    QueuedForOrder(Outbox& outbox, const QString& key)
        : outbox_(outbox), key_(key),
          confirmation_before_(outbox.find(Outbox::Kind::Confirmation, key).has_value()),
          items_before_(outbox.find(Outbox::Kind::ItemFigures, key).has_value())
    {
    }
    QueuedForOrder(const QueuedForOrder&) = delete;
    QueuedForOrder& operator=(const QueuedForOrder&) = delete;
    ~QueuedForOrder()
    {
        try {
            if (!confirmation_before_ && queued_ && !(committed_ && !reference_.isEmpty()))
                outbox_.remove(Outbox::Kind::Confirmation, key_);
            if (!items_before_ && !committed_)
                outbox_.remove(Outbox::Kind::ItemFigures, key_);
        } catch (...) {
            // Left in the file: the next cycle finds no document and drops the
            // confirmation, and works out the items' figures once more.
        }
    }
    void attempt_started() { reference_.clear(); }
    // What an attempt queued: the reference, empty when none.
    void queued(const QString& reference)
    {
        reference_ = reference;
        queued_ = queued_ || !reference.isEmpty();
    }
    void committed() { committed_ = true; }
    // Of the confirmation the committed attempt queued; empty when none.
    const QString& reference() const { return reference_; }

private:
    Outbox& outbox_;
    const QString key_;
    const bool confirmation_before_;
    const bool items_before_;
    QString reference_;
    bool queued_ = false;  // some attempt queued one
    bool committed_ = false;
};

// The items of the document's lines, each under the code the shop knows it by
// (shop_codes: the line's code as the order wrote it, which a Greek code page
// database may hold otherwise), else as the line stores it.
void add_line_items(Dataset& grammes, const QHash<qint64, QString>& shop_codes, QList<Outbox::Item>& items)
{
    for (grammes.first(); !grammes.eof(); grammes.next()) {
        const QVariant eidos = grammes.value(QStringLiteral("Eidos"));
        if (!eidos.isNull() && eidos.toLongLong() >= 0)
            items.append({eidos.toLongLong(),
                          shop_codes.value(eidos.toLongLong(), grammes.as_string(QStringLiteral("KvdikosEidoys")))});
    }
}

// Stock figures sent side by side: the connections the network layer keeps to one host.
constexpr qsizetype figures_together = 6;

// Lines pages loading ahead of the order in hand.
constexpr qsizetype lines_ahead = 8;

// What ended the cycle, and whether it was the database going away.
void end_cycle(CycleReport& report, const std::exception& e)
{
    report.fatal = QString::fromUtf8(e.what());
    if (const auto* db = dynamic_cast<const fb::Error*>(&e); db && db->unreachable())
        report.connection_lost = true;
}

}  // namespace

QString confirmation_url(const QString& confirmorder, const QString& shipping_title, const QString& doc_type,
                         const QString& sxetika, const QString& internetvarconnect, const QByteArray& charset)
{
    QString order_id = sxetika;
    if (!internetvarconnect.isEmpty())
        order_id.remove(internetvarconnect);
    return ConfirmationUrl(confirmorder, shipping_title, doc_type, order_id, charset);
}

SyncCycle::SyncCycle(DataModule& dbs, ShopExchange& bridge, Calculations& calc, const ConnectorSettings& settings)
    : dbs_(dbs), bridge_(bridge), calc_(calc), settings_(settings),
      outbox_(std::make_unique<Outbox>(dbs.tempcur + QStringLiteral("outbox.json"))),
      history_(HistoryFile(dbs.tempcur))
{
    try {
        if (const int dropped = history_.trim(QDateTime::currentDateTime()); dropped > 0)
            dbs_.log_event(QStringLiteral("start-up"),
                           QStringLiteral("history: %1 cycles older than %2 days or beyond %3 MB dropped")
                               .arg(dropped)
                               .arg(History::max_age_days)
                               .arg(History::max_bytes / (1024 * 1024)),
                           LogCode::history_trimmed);
    } catch (const std::exception& e) {
        dbs_.log_event(QStringLiteral("start-up"), QStringLiteral("history: ") + QString::fromUtf8(e.what()),
                       LogCode::history_not_written);
    }
    outbox_->send = [this](const Outbox::Entry& entry) {
        // The kind names the log line and the wait caption.
        return answer_of(entry, bridge_.load(entry.encoded ? entry.url : URLEncode(entry.url),
                                             Outbox::kind_name(entry.kind)));
    };
    outbox_->send_together = [this](const QList<Outbox::Entry>& entries) {
        QStringList urls;
        for (const Outbox::Entry& entry : entries)
            urls << (entry.encoded ? entry.url : URLEncode(entry.url));
        QList<Outbox::Answer> answers;
        const std::vector<PageResult> pages =
            bridge_.load_together(urls, Outbox::kind_name(Outbox::Kind::StockFigure));
        for (qsizetype i = 0; i < static_cast<qsizetype>(pages.size()) && i < entries.size(); ++i)
            answers << answer_of(entries[i], pages[static_cast<size_t>(i)]);
        return answers;
    };
}

// How the shop answered a page of the outbox: only a 2xx status is taken. Why
// it was not is kept for the cycle's report.
Outbox::Answer SyncCycle::answer_of(const Outbox::Entry& entry, const PageResult& page)
{
    const QString key = outbox_key(entry.kind, entry.key);
    if (!page.finished) {
        outbox_reasons_.insert(key, QStringLiteral("no answer in time"));
        return Outbox::Answer::TimedOut;
    }
    if (page.failed() || page.http_status < 200 || page.http_status >= 300) {
        outbox_reasons_.insert(key, !page.error.isEmpty() ? page.error : QStringLiteral("HTTP %1").arg(page.http_status));
        return Outbox::Answer::Failed;
    }
    if (const QString away = RedirectedElsewhere(entry.encoded ? entry.url : URLEncode(entry.url), page); !away.isEmpty()) {
        outbox_reasons_.insert(key, away);
        return Outbox::Answer::Failed;
    }
    outbox_reasons_.remove(key);
    ++delivered_;
    return Outbox::Answer::Delivered;
}

QString SyncCycle::outbox_key(Outbox::Kind kind, const QString& key)
{
    return QString::number(static_cast<int>(kind)) + QLatin1Char(':') + key;
}

// Why an entry still waits, as far as this cycle knows.
QString SyncCycle::outbox_reason(Outbox::Kind kind, const QString& key) const
{
    if (const auto known = outbox_reasons_.constFind(outbox_key(kind, key)); known != outbox_reasons_.cend())
        return *known;
    return outbox_->stalled() ? QStringLiteral("not tried: the shop did not answer twice in a row")
                              : QStringLiteral("not sent in this cycle");
}

SyncCycle::~SyncCycle() = default;

CycleReport SyncCycle::get_documents()
{
    CycleReport report;
    report.mode = mode;
    // Refused (ran stays false) while the engine is busy: a tick or a click in
    // the middle of a cycle, or of the review window's work.
    bridge_.guard().run([&] {
        report.ran = true;
        report.started = QDateTime::currentDateTime();
        run(report);
        report.ended = QDateTime::currentDateTime();
    });
    if (report.ran)
        keep_in_history(report);
    return report;
}

void SyncCycle::keep_in_history(const CycleReport& report)
{
    try {
        history_.append(report);
    } catch (const std::exception& e) {
        // The cycle's work stands; the operator learns from the log that its history has a gap.
        dbs_.log_event(QStringLiteral("get_documents"),
                       QStringLiteral("the cycle could not be kept in the history: ") + QString::fromUtf8(e.what()),
                       LogCode::history_not_written);
    }
}

void SyncCycle::run(CycleReport& report)
{
    CycleWatch watch(
        dbs_.tempcur + QStringLiteral("cycle.json"), dbs_.database(),
        [this](const QString& line) { dbs_.log_event(QStringLiteral("get_documents"), line, LogCode::long_wait); },
        on_progress);
    watch_ = &watch;
    const auto forget = qScopeGuard([this] { watch_ = nullptr; });
    dbs_.clear_end_request();  // a service goes on after a lost database: this cycle connects again
    delivered_ = 0;
    outbox_reasons_.clear();
    places_.reset();  // the operator may have changed them between cycles
    outbox_->begin_round();
    run_passes(report);
    if (progress)
        progress(0, 0);
    // Whatever ended the cycle, the summary says what the shop has not heard yet.
    report.delivered = delivered_;
    report.outbox_waiting = outbox_->waiting();
    for (const Outbox::Entry& entry : outbox_->entries())
        if (entry.kind != Outbox::Kind::ItemFigures)
            report.outbox.append({Outbox::kind_name(entry.kind), entry.key, outbox_reason(entry.kind, entry.key)});
    if (dbs_.end_requested() == exit_connection_lost)
        report.connection_lost = true;
    if (report.outbox_waiting > 0)
        dbs_.log_event(QStringLiteral("get_documents"),
                       QStringLiteral("outbox: %1 waiting for the shop").arg(report.outbox_waiting),
                       LogCode::outbox_waiting);
}

void SyncCycle::run_passes(CycleReport& report)
{
    try {
        send_outbox(report);
    } catch (const FileError& e) {
        if (e.path() != outbox_->file())
            throw;
        outbox_unusable(report, e);  // customers and products still come over
    } catch (const std::exception& e) {
        end_cycle(report, e);
        return;
    }

    const DownloadResult download = bridge_.download_pass();
    report.shop_error = download.shop_error;
    // What was stored counts, also when the pass ended early.
    report.customers = download.customers.taken;
    report.products = download.products.taken;
    report.customers_failed = download.customers.failed;
    report.products_failed = download.products.failed;
    report.customers_refused = download.customers.refused;
    report.products_refused = download.products.refused;
    try {
        download.rethrow_failure();
    } catch (const std::exception& e) {
        end_cycle(report, e);
        return;
    }
    try {
        walk_orders(download.orders, report);
    } catch (const std::exception& e) {
        // Anything outside an order's own work (the order table itself) ends the cycle.
        end_cycle(report, e);
    }
}

bool SyncCycle::has_document(const QString& reference, const QVariant& type, const QVariant& other_than)
{
    bool found = false;
    QString sql = QStringLiteral("select first 1 1 from \"pvlhseis\" where \"Sxetika\"=?");
    std::vector<QVariant> params{reference};
    if (type.isValid()) {
        sql += QStringLiteral(" and \"Parastatiko\"+0=?");
        params.push_back(type);
    }
    if (other_than.isValid()) {
        sql += QStringLiteral(" and \"Aa\"<>?");
        params.push_back(other_than);
    }
    dbs_.database().reading([&](fb::Transaction& tr) {
        dbs_.database().run(tr, sql, params, [&](fb::Statement&) { found = true; }, datasets::genquery);
    });
    return found;
}

QVariant SyncCycle::named_document_type(const QString& comment) const
{
    // As choose_document_type picks it: type 2 wins. A setting that is no
    // number is said when the order itself is imported.
    bool ok = false;
    int id = 0;
    if (mentions(comment, settings_.document_text2))
        id = settings_.document_id2.trimmed().toInt(&ok);
    else if (mentions(comment, settings_.document_text1))
        id = settings_.document_id1.trimmed().toInt(&ok);
    return ok ? QVariant(id) : QVariant();
}

void SyncCycle::send_outbox(CycleReport& report)
{
    for (const Outbox::Unreadable& line : outbox_->load())
        dbs_.log_event(QStringLiteral("get_documents"),
                       QStringLiteral("outbox: %1 line %2 cannot be read (%3); skipped")
                           .arg(outbox_->file())
                           .arg(line.line)
                           .arg(line.reason),
                       LogCode::outbox_line_unreadable);
    // Items whose figures a run that ended after its order's commit left undone.
    // Walked on a copy: each one worked out leaves the outbox's list.
    const QList<Outbox::Entry> undone = outbox_->entries();
    for (const Outbox::Entry& entry : undone) {
        if (entry.kind != Outbox::Kind::ItemFigures)
            continue;
        try {
            send_stock_figures(write_stock_figures(entry.items));
        } catch (const fb::Error& e) {
            if (!e.waits())
                throw;
            // Still held (or the program stops): they stay for the next cycle, and the orders go on.
            (e.row_held() ? report.held : report.interrupted) += 1;
            dbs_.log_event(QStringLiteral("get_documents"),
                           QStringLiteral("the stock figures of %1 wait: %2; they are worked out in a later cycle")
                               .arg(entry.key, dbs_.database().held_row_reason(e)),
                           LogCode::order_waiting);
            continue;
        }
        outbox_->remove(entry.kind, entry.key);
    }
    const QList<Outbox::Entry> waiting = outbox_->entries();
    QList<Outbox::Entry> figures;
    for (const Outbox::Entry& entry : waiting) {
        if (entry.kind == Outbox::Kind::StockFigure) {
            figures << entry;
            continue;
        }
        // A confirmation queued by a unit of work that never committed (a crash in
        // between) has no document: the order is imported again, and confirmed then.
        if (!has_document(entry.key)) {
            outbox_->remove(entry.kind, entry.key);
            ++report.dropped;
            dbs_.log_event(QStringLiteral("get_documents"),
                           QStringLiteral("outbox: no document for ") + entry.key
                               + QStringLiteral(", its confirmation dropped"),
                           LogCode::outbox_dropped);
            continue;
        }
        outbox_->deliver(entry.kind, entry.key);
    }
    // The outbox holds one figure an item, the latest: they may go side by side.
    send_stock_figures(figures);
}

// Without a place for what the shop must hear, no order is imported: the
// orders wait for a cycle that can keep their confirmations.
void SyncCycle::outbox_unusable(CycleReport& report, const FileError& e)
{
    report.outbox_unusable = QString::fromUtf8(e.what());
    dbs_.log_event(QStringLiteral("get_documents"),
                   QStringLiteral("the outbox cannot be used: %1; orders wait until it can").arg(report.outbox_unusable),
                   LogCode::outbox_unusable);
}

void SyncCycle::send_stock_figures(const QList<Outbox::Entry>& figures)
{
    // Side by side, a few at a time: as many as the network keeps connections to
    // the shop, each few given the whole time one page may take.
    for (qsizetype first = 0; first < figures.size(); first += figures_together)
        outbox_->offer_together(figures.mid(first, figures_together));
}

void SyncCycle::walk_orders(const OrderList& list, CycleReport& report)
{
    if (list.failed) {
        // Not an empty list: the shop could not be reached, or its answer is no
        // order list (an error page), and nothing is imported.
        report.shop_unreachable = true;
        dbs_.log_event(QStringLiteral("get_documents"),
                       (list.unreadable ? QStringLiteral("the order list could not be read: ")
                                        : QStringLiteral("the shop could not be reached: "))
                           + list.page + QStringLiteral(": ") + list.error + QStringLiteral("; no order was imported"),
                       LogCode::shop_unreachable);
        return;
    }
    // Orders the list step left out (logged there) and ids that are not numbers.
    for (const RecordProblem& p : list.problems) {
        report.failed.append({p.key, p.text()});
        report.orders.append({p.key, CycleReport::failed_result, QString(), p.reason, p.field, p.value, QString()});
    }
    report.skipped += list.skipped_ids;
    // Only the orders of a list read in this pass: a list that did not qualify
    // (a page without records) leaves the window's rows, not work for the cycle.
    if (!list.read || list.orders.empty())
        return;
    order_list_page_ = list.page;
    report.listed = static_cast<int>(list.orders.size());
    watch_->listed(report.listed);
    if (!report.outbox_unusable.isEmpty()) {
        report.waiting += report.listed;
        for (const OnlineOrder& order : list.orders)
            report.orders.append({order.orderid, CycleReport::waiting_result, QString(),
                                  QStringLiteral("the outbox cannot be used"), QString(), QString(), QString()});
        return;
    }
    if (progress)
        progress(1, report.listed);

    ShopDeliveries deliveries(bridge_, *outbox_, [this](const Outbox::Entry& entry, const PageResult& page) {
        return answer_of(entry, page);
    });
    deliveries_ = &deliveries;
    const auto forget = qScopeGuard([this] {
        deliveries_ = nullptr;
        bridge_.drop_pages_ahead();
    });
    // The lines pages of the next orders load while an order is imported; not
    // for an order already imported, whose lines the shop is not asked for.
    QSet<QString> asked_ahead;
    auto fetch_ahead = [&](qsizetype from) {
        if (!bridge_.lines_fetched_ahead())
            return;
        QStringList ids;
        for (qsizetype k = from; k < qsizetype(list.orders.size()) && k < from + lines_ahead; ++k) {
            const QString& id = list.orders[size_t(k)].orderid;
            if (IsBlank(id) || asked_ahead.contains(id))
                continue;
            asked_ahead.insert(id);
            const OnlineOrder& ahead = list.orders[size_t(k)];
            if (settings_.modify_old
                || !has_document(bridge_.config().internetvarconnect + id, named_document_type(ahead.comment)))
                ids << id;
        }
        bridge_.fetch_lines_ahead(ids);
    };
    int position = 1;
    QHash<QString, int> seen;  // order id -> its line on the list
    bool stopped = false;
    for (const OnlineOrder& listed : list.orders) {
        deliveries.wait_for_room();
        fetch_ahead(position);  // the orders after this one
        OnlineOrder order = listed;
        const QString& orderid = order.orderid;
        watch_->order(orderid, position - 1);
        CycleReport::Order& outcome = report.orders.emplace_back();
        outcome.orderid = orderid;
        outcome.result = CycleReport::skipped_result;
        order_outcome_ = &outcome;
        if (IsBlank(orderid)) {
            ++report.skipped;
            outcome.reason = QStringLiteral("no order id on line %1").arg(order.list_line);
        } else if (seen.contains(orderid)) {
            // One order, one document: a repeat on the page is not another order.
            ++report.skipped;
            outcome.reason = QStringLiteral("listed again on line %1 (first on line %2)")
                                 .arg(order.list_line)
                                 .arg(seen.value(orderid));
            dbs_.log_event(QStringLiteral("get_documents"),
                           QStringLiteral("%1: order %2 is listed again on line %3 (first on line %4); it is "
                                          "imported once")
                               .arg(order_list_page_, orderid)
                               .arg(order.list_line)
                               .arg(seen.value(orderid)),
                           LogCode::order_id_skipped);
        } else {
            seen.insert(orderid, order.list_line);
            auto fail = [&](const QString& error) {
                outcome.result = CycleReport::failed_result;
                if (outcome.reason.isEmpty())
                    outcome.reason = error;
                report.failed.append({orderid, error});
                dbs_.log_event(QStringLiteral("get_documents"),
                               QStringLiteral("order ") + orderid + QStringLiteral(": ") + error, LogCode::order_failed);
            };
            bool lost = false;
            try {
                switch (import_order(order, report)) {
                case Outcome::Imported: ++report.imported; outcome.result = CycleReport::imported_result; break;
                case Outcome::Reimported: ++report.reimported; outcome.result = CycleReport::reimported_result; break;
                case Outcome::Skipped: ++report.skipped; break;
                case Outcome::Waiting: ++report.waiting; outcome.result = CycleReport::waiting_result; break;
                case Outcome::Failed: outcome.result = CycleReport::failed_result; break;
                }
            } catch (const FileError& e) {
                if (e.path() != outbox_->file()) {
                    fail(QString::fromUtf8(e.what()));
                } else {
                    // Not imported: its confirmation had nowhere to wait. Nor are the rest.
                    outbox_unusable(report, e);
                    report.waiting += report.listed - position + 1;
                    outcome.result = CycleReport::waiting_result;
                    outcome.reason = QStringLiteral("the outbox cannot be used");
                    break;
                }
            } catch (const RecordError& e) {
                // A value the document or a line cannot hold: named with its line on the shop's page.
                outcome.reason = QString::fromUtf8(e.what());
                outcome.field = e.field;
                outcome.value = e.value.left(80);
                fail(RecordProblem{e.page, e.line, QString(), QString(), e.field, e.value, QString::fromUtf8(e.what())}
                         .text());
            } catch (const fb::Error& e) {
                if (e.waits()) {
                    // Nothing of the order was kept: it waits for the user of the
                    // ERP who holds the row (or for the next run, when the
                    // program stops), and the next orders go on.
                    ++report.waiting;
                    (e.row_held() ? report.held : report.interrupted) += 1;
                    outcome.result = CycleReport::waiting_result;
                    outcome.reason = QStringLiteral("waits: ") + dbs_.database().held_row_reason(e);
                    dbs_.log_event(QStringLiteral("get_documents"),
                                   QStringLiteral("order %1 %2; it is imported in a later cycle").arg(orderid, outcome.reason),
                                   LogCode::order_waiting);
                } else {
                    fail(e.message());
                    lost = e.unreachable();
                    report.connection_lost = report.connection_lost || lost;
                }
            } catch (const std::exception& e) {
                fail(QString::fromUtf8(e.what()));
            }
            if (lost) {
                report.fatal = report.failed.last().error;
                break;  // the database is gone: the rest waits for the next cycle
            }
            if (dbs_.end_requested()) {
                // An error asked the program to end (told to the operator): no more orders.
                if (report.fatal.isEmpty())
                    report.fatal = report.failed.isEmpty() ? QStringLiteral("the program is ending")
                                                           : report.failed.last().error;
                break;
            }
        }
        order_outcome_ = nullptr;
        ++position;
        if (progress)
            progress(position, report.listed);
        if (position % 10 == 0 && process_events)
            process_events();
        deliveries.look();
        if (stop_requested && stop_requested()) {
            stopped = true;
            break;
        }
    }
    // What is on its way is waited for, unless the program stops: then it
    // gets a moment to be answered, and the rest stays in the outbox for the next run.
    if (stopped)
        deliveries.stop();
    else
        deliveries.finish();
    for (const QString& code : deliveries.unanswered_items())
        if (!outbox_reasons_.contains(outbox_key(Outbox::Kind::StockFigure, code)))
            outbox_reasons_.insert(outbox_key(Outbox::Kind::StockFigure, code),
                                   QStringLiteral("taken, and sent again: an earlier figure of the item got no answer "
                                                  "in time and may still reach the shop"));
}

QVariant SyncCycle::choose_document_type(const QString& comment, bool& named)
{
    // Type 2 wins when both texts match; with neither the previous order's type stays.
    Dataset& eidhpar = dbs_[datasets::eidhpar];
    named = false;
    if (mentions(comment, settings_.document_text1))
        named = eidhpar.locate(QStringLiteral("Aa"), id_setting(settings_.document_id1, "document_id1")) || named;
    if (mentions(comment, settings_.document_text2))
        named = eidhpar.locate(QStringLiteral("Aa"), id_setting(settings_.document_id2, "document_id2")) || named;
    if (eidhpar.is_empty())
        throw std::runtime_error("there is no document type to import the order as");
    return eidhpar.value(QStringLiteral("Aa"));
}

bool SyncCycle::find_document(const QString& sxetika, const QVariant& type)
{
    // An order's document is the one of its type and reference: an order listed
    // again with another document word (a delivery note, then an invoice) gets a
    // document of that type too. An order whose comment names no type takes the
    // type in hand, which depends on the orders listed before it: its document
    // is the one of its reference, whatever its type. The oldest when there are several.
    Dataset& pvlhseis = dbs_[datasets::pvlhseis];
    pvlhseis.set_param(QStringLiteral("sxetika"), sxetika);
    if (type.isValid()) {
        pvlhseis.set_param(QStringLiteral("type"), type);
        // By the reference's index alone: a type has a great many documents, and
        // its index would be read whole beside it ("+0" keeps it out of the plan).
        pvlhseis.execute({QStringLiteral("select * from \"pvlhseis\" where \"Sxetika\" =:sxetika and \"Parastatiko\"+0=:type "
                                         "order by \"Aa\"")});
    } else {
        pvlhseis.execute({QStringLiteral("select * from \"pvlhseis\" where \"Sxetika\" =:sxetika order by \"Aa\"")});
    }
    return pvlhseis.record_count() > 0;
}

// The lines, before the unit of work: no page is loaded while the document
// type's row is locked, and a conflict retry writes from the same lines. None
// when the order can be imported.
std::optional<SyncCycle::Outcome> SyncCycle::take_lines(OnlineOrder& order, CycleReport& report)
{
    OrderLines lines = bridge_.open_order(order);
    lines_page_ = lines.page;
    if (lines.failed) {
        report.shop_unreachable = true;
        return wait_for_lines(order.orderid,
                              lines.error.isEmpty() ? QStringLiteral("the page could not be loaded") : lines.error);
    }
    if (lines.problem) {
        // Logged when the lines were read; the order is not imported without that line.
        report.failed.append({order.orderid, lines.problem->text()});
        if (order_outcome_) {
            order_outcome_->reason = lines.problem->text();
            order_outcome_->field = lines.problem->field;
            order_outcome_->value = lines.problem->value.left(80);
        }
        return Outcome::Failed;
    }
    if (lines.product_lines == 0)
        return wait_for_lines(order.orderid, QStringLiteral("the shop lists no product lines for it"));
    order.lines = std::move(lines.lines);
    return std::nullopt;
}

SyncCycle::Outcome SyncCycle::wait_for_lines(const QString& orderid, const QString& reason)
{
    if (order_outcome_)
        order_outcome_->reason = QStringLiteral("waits for its lines: %1: %2").arg(lines_page_, reason);
    bridge_.warn_once(QStringLiteral("order %1 waits for its lines: %2: %3; it is imported in a later cycle")
                          .arg(orderid, lines_page_, reason),
                      LogCode::order_waiting);
    return Outcome::Waiting;
}

SyncCycle::Outcome SyncCycle::import_order(OnlineOrder& order, CycleReport& report)
{
    // No type was ever chosen: an order would take whichever type the table
    // lists first (a delivery note without values). It waits until one is.
    const bool no_type = IsBlank(settings_.document_id1) && IsBlank(settings_.document_id2);
    bool named = false;
    const QVariant chosen = no_type ? QVariant() : choose_document_type(order.comment, named);
    const QVariant looked_up = named ? chosen : QVariant();  // the type its document must have, if any
    const QString sxetika = bridge_.config().internetvarconnect + order.orderid;
    // An imported order is left alone without asking the shop for its lines.
    if (find_document(sxetika, looked_up) && !settings_.modify_old) {
        if (order_outcome_)
            order_outcome_->reason = QStringLiteral("already imported");
        confirm_again(order.orderid, report);
        return Outcome::Skipped;
    }
    if (no_type) {
        if (!std::exchange(report.no_document_type, true))
            dbs_.log_event(QStringLiteral("get_documents"),
                           QStringLiteral("no document type is chosen (quillbay.ini [General] document_id1, "
                                          "document_id2): the orders wait until one is"),
                           LogCode::order_waiting);
        if (order_outcome_)
            order_outcome_->reason = QStringLiteral("δεν έχει οριστεί παραστατικό");
        return Outcome::Waiting;
    }
    if (const std::optional<Outcome> not_now = take_lines(order, report))
        return *not_now;

    Outcome outcome = Outcome::Imported;
    QVariant type = chosen;
    QueuedForOrder queued(*outbox_, sxetika);
    QList<Outbox::Item> items;  // whose figures the order changes
    const auto unit = [&] {
        queued.attempt_started();
        items.clear();
        outcome = start_document(chosen, looked_up, sxetika, type);
        if (outcome == Outcome::Skipped)
            return;
        const QVariant document = dbs_[datasets::pvlhseis].value(QStringLiteral("Aa"));
        QList<Outbox::Item> old_items;
        if (outcome == Outcome::Reimported)
            add_old_line_items(document, old_items);  // lines about to go
        write_header(order, type, sxetika);
        write_lines(document, order.lines);
        store_totals(type);
        add_line_items(dbs_[datasets::grammes], shop_codes_, items);
        for (const Outbox::Item& item : old_items)
            if (std::none_of(items.cbegin(), items.cend(), [&](const Outbox::Item& i) { return i.serial == item.serial; }))
                items.append(item);
        // Queued before the commit: whatever happens after it, the shop hears
        // of the order and the items' figures are worked out.
        if (!items.isEmpty())
            outbox_->put_items(sxetika, items);
        queued.queued(queue_confirmation());
        // The number last, just before the commit: the type's counter is held
        // for a moment, and the ERP's own saves rarely meet it. Another
        // workstation that imported the order meanwhile committed before the
        // counter was taken (else taking it met that commit as a conflict, and
        // the unit runs again): its document is seen now.
        if (dbs_[datasets::pvlhseis].is_null(QStringLiteral("Ariumospar"))) {
            number_document(type);
            if (outcome == Outcome::Imported && has_document(sxetika, looked_up, document))
                throw ImportedMeanwhile();
        }
    };
    try {
        dbs_.database().unit_of_work(unit, conflict_retries);
    } catch (const ImportedMeanwhile&) {
        if (order_outcome_)
            order_outcome_->reason = QStringLiteral("imported meanwhile by another workstation");
        return Outcome::Skipped;
    }
    queued.committed();

    if (outcome != Outcome::Skipped) {
        try {
            complete_order(order, queued.reference(), items, report);
        } catch (const FileError& e) {
            if (e.path() != outbox_->file())
                throw;
            // The document is in: the shop hears of it, and the figures are done,
            // when the outbox can be written again.
            outbox_unusable(report, e);
            if (order_outcome_ && order_outcome_->confirmation.isEmpty())
                order_outcome_->confirmation = QStringLiteral("not sent: the outbox cannot be used");
        }
    }
    // The next order without a document word takes the type chosen for this one.
    if (type != chosen)
        dbs_[datasets::eidhpar].locate(QStringLiteral("Aa"), chosen);
    return outcome;
}

// The items of a document's lines as they stand in the database, each once.
void SyncCycle::add_old_line_items(const QVariant& document, QList<Outbox::Item>& items)
{
    const QString sql = QStringLiteral("select \"Eidos\", \"KvdikosEidoys\" from \"grammes\" where \"Aapar\"=? "
                                       "and \"Eidos\" >= 0");
    auto add = [&](fb::Statement& st) {
        const qint64 serial = st.value(0).toLongLong();
        if (std::none_of(items.cbegin(), items.cend(), [&](const Outbox::Item& i) { return i.serial == serial; }))
            items.append({serial, st.value(1).toString()});
    };
    dbs_.database().with_transaction(
        [&](fb::Transaction& tr) { dbs_.database().run(tr, sql, {document}, add, datasets::genquery); });
}

SyncCycle::Outcome SyncCycle::start_document(const QVariant& chosen, const QVariant& looked_up, const QString& sxetika,
                                              QVariant& type)
{
    Dataset& pvlhseis = dbs_[datasets::pvlhseis];
    type = chosen;
    if (!find_document(sxetika, looked_up)) {
        pvlhseis.append();
        return Outcome::Imported;
    }
    if (!settings_.modify_old)
        return Outcome::Skipped;
    pvlhseis.first();
    pvlhseis.edit();
    // Imported again, the document keeps its type (and its number).
    type = pvlhseis.value(QStringLiteral("Parastatiko"));
    if (type != chosen)
        dbs_[datasets::eidhpar].locate(QStringLiteral("Aa"), type);
    return Outcome::Reimported;
}

const DocumentPlaces& SyncCycle::document_places()
{
    const bool with_landplace = !settings_.empty_shipping;
    if (!places_ || (with_landplace && !places_->landplace_read)) {
        DocumentPlaces places;
        places.load(dbs_, with_landplace);
        places_ = places;
    }
    return *places_;
}

void SyncCycle::write_header(const OnlineOrder& order, const QVariant& type, const QString& sxetika)
{
    Dataset& pvlhseis = dbs_[datasets::pvlhseis];
    pvlhseis.set_value(QStringLiteral("Sxetika"), sxetika);
    // An order without a customer code has no customer: never the one the
    // customers query held for an earlier order.
    pvlhseis.set_value(QStringLiteral("Kvdikospelath"), customer_id(order.custid));
    if (!IsBlank(order.shippingcustid))
        pvlhseis.set_value(QStringLiteral("Paradosh"), customer_id(order.shippingcustid));
    // Without a readable date (said when the list was read) the import's time.
    pvlhseis.set_value(QStringLiteral("Hmeromhnia"),
                       order.dateorder.isValid() ? order.dateorder : QDateTime::currentDateTime());
    pvlhseis.set_value(QStringLiteral("Parastatiko"), type);
    choose_methods(order.comment);
    const DocumentPlaces& places = document_places();
    if (!settings_.empty_shipping)
        pvlhseis.set_value(QStringLiteral("Apostolh"), places.landplace);
    pvlhseis.set_value(QStringLiteral("Fortvsh"), places.loadplace);
    check_widths(pvlhseis, order_list_page_, order.list_line);
    pvlhseis.post();
}

// A value wider than its column fails the order, named with its line on the shop's page.
void SyncCycle::check_widths(const Dataset& row, const QString& page, int line)
{
    try {
        widths_.check(dbs_.database(), row);
    } catch (RecordError& e) {
        e.page = page;
        e.line = line;
        throw;
    }
}

// The serial of the customer with this code; 0 for none.
QVariant SyncCycle::customer_id(const QString& code)
{
    Dataset& pelates = dbs_[datasets::pelates];
    if (!IsBlank(code) && dbs_.locate_text(pelates, QStringLiteral("Kvdikos"), code))
        return pelates.value(QStringLiteral("Aa"));
    return 0;
}

// Payment and shipping method by the texts the comment contains; a later row wins.
void SyncCycle::choose_methods(const QString& comment)
{
    Dataset& pvlhseis = dbs_[datasets::pvlhseis];
    for (int n = 0; n < 4; ++n)
        if (mentions(comment, settings_.payment_text[n]))
            pvlhseis.set_value(QStringLiteral("Plhrvmh"), id_setting(settings_.payment_id[n], "payment_id"));
    if (mentions(comment, settings_.shipping_text1))
        pvlhseis.set_value(QStringLiteral("Tropos"), id_setting(settings_.shipping_id1, "shipping_id1"));
    if (mentions(comment, settings_.shipping_text2))
        pvlhseis.set_value(QStringLiteral("Tropos"), id_setting(settings_.shipping_id2, "shipping_id2"));
}

// Reads and advances the type's counter in one statement; its row stays held until the commit.
void SyncCycle::number_document(const QVariant& type)
{
    Dataset& pvlhseis = dbs_[datasets::pvlhseis];
    dbs_.database().with_transaction([&](fb::Transaction& tr) {
        dbs_.database().run(tr,
                             QStringLiteral("update \"eidhpar\" set \"Ariumos\"=coalesce(\"Ariumos\", 0)+1 "
                                            "where \"Aa\"=? returning \"Ariumos\", \"Seira\""),
                             {type},
                             [&](fb::Statement& st) {
                                 pvlhseis.edit();
                                 pvlhseis.set_value(QStringLiteral("Ariumospar"), st.value(0).toLongLong() - 1);
                                 pvlhseis.set_value(QStringLiteral("Seira"), st.value(1));
                             },
                             datasets::eidhpar);
    });
    pvlhseis.post();
}

// The document's lines become the order's: a document imported again loses the old ones.
void SyncCycle::write_lines(const QVariant& document, const std::vector<OnlineOrderLine>& lines)
{
    dbs_.database().exec(QStringLiteral("delete from \"grammes\" where \"Aapar\"=?"), {document},
                          datasets::genquery);
    Dataset& grammes = dbs_[datasets::grammes];
    grammes.set_param(QStringLiteral("aapar"), document);
    grammes.execute({QStringLiteral("select * from \"grammes\""), QStringLiteral("where \"grammes\".\"Aapar\"=:aapar")});
    // The movements of earlier orders' lines are of no use here, and every
    // line looks its own movement up among those held.
    Dataset& kinhseis = dbs_[datasets::kinhseis];
    kinhseis.close();
    kinhseis.open();
    int position = 0;
    shop_codes_.clear();
    for (const OnlineOrderLine& line : lines)
        write_line(document, line, ++position);
}

void SyncCycle::write_line(const QVariant& document, const OnlineOrderLine& line, int position)
{
    Dataset& grammes = dbs_[datasets::grammes];
    Dataset& kinhseis = dbs_[datasets::kinhseis];
    Dataset& genquery = dbs_[datasets::genquery];
    const QVariant vat = line.vat ? QVariant(*line.vat) : QVariant();
    grammes.append();
    grammes.set_value(QStringLiteral("Aapar"), document);
    // A code longer than the item codes can be is no item's code.
    bool item = false;
    const int code_width = widths_.width(dbs_.database(), QStringLiteral("apouhkh"), QStringLiteral("Kvdikos"));
    if (code_width == 0 || line.productid.size() <= code_width) {
        const CodeMatch match = MatchIgnoringApostrophes(
            QStringLiteral("\"Kvdikos\""), QStringLiteral("code"),
            dbs_.database().storable_text(QStringLiteral("apouhkh"), QStringLiteral("Kvdikos"), line.productid));
        genquery.set_param(QStringLiteral("code"), match.value);
        genquery.execute({QStringLiteral("select * from \"apouhkh\" where ") + match.condition});
        item = genquery.record_count() > 0;
    }
    grammes.set_value(QStringLiteral("fpa_"), vat);
    if (item) {
        if (!line.vat)
            grammes.set_value(QStringLiteral("fpa_"), genquery.value(QStringLiteral("fpaT")));
        grammes.set_value(QStringLiteral("Eidos"), genquery.value(QStringLiteral("Aa")));
        grammes.set_value(QStringLiteral("Monada"), genquery.value(QStringLiteral("Monada")));
    } else if (!IsBlank(settings_.defaultmonada)) {
        grammes.set_value(QStringLiteral("Monada"), settings_.defaultmonada);
    }
    grammes.set_value(QStringLiteral("KvdikosEidoys"), UpperNoAccents(line.productid));
    if (item)
        shop_codes_.insert(genquery.value(QStringLiteral("Aa")).toLongLong(), UpperNoAccents(line.productid));
    grammes.set_value(QStringLiteral("PerigrafhEidoys"), UpperNoAccents(line.description));
    grammes.set_value(QStringLiteral("Posothta"), line.quantity ? QVariant(*line.quantity) : QVariant());

    // The movement is stored before its line, whose values read it.
    add_stock_movement(kinhseis, grammes.value(QStringLiteral("Aa")), document);
    kinhseis.set_value(QStringLiteral("Baros"), item ? genquery.value(QStringLiteral("Baros")) : QVariant());
    kinhseis.post();

    // A price with VAT in it loses the rate the line is given (the shop's, else the
    // item's), so that the line's gross is the shop's price.
    const double vat_rate = grammes.value(QStringLiteral("fpa_")).toDouble();
    grammes.set_value(QStringLiteral("Timh"),
                      bridge_.config().ekswmefpa ? line.price * 100 / (vat_rate + 100) : line.price);
    grammes.set_value(QStringLiteral("Ekptvsh"), 0);
    grammes.set_value(QStringLiteral("order"), position * 10);
    check_widths(grammes, lines_page_, line.line);
    grammes.post();
}

void SyncCycle::store_totals(const QVariant& type)
{
    Dataset& pvlhseis = dbs_[datasets::pvlhseis];
    calc_.sum_document(pvlhseis, dbs_[datasets::grammes], true);
    pvlhseis.edit();
    pvlhseis.set_value(QStringLiteral("Parastatiko"), type);
    pvlhseis.post();
}

QString SyncCycle::queue_confirmation()
{
    Dataset& pvlhseis = dbs_[datasets::pvlhseis];
    const QString& prefix = bridge_.config().internetvarconnect;
    const QString sxetika = pvlhseis.as_string(QStringLiteral("Sxetika"));
    if (IsBlank(bridge_.config().confirmorder) || IsBlank(sxetika) || !(prefix.isEmpty() || sxetika.contains(prefix)))
        return QString();
    const QString url = confirmation_url(bridge_.config().confirmorder, pvlhseis.as_string(QStringLiteral("tropos_")),
                                         pvlhseis.as_string(QStringLiteral("Parastatiko")), sxetika, prefix,
                                         bridge_.config().urlcharset.toLatin1());
    outbox_->put(Outbox::Kind::Confirmation, sxetika, url);
    return sxetika;
}

// The shop still lists an order whose document is in the database (the
// document in hand): it did not hear the confirmation, or the outbox that held
// it was lost. It is sent again, once a cycle: not when one waits in the
// outbox, which this cycle's start has tried already.
void SyncCycle::confirm_again(const QString& orderid, CycleReport& report)
{
    const QString sxetika = dbs_[datasets::pvlhseis].as_string(QStringLiteral("Sxetika"));
    if (outbox_->find(Outbox::Kind::Confirmation, sxetika))
        return;
    const QString reference = queue_confirmation();
    if (reference.isEmpty())
        return;  // the shop takes no confirmations
    dbs_.log_event(QStringLiteral("get_documents"),
                   QStringLiteral("order %1 is still listed by the shop though its document was made: its "
                                  "confirmation is sent again")
                       .arg(orderid),
                   LogCode::confirmation_sent_again);
    deliveries_->add(outbox_->find(Outbox::Kind::Confirmation, reference), QString(), {}, told_of(reference, report));
}

// Fills in how the order in hand's confirmation ended, once it has.
ShopDeliveries::Told SyncCycle::told_of(const QString& reference, CycleReport& report)
{
    if (!order_outcome_)
        return {};
    const qsizetype at = order_outcome_ - report.orders.data();
    return [this, &report, at, reference](Outbox::Answer answer) {
        report.orders[at].confirmation = answer == Outbox::Answer::Delivered
                                             ? QStringLiteral("delivered")
                                             : QStringLiteral("waiting in the outbox: ")
                                                   + outbox_reason(Outbox::Kind::Confirmation, reference);
    };
}

// Committed: the report names the document, the shop may be told, and the
// stock figures of the order's items follow.
void SyncCycle::complete_order(const OnlineOrder& order, const QString& reference, const QList<Outbox::Item>& items,
                               CycleReport& report)
{
    Dataset& pvlhseis = dbs_[datasets::pvlhseis];
    const QString document = QStringLiteral("%1 %2 %3").arg(dbs_[datasets::eidhpar].as_string(QStringLiteral("Parastatiko")),
                                                            pvlhseis.as_string(QStringLiteral("Seira")),
                                                            pvlhseis.as_string(QStringLiteral("Ariumospar")));
    report.documents << document + QStringLiteral("  ") + order.orderid;
    if (order_outcome_)
        order_outcome_->document = document;
    // The shop hears of the order while the next orders are imported: its
    // confirmation first, then the figures of its items. The record of the
    // items stays in the outbox until every figure is answered or waits there.
    std::optional<Outbox::Entry> confirmation;
    if (!reference.isEmpty())
        confirmation = outbox_->find(Outbox::Kind::Confirmation, reference);
    QList<Outbox::Entry> figures;
    QString items_key;
    if (!items.isEmpty()) {
        try {
            figures = write_stock_figures(items);
            items_key = pvlhseis.as_string(QStringLiteral("Sxetika"));
        } catch (const fb::Error& e) {
            if (!e.waits())
                throw;
            // The document is in and its confirmation goes; the record of its
            // items stays in the outbox, and the next cycle works them out.
            (e.row_held() ? report.held : report.interrupted) += 1;
            const QString why = QStringLiteral("its stock figures wait: ") + dbs_.database().held_row_reason(e);
            if (order_outcome_)
                order_outcome_->reason = why;
            dbs_.log_event(QStringLiteral("get_documents"),
                           QStringLiteral("order %1: %2; they are worked out in a later cycle").arg(order.orderid, why),
                           LogCode::order_waiting);
        }
    }
    deliveries_->add(confirmation, items_key, figures, told_of(reference, report));
}

QList<Outbox::Entry> SyncCycle::write_stock_figures(const QList<Outbox::Item>& items)
{
    // The items are analysed and written in one unit of work; the shop hears
    // the new figures after the commit, so that no item row stays locked while
    // a page loads.
    QList<Outbox::Entry> figures;
    dbs_.database().unit_of_work([&] {
        figures.clear();
        // A sale the shop dated ahead of this computer's clock (another time
        // zone, at most a day apart) counts as well.
        const QDateTime from = dbs_.first_document_time(), until = QDateTime::currentDateTime().addDays(2);
        // An item on several lines is analysed once: nothing between its lines
        // changes its figures. Every line still writes and sends them.
        QHash<qint64, ItemFigures> analysed;
        for (const Outbox::Item& entry : items) {
            if (!analysed.contains(entry.serial))
                analysed.insert(entry.serial, calc_.analyse_item(QString::number(entry.serial), from, until));
            const ItemFigures item = analysed.value(entry.serial);
            dbs_.database().exec(QStringLiteral("update \"apouhkh\" set \"apouhkh\".\"Diauesimothta\"=?, "
                                                 "\"apouhkh\".\"Pvlhseis\"=?, \"apouhkh\".\"Esoda\"=?, "
                                                 "\"apouhkh\".\"Ejoda\"=? where \"Aa\" =?"),
                                  {item.summ_synolo_poso, item.pvlhseis_pos, item.c_pvlhseis, item.c_agores, entry.serial},
                                  datasets::apouhkh);
            if (!IsBlank(bridge_.config().productavailability)) {
                ShopUrl url = bridge_.shop_url();
                url.text(bridge_.config().productavailability)
                    .value(entry.code)
                    .text(bridge_.config().quantityvariable)
                    .value(GeneralNumberText(item.summ_synolo_poso, RegionalFormat::current().decimal_separator));
                if (url.in_utf8().contains(entry.code))
                    bridge_.warn_once(QStringLiteral("item %1: its code cannot be written in %2 (urlcharset); its stock "
                                                     "figure goes with the code in UTF-8")
                                          .arg(entry.code, bridge_.config().urlcharset),
                                      LogCode::text_replaced);
                figures.append({Outbox::Kind::StockFigure, entry.code, url.encoded()});
            }
        }
    }, conflict_retries);
    return figures;
}

}  // namespace qb
