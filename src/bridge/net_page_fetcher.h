#pragma once
// Page loading with libcurl, driven from the Qt event loop (the multi
// interface on socket notifiers and a timer): a GET that no cache answers,
// redirects followed to http and https only, one cookie store for every load as
// a browser keeps it, proxies from the environment (http_proxy, https_proxy,
// no_proxy), HTTP/2 where the shop offers it over TLS. A page counts only when
// the transfer ended without error and the status is 2xx: a body shorter than
// its Content-Length, a chunked body without its last chunk, a reset or a
// broken compressed stream is a failed page, nothing of it read. The answer is
// turned into page text by its declared type and charset (page_text.h).

#include <map>
#include <memory>

#include "bridge/page_fetcher.h"

class QEventLoop;

namespace qb {

class NetPageFetcher : public PageFetcher {
public:
    NetPageFetcher();
    ~NetPageFetcher() override;
    NetPageFetcher(const NetPageFetcher&) = delete;
    NetPageFetcher& operator=(const NetPageFetcher&) = delete;

    void start_load(const QString& url) override;
    void idle(int ms) override;
    void stop() override;
    const PageResult& page() const override { return page_; }
    void set_extra_ca_file(const QString& file) override;
    // The loads run side by side, up to six connections to a host at a time;
    // the page in view is left as it was.
    std::vector<PageResult> load_together(const QStringList& urls, int rounds, int round_ms,
                                          const std::function<void()>& between_rounds) override;
    // Background loads run side by side with each other and with the page in
    // view, up to twelve connections to a host at a time.
    BackgroundLoad start_background(const QString& url, int limit_ms) override;
    void idle_background(int ms) override;
    void stop_background() override;
    void drop_background(BackgroundLoad load) override;
    bool loads_beside() const override { return true; }
    void show_page(PageResult page) override;

    struct Transfer;
    class Pool;

private:
    std::unique_ptr<Transfer> transfer(const QString& url, long limit_ms = 0);
    void complete();

    struct Shared;
    std::unique_ptr<Shared> shared_;      // cookies and names, for every load
    std::unique_ptr<Pool> view_;          // the page in view and the loads together
    std::unique_ptr<Pool> background_;    // what the shop must hear, beside the work
    std::unique_ptr<Transfer> in_view_;   // the page in view while it loads
    PageResult page_;
    quint64 generation_ = 0;              // loads started in view; the empty page is told through the loop
    std::map<BackgroundLoad, std::unique_ptr<Transfer>> background_running_;
    QByteArray ca_blob_;                  // the system's certificates and the extra ones; empty: the system's
    QEventLoop* idle_loop_ = nullptr;        // idle()'s wait, ended early when the page in view ends
    QEventLoop* background_loop_ = nullptr;  // idle_background()'s wait, ended early when a load ends
};

}  // namespace qb
