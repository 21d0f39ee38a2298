#pragma once
// How shop pages are loaded. A load is started, then waited for (the engine's
// wait_for_page, which keeps the program responsive meanwhile), then its page is read.
// The shop answers only through page text; a failed load is an empty page, and
// how it failed travels with it as a value for the log.

#include <functional>
#include <map>
#include <optional>
#include <vector>

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QList>

namespace qb {

struct PageResult {
    bool finished = false;   // the load has ended, well or not
    int http_status = 0;     // 0 without an HTTP answer
    QString error;           // why the load failed; empty when it did not
    QString note;            // the page was read otherwise than it declared: why (for the log)
    QByteArray text_utf8;    // the page text in UTF-8 (PageTextUtf8OfResponse); empty after a failure
    QList<QByteArray> links; // an HTML page's links (<a href>), as it wrote them: a folder listing's files
    QString redirected_to;   // where the answer came from after redirects; empty without one
    bool failed() const { return !error.isEmpty(); }
    QString text() const { return QString::fromUtf8(text_utf8); }
};

// A page the shop must hear (a confirmation, a stock figure, a command of the
// review window) counts only when the page itself answered. A redirect to
// another path (the login page of a session that expired) is no answer: why,
// or empty. A redirect to the same path (http to https, another host) is.
QString RedirectedElsewhere(const QString& url, const PageResult& page);

class PageFetcher {
public:
    virtual ~PageFetcher() = default;

    // Drops the page in view and starts loading url with a plain GET that no
    // cache answers. "about:blank" (or an empty url) loads the empty page. The
    // load always ends through the event loop, never inside this call.
    virtual void start_load(const QString& url) = 0;
    // Runs pending events for at most ms milliseconds; returns as soon as the
    // load has ended.
    virtual void idle(int ms) = 0;
    // Gives up on a load that has not ended; its page stays empty.
    virtual void stop() = 0;
    // The page as it stands now.
    virtual const PageResult& page() const = 0;

    // Loads every url at once, each with a plain GET as start_load() sends it, and
    // waits for them all: pending events run in rounds of round_ms, with
    // between_rounds called after each, for at most rounds rounds; a load still
    // running then is given up (its result is not finished). Results come in the
    // order of urls. Unless a fetcher does better, they load one after another
    // through start_load(), and the page in view is the last of them afterwards.
    virtual std::vector<PageResult> load_together(const QStringList& urls, int rounds, int round_ms,
                                                  const std::function<void()>& between_rounds);

    // Loads that run beside the caller's work, apart from the page in view: the
    // pages the shop must hear of committed orders while the next orders are
    // imported. Each ends by itself within limit_ms (then given up: not finished).
    // Unless a fetcher does better, a load ends before start_background returns.
    using BackgroundLoad = quint64;
    virtual BackgroundLoad start_background(const QString& url, int limit_ms);
    // Runs pending events for at most ms milliseconds, returning as soon as a
    // background load ends; 0 runs only what is pending.
    virtual void idle_background(int ms);
    // The result of a background load that has ended, taken once; nothing while it runs.
    virtual std::optional<PageResult> take_background(BackgroundLoad load);
    // Gives up every background load in hand: their results are not finished.
    virtual void stop_background();
    // Forgets one background load: given up when it runs, its result dropped.
    virtual void drop_background(BackgroundLoad load) { background_ended_.erase(load); }
    // Whether background loads really run beside the work (else they end at once).
    virtual bool loads_beside() const { return false; }
    // Makes a background load's result the page in view, as if start_load had
    // loaded it; only where loads_beside().
    virtual void show_page(PageResult) {}

    // Told once when the load started by the last start_load() has ended.
    std::function<void()> on_document_complete;
    // The code page of pages that declare none and are not UTF-8, or whose bytes
    // do not fit what they declare.
    QByteArray fallback_charset = "windows-1253";
    // Asked every round while pages load: true gives up the loads in hand (the
    // program is stopping). Their results stay unfinished.
    std::function<bool()> give_up;
    // A page larger than this is a failed page; its loading stops there.
    qint64 max_page_bytes = qint64(256) * 1024 * 1024;
    // Certificates (PEM) trusted for HTTPS besides the system's: a shop with a
    // certificate of its own. Empty: the system's alone. Read when it changes;
    // why it cannot be used is extra_ca_problem.
    virtual void set_extra_ca_file(const QString& file) { extra_ca_file = file; }
    QString extra_ca_file;
    QString extra_ca_problem;

protected:
    BackgroundLoad next_background_ = 0;
    std::map<BackgroundLoad, PageResult> background_ended_;
};

}  // namespace qb
