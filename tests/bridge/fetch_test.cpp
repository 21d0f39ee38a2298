// Loading pages from the test shop: what each kind of page gives as lines, what
// a failed or slow page gives, and what goes over the wire.

#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslServer>
#include <QSslConfiguration>
#include <QFile>
#include <QHash>
#include <zlib.h>
#include <sys/socket.h>
#include <gtest/gtest.h>

#include "bridge/net_page_fetcher.h"

#include "bridge/shop_exchange.h"
#include "bridge_support.h"
#include "support/shop_process.h"

namespace qb::test {
namespace {

class Fetch : public ::testing::Test {
protected:
    ShopProcess shop;
    RecordingView view;
    ShopExchange bridge{test_dbs(), nullptr, &view};
    const QString caption = QStringLiteral("Λήψη παραγγελιών από το διαδίκτυο");

    void SetUp() override { ASSERT_TRUE(shop.running()); }
};

TEST_F(Fetch, EveryKindOfPageBecomesLines)
{
    struct Case {
        const char* name;
        const char* type;  // the rule's content type; empty: by the file name
        const char* file;
        QByteArray body;
        QStringList lines;
    };
    const Case cases[] = {
        {"plain text with CR LF", "text/plain;charset=utf-8", "a.txt", "h;a;b;c\r\n1;Αθήνα;x;y\r\n",
         {"h;a;b;c", "1;Αθήνα;x;y"}},
        {"HTML with <br> between records", "", "b.php",
         "<html><head><title>orders</title></head><body>h;a;b;c<br>\n1;O'Neil &amp; Co;&quot;q&quot;;4<br>\n"
         "2;&amp;quot;r&amp;quot;;x;y<br></body></html>",
         {"h;a;b;c", "1;O`Neil & Co;\"q\";4", "2;`r`;x;y"}},  // a browser shows &quot; as a quote
        {"plain text with the text <br> and entities on one line", "", "c.txt",
         "h;a;b;c<br>1;&quot;x&quot;;&amp;;&#039;y&#39;<BR>2;a &gt; b;;", {"h;a;b;c", "1;`x`;&;`y`", "2;a > b;;"}},
        {"windows-1253 declared by the header", "text/html;charset=windows-1253", "d.html",
         "<body>h;a;b;c<br>1;\xA2\xF1\xF4\xE1;\xC1\xE8\xDE\xED\xE1;z</body>", {"h;a;b;c", "1;Άρτα;Αθήνα;z"}},
        {"ISO-8859-7 declared by a meta", "text/html", "e.html",
         "<html><head><meta charset=\"iso-8859-7\"></head><body><pre>h;a;b;c\n1;\xB6\xF1\xF4\xE1;x;y</pre></body></html>",
         {"h;a;b;c", "1;Άρτα;x;y"}},
        {"a page of one line", "", "f.txt", "h;a;b;c", {"h;a;b;c"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        shop.put(QString::fromUtf8(c.file), c.body);
        shop.rules({*c.type ? QStringLiteral("/%1 type=%2").arg(QString::fromUtf8(c.file), QString::fromUtf8(c.type))
                            : QStringLiteral("# none")});
        EXPECT_EQ(bridge.fetch_lines(caption, shop.url('/' + QString::fromUtf8(c.file)), true), c.lines);
    }
}

TEST_F(Fetch, FailedPagesAreNotReadAndLoggedWithoutTheirKeys)
{
    shop.put("good.txt", QByteArray("h;a;b;c\n1;2;3;4\n"));
    shop.put("error.txt", QByteArray("h;a;b;c\n9;9;9;9\n"));  // an error page with records is still an error
    shop.rules({"/slow.php delay=3000 file=good.txt", "/error.php status=500 file=error.txt"});
    bridge.set_wait_round_ms(10);  // 101 rounds: about a second

    struct Case {
        const char* name;
        const char* path;
        const char* reason;
    };
    const Case cases[] = {
        {"a page that never finishes", "/slow.php?key=s3cret&day=1", "no answer within 1.01 s"},
        {"an HTTP error", "/error.php?key=s3cret", "HTTP 500"},
        {"a page that is not there", "/missing.php?key=s3cret", "HTTP 404"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(bridge.fetch_lines(caption, shop.url("/good.txt"), true).size(), 2);
        const qsizetype mark = log_mark();
        QElapsedTimer clock;
        clock.start();
        // The previous page is gone: nothing of it is read again.
        EXPECT_EQ(bridge.fetch_lines(caption, shop.url(QString::fromUtf8(c.path)), true), QStringList());
        EXPECT_LT(clock.elapsed(), 2500);
        const QStringList logged = log_lines_since(mark);
        ASSERT_EQ(logged.size(), 1) << logged.join('\n').toStdString();
        EXPECT_TRUE(logged[0].endsWith(caption + ": " + shop.url(QString::fromUtf8(c.path)).replace("s3cret", "***")
                                       .replace("day=1", "day=***")
                                       + ": " + c.reason + ", nothing on it was read|879"))
            << logged[0].toStdString();
        EXPECT_FALSE(logged[0].contains("s3cret"));
    }
    // A load given up on does not disturb the next one.
    EXPECT_EQ(bridge.fetch_lines(caption, shop.url("/good.txt"), true), (QStringList{"h;a;b;c", "1;2;3;4"}));
}

// A shop that cannot send a length ends every page with a line of its own
// (pageend): a page without it was cut short, and nothing of it is read.
TEST_F(Fetch, APageWithoutItsEndMarkIsAPageCutShort)
{
    const QByteArray lines = "h;a;b;c\r\n1;2;3;4\r\n";
    shop.put("page.txt", lines);
    shop.rules({"/marked.txt file=page.txt pageend=--END--", "/cut.txt file=page.txt"});
    // Without the key the mark is a line like any other.
    EXPECT_EQ(bridge.fetch_lines(caption, shop.url("/marked.txt"), true), (QStringList{"h;a;b;c", "1;2;3;4", "--END--"}));

    bridge.edit_config().pageend = " --END-- ";
    EXPECT_EQ(bridge.fetch_lines(caption, shop.url("/marked.txt"), true), (QStringList{"h;a;b;c", "1;2;3;4"}));
    const qsizetype mark = log_mark();
    EXPECT_EQ(bridge.fetch_lines(caption, shop.url("/cut.txt"), true), QStringList());
    const QStringList logged = log_lines_since(mark);
    ASSERT_EQ(logged.size(), 1) << logged.join('\n').toStdString();
    EXPECT_TRUE(logged[0].endsWith(shop.url("/cut.txt") + ": the page was cut short: its last line is not the end mark "
                                                          "(pageend), nothing on it was read|879"))
        << logged[0].toStdString();
}

TEST_F(Fetch, WaitEndsWithTheLoadAndKeepsEventsFlowing)
{
    shop.put("p.txt", QByteArray("x"));
    shop.rules({"/p.txt delay=300"});
    bridge.set_wait_round_ms(20);
    QElapsedTimer clock;
    clock.start();
    const PageResult page = bridge.load(shop.url("/p.txt"), "page");
    EXPECT_TRUE(page.finished);
    EXPECT_EQ(page.text(), "x");
    EXPECT_LT(clock.elapsed(), 1500);
    EXPECT_GT(view.events, 5);  // a round every 20 ms while the shop waited 300
}

// Pages loaded side by side: each gives its own outcome, in the order asked; a
// page that never finishes is given up on without holding up the rest, and each
// failure is logged once.
TEST_F(Fetch, PagesLoadedTogetherKeepTheirOrderAndTheirOwnOutcome)
{
    shop.put("a.txt", QByteArray("A"));
    shop.put("b.txt", QByteArray("B"));
    shop.rules({"/slow.php delay=5000 file=a.txt", "/error.php status=500 file=b.txt", "/late* delay=700 file=b.txt"});
    bridge.set_wait_round_ms(15);  // 101 rounds: about 1.5 s for them all
    const qsizetype mark = log_mark();
    const int events_before = view.events;
    const std::vector<PageResult> pages = bridge.load_together(
        {shop.url("/a.txt"), shop.url("/slow.php?key=s3cret"), shop.url("/late1.php?Αθήνα 1"), shop.url("/error.php"),
         shop.url("/missing.php"), shop.url("/late2.php"), shop.url("/late3.php")},
        QStringLiteral("stock figure"));
    ASSERT_EQ(pages.size(), 7u);
    EXPECT_EQ(pages[0].text(), "A");
    EXPECT_FALSE(pages[1].finished);
    // Three pages of 0.7 s each within 1.5 s: loaded side by side, not one after another.
    for (std::size_t i : {2u, 5u, 6u}) {
        EXPECT_TRUE(pages[i].finished && !pages[i].failed()) << i << ' ' << pages[i].error.toStdString();
        EXPECT_EQ(pages[i].text(), "B");
    }
    EXPECT_EQ(pages[3].error, "HTTP 500");
    EXPECT_EQ(pages[4].error, "HTTP 404");
    EXPECT_GT(view.events, events_before + 5);  // events kept flowing while it waited

    const QStringList logged = log_lines_since(mark);
    ASSERT_EQ(logged.size(), 3) << logged.join('\n').toStdString();
    EXPECT_TRUE(logged[0].endsWith("stock figure: " + shop.url("/slow.php?key=***")
                                   + ": no answer within 1.515 s, nothing on it was read|879"))
        << logged[0].toStdString();
    EXPECT_TRUE(logged[1].contains("/error.php: HTTP 500")) << logged[1].toStdString();
    EXPECT_TRUE(logged[2].contains("/missing.php: HTTP 404")) << logged[2].toStdString();
    EXPECT_TRUE(shop.requests().contains("/late1.php?%CE%91%CE%B8%CE%AE%CE%BD%CE%B1%201"));  // encoded as load() does
}

TEST_F(Fetch, PagesAreAskedForEncodedAndNeverFromACache)
{
    shop.put("lines.php", QByteArray("first"));
    bridge.fetch_page(caption, shop.url("/lines.php?id=Αθήνα 1&x=a+b"), true);
    shop.put("lines.php", QByteArray("second"));
    EXPECT_EQ(bridge.fetch_page(caption, shop.url("/lines.php?id=Αθήνα 1&x=a+b"), true), "second");
    // The changed-customers URL goes as configured; the network layer still has to escape the blank.
    bridge.fetch_page(caption, shop.url("/lines.php?c=a b"), false);
    EXPECT_EQ(shop.requests(), (QStringList{"/lines.php?id=%CE%91%CE%B8%CE%AE%CE%BD%CE%B1%201&x=a+b",
                                            "/lines.php?id=%CE%91%CE%B8%CE%AE%CE%BD%CE%B1%201&x=a+b",
                                            "/lines.php?c=a%20b"}));
}

TEST_F(Fetch, CustomerAndProductPagesAreConfirmedOnlyWhenTheyWereRead)
{
    shop.put("customers.txt", QByteArray("h;a;b;c\r\nC1;Α;Β;Γ\r\n;x;y;z\r\nC2;Δ;Ε;Ζ\r\n"));
    shop.put("products.txt", QByteArray("h;a;b;c\r\nP1;a;b;c\r\n;x;y;z\r\n"));
    shop.put("short.txt", QByteArray("h;a;b;c\r\nP1;a;b\r\n"));
    shop.rules({"/customers.php file=customers.txt type=text/plain", "/products.php file=products.txt type=text/plain",
                "/short.php file=short.txt type=text/plain"});
    QStringList seen;
    auto pass = [&](const char* name) {
        RecordPass p;
        p.begin = [&seen, name] { seen << QStringLiteral("%1 begin").arg(name); };
        p.record = [&seen](const QString& record) {
            seen << record;
            return !record.startsWith(';');  // a record without a code is not counted
        };
        p.end = [&seen, name] { seen << QStringLiteral("%1 end").arg(name); };
        return p;
    };
    // The changed-customers URL goes exactly as configured; the others are encoded.
    bridge.edit_config().modifiedcustomers = shop.url("/customers.php?since=%20");
    bridge.edit_config().customersconfirm = shop.url("/ok.php?what=customers");
    bridge.edit_config().modifiedproducts = shop.url("/products.php?since=%20");
    bridge.edit_config().productsconfirm = shop.url("/ok.php?what=products");

    bridge.download_pass();  // no passes installed yet: nothing is asked for
    EXPECT_EQ(shop.requests(), QStringList());

    bridge.set_record_passes(pass("customers"), pass("products"));
    const DownloadResult counted = bridge.download_pass();
    EXPECT_EQ(counted.customers.taken, 2);
    EXPECT_EQ(counted.customers.failed, 0);
    EXPECT_EQ(counted.products.taken, 1);
    EXPECT_EQ(seen, (QStringList{"customers begin", "C1;Α;Β;Γ", ";x;y;z", "C2;Δ;Ε;Ζ", "customers end",
                                 "products begin", "P1;a;b;c", ";x;y;z", "products end"}));
    EXPECT_EQ(shop.requests(), (QStringList{"/customers.php?since=%20", "/ok.php?what=customers",
                                            "/products.php?since=%2520", "/ok.php?what=products"}));

    // A page that does not qualify is not read and not confirmed.
    seen.clear();
    bridge.set_record_passes(RecordPass(), pass("products"));
    bridge.edit_config().modifiedproducts = shop.url("/short.php");
    bridge.download_pass();
    EXPECT_EQ(seen, QStringList());
    EXPECT_EQ(shop.requests().mid(4), QStringList{"/short.php"});
}

// A server that answers every request with the same bytes and then closes the
// connection, as a shop that breaks off does.
class RawServer {
public:
    explicit RawServer(QByteArray answer) : answer_(std::move(answer))
    {
        server_.listen(QHostAddress::LocalHost);
        QObject::connect(&server_, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* socket = server_.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    if (!socket->readAll().contains("\r\n\r\n"))
                        return;
                    socket->write(answer_);
                    socket->flush();
                    socket->disconnectFromHost();
                });
            }
        });
    }
    QString url() const { return QStringLiteral("http://127.0.0.1:%1/page.txt").arg(server_.serverPort()); }

private:
    QByteArray answer_;
    QTcpServer server_;
};

PageResult load(NetPageFetcher& fetcher, const QString& url)
{
    fetcher.start_load(url);
    for (int i = 0; i < 400 && !fetcher.page().finished; ++i)
        fetcher.idle(25);
    return fetcher.page();
}

// A page is read whole (error empty) or failed with the error named and no text.
void expect_page(const PageResult& page, const char* error, const QByteArray& text)
{
    ASSERT_TRUE(page.finished);
    if (*error == 0) {
        EXPECT_TRUE(page.error.isEmpty()) << page.error.toStdString();
        EXPECT_EQ(page.text_utf8, text);
    } else {
        EXPECT_TRUE(page.error.contains(QString::fromUtf8(error))) << page.error.toStdString();
        EXPECT_TRUE(page.text_utf8.isEmpty());
    }
}

// Loads that run beside the work see the cookies the shop set on the page in
// view (a shop that keeps a session in one), are taken once, and a load given
// up ends unfinished.
TEST(BackgroundLoads, ShareTheCookiesAndEndUnfinishedWhenGivenUp)
{
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    QStringList heard;  // each request's head
    QObject::connect(&server, &QTcpServer::newConnection, [&] {
        while (QTcpSocket* socket = server.nextPendingConnection()) {
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [&heard, socket] {
                const QByteArray head = socket->readAll();
                heard << QString::fromLatin1(head);
                if (head.startsWith("GET /hang"))
                    return;  // never answered
                socket->write("HTTP/1.1 200 OK\r\nSet-Cookie: session=abc; Path=/\r\nContent-Type: text/plain\r\n"
                              "Content-Length: 2\r\nConnection: close\r\n\r\nok");
                socket->flush();
                socket->disconnectFromHost();
            });
        }
    });
    const QString base = QStringLiteral("http://127.0.0.1:%1/").arg(server.serverPort());
    NetPageFetcher fetcher;
    expect_page(load(fetcher, base + "login.txt"), "", "ok");

