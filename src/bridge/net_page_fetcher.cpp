#include "bridge/net_page_fetcher.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QSocketNotifier>
#include <QTimer>
#include <QUrl>

#include <curl/curl.h>
#include <zlib.h>

#include <utility>

#include "bridge/page_text.h"

namespace qb {
namespace {

// "about:blank", or no address at all: the empty page, with nothing to load.
bool is_empty_page(const QString& url)
{
    const QString trimmed = url.trimmed();
    return trimmed.isEmpty() || trimmed.compare(QLatin1String("about:blank"), Qt::CaseInsensitive) == 0;
}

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

// The transport's ways of saying that an answer broke off after it began.
bool broke_off(CURLcode code)
{
    return code == CURLE_PARTIAL_FILE || code == CURLE_RECV_ERROR || code == CURLE_HTTP2 || code == CURLE_HTTP2_STREAM
           || code == CURLE_GOT_NOTHING || code == CURLE_SEND_ERROR || code == CURLE_OPERATION_TIMEDOUT
           || code == CURLE_BAD_CONTENT_ENCODING;
}

QString user_agent()
{
    return QStringLiteral("quillbay/%1 (+libcurl %2)").arg(QStringLiteral(QB_VERSION), QString::fromLatin1(curl_version_info(CURLVERSION_NOW)->version));
}

// libcurl is set up once for the process, before any handle exists.
void global_init()
{
    static const bool done = [] { return curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; }();
    (void)done;
}

}  // namespace

// Cookies and resolved names are shared by every load, as a browser shares them.
struct NetPageFetcher::Shared {
    CURLSH* share = nullptr;
    Shared()
    {
        global_init();
        share = curl_share_init();
        curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE);
        curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
    }
    ~Shared() { curl_share_cleanup(share); }
};

// One load: its handle, what it has received, and what to do when it ends.
struct NetPageFetcher::Transfer {
    CURL* easy = curl_easy_init();
    curl_slist* headers = nullptr;
    Pool* pool = nullptr;  // where it runs, while it runs
    QByteArray body;
    qint64 bound = 0;
    bool too_large = false;
    char error[CURL_ERROR_SIZE] = {};
    std::function<void(Transfer&, CURLcode)> on_end;

    ~Transfer();
    // The page the ended load gives: its text, or why it failed.
    PageResult result(CURLcode code, const QByteArray& fallback) const;
};

