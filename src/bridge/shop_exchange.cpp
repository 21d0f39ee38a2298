// The engine's configuration, page loading and the download pass. The order
// tables and the import live in shop_exchange_orders.cpp, the order commands in
// order_commands.cpp.

#include "bridge/shop_exchange.h"

#include <QDir>

#include <QCoreApplication>

#include <algorithm>

#include "bridge/net_page_fetcher.h"
#include "bridge/order_tables.h"
#include "bridge/payload.h"
#include "bridge/url_encode.h"
#include "common/errors.h"
#include "common/ini_file.h"
#include "common/text_tools.h"
#include "data/fb/fb.h"
#include "data/dataset_names.h"
#include "data/data_module.h"

namespace qb {
namespace {

// A view that draws nothing, used whenever no view or a null one is given. It is a function-local
// static, so view_ can point at it for the whole run without owning it.
ExchangeView& default_view()
{
    static ExchangeView view;
    return view;
}

}  // namespace

// The only behaviour the base view has. Pending Qt events (timers, clicks, repaints) run here, in
// the middle of a page wait.
void ExchangeView::process_events()
{
    QCoreApplication::processEvents();
}

// A null fetcher is replaced by a NetPageFetcher and a null view by the shared default view, so
// fetcher_ and view_ are never null after construction.
ShopExchange::ShopExchange(DataModule& dbs, std::unique_ptr<PageFetcher> fetcher, ExchangeView* view)
    : netdb(netdb_declaration(), nullptr), netgrammes(netgrammes_declaration(), nullptr), dbs_(dbs),
      fetcher_(fetcher ? std::move(fetcher) : std::make_unique<NetPageFetcher>()),
      view_(view ? view : &default_view())
{
    // The callback only sets a flag, which wait_for_page() clears before it waits and then polls.
    fetcher_->on_document_complete = [this] { page_loaded_ = true; };
}

ShopExchange::~ShopExchange()
{
    // Cleared in the destructor body, before fetcher_ is destroyed, so nothing the fetcher does
    // afterwards calls back into this half-destroyed object.
    fetcher_->on_document_complete = nullptr;
}

void ShopExchange::set_view(ExchangeView* view)
{
    view_ = view ? view : &default_view();
}

// ---- configuration ----------------------------------------------------------------------

void ShopExchange::read_configuration()
{
    config_.read(dbs_.settings_reader());
    config_.defaultmonada = dbs_.default_unit();
    fetcher_->fallback_charset = config_.pagecharset.toLatin1();
    // The setting counts MiB, and anything below 1 becomes 1. For example, maxpagesize 0 gives 1 ×
    // 1024 × 1024 = 1048576 bytes. The cast to qint64 comes before the multiplication, so large
    // settings do not overflow int.
    fetcher_->max_page_bytes = qint64(std::max(config_.maxpagesize, 1)) * 1024 * 1024;
    // A relative certificate file is the program folder's.
    const QString cafile = config_.cafile.trimmed();
    // An empty setting passes an empty path, which leaves no extra certificate file. A relative
    // one is resolved against dbs_.cur.
    fetcher_->set_extra_ca_file(cafile.isEmpty() ? QString() : QDir(dbs_.cur).absoluteFilePath(cafile));
    // A certificate problem is only logged; the rest of the configuration is still read.
    if (!fetcher_->extra_ca_problem.isEmpty())
        log_line(QStringLiteral("cafile: ") + fetcher_->extra_ca_problem, LogCode::shop_unreachable);

    const QString zero_dot = QStringLiteral("0.");
    // Each format is "0." followed by the data module's decimal-places text for that kind of
    // number. For example, a dekadika_s of "00" gives "0.00" for shipping, payment and discount.
    display_formats_.shipcost = display_formats_.paycost = display_formats_.discount = zero_dot + dbs_.dekadika_s;
    display_formats_.quantity = zero_dot + dbs_.dekadika_p;
    display_formats_.price = zero_dot + dbs_.dekadika_m;
    display_formats_.vat = display_formats_.line_discount = zero_dot + dbs_.dekadika_f;
    // The tables are prepared here so that every configuration read also leaves the items table
    // reset and the VAT rates open.
    prepare_tables();
}

void ShopExchange::prepare_tables()
{
    Dataset& apouhkh = dbs_[datasets::apouhkh];
    apouhkh.close();
    // The table is closed and taken off cached updates, so its next open reads it afresh.
    apouhkh.set_cached_updates(false);
    try {
        // A VAT table that will not open is logged rather than thrown, so the review still starts.
        dbs_[datasets::fpa].open();
    } catch (const std::exception& e) {
        dbs_.log_failure(e, LogCode::vat_rates_unreadable);
    }
}

void ShopExchange::close_tables()
{
    netgrammes.close();
    netdb.close();
}

void ShopExchange::set_record_passes(RecordPass customers, RecordPass products)
{
    customers_pass_ = std::move(customers);
    products_pass_ = std::move(products);
}

OrderCommands ShopExchange::order_commands() const
{
    // Each command is offered when its configured text is not blank. The values follow the field
    // order of OrderCommands: reset, cancel, complete.
    return {!IsBlank(config_.deletetmp), !IsBlank(config_.cancelorder), !IsBlank(config_.confirmorder)};
}

// ---- pages ------------------------------------------------------------------------------

void ShopExchange::start_load(const QString& url, bool encode, const QString& step)
{
    const QString target = encode ? URLEncode(url) : url;
    load_url_ = target;
    load_step_ = step;
    page_refused_.clear();
    // The blank page counts as reported from the start, so its load is never logged. Every other
    // load starts unreported.
    load_reported_ = target.compare(QLatin1String("about:blank"), Qt::CaseInsensitive) == 0;
    fetcher_->start_load(target);
}

bool ShopExchange::wait_for_page()
{
    // The wait checks up to wait_rounds + 1 times and idles wait_round_ms_ between checks. With
    // the defaults that is 101 × 200 ms = 20.2 s, the figure the timeout log line gives.
    view_->show_wait(load_step_, 0, 0);
    page_loaded_ = false;
    bool loaded = false;
    for (int round = 0;; ++round) {
        // A load that ended before this wait began counts as well.
        if (page_loaded_ || fetcher_->page().finished) {
            loaded = true;
            break;
        }
        // A stop request ends the wait at once instead of running out the rounds.
        if (round == wait_rounds || (fetcher_->give_up && fetcher_->give_up()))
            break;
        view_->process_events();
        fetcher_->idle(wait_round_ms_);
    }
    // A load still running after the wait is stopped before it is reported and before the next
    // load starts.
    if (!loaded)
        fetcher_->stop();
    // The log runs even for a finished page, because a finished page can still carry an error.
    log_failed_load();
    view_->hide_wait();
    return loaded;
}

std::vector<PageResult> ShopExchange::load_together(const QStringList& urls, const QString& step)
{
    const QStringList& targets = urls;
    view_->show_wait(step, 0, 0);
    std::vector<PageResult> pages =
        fetcher_->load_together(targets, wait_rounds, wait_round_ms_, [this] { view_->process_events(); });
    for (qsizetype i = 0; i < targets.size(); ++i)
        log_failed_load(pages[static_cast<std::size_t>(i)], targets[i], step);
    view_->hide_wait();
    return pages;
}

std::optional<PageResult> ShopExchange::take_background(PageFetcher::BackgroundLoad load, const QString& url,
                                                       const QString& step)
{
    // An empty result means the load is still running. Nothing is logged until a page is actually
    // taken.
    std::optional<PageResult> page = fetcher_->take_background(load);
    if (page)
        log_failed_load(*page, url, step);
    return page;
}

// A page that times out or fails is an empty page, as always; the log says so.
void ShopExchange::log_failed_load()
{
    // Each load is logged at most once; the flag is raised only when a failure was logged.
    if (!load_reported_)
        load_reported_ = log_failed_load(fetcher_->page(), load_url_, load_step_);
}

// True when the page failed (and was logged).
bool ShopExchange::log_failed_load(const PageResult& page, const QString& url, const QString& step_name)
{
    QString reason;
    // A stop request takes precedence over a plain timeout, and a timeout over the fetcher's own
    // error. A finished page without an error gives no reason.
    if (!page.finished && fetcher_->give_up && fetcher_->give_up())
        reason = QStringLiteral("given up, the program is stopping");
    else if (!page.finished)
        reason = QStringLiteral("no answer within %1 s").arg(wait_rounds * wait_round_ms_ / 1000.0);
    else if (page.failed())
        reason = page.error;
    if (reason.isEmpty()) {
        // A page that loaded but carries a note is logged under its own code and still counts as
        // loaded.
        if (!page.note.isEmpty())
            log_line((step_name.isEmpty() ? QStringLiteral("page") : step_name) + QStringLiteral(": ")
                         + MaskUrlForLog(url) + QStringLiteral(": ") + page.note,
                     LogCode::page_read_otherwise);
        return false;
    }
    const QString step = step_name.isEmpty() ? QStringLiteral("page") : step_name;
    // The URL is kept out of last_failure_; download_pass() hands this text on as shop_error.
    last_failure_ = step + QStringLiteral(": ") + reason;
    log_line(step + QStringLiteral(": ") + MaskUrlForLog(url) + QStringLiteral(": ") + reason
                 + QStringLiteral(", nothing on it was read"),
             LogCode::page_failed);
    return true;
}

bool ShopExchange::page_failed() const
{
    const PageResult& page = fetcher_->page();
    // A page fails in three ways: it never finished, the fetch reported an error, or a finished
    // page was refused afterwards (cut short, or not a page of records).
    return !page.finished || page.failed() || !page_refused_.isEmpty();
}

QString ShopExchange::page_error() const
{
    const PageResult& page = fetcher_->page();
    // A refusal is checked first, because a refused page did load whole and carries no fetch
    // error.
    if (!page_refused_.isEmpty())
        return page_refused_;
    if (!page.finished)
        return QStringLiteral("no answer within %1 s").arg(wait_rounds * wait_round_ms_ / 1000.0);
    return page.error;
}

void ShopExchange::log_line(const QString& detail, LogCode code)
{
    dbs_.log_event(QStringLiteral("e-shop"), detail, code);
}

void ShopExchange::warn_once(const QString& detail, LogCode code)
{
    // Duplicates are matched on the exact detail text and are dropped for the rest of the run.
    if (warned_.contains(detail))
        return;
    warned_.insert(detail);
    log_line(detail, code);
}

const PageResult& ShopExchange::load_page(const QString& caption, const QString& url, bool encode)
{
    // A page loading ahead is waited for instead of loaded again.
    if (const auto ahead = ahead_.find(encode ? URLEncode(url) : url); ahead != ahead_.end()) {
        // The handle and URL are copied before erase(), which invalidates the iterator.
        const PageFetcher::BackgroundLoad load = ahead->second;
        load_url_ = ahead->first;
        load_step_ = caption;
        page_refused_.clear();
        // Unlike the blank page, this page is unreported, so a failure of it is logged.
        load_reported_ = false;
        ahead_.erase(ahead);
        view_->show_wait(caption, 0, 0);
        std::optional<PageResult> page = fetcher_->take_background(load);
        // There is no round limit here; the loop ends only when the page arrives or a stop is
        // requested.
        while (!page) {
            if (giving_up()) {
                fetcher_->drop_background(load);
                // A default PageResult is unfinished, so page_failed() is true and the log names
                // the stop.
                page = PageResult();  // not finished: a failed page
                break;
            }
            view_->process_events();
            fetcher_->idle_background(wait_round_ms_);
            page = fetcher_->take_background(load);
        }
        // show_page() makes this the page in view, which page_failed(), page_error() and the
        // caller read next.
        fetcher_->show_page(std::move(*page));
        log_failed_load();
        view_->hide_wait();
        return fetcher_->page();
    }
    // The empty page first: a load that fails must not leave the previous page to be read again.
    start_load(QStringLiteral("about:blank"), false, caption);
    wait_for_page();
    start_load(url, encode, caption);
    wait_for_page();
    return fetcher_->page();
}

QString ShopExchange::fetch_page(const QString& caption, const QString& url, bool encode)
{
    return PayloadText(load_page(caption, url, encode).text());
}

QStringList ShopExchange::fetch_lines(const QString& caption, const QString& url, bool encode, int record_fields)
{
    const PageResult& page = load_page(caption, url, encode);
    QStringList lines = PayloadLinesOfUtf8(page.text_utf8);
    // A failed page returns whatever lines it had, without the end-mark or record checks.
    if (page_failed())
        return lines;
    // A shop that cannot send a length ends each page with a line of its own.
    if (const QString mark = config_.pageend.trimmed(); !mark.isEmpty()) {
        // Trailing blank lines are skipped to find the mark. For example, with pageend "END" and
        // lines ["a;b","END",""], last moves from 2 to 1 and matches. Erasing from 1 then leaves
        // ["a;b"], dropping the blank tail too.
        qsizetype last = lines.size() - 1;
        while (last >= 0 && lines.at(last).trimmed().isEmpty())
            --last;
        if (last < 0 || lines.at(last).trimmed() != mark) {
            refuse_page(caption, QStringLiteral("the page was cut short: its last line is not the end mark (pageend)"));
            return {};
        }
        lines.erase(lines.begin() + last, lines.end());  // the mark is no record
    }
    // With record_fields 0 the caller takes the lines as they are, without record checks.
    if (record_fields == 0)
        return lines;
    if (const QString reason = NotARecordPageReason(lines); !reason.isEmpty()) {
        refuse_page(caption, reason);
        return {};
    }
    // When an end mark was found, it already proves the page is whole, so the cut-short test is
    // skipped.
    if (!config_.pageend.trimmed().isEmpty())
        return lines;
    // A shop that died while it wrote the page, behind a server that ended the
    // answer properly: only the page itself shows where it stops.
    const QByteArray& text = page.text_utf8;
    // The test is true when the text's last bytes are neither a line break nor "<br>". For
    // example, a text ending in "...;12.5" ends inside a line.
    const bool ends_inside_line = !text.isEmpty() && !text.endsWith('\n') && !text.endsWith('\r')
                                  && !text.endsWith("<br>") && !text.endsWith("<BR>");
    if (const QString cut = CutShortReason(lines, ends_inside_line, record_fields); !cut.isEmpty()) {
        refuse_page(caption, cut);
        return {};
    }
    return lines;
}

void ShopExchange::refuse_page(const QString& caption, const QString& reason)
{
    // page_failed() stays true for this page until the next start_load() or load_page() clears the
    // refusal.
    page_refused_ = reason;
    last_failure_ = caption + QStringLiteral(": ") + reason;
    log_line(caption + QStringLiteral(": ") + MaskUrlForLog(load_url_) + QStringLiteral(": ") + reason
                 + QStringLiteral(", nothing on it was read"),
             LogCode::page_failed);
}

QString ShopExchange::normalise_shop_text(const QString& text) const
{
    return NormaliseShopText(text, config_.kefalaia);
}

PageResult ShopExchange::load(const QString& url, const QString& step)
{
    // The URL is passed unencoded, because callers give it encoded already.
    start_load(url, false, step);
    wait_for_page();
    return fetcher_->page();
}

DownloadResult ShopExchange::download_pass()
{
    DownloadResult result;
    // A failure from before the pass must not show up as this pass's shop_error.
    last_failure_.clear();  // what the shop said to the outbox before the pass is not the pass's
    // What was stored counts, also when a later step ends the pass early.
    try {
        // The captions are marked for the windows, which translate them where they show them.
        run_record_pass(customers_pass_, config_.modifiedcustomers,
                        QStringLiteral(QT_TRANSLATE_NOOP("qb::ExchangeView", "Λήψη πελατών από το διαδίκτυο")), false,
                        config_.customersconfirm,
                        QStringLiteral(QT_TRANSLATE_NOOP("qb::ExchangeView", "Επιβεβαίωση λήψης πελατών")), result.customers);
        run_record_pass(products_pass_, config_.modifiedproducts,
                        QStringLiteral(QT_TRANSLATE_NOOP("qb::ExchangeView", "Λήψη ειδών από το διαδίκτυο")), true,
                        config_.productsconfirm,
                        QStringLiteral(QT_TRANSLATE_NOOP("qb::ExchangeView", "Επιβεβαίωση λήψης ειδών")), result.products);
        if (!config_.orderlist.isEmpty())
            result.orders = load_orders();
    } catch (...) {
        // The counts were filled by reference as records went, so they keep whatever was stored
        // before the exception.
        result.failure = std::current_exception();
    }
    result.shop_error = last_failure_;
    return result;
}

void ShopExchange::run_record_pass(RecordPass& pass, const QString& url, const QString& caption, bool encode,
                                   const QString& confirm_url, const QString& confirm_caption, RecordPassCount& count)
{
    // With no URL or no record handler, the page is neither loaded nor confirmed.
    if (url.isEmpty() || !pass.record)
        return;
    const QStringList lines = fetch_lines(caption, url, encode, pass.fields_read);
    if (!PageQualifies(lines))
        return;  // an empty or foreign page: nothing taken over, nothing confirmed
    if (pass.begin)
        pass.begin();
    const int records = static_cast<int>(lines.size()) - 1;
    view_->show_wait(caption, 0, records);
    int position = 0;
    const QString page = MaskUrlForLog(encode ? URLEncode(url) : url);
    const QString kind = pass.kind.isEmpty() ? QStringLiteral("record") : pass.kind;
    PageLogLimit limit(page, [this](const QString& detail, LogCode code) { log_line(detail, code); });
    // The field-count check is built once, over the whole page, before any record is stored.
    const FieldCountCheck field_count(lines, pass.fields_read, page, limit.through());
    for (qsizetype i = 1; i < lines.size(); ++i) {
        // position advances only for stored records, or for skipped ones when progress_on_skipped
        // is set. While it stays on a multiple of 200, such as 0, events run on every line.
        if (position % 200 == 0)
            view_->process_events();
        if (IsEmptyRecord(lines.at(i)))
            continue;  // ";;;" and blank lines are no records
        if (const QString why = field_count.rejected(i, kind); !why.isEmpty()) {
            // The record's key for the report is its first ';' field.
            count.refuse(RecordProblem{page, static_cast<int>(i) + 1, kind, lines.at(i).section(QLatin1Char(';'), 0, 0),
                                       QString(), QString(), why});
            continue;
        }
        try {
            const bool stored = pass.record(lines.at(i));
            if (stored)
                ++count.taken;
            if (stored || pass.progress_on_skipped)
                view_->set_progress(++position);
        } catch (const RecordError& e) {
            // The record's own unit of work has been rolled back; the others go on.
            const RecordProblem problem{page, static_cast<int>(i) + 1, kind, e.key, e.field, e.value,
                                        QString::fromUtf8(e.what())};
            // The failure goes to the log through the page's limit, but it is always counted, so
            // the page is not confirmed.
            limit(problem.text(), pass.failure_code);
            count.refuse(problem);
        }
    }
    view_->hide_wait();
    if (pass.end)
        pass.end();
    // A page with a record left out is not confirmed: the shop sends it again.
    if (!confirm_url.isEmpty() && count.failed == 0)
        fetch_page(confirm_caption, confirm_url, true);
}

}  // namespace qb