    const PageFetcher::BackgroundLoad confirm = fetcher.start_background(base + "confirm.php", 5000);
    std::optional<PageResult> page;
    for (int i = 0; i < 200 && !page; ++i) {
        fetcher.idle_background(25);
        page = fetcher.take_background(confirm);
    }
    ASSERT_TRUE(page.has_value());
    expect_page(*page, "", "ok");
    EXPECT_FALSE(fetcher.take_background(confirm).has_value());  // taken once
    ASSERT_EQ(heard.size(), 2);
    EXPECT_TRUE(heard[1].contains("Cookie: session=abc")) << heard[1].toStdString();

    const PageFetcher::BackgroundLoad hang = fetcher.start_background(base + "hang", 60000);
    for (int i = 0; i < 200 && heard.size() < 3; ++i)
        fetcher.idle_background(25);
    EXPECT_FALSE(fetcher.take_background(hang).has_value());  // still on its way
    fetcher.stop_background();
    page = fetcher.take_background(hang);
    ASSERT_TRUE(page.has_value());
    EXPECT_FALSE(page->finished);
}

// What the shop and a company's proxy hear: the user name and password of the
// shop's address in UTF-8 (a Greek password works), the program's name, and,
// with http_proxy set as other programs on the machine use it, the request
// through the proxy.
TEST(Requests, CarryUtf8LoginsAndTheProgramsNameAndGoThroughTheProxy)
{
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    QStringList heard;
    QObject::connect(&server, &QTcpServer::newConnection, [&] {
        while (QTcpSocket* socket = server.nextPendingConnection()) {
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [&heard, socket] {
                heard << QString::fromUtf8(socket->readAll());
                socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok");
                socket->flush();
                socket->disconnectFromHost();
            });
        }
    });
    const QString port = QString::number(server.serverPort());
    {
        NetPageFetcher fetcher;
        expect_page(load(fetcher, "http://ελένη:κωδικός μου@127.0.0.1:" + port + "/orders.txt"), "", "ok");
        ASSERT_EQ(heard.size(), 1);
        const QString login = QString::fromUtf8(QByteArray::fromBase64(
            heard[0].section("Authorization: Basic ", 1).section("\r\n", 0, 0).toLatin1()));
        EXPECT_EQ(login, "ελένη:κωδικός μου");
        EXPECT_TRUE(heard[0].contains("\r\nUser-Agent: quillbay/")) << heard[0].toStdString();
        EXPECT_TRUE(heard[0].startsWith("GET /orders.txt ")) << heard[0].toStdString();
    }
    const QByteArray before = qgetenv("http_proxy");
    qputenv("http_proxy", "http://127.0.0.1:" + port.toLatin1());
    {
        NetPageFetcher fetcher;
        expect_page(load(fetcher, "http://shop.example.invalid/orders.txt"), "", "ok");
    }
    if (before.isNull())
        qunsetenv("http_proxy");
    else
        qputenv("http_proxy", before);
    ASSERT_EQ(heard.size(), 2);
    EXPECT_TRUE(heard[1].startsWith("GET http://shop.example.invalid/orders.txt ")) << heard[1].toStdString();
}

