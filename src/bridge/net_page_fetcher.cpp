#include "bridge/net_page_fetcher.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkCookieJar>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QTimer>
#include <QUrl>

#include <utility>

#include <zlib.h>

#include "bridge/page_text.h"

namespace qb {
namespace {

// "about:blank", or no address at all: the empty page, with nothing to load.
bool is_empty_page(const QString& url)
{
    const QString trimmed = url.trimmed();
    return trimmed.isEmpty() || trimmed.compare(QLatin1String("about:blank"), Qt::CaseInsensitive) == 0;
}

// Set on a reply whose page outgrew the bound.
const char* const too_large = "qb_too_large";

// A body the server compressed although it was asked not to (gzip, deflate):
// its bytes, at most bound of them; why not when it cannot be read.
QByteArray inflate_body(const QByteArray& body, const QByteArray& encoding, qint64 bound, QString& error)
{
    const QByteArray e = encoding.trimmed().toLower();
    if (e.isEmpty() || e == "identity")
        return body;
    if (e != "gzip" && e != "x-gzip" && e != "deflate") {
        error = QStringLiteral("the page is compressed as %1, which cannot be read").arg(QString::fromLatin1(e));
        return QByteArray();
    }
    // gzip and zlib by their headers; "deflate" as some servers send it, raw.
    for (const int window_bits : {15 + 32, -15}) {
        z_stream z{};
        if (inflateInit2(&z, window_bits) != Z_OK)
            break;
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(body.constData()));
        z.avail_in = static_cast<uInt>(body.size());
        QByteArray out;
        char chunk[64 * 1024];
        int rc = Z_OK;
        while (rc == Z_OK) {
            z.next_out = reinterpret_cast<Bytef*>(chunk);
            z.avail_out = sizeof chunk;
            rc = inflate(&z, Z_NO_FLUSH);
            out.append(chunk, static_cast<qsizetype>(sizeof chunk - z.avail_out));
            if (out.size() > bound) {
                inflateEnd(&z);
                error = QStringLiteral("the page is larger than %1 MB (maxpagesize)").arg(bound / (1024 * 1024));
                return QByteArray();
            }
            if (rc == Z_BUF_ERROR && z.avail_in == 0)
                break;  // the input ended before the stream did
        }
        inflateEnd(&z);
        if (rc == Z_STREAM_END)
            return out;
    }
    error = QStringLiteral("the page's %1 compression is damaged or cut short").arg(QString::fromLatin1(e));
    return QByteArray();
}

// What an ended load gives: its status, and its page text or why it failed. A
// page is whole or failed: nothing of a page cut short is read.
void read_answer(QNetworkReply& reply, PageResult& page, const QByteArray& fallback, qint64 bound)
{
    page.http_status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (const QVariant outgrown = reply.property(too_large); outgrown.isValid()) {
        page.error = QStringLiteral("the page is larger than %1 MB (maxpagesize)").arg(outgrown.toLongLong() / (1024 * 1024));
    } else if (reply.error() != QNetworkReply::NoError) {
        if (page.http_status >= 200 && page.http_status < 300)  // the answer began well and broke off
            page.error = QStringLiteral("the page was cut short (%1)").arg(reply.errorString());
        else
            page.error = page.http_status > 0 ? QStringLiteral("HTTP %1").arg(page.http_status) : reply.errorString();
    } else if (page.http_status >= 400) {
        page.error = QStringLiteral("HTTP %1").arg(page.http_status);
    } else {
        const QByteArray body = reply.readAll();
        const QVariant length = reply.header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && body.size() < length.toLongLong()) {
            page.error = QStringLiteral("the page was cut short: %1 of its %2 bytes came").arg(body.size()).arg(length.toLongLong());
            page.finished = true;
            return;
        }
        QString inflate_error;
        const QByteArray plain = inflate_body(body, reply.rawHeader("Content-Encoding"), bound, inflate_error);
        if (!inflate_error.isEmpty()) {
            page.error = inflate_error;
            page.finished = true;
            return;
        }
        DecodedPage decoded =
            DecodePage(plain, reply.header(QNetworkRequest::ContentTypeHeader).toByteArray(), fallback);
        page.text_utf8 = std::move(decoded.text_utf8);
        page.note = decoded.note;
        page.error = decoded.error;
    }
    page.finished = true;
}

}  // namespace

NetPageFetcher::NetPageFetcher()
    : cookies_(std::make_unique<QNetworkCookieJar>()), manager_(std::make_unique<QNetworkAccessManager>())
{
    auto prepare = [this](QNetworkAccessManager& manager) {
        manager.setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
        manager.setCookieJar(cookies_.get());
        cookies_->setParent(nullptr);  // shared: the fetcher keeps it
    };
    prepare(*manager_);
    for (auto& background : background_) {
        background = std::make_unique<QNetworkAccessManager>();
        prepare(*background);
    }
}

NetPageFetcher::~NetPageFetcher()
{
    stop();
    stop_background();
}

void NetPageFetcher::start_load(const QString& url)
{
    stop();
    page_ = PageResult();
    const quint64 generation = ++generation_;
    if (is_empty_page(url)) {
        // The empty page is there at once, but like any page it is reported
        // through the event loop, after the caller has started waiting.
        QTimer::singleShot(0, manager_.get(), [this, generation] {
            if (generation == generation_)
                complete();
        });
        return;
    }
    reply_ = get(url, *manager_);
    QNetworkReply* reply = reply_;
    QObject::connect(reply, &QNetworkReply::finished, manager_.get(),
                     [this, reply, generation] { finish(reply, generation); });
}