// A libcurl multi handle on the Qt event loop: a notifier for each socket
// libcurl watches, a single-shot timer for its time-outs.
class NetPageFetcher::Pool {
public:
    Pool(long per_host, CURLSH* share) : multi_(curl_multi_init()), share_(share)
    {
        curl_multi_setopt(multi_, CURLMOPT_MAX_HOST_CONNECTIONS, per_host);
        curl_multi_setopt(multi_, CURLMOPT_SOCKETFUNCTION, &Pool::on_socket);
        curl_multi_setopt(multi_, CURLMOPT_SOCKETDATA, this);
        curl_multi_setopt(multi_, CURLMOPT_TIMERFUNCTION, &Pool::on_timer);
        curl_multi_setopt(multi_, CURLMOPT_TIMERDATA, this);
        timer_.setSingleShot(true);
        QObject::connect(&timer_, &QTimer::timeout, [this] { act(CURL_SOCKET_TIMEOUT, 0); });
        told_.setSingleShot(true);
        QObject::connect(&told_, &QTimer::timeout, [this] { act(CURL_SOCKET_TIMEOUT, 0); });
    }
    ~Pool()
    {
        for (auto& [socket, watch] : sockets_)
            forget(watch);
        curl_multi_cleanup(multi_);
    }
    CURLSH* share() const { return share_; }
    // The load starts at once: its request goes out on a connection kept alive
    // before the caller's next work, so pages leave in the order they were
    // started. Its end is told through the loop, never inside this call.
    void add(Transfer& t)
    {
        t.pool = this;
        curl_multi_add_handle(multi_, t.easy);
        int running = 0;
        curl_multi_socket_action(multi_, CURL_SOCKET_TIMEOUT, 0, &running);
        told_.start(0);
    }
    void remove(Transfer& t)
    {
        curl_multi_remove_handle(multi_, t.easy);
        t.pool = nullptr;
    }

private:
    struct Watch {
        QSocketNotifier* read = nullptr;
        QSocketNotifier* write = nullptr;
    };
    // A notifier may be the one whose signal is being handled: it goes through the loop.
    static void forget(Watch& watch)
    {
        for (QSocketNotifier* n : {watch.read, watch.write})
            if (n) {
                n->setEnabled(false);
                n->deleteLater();
            }
        watch = Watch();
    }
    static int on_socket(CURL*, curl_socket_t socket, int what, void* pool, void*)
    {
        static_cast<Pool*>(pool)->watch(socket, what);
        return 0;
    }
    static int on_timer(CURLM*, long ms, void* pool)
    {
        // Never act from inside libcurl: the timer fires from the loop, at once for 0.
        Pool& p = *static_cast<Pool*>(pool);
        if (ms < 0)
            p.timer_.stop();
        else
            p.timer_.start(static_cast<int>(ms));
        return 0;
    }
    void watch(curl_socket_t socket, int what)
    {
        Watch& w = sockets_[socket];
        if (what == CURL_POLL_REMOVE) {
            forget(w);
            sockets_.erase(socket);
            return;
        }
        auto notifier = [&](QSocketNotifier*& n, QSocketNotifier::Type type, int event, bool wanted) {
            if (!wanted) {
                if (n)
                    n->setEnabled(false);
                return;
            }
            if (!n) {
                n = new QSocketNotifier(static_cast<qintptr>(socket), type);
                QObject::connect(n, &QSocketNotifier::activated, [this, socket, event] { act(socket, event); });
            }
            n->setEnabled(true);
        };
        notifier(w.read, QSocketNotifier::Read, CURL_CSELECT_IN, what == CURL_POLL_IN || what == CURL_POLL_INOUT);
        notifier(w.write, QSocketNotifier::Write, CURL_CSELECT_OUT, what == CURL_POLL_OUT || what == CURL_POLL_INOUT);
    }
    void act(curl_socket_t socket, int events)
    {
        int running = 0;
        curl_multi_socket_action(multi_, socket, events, &running);
        // The loads that ended; each is taken out before it is told, for the
        // telling may end its owner's hold on it.
        int left = 0;
        while (CURLMsg* message = curl_multi_info_read(multi_, &left)) {
            if (message->msg != CURLMSG_DONE)
                continue;
            Transfer* t = nullptr;
            curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &t);
            const CURLcode code = message->data.result;
            remove(*t);
            if (auto told = std::exchange(t->on_end, nullptr))
                told(*t, code);
        }
    }

    CURLM* multi_;
    CURLSH* share_;
    QTimer timer_;
    QTimer told_;  // ends that a start met, told from the loop
    std::map<curl_socket_t, Watch> sockets_;
};

NetPageFetcher::Transfer::~Transfer()
{
    if (pool)
        pool->remove(*this);  // a load given up: it ends unfinished
    curl_easy_cleanup(easy);
    curl_slist_free_all(headers);
}

PageResult NetPageFetcher::Transfer::result(CURLcode code, const QByteArray& fallback) const
{
    PageResult page;
    page.finished = true;
    long status = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    page.http_status = static_cast<int>(status);
    long redirects = 0;
    const char* where = nullptr;
    if (curl_easy_getinfo(easy, CURLINFO_REDIRECT_COUNT, &redirects) == CURLE_OK && redirects > 0
        && curl_easy_getinfo(easy, CURLINFO_EFFECTIVE_URL, &where) == CURLE_OK && where)
        page.redirected_to = QString::fromUtf8(where);
    const QString why = QString::fromUtf8(*error ? error : curl_easy_strerror(code)).trimmed();
    if (too_large) {
        page.error = QStringLiteral("the page is larger than %1 MB (maxpagesize)").arg(bound / (1024 * 1024));
    } else if (code != CURLE_OK) {
        if (status >= 200 && status < 300 && broke_off(code))  // the answer began well and broke off
            page.error = QStringLiteral("the page was cut short (%1)").arg(why);
        else
            page.error = status >= 300 ? QStringLiteral("HTTP %1").arg(status) : why;
    } else if (status < 200 || status >= 300) {
        page.error = QStringLiteral("HTTP %1").arg(status);
    } else {
        QByteArray encoding;
        curl_header* header = nullptr;
        if (curl_easy_header(easy, "Content-Encoding", 0, CURLH_HEADER, -1, &header) == CURLHE_OK && header)
            encoding = header->value;
        QString inflate_error;
        const QByteArray plain = inflate_body(body, encoding, bound, inflate_error);
        if (!inflate_error.isEmpty()) {
            page.error = inflate_error;
            return page;
        }
        const char* type = nullptr;
        curl_easy_getinfo(easy, CURLINFO_CONTENT_TYPE, &type);
        DecodedPage decoded = DecodePage(plain, type ? QByteArray(type) : QByteArray(), fallback);
        page.text_utf8 = std::move(decoded.text_utf8);
        page.note = decoded.note;
        page.error = decoded.error;
        page.links = std::move(decoded.links);
    }
    return page;
}