// A page is whole or failed: cut short against its Content-Length, or larger
// than the configured bound, it gives no text at all.
TEST(WholePages, APageCutShortOrTooLargeIsAFailedPage)
{
    const QByteArray lines = "ID;A;B;C\r\n1;x;y;z\r\n2;x;y;z\r\n";
    struct Case {
        const char* name;
        QByteArray answer;
        const char* error;  // in the page's error; empty: the page is read
    };
    const Case cases[] = {
        {"whole", "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: " + QByteArray::number(lines.size()) +
                      "\r\nConnection: close\r\n\r\n" + lines,
         ""},
        {"shorter than its Content-Length", "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 500\r\n"
                                             "Connection: close\r\n\r\n" + lines,
         "cut short"},
        {"chunked and whole",
         "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nTransfer-Encoding: chunked\r\n\r\n" +
             QByteArray::number(lines.size(), 16) + "\r\n" + lines + "\r\n0\r\n\r\n",
         ""},
        {"larger than the bound", "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nConnection: close\r\n\r\n" +
                                       lines + QByteArray(3 * 1024 * 1024, 'x'),
         "larger than 2 MB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RawServer server(c.answer);
        NetPageFetcher fetcher;
        fetcher.max_page_bytes = 2 * 1024 * 1024;
        expect_page(load(fetcher, server.url()), c.error, lines);
    }
}

QByteArray gzipped(const QByteArray& bytes)
{
    z_stream z{};
    deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
    QByteArray out(static_cast<qsizetype>(deflateBound(&z, static_cast<uLong>(bytes.size()))) + 32, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.constData()));
    z.avail_in = static_cast<uInt>(bytes.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    out.resize(static_cast<qsizetype>(z.total_out));
    deflateEnd(&z);
    return out;
}

// A shop whose process dies while it writes the page: the server sends what it
// had and closes (or resets) the connection. Served on a fresh connection, and
// on one kept alive after a whole page, twenty times each: never taken as whole.
class CuttingServer {
public:
    // answer: what the cut request gets; rst: the connection is reset, not closed.
    CuttingServer(QByteArray answer, bool rst) : answer_(std::move(answer)), rst_(rst)
    {
        server_.listen(QHostAddress::LocalHost);
        QObject::connect(&server_, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* socket = server_.nextPendingConnection())
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { serve(socket); });
        });
    }
    QString url(const char* path) const { return QStringLiteral("http://127.0.0.1:%1/%2").arg(server_.serverPort()).arg(path); }
    static const QByteArray& whole_page()
    {
        static const QByteArray page = "ID;A;B;C\r\n1;x;y;z\r\n2;\xCE\x95\xCE\xBB\xCE\xB1\xCE\xB9\xCF\x8C\xCE\xBB\xCE\xB1\xCE\xB4\xCE\xBF;y;z\r\n"
                                       "3;x;y;z\r\n";
        return page;
    }