QNetworkReply* NetPageFetcher::get(const QString& url, QNetworkAccessManager& via)
{
    QNetworkRequest request(QUrl(url, QUrl::TolerantMode));
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setRawHeader("Cache-Control", "no-cache");
    request.setRawHeader("Pragma", "no-cache");
    // Pages come uncompressed: Qt's own decompression crashes on a compressed
    // (brotli) body of a redirect answer, which a shop may well send.
    request.setRawHeader("Accept-Encoding", "identity");
    request.setHeader(QNetworkRequest::UserAgentHeader, QByteArrayLiteral("quillbay"));
    if (tls_)
        request.setSslConfiguration(*tls_);
    QNetworkReply* reply = via.get(request);
    // Memory stays within the bound: a page that outgrows it is given up at once.
    const qint64 bound = max_page_bytes;
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [reply, bound](qint64 received, qint64) {
        if (received > bound && !reply->property(too_large).isValid()) {
            reply->setProperty(too_large, bound);
            reply->abort();
        }
    });
    return reply;
}

void NetPageFetcher::finish(QNetworkReply* reply, quint64 generation)
{
    reply->deleteLater();
    if (generation != generation_ || reply != reply_)
        return;
    reply_ = nullptr;
    read_answer(*reply, page_, fallback_charset, max_page_bytes);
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

std::vector<PageResult> NetPageFetcher::load_together(const QStringList& urls, int rounds, int round_ms,
                                                      const std::function<void()>& between_rounds)
{
    std::vector<PageResult> results(static_cast<std::size_t>(urls.size()));
    std::vector<QNetworkReply*> replies;
    int running = 0;
    QEventLoop* loop = nullptr;  // the round being waited, ended early when the last load ends
    for (qsizetype i = 0; i < urls.size(); ++i) {
        if (is_empty_page(urls[i])) {
            results[static_cast<std::size_t>(i)].finished = true;
            replies.push_back(nullptr);
            continue;
        }
        QNetworkReply* reply = get(urls[i], *manager_);
        replies.push_back(reply);
        ++running;
        QObject::connect(reply, &QNetworkReply::finished, manager_.get(), [&, reply, i] {
            read_answer(*reply, results[static_cast<std::size_t>(i)], fallback_charset, max_page_bytes);
            if (--running == 0 && loop)
                loop->quit();
        });
    }
    for (int round = 0; running > 0 && round < rounds && !(give_up && give_up()); ++round) {
        QEventLoop wait;
        QTimer::singleShot(round_ms, &wait, &QEventLoop::quit);
        loop = &wait;
        wait.exec();
        loop = nullptr;
        if (between_rounds)
            between_rounds();
    }
    for (QNetworkReply* reply : replies) {
        if (!reply)
            continue;
        reply->disconnect(manager_.get());
        if (!reply->isFinished())
            reply->abort();  // given up: its result stays unfinished
        reply->deleteLater();
    }
    return results;
}

PageFetcher::BackgroundLoad NetPageFetcher::start_background(const QString& url, int limit_ms)
{
    const BackgroundLoad load = ++next_background_;
    if (is_empty_page(url)) {
        background_ended_[load].finished = true;
        return load;
    }
    QNetworkReply* reply = get(url, *background_[load % 2]);
    background_running_[load] = reply;
    auto ended = [this, load, reply](bool in_time) {
        if (background_running_.erase(load) == 0)
            return;  // given up already
        reply->disconnect(manager_.get());
        PageResult& page = background_ended_[load];
        if (in_time)
            read_answer(*reply, page, fallback_charset, max_page_bytes);
        else
            reply->abort();  // no answer in time: not finished
        reply->deleteLater();
        if (background_loop_)
            background_loop_->quit();
    };
    QObject::connect(reply, &QNetworkReply::finished, manager_.get(), [ended] { ended(true); });
    auto* limit = new QTimer(reply);
    limit->setSingleShot(true);
    QObject::connect(limit, &QTimer::timeout, manager_.get(), [ended] { ended(false); });
    limit->start(limit_ms);
    return load;
}

void NetPageFetcher::idle_background(int ms)
{
    if (ms <= 0 || background_running_.empty()) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        return;
    }
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    QEventLoop* outer = std::exchange(background_loop_, &loop);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    background_loop_ = outer;
}

void NetPageFetcher::stop_background()
{
    const auto running = std::exchange(background_running_, {});
    for (const auto& [load, reply] : running) {
        reply->disconnect(manager_.get());
        reply->abort();
        reply->deleteLater();
        background_ended_[load];  // ended, not finished
    }
}

void NetPageFetcher::drop_background(BackgroundLoad load)
{
    if (const auto running = background_running_.find(load); running != background_running_.end()) {
        QNetworkReply* reply = running->second;
        background_running_.erase(running);
        reply->disconnect(manager_.get());
        reply->abort();
        reply->deleteLater();
    }
    background_ended_.erase(load);
}

void NetPageFetcher::show_page(PageResult page)
{
    stop();
    ++generation_;  // a late answer of an earlier load does not replace it
    page_ = std::move(page);  // unfinished when it had no answer in time: a failed page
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

void NetPageFetcher::set_extra_ca_file(const QString& file)
{
    extra_ca_file = file;
    extra_ca_problem.clear();
    tls_.reset();
    if (file.trimmed().isEmpty())
        return;
    const QList<QSslCertificate> certificates = QSslCertificate::fromPath(file.trimmed(), QSsl::Pem);
    if (certificates.isEmpty()) {
        extra_ca_problem = QStringLiteral("%1 holds no certificate that can be read (PEM); only the system's are trusted")
                               .arg(file.trimmed());
        return;
    }
    tls_ = std::make_unique<QSslConfiguration>(QSslConfiguration::defaultConfiguration());
    tls_->addCaCertificates(certificates);
}

}  // namespace qb