namespace {

size_t take_bytes(char* data, size_t size, size_t count, void* transfer)
{
    auto& t = *static_cast<NetPageFetcher::Transfer*>(transfer);
    const size_t bytes = size * count;
    // Memory stays within the bound: a page that outgrows it is given up at once.
    if (t.body.size() + static_cast<qint64>(bytes) > t.bound) {
        t.too_large = true;
        return 0;
    }
    if (t.body.isEmpty()) {
        // Room for the whole page at once when the server says how long it is.
        curl_off_t length = -1;
        curl_easy_getinfo(t.easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
        if (length > 0 && length <= t.bound)
            t.body.reserve(static_cast<qsizetype>(length));
    }
    t.body.append(data, static_cast<qsizetype>(bytes));
    return bytes;
}

}  // namespace

NetPageFetcher::NetPageFetcher()
    : shared_(std::make_unique<Shared>()),
      view_(std::make_unique<Pool>(6, shared_->share)),
      background_(std::make_unique<Pool>(12, shared_->share))
{
}

NetPageFetcher::~NetPageFetcher()
{
    stop();
    stop_background();
}

std::unique_ptr<NetPageFetcher::Transfer> NetPageFetcher::transfer(const QString& url, long limit_ms)
{
    auto t = std::make_unique<Transfer>();
    t->bound = max_page_bytes;
    CURL* e = t->easy;
    // A user name and password in the address go as UTF-8, whatever they hold.
    const QUrl address(url.trimmed(), QUrl::TolerantMode);
    const QByteArray target = address.toEncoded(QUrl::RemoveUserInfo);
    curl_easy_setopt(e, CURLOPT_URL, target.constData());  // copied by libcurl
    if (!address.userName().isEmpty()) {
        curl_easy_setopt(e, CURLOPT_USERNAME, address.userName(QUrl::FullyDecoded).toUtf8().constData());
        curl_easy_setopt(e, CURLOPT_PASSWORD, address.password(QUrl::FullyDecoded).toUtf8().constData());
        curl_easy_setopt(e, CURLOPT_HTTPAUTH, static_cast<long>(CURLAUTH_BASIC));
    }
    curl_easy_setopt(e, CURLOPT_PRIVATE, t.get());
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &take_bytes);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get());
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t->error);
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_BUFFERSIZE, 256L * 1024);  // large pages in few pieces
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_MAXREDIRS, 20L);
    curl_easy_setopt(e, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_2TLS));
    curl_easy_setopt(e, CURLOPT_SHARE, shared_->share);
    curl_easy_setopt(e, CURLOPT_COOKIEFILE, "");  // cookies kept in memory for the run
    const QByteArray agent = user_agent().toUtf8();
    curl_easy_setopt(e, CURLOPT_USERAGENT, agent.constData());
    // Pages are asked for uncompressed, and read compressed all the same (the
    // body as it came: the bound and a damaged stream are ours to judge).
    curl_easy_setopt(e, CURLOPT_HTTP_CONTENT_DECODING, 0L);
    for (const char* h : {"Accept-Encoding: identity", "Cache-Control: no-cache", "Pragma: no-cache"})
        t->headers = curl_slist_append(t->headers, h);
    curl_easy_setopt(e, CURLOPT_HTTPHEADER, t->headers);
    if (!ca_blob_.isEmpty()) {
        curl_blob blob{const_cast<char*>(ca_blob_.constData()), static_cast<size_t>(ca_blob_.size()), CURL_BLOB_COPY};
        curl_easy_setopt(e, CURLOPT_CAINFO_BLOB, &blob);
    }
    if (limit_ms > 0)
        curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, limit_ms);
    return t;
}

void NetPageFetcher::start_load(const QString& url)
{
    stop();
    page_ = PageResult();
    const quint64 generation = ++generation_;
    if (is_empty_page(url)) {
        // The empty page is there at once, but like any page it is reported
        // through the event loop, after the caller has started waiting.
        QTimer::singleShot(0, QCoreApplication::instance(), [this, generation] {
            if (generation == generation_)
                complete();
        });
        return;
    }
    in_view_ = transfer(url);
    in_view_->on_end = [this](Transfer& t, CURLcode code) {
        page_ = t.result(code, fallback_charset);
        in_view_.reset();
        complete();
    };
    view_->add(*in_view_);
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
    QEventLoop* outer = std::exchange(idle_loop_, &loop);
    loop.exec();
    idle_loop_ = outer;
}

