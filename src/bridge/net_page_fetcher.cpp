#include "bridge/net_page_fetcher.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

#include "bridge/page_text.h"

namespace qb {

NetPageFetcher::NetPageFetcher() : manager_(std::make_unique<QNetworkAccessManager>())
{
    manager_->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
}

NetPageFetcher::~NetPageFetcher()
{
    stop();
}

void NetPageFetcher::navigate(const QString& url)
{
    stop();
    page_ = PageResult();
    const quint64 generation = ++generation_;
    const QString trimmed = url.trimmed();
    if (trimmed.isEmpty() || trimmed.compare(QLatin1String("about:blank"), Qt::CaseInsensitive) == 0) {
        // The empty page is there at once, but like any page it is reported
        // through the event loop, after the caller has started waiting.
        QTimer::singleShot(0, manager_.get(), [this, generation] {
            if (generation == generation_)
                complete();
        });
        return;
    }
    QNetworkRequest request(QUrl(url, QUrl::TolerantMode));
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setRawHeader("Cache-Control", "no-cache");
    request.setRawHeader("Pragma", "no-cache");
    // Pages come uncompressed: Qt's own decompression crashes on a compressed
    // (brotli) body of a redirect answer, which a shop may well send.
    request.setRawHeader("Accept-Encoding", "identity");
    request.setHeader(QNetworkRequest::UserAgentHeader, QByteArrayLiteral("quillbay"));
    reply_ = manager_->get(request);
    QNetworkReply* reply = reply_;
    QObject::connect(reply, &QNetworkReply::finished, manager_.get(),
                     [this, reply, generation] { finish(reply, generation); });
}

void NetPageFetcher::finish(QNetworkReply* reply, quint64 generation)
{
    reply->deleteLater();
    if (generation != generation_ || reply != reply_)
        return;
    reply_ = nullptr;
    page_.http_status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() != QNetworkReply::NoError) {
        page_.error = page_.http_status > 0 ? QStringLiteral("HTTP %1").arg(page_.http_status) : reply->errorString();
    } else if (page_.http_status >= 400) {
        page_.error = QStringLiteral("HTTP %1").arg(page_.http_status);
    } else {
        page_.text_utf8 = PageTextUtf8OfResponse(reply->readAll(),
                                                 reply->header(QNetworkRequest::ContentTypeHeader).toByteArray());
    }
    complete();
}

void NetPageFetcher::complete()
{
    page_.finished = true;
    if (idle_loop_)
        idle_loop_->quit();
    if (on_document_complete)
        on_document_complete();
}

void NetPageFetcher::idle(int ms)
{
    if (page_.finished)
        return;
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    QEventLoop* outer = idle_loop_;
    idle_loop_ = &loop;
    loop.exec();
    idle_loop_ = outer;
}

void NetPageFetcher::stop()
{
    if (!reply_)
        return;
    QNetworkReply* reply = reply_;
    reply_ = nullptr;
    ++generation_;
    reply->disconnect(manager_.get());
    reply->abort();
    reply->deleteLater();
}

}  // namespace qb
