#pragma once
// Page loading with QtNetwork: a GET that bypasses every cache, redirects
// followed, cookies kept for the run as a browser keeps them. The response is
// turned into page text by its declared type and charset (page_text.h).

#include <memory>

#include "bridge/page_fetcher.h"

class QEventLoop;
class QNetworkAccessManager;
class QNetworkCookieJar;
class QNetworkReply;
class QSslConfiguration;

namespace qb {

class NetPageFetcher : public PageFetcher {
public:
    NetPageFetcher();
    ~NetPageFetcher() override;

    void start_load(const QString& url) override;
    void idle(int ms) override;
    void stop() override;
    const PageResult& page() const override { return page_; }
    void set_extra_ca_file(const QString& file) override;
    // The loads run side by side, as many at a time as the network layer keeps
    // connections to one host; the page in view is left as it was.
    std::vector<PageResult> load_together(const QStringList& urls, int rounds, int round_ms,
                                          const std::function<void()>& between_rounds) override;
    // Background loads run side by side with each other and with the page in
    // view, as many at a time as the network layer keeps connections to the host.
    BackgroundLoad start_background(const QString& url, int limit_ms) override;
    void idle_background(int ms) override;
    void stop_background() override;
    void drop_background(BackgroundLoad load) override;
    bool loads_beside() const override { return true; }
    void show_page(PageResult page) override;

private:
    void finish(QNetworkReply* reply, quint64 generation);
    void complete();
    QNetworkReply* get(const QString& url, QNetworkAccessManager& via);

    std::unique_ptr<QNetworkCookieJar> cookies_;  // one for every load, as a browser keeps them
    std::unique_ptr<QNetworkAccessManager> manager_;
    // Background loads take turns on these, each with the connections the network
    // layer keeps to a host (six): twelve side by side, apart from the page in view.
    std::unique_ptr<QNetworkAccessManager> background_[2];
    QNetworkReply* reply_ = nullptr;
    PageResult page_;
    quint64 generation_ = 0;  // loads started; a late answer of an older one is dropped
    QEventLoop* idle_loop_ = nullptr;
    std::map<BackgroundLoad, QNetworkReply*> background_running_;
    QEventLoop* background_loop_ = nullptr;  // idle_background's wait, ended early when a load ends
    std::unique_ptr<QSslConfiguration> tls_;  // the system's certificates and the extra ones; null: Qt's default
};

}  // namespace qb