private:
    void serve(QTcpSocket* socket)
    {
        QByteArray& heard = pending_[socket];
        heard += socket->readAll();
        while (heard.contains("\r\n\r\n")) {
            const QByteArray head = heard.left(heard.indexOf("\r\n\r\n") + 4);
            heard.remove(0, head.size());
            if (head.startsWith("GET /whole")) {
                socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: "
                              + QByteArray::number(whole_page().size()) + "\r\n\r\n" + whole_page());
                socket->flush();
                continue;  // kept alive for the next request
            }
            socket->write(answer_);
            socket->flush();
            pending_.remove(socket);
            if (rst_) {
                const linger reset{1, 0};
                ::setsockopt(int(socket->socketDescriptor()), SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
                socket->abort();
            } else {
                socket->disconnectFromHost();
            }
            return;
        }
    }

    QByteArray answer_;
    bool rst_;
    QTcpServer server_;
    QHash<QTcpSocket*, QByteArray> pending_;
};

TEST(WholePages, AnAnswerCutByTheShopIsNeverTakenAsWhole)
{
    const QByteArray& page = CuttingServer::whole_page();
    const qsizetype line_end = page.indexOf("\r\n", page.indexOf("\r\n") + 2) + 2;  // after record 1
    const qsizetype in_letter = page.indexOf("\xCE\xBB") + 1;                        // inside a Greek letter
    auto chunked = [&](qsizetype declared, qsizetype sent) {
        return "HTTP/1.1 200 OK\r\nContent-Type: text/plain; charset=utf-8\r\nTransfer-Encoding: chunked\r\n\r\n"
               + QByteArray::number(declared, 16) + "\r\n" + page.left(sent);
    };
    struct Case {
        const char* name;
        QByteArray answer;
        bool rst;
    };
    const Case cases[] = {
        {"chunked, cut at a line end, closed", chunked(line_end, line_end) + "\r\n", false},
        {"chunked, cut at a line end, reset", chunked(line_end, line_end) + "\r\n", true},
        {"chunked, cut inside a line", chunked(page.size(), line_end + 3), false},
        {"chunked, cut inside a UTF-8 character", chunked(page.size(), in_letter), false},
        {"shorter than its Content-Length", "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: "
                                                + QByteArray::number(page.size()) + "\r\n\r\n" + page.left(line_end),
         false},
        {"a gzip stream cut short", "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Encoding: gzip\r\n"
                                    "Content-Length: 20\r\n\r\n" + gzipped(page).left(20),
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CuttingServer server(c.answer, c.rst);
        for (const bool kept_alive : {false, true}) {
            SCOPED_TRACE(kept_alive ? "on a connection kept alive" : "on a fresh connection");
            NetPageFetcher fetcher;
            for (int i = 0; i < 20; ++i) {
                if (kept_alive)
                    expect_page(load(fetcher, server.url("whole")), "", page);
                const PageResult cut = load(fetcher, server.url("cut"));
                ASSERT_TRUE(cut.finished);
                ASSERT_TRUE(cut.failed()) << "taken as whole on load " << i + 1;
                EXPECT_TRUE(cut.text_utf8.isEmpty());
            }
        }
    }
}

// A server that compresses although it was asked not to: gzip and deflate are
// read; what cannot be read (another method, a damaged stream, a bomb beyond
// the bound) is a failed page.
TEST(WholePages, CompressedAnswersAreReadOrFailed)
{
    const QByteArray lines = "ID;A;B;C\r\n1;Ελαιόλαδο;y;z\r\n";
    QByteArray zlib = qCompress(lines);
    zlib.remove(0, 4);  // qCompress's length in front of the zlib stream
    const QByteArray bomb = gzipped(QByteArray(3 * 1024 * 1024, 'x'));
    struct Case {
        const char* name;
        QByteArray encoding, body;
        const char* error;  // empty: the page is read
    };
    const Case cases[] = {
        {"gzip", "gzip", gzipped(lines), ""},
        {"deflate (zlib)", "deflate", zlib, ""},
        {"brotli", "br", "\x1b\x03\x00", "compressed as br"},
        {"gzip cut short", "gzip", gzipped(lines).left(12), "damaged or cut short"},
        {"larger than the bound once inflated", "gzip", bomb, "larger than 2 MB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RawServer server("HTTP/1.1 200 OK\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Encoding: " + c.encoding +
                         "\r\nContent-Length: " + QByteArray::number(c.body.size()) + "\r\nConnection: close\r\n\r\n" + c.body);
        NetPageFetcher fetcher;
        fetcher.max_page_bytes = 2 * 1024 * 1024;
        expect_page(load(fetcher, server.url()), c.error, lines);
    }
}

// A shop over HTTPS with a certificate of its own: refused as untrusted, read
// once the certificate file is named (cafile); a file without certificates is said.
TEST(WholePages, AShopsOwnCertificateIsTrustedThroughCafile)
{
    const QString cert = QStringLiteral(QB_TEST_DATA "/test-shop-cert.pem");
    const QString key = QStringLiteral(QB_TEST_DATA "/test-shop-key.pem");
    QFile key_file(key);
    ASSERT_TRUE(key_file.open(QIODevice::ReadOnly));
    const QSslKey private_key(key_file.readAll(), QSsl::Rsa);
    const QList<QSslCertificate> chain = QSslCertificate::fromPath(cert);
    ASSERT_FALSE(chain.isEmpty());
    ASSERT_FALSE(private_key.isNull());

    const QByteArray body = "ID;A;B;C\r\n1;x;y;z\r\n";
    QSslServer server;
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setLocalCertificateChain(chain);
    tls.setPrivateKey(private_key);
    server.setSslConfiguration(tls);
    // Answered once the handshake is done; a client that refuses the certificate never asks.
    QObject::connect(&server, &QTcpServer::pendingConnectionAvailable, [&] {
        while (QTcpSocket* s = server.nextPendingConnection()) {
            auto answer = [s, body] {
                if (!s->readAll().contains("\r\n\r\n"))
                    return;
                s->write("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: " + QByteArray::number(body.size()) +
                         "\r\nConnection: close\r\n\r\n" + body);
                s->flush();
                s->disconnectFromHost();
            };
            QObject::connect(s, &QTcpSocket::readyRead, s, answer);
            if (s->bytesAvailable() > 0)
                answer();
        }
    });
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    const QString url = QStringLiteral("https://127.0.0.1:%1/orders.txt").arg(server.serverPort());

    NetPageFetcher untrusting;
    const PageResult refused = load(untrusting, url);
    EXPECT_FALSE(refused.error.isEmpty());
    EXPECT_TRUE(refused.text_utf8.isEmpty());

    NetPageFetcher trusting;
    trusting.set_extra_ca_file(cert);
    EXPECT_TRUE(trusting.extra_ca_problem.isEmpty()) << trusting.extra_ca_problem.toStdString();
    const PageResult read = load(trusting, url);
    EXPECT_TRUE(read.error.isEmpty()) << read.error.toStdString();
    EXPECT_EQ(read.text_utf8, body);

    NetPageFetcher wrong_file;
    wrong_file.set_extra_ca_file(QStringLiteral(QB_TEST_DATA "/no-such.pem"));
    EXPECT_TRUE(wrong_file.extra_ca_problem.contains("no-such.pem")) << wrong_file.extra_ca_problem.toStdString();
}

}  // namespace
}  // namespace qb::test
