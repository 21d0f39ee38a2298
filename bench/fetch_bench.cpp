// The page loader's own cost: the CPU time this process spends per page, and
// the wall time per page, loading the same pages from the test shop on
// loopback, beside the same pages loaded by Qt's network layer (the loader the
// connector used before) in the same run:
//   (a) small pages (a confirmation's answer, a few bytes), one after another;
//   (b) lines pages of about 200 KB, one after another;
//   (c) the small pages twelve at a time, as the confirmations travel.
// The connector's loader also turns each page into text; that step is printed
// apart, for the comparison.
// Figures are the best of three runs.
//   bench_fetch [pages]    default: 300

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>

#include <QCoreApplication>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QTemporaryDir>
#include <QFile>
#include <QDir>

#include "bridge/net_page_fetcher.h"
#include "bridge/page_text.h"

using namespace qb;
using Clock = std::chrono::steady_clock;

namespace {

double cpu_seconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

struct Figure {
    double cpu_ms = 1e9, wall_ms = 1e9;  // per page
};

// Best of three runs of loading pages pages, together at a time.
Figure measure(const std::function<void(const QStringList&)>& load, const QStringList& urls, int together)
{
    Figure best;
    for (int run = 0; run < 3; ++run) {
        const double cpu = cpu_seconds();
        const auto wall = Clock::now();
        for (qsizetype i = 0; i < urls.size(); i += together)
            load(urls.mid(i, together));
        const double pages = double(urls.size());
        best.cpu_ms = std::min(best.cpu_ms, (cpu_seconds() - cpu) * 1000 / pages);
        best.wall_ms = std::min(best.wall_ms, std::chrono::duration<double, std::milli>(Clock::now() - wall).count() / pages);
    }
    return best;
}

// The pages as the connector loads them.
void with_curl(NetPageFetcher& fetcher, const QStringList& urls)
{
    if (urls.size() == 1) {
        fetcher.start_load(urls.front());
        while (!fetcher.page().finished)
            fetcher.idle(200);
        if (fetcher.page().failed())
            std::fprintf(stderr, "failed: %s\n", qPrintable(fetcher.page().error));
        return;
    }
    fetcher.load_together(urls, 1000, 20, {});
}

// The pages as Qt's network layer loads them, read whole.
void with_qt(QNetworkAccessManager& manager, const QStringList& urls)
{
    QEventLoop loop;
    int running = int(urls.size());
    for (const QString& url : urls) {
        QNetworkRequest request{QUrl(url)};
        request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
        QNetworkReply* reply = manager.get(request);
        QObject::connect(reply, &QNetworkReply::finished, &loop, [&, reply] {
            reply->readAll();
            reply->deleteLater();
            if (--running == 0)
                loop.quit();
        });
    }
    if (running > 0)
        loop.exec();
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int pages = argc > 1 ? std::max(12, atoi(argv[1])) : 300;

    QTemporaryDir dir;
    QDir().mkpath(dir.filePath("shop"));
    auto put = [&](const char* name, const QByteArray& bytes) {
        QFile f(dir.filePath(QStringLiteral("shop/") + name));
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
    };
    put("ok.txt", "OK");
    QByteArray lines = "ΚΩΔΙΚΟΣ;ΠΕΡΙΓΡΑΦΗ1;ΠΕΡΙΓΡΑΦΗ2;ΠΕΡΙΓΡΑΦΗ3;ΠΟΣ;ΜΟΝ;ΤΙΜΗ;ΦΠΑ;ΕΚΠ;ΑΠΟ;ΕΩΣ;ΘΕΣΗ;ΑΡ\r\n";
    while (lines.size() < 200 * 1000)
        lines += "EL-00123;Ελαιόλαδο εξαιρετικό παρθένο 1 lt;Κρήτη;Συσκευασία δώρου;2;ΤΕΜΑΧΙΑ;12,90;13;0;;;1;100001\r\n";
    put("lines.txt", lines);

    QProcess shop;
    shop.setProgram(QStringLiteral(QB_TEST_SHOP_PATH));
    shop.setArguments({"--root", dir.filePath("shop")});
    shop.setProcessChannelMode(QProcess::MergedChannels);
    shop.start();
    shop.waitForReadyRead(10000);
    const QString base = QString::fromUtf8(shop.readAll()).section("listening on ", 1).section('/', 0, 2);
    if (!base.startsWith("http")) {
        std::fprintf(stderr, "the test shop did not start\n");
        return 1;
    }

    NetPageFetcher fetcher;
    QNetworkAccessManager manager;
    auto urls = [&](const char* name, int count) {
        QStringList out;
        for (int i = 0; i < count; ++i)
            out << QStringLiteral("%1/%2?n=%3").arg(base, QLatin1String(name)).arg(i);
        return out;
    };
    struct Row {
        const char* name;
        QStringList urls;
        int together;
    };
    const Row rows[] = {
        {"(a) small pages, one at a time", urls("ok.txt", pages), 1},
        {"(b) 200 KB lines pages, one at a time", urls("lines.txt", pages / 5), 1},
        {"(c) small pages, twelve at a time", urls("ok.txt", pages), 12},
    };
    std::printf("page loads from the test shop on loopback; CPU time of this process and wall time per page\n");
    for (const Row& row : rows) {
        const Figure curl = measure([&](const QStringList& u) { with_curl(fetcher, u); }, row.urls, row.together);
        const Figure qt = measure([&](const QStringList& u) { with_qt(manager, u); }, row.urls, row.together);
        std::printf("%s, %lld pages\n", row.name, static_cast<long long>(row.urls.size()));
        std::printf("    libcurl: %7.3f ms CPU  %7.3f ms wall\n", curl.cpu_ms, curl.wall_ms);
        std::printf("    Qt:      %7.3f ms CPU  %7.3f ms wall   (CPU ratio libcurl/Qt %.2f)\n", qt.cpu_ms, qt.wall_ms,
                    curl.cpu_ms / qt.cpu_ms);
    }
    // The libcurl figures include turning each page into text (charset, checks),
    // which Qt's figures do not: that step alone, on the lines page.
    const double cpu = cpu_seconds();
    const int decodes = 50;
    for (int i = 0; i < decodes; ++i)
        DecodePage(lines, "text/plain", "windows-1253");
    std::printf("    of the libcurl figure of (b), the page turned into text alone: %.3f ms CPU\n",
                (cpu_seconds() - cpu) * 1000 / decodes);
    shop.terminate();
    shop.waitForFinished(5000);
    return 0;
}
