// The engine's configuration, life cycle, page loading and the download pass.
// The order tables and the import live in bridge_orders.cpp.

#include "bridge/bridge_eidwn.h"

#include <QCoreApplication>
#include <QTimer>

#include "bridge/net_page_fetcher.h"
#include "bridge/order_tables.h"
#include "bridge/payload.h"
#include "bridge/url_encode.h"
#include "common/errors.h"
#include "common/ini_file.h"
#include "common/text_tools.h"
#include "data/fb/fb.h"
#include "data/tdbs.h"

namespace qb {
namespace {

// Location codes of the engine's log lines.
constexpr int log_fpa_failed = 497;
constexpr int log_page_failed = 879;

// One BridgeView shared by every engine built or given a null view; it shows nothing, but its
// process_events still runs pending events.
BridgeView& default_view()
{
    static BridgeView view;
    return view;
}

}  // namespace

void BridgeView::process_events()
{
    QCoreApplication::processEvents();
}

// A null fetcher becomes a NetPageFetcher and a null view becomes the shared default view, so
// fetcher_ and view_ are never null afterwards.
Tbridge_eidwn::Tbridge_eidwn(Tdbs& dbs, std::unique_ptr<PageFetcher> fetcher, BridgeView* view)
    : netdb(netdb_declaration(), nullptr), netgrammes(netgrammes_declaration(), nullptr), dbs_(dbs),
      fetcher_(fetcher ? std::move(fetcher) : std::make_unique<NetPageFetcher>()),
      view_(view ? view : &default_view()), close_timer_(std::make_unique<QTimer>())
{
    // The completion callback sets ieloaded, which wait_ie polls; the destructor clears the
    // callback before the members are destroyed.
    fetcher_->on_document_complete = [this] { ieloaded = true; };
    close_timer_->setSingleShot(true);
    // The timer fires once, 500 ms after start, and runs close_now(false): tables closed, the view
    // told the result is not OK.
    close_timer_->setInterval(500);
    QObject::connect(close_timer_.get(), &QTimer::timeout, close_timer_.get(), [this] { close_now(false); });
}

Tbridge_eidwn::~Tbridge_eidwn()
{
    fetcher_->on_document_complete = nullptr;
}

void Tbridge_eidwn::set_view(BridgeView* view)
{
    // Falling back to the default view keeps every view_ call free of null checks.
    view_ = view ? view : &default_view();
}

// ---- configuration and life cycle ----------------------------------------------------

BridgeConfig::Reader Tbridge_eidwn::settings_reader()
{
    // The lambda captures this and must not outlive the engine; a file other than bridge or
    // user_settings reads from the path "#".
    return [this](BridgeConfig::File file, const QString& section, const QString& key, const QString& fallback) {
        const QString path = file == BridgeConfig::File::bridge          ? dbs_.cur + QStringLiteral("bridge.ini")
                             : file == BridgeConfig::File::user_settings ? dbs_.tempcur + QStringLiteral("settings.ini")
                                                                         : QStringLiteral("#");
        return dbs_.newINI(path, section, key, fallback, restore);
    };
}

void Tbridge_eidwn::FormCreate()
{
    config.read_at_creation(settings_reader());
}

void Tbridge_eidwn::FormActivate()
{
    // Activation repeats whenever the window is activated; only the first after the main window
    // clears only_once does the work.
    if (only_once)
        return;
    only_once = true;

    Dataset& apouhkh = dbs_[QStringLiteral("apouhkh")];
    apouhkh.close();
    apouhkh.set_cached_updates(false);

    config.read_at_activation(settings_reader());

    const QString zero_dot = QStringLiteral("0.");
    // If dekadika_s is "00", shipcost, paycost and discount get the format "0.00"; each field
    // group follows its own decimal setting.
    display_formats.shipcost = display_formats.paycost = display_formats.discount = zero_dot + dbs_.dekadika_s;
    display_formats.quantity = zero_dot + dbs_.dekadika_p;
    display_formats.price = zero_dot + dbs_.dekadika_m;
    display_formats.vat = display_formats.line_discount = zero_dot + dbs_.dekadika_f;

    // A failure to open fpa is logged (user, exception class, message, code 497) and activation
    // goes on to start the close timer.
    try {
        dbs_[QStringLiteral("fpa")].open();
    } catch (const std::exception& e) {
        dbs_.log(dbs_.user_ + '|' + exception_class_name(e) + '|' + QString::fromUtf8(e.what()) + '|'
                 + QString::number(log_fpa_failed));
    }
    // Unless stop_close_timer is called first, the window closes itself half a second after this
    // first activation.
    close_timer_->start();
}

void Tbridge_eidwn::FormClose()
{
    netgrammes.close();
    netdb.close();
}

void Tbridge_eidwn::close_now(bool ok)
{
    // Stopped first so a pending timeout cannot close a second time after an explicit close.
    close_timer_->stop();
    FormClose();
    view_->closed(ok);
}

bool Tbridge_eidwn::close_timer_active() const
{
    return close_timer_->isActive();
}

OrderCommands Tbridge_eidwn::order_commands() const
{
    return {!IsBlank(config.deletetmp), !IsBlank(config.cancelorder), !IsBlank(config.confirmorder)};
}

void Tbridge_eidwn::store_order_grid_width(int order_grid_width)
{
    // Written with save, unlike the settings reader, which reads with restore.
    dbs_.newINI(dbs_.cur + QStringLiteral("bridge.ini"), BridgeConfig::section, BridgeConfig::custwidth_key,
                QString::number(order_grid_width), save);
}

// ---- pages ------------------------------------------------------------------------------

void Tbridge_eidwn::navigate(const QString& url, bool encode, const QString& step)
{
    // load_url_ and load_step_ are kept for the log line of this load. A blank page counts as
    // already reported, so its failure is never logged.
    const QString target = encode ? URLEncode(url) : url;
    load_url_ = target;
    load_step_ = step;
    load_reported_ = target.compare(QLatin1String("about:blank"), Qt::CaseInsensitive) == 0;
    fetcher_->navigate(target);
}

bool Tbridge_eidwn::wait_ie()
{
    view_->show_wait(load_step_, 0, 0);
    ieloaded = false;
    bool loaded = false;
    // The check comes before each wait, so with wait_rounds 101 and wait_round_ms 200 there are at
    // most 101 idle periods, about 20.2 s, before giving up.
    for (int round = 0;; ++round) {
        // A load that ended before this wait began counts as well.
        if (ieloaded || fetcher_->page().finished) {
            loaded = true;
            break;
        }
        if (round == wait_rounds)
            break;
        view_->process_events();
        fetcher_->idle(wait_round_ms);
    }
    // Both outcomes reach log_failed_load, which decides from the page itself whether anything
    // failed.
    if (!loaded)
        fetcher_->stop();
    log_failed_load();
    view_->hide_wait();
    return loaded;
}

std::vector<PageResult> Tbridge_eidwn::load_together(const QStringList& urls, const QString& step)
{
    QStringList targets;
    for (const QString& url : urls)
        targets << URLEncode(url);
    view_->show_wait(step, 0, 0);
    // The fetcher waits with the same round count and length as wait_ie. Results are read by each
    // target's position, so one result per url is expected.
    std::vector<PageResult> pages =
        fetcher_->load_together(targets, wait_rounds, wait_round_ms, [this] { view_->process_events(); });
    for (qsizetype i = 0; i < targets.size(); ++i)
        log_failed_load(pages[static_cast<std::size_t>(i)], targets[i], step);
    view_->hide_wait();
    return pages;
}

// A page that times out or fails is an empty page, as always; the log says so.
void Tbridge_eidwn::log_failed_load()
{
    // load_reported_ becomes true only when a failure was logged, so a load is logged at most once
    // however many waits follow it.
    if (!load_reported_)
        load_reported_ = log_failed_load(fetcher_->page(), load_url_, load_step_);
}

// True when the page failed (and was logged).
bool Tbridge_eidwn::log_failed_load(const PageResult& page, const QString& url, const QString& step_name)
{
    // An unfinished page takes precedence over an error: with the defaults the reason reads "no
    // answer within 20.2 s". A finished page without error logs nothing and counts nothing.
    QString reason;
    if (!page.finished)
        reason = QStringLiteral("no answer within %1 s").arg(wait_rounds * wait_round_ms / 1000.0);
    else if (page.failed())
        reason = page.error;
    else
        return false;
    const QString step = step_name.isEmpty() ? QStringLiteral("page") : step_name;
    // failed_loads and last_failure also count failures from load_together, not just single page
    // loads.
    ++failed_loads;
    last_failure = step + QStringLiteral(": ") + reason;
    log_line(step + QStringLiteral(": ") + MaskUrlForLog(url) + QStringLiteral(": ") + reason
                 + QStringLiteral(", nothing on it was read"),
             log_page_failed);
    return true;
}

bool Tbridge_eidwn::page_failed() const
{
    const PageResult& page = fetcher_->page();
    // Uses the same test as log_failed_load, without logging or counting.
    return !page.finished || page.failed();
}

QString Tbridge_eidwn::page_error() const
{
    const PageResult& page = fetcher_->page();
    if (!page.finished)
        return QStringLiteral("no answer within %1 s").arg(wait_rounds * wait_round_ms / 1000.0);
    return page.error;
}

void Tbridge_eidwn::log_line(const QString& detail, int code)
{
    dbs_.log(dbs_.user_ + QStringLiteral("|e-shop|") + detail + QLatin1Char('|') + QString::number(code));
}

void Tbridge_eidwn::warn_once(const QString& detail, int code)
{
    // Keyed by the whole detail text: the same record on another line number is a different detail
    // and is logged again.
    if (warned_.contains(detail))
        return;
    warned_.insert(detail);
    log_line(detail, code);
}

QString RecordProblem::text() const
{
    QString out = page;
    if (line > 0)
        out += QStringLiteral(": line %1").arg(line);
    if (!key.isEmpty())
        out += QStringLiteral(", %1 %2").arg(kind, key);
    if (!field.isEmpty()) {
        constexpr int shown = 80;
        out += QStringLiteral(": field %1 '%2'").arg(field, value.left(shown));
        if (value.size() > shown)
            out += QStringLiteral(" (%1 characters)").arg(value.size());
    }
    // Database messages come in several lines; a log line and a summary line hold one.
    return out + QStringLiteral(": ") + QString(reason).replace(QLatin1Char('\n'), QLatin1Char(' '));
}

QString Tbridge_eidwn::rejected(const QStringList& lines, qsizetype index, const QString& page, const QString& what)
{
    // There is no quoting: a ";" inside a value shifts every later field, so such
    // a record is read as nothing rather than as wrong values.
    const int header = FieldCount(lines.at(0), QLatin1Char(';'));
    const int fields = FieldCount(lines.at(index), QLatin1Char(';'));
    if (fields <= header)
        return QString();
    const QString reason = QStringLiteral("%1 fields where the header line has %2 (a \";\" inside a value?)")
                               .arg(fields)
                               .arg(header);
    RecordProblem p;
    p.page = page;
    p.line = static_cast<int>(index) + 1;
    p.reason = reason + QStringLiteral("; the %1 is rejected").arg(what);
    // The log carries the "is rejected" suffix; the caller gets the reason without it, for its own
    // RecordProblem.
    log_line(p.text(), log_record_rejected);
    return reason;
}

const PageResult& Tbridge_eidwn::load_page(const QString& caption, const QString& url, bool encode)
{
    // The empty page first: a load that fails must not leave the previous page to be read again.
    navigate(QStringLiteral("about:blank"), false, caption);
    // The results of both waits are ignored; the returned page tells how the second load ended.
    wait_ie();
    navigate(url, encode, caption);
    wait_ie();
    return fetcher_->page();
}

QString Tbridge_eidwn::fetch_page(const QString& caption, const QString& url, bool encode)
{
    return PayloadText(load_page(caption, url, encode).text());
}

void Tbridge_eidwn::fetch_lines(const QString& caption, const QString& url, bool encode)
{
    page_lines = PayloadLinesOfUtf8(load_page(caption, url, encode).text_utf8);
}

QString Tbridge_eidwn::if_kefalaia(const QString& text) const
{
    return NormaliseShopText(text, config.kefalaia);
}

void Tbridge_eidwn::load_data_from_net()
{
    // All per-pass results are reset first, so after the pass they describe only this run.
    selected_orders.clear();
    order_list_failed = false;
    order_list_read = false;
    all_lines_failed = false;
    order_problems.clear();
    line_problems.clear();
    skipped_order_ids = 0;
    order_list_error.clear();
    // The customers URL is used as it is; the products URL is encoded.
    run_record_pass(customers_pass, config.modifiedcustomers, QStringLiteral("Λήψη πελατών από το διαδίκτυο"), false,
                    config.customersconfirm, QStringLiteral("Επιβεβαίωση λήψης πελατών"));
    run_record_pass(products_pass, config.modifiedproducts, QStringLiteral("Λήψη ειδών από το διαδίκτυο"), true,
                    config.productsconfirm, QStringLiteral("Επιβεβαίωση λήψης ειδών"));
    // Without an order list the window closes after 500 ms; otherwise load_orders picks folder or
    // list mode by dirtype.
    if (config.orderlist.isEmpty())
        close_timer_->start();
    else
        load_orders();
}

void Tbridge_eidwn::run_record_pass(RecordPass& pass, const QString& url, const QString& caption, bool encode,
                                    const QString& confirm_url, const QString& confirm_caption)
{
    pass.taken = 0;
    pass.failed = 0;
    // Returns after the counters are zeroed, so a skipped pass reports 0 taken and 0 failed.
    if (url.isEmpty() || !pass.record)
        return;
    fetch_lines(caption, url, encode);
    if (!PageQualifies(page_lines))
        return;  // an empty or foreign page: nothing taken over, nothing confirmed
    if (pass.begin)
        pass.begin();
    // The header line is not a record; the bar's maximum counts every record, though only accepted
    // ones advance it.
    const int records = static_cast<int>(page_lines.size()) - 1;
    view_->show_wait(caption, 0, records);
    int position = 0;
    // A copy: a record handler that fetches pages must not pull the lines away.
    const QStringList lines = page_lines;
    const QString page = MaskUrlForLog(encode ? URLEncode(url) : url);
    const QString kind = pass.kind.isEmpty() ? QStringLiteral("record") : pass.kind;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        // position rises only on accepted records, so while it stays on a multiple of 200 (0
        // included) events run before every record.
        if (position % 200 == 0)
            view_->process_events();
        if (!rejected(lines, i, page, kind).isEmpty()) {
            ++pass.failed;
            continue;
        }
        try {
            // A handler returning false neither counts nor fails the record, and does not hold
            // back the confirmation.
            if (pass.record(lines.at(i)))
                view_->set_progress(++position);
        } catch (const RecordError& e) {
            // The record's own unit of work has been rolled back; the others go on.
            ++pass.failed;
            log_line(RecordProblem{page, static_cast<int>(i) + 1, kind, e.key, e.field, e.value,
                                   QString::fromUtf8(e.what())}.text(),
                     pass.failure_code);
        }
    }
    view_->hide_wait();
    if (pass.end)
        pass.end();
    // A page with a record left out is not confirmed: the shop sends it again.
    if (!confirm_url.isEmpty() && pass.failed == 0)
        fetch_page(confirm_caption, confirm_url, true);
}

}  // namespace qb