void NetPageFetcher::stop()
{
    in_view_.reset();  // taken out of its pool: given up
    ++generation_;
}

void NetPageFetcher::show_page(PageResult page)
{
    stop();
    page_ = std::move(page);  // unfinished when it had no answer in time: a failed page
}

std::vector<PageResult> NetPageFetcher::load_together(const QStringList& urls, int rounds, int round_ms,
                                                      const std::function<void()>& between_rounds)
{
    std::vector<PageResult> results(static_cast<std::size_t>(urls.size()));
    std::vector<std::unique_ptr<Transfer>> loads;
    int running = 0;
    QEventLoop* loop = nullptr;  // the round being waited, ended early when the last load ends
    for (qsizetype i = 0; i < urls.size(); ++i) {
        if (is_empty_page(urls[i])) {
            results[static_cast<std::size_t>(i)].finished = true;
            continue;
        }
        std::unique_ptr<Transfer>& t = loads.emplace_back(transfer(urls[i]));
        t->on_end = [&, i](Transfer& done, CURLcode code) {
            results[static_cast<std::size_t>(i)] = done.result(code, fallback_charset);
            if (--running == 0 && loop)
                loop->quit();
        };
        ++running;
        view_->add(*t);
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
    return results;  // the loads still running are given up as they go: their results stay unfinished
}

PageFetcher::BackgroundLoad NetPageFetcher::start_background(const QString& url, int limit_ms)
{
    const BackgroundLoad load = ++next_background_;
    if (is_empty_page(url)) {
        background_ended_[load].finished = true;
        return load;
    }
    std::unique_ptr<Transfer> t = transfer(url, std::max(limit_ms, 1));
    t->on_end = [this, load](Transfer& done, CURLcode code) {
        // No answer in time is no answer: not finished.
        background_ended_[load] = code == CURLE_OPERATION_TIMEDOUT ? PageResult() : done.result(code, fallback_charset);
        background_running_.erase(load);
        if (background_loop_)
            background_loop_->quit();
    };
    background_->add(*t);
    background_running_[load] = std::move(t);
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
    for (auto& [load, t] : std::exchange(background_running_, {}))
        background_ended_[load];  // ended, not finished
}

void NetPageFetcher::drop_background(BackgroundLoad load)
{
    background_running_.erase(load);
    background_ended_.erase(load);
}

void NetPageFetcher::set_extra_ca_file(const QString& file)
{
    extra_ca_file = file;
    extra_ca_problem.clear();
    ca_blob_.clear();
    const QString path = file.trimmed();
    if (path.isEmpty())
        return;
    // Certificates in PEM: a block of base64 between its two marks.
    QFile extra(path);
    const QByteArray pem = extra.open(QIODevice::ReadOnly) ? extra.readAll() : QByteArray();
    const QByteArray begin = "-----BEGIN CERTIFICATE-----", end = "-----END CERTIFICATE-----";
    bool readable = false;
    for (qsizetype at = pem.indexOf(begin); at >= 0 && !readable; at = pem.indexOf(begin, at + 1)) {
        const qsizetype close = pem.indexOf(end, at);
        if (close < 0)
            break;
        const QByteArray base64 = pem.mid(at + begin.size(), close - at - begin.size()).simplified().replace(' ', "");
        readable = QByteArray::fromBase64Encoding(base64, QByteArray::AbortOnBase64DecodingErrors).decodingStatus
                       == QByteArray::Base64DecodingStatus::Ok
                   && !base64.isEmpty();
    }
    if (!readable) {
        extra_ca_problem = QStringLiteral("%1 holds no certificate that can be read (PEM); only the system's are trusted")
                               .arg(path);
        return;
    }
    // Besides the system's: libcurl takes one bundle, so both go into it.
    const char* system_bundle = curl_version_info(CURLVERSION_NOW)->cainfo;
    QFile system(QString::fromLocal8Bit(system_bundle ? system_bundle : "/etc/ssl/certs/ca-certificates.crt"));
    if (system.open(QIODevice::ReadOnly))
        ca_blob_ = system.readAll() + '\n';
    ca_blob_ += pem;
}

}  // namespace qb
