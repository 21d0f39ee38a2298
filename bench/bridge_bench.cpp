// The exchange engine's page work, each figure beside a floor measured in the
// same run on the same bytes:
//   (a) a 100,000-record text page (about 20 MB) cut into records and fields:
//       decoding, the entity replacements, apostrophes, lines, every field of
//       every record; beside the floor of decoding the bytes alone (UTF-8 to text).
//       Goal: at least 200 MB/s.
//   (b) a 5 MB HTML page turned into its text; beside the floor of the HTML
//       parser alone. Goal: at least 10 MB/s.
// Figures are MB (10^6 bytes) of page per second, best of five runs.
//   bench_bridge [records] [html_megabytes]    defaults: 100000 5

#include <gumbo.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>

#include <QByteArray>
#include <QString>

#include "bridge/page_text.h"
#include "bridge/payload.h"

using namespace qb;
using Clock = std::chrono::steady_clock;

namespace {

double best_seconds(const std::function<void()>& work, int runs = 5)
{
    double best = 1e9;
    for (int i = 0; i < runs; ++i) {
        const auto start = Clock::now();
        work();
        best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count());
    }
    return best;
}

// Order lines as shops send them: Greek descriptions, prices with either
// separator, dates, a few quotes and ampersands to replace.
QByteArray record_page(int records)
{
    QByteArray page = "ΚΩΔΙΚΟΣ;ΠΕΡΙΓΡΑΦΗ1;ΠΕΡΙΓΡΑΦΗ2;ΠΕΡΙΓΡΑΦΗ3;ΠΟΣ;ΜΟΝ;ΤΙΜΗ;ΦΠΑ;ΕΚΠ;ΑΠΟ;ΕΩΣ;ΘΕΣΗ;ΑΡ\r\n";
    page.reserve(records * 210);
    for (int r = 0; r < records; ++r) {
        page += QStringLiteral("EL-%1;Ελαιόλαδο εξαιρετικό παρθένο %2 lt;Κρήτη's &amp; Μεσσηνία;Συσκευασία δώρου;"
                               "%3;ΤΕΜΑΧΙΑ;%4,90;13;0;2024-03-%5 10:20:30;;%6;%7\r\n")
                    .arg(r % 997, 5, 10, QChar('0'))
                    .arg(r % 5 + 1)
                    .arg(r % 9 + 1)
                    .arg(r % 80 + 3)
                    .arg(r % 28 + 1, 2, 10, QChar('0'))
                    .arg(r % 12 + 1)
                    .arg(100000 + r / 3)
                    .toUtf8();
    }
    return page;
}

QByteArray html_page(qsizetype bytes)
{
    QByteArray page = "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Παραγγελίες</title>"
                      "<style>td{padding:2px}</style><script>var shop = {\"x\": 1};</script></head><body>\n"
                      "<h1>Παραγγελίες</h1><div class=\"orders\">ΑΡ;ΚΩΔ;ΜΕΤ;ΠΛΗΡ;ΕΚΠ;ΗΜ;ΣΧΟΛΙΟ<br>\n";
    int r = 0;
    while (page.size() < bytes) {
        page += QStringLiteral("%1;C%2;3,50;0,01;0;2024-03-01 10:20:30;<b>Παράδοση</b> &amp; "
                               "<span class=\"c\">τιμολόγιο</span>   για &quot;Κ. Παπαδόπουλο&quot;<br>\n")
                    .arg(100000 + r)
                    .arg(r % 500, 4, 10, QChar('0'))
                    .toUtf8();
        if (++r % 50 == 0)
            page += "</div><p>Σελίδα</p><table><tr><td>α</td><td>β</td></tr></table><div class=\"orders\">\n";
    }
    page += "</div></body></html>\n";
    return page;
}

double mb_per_second(qsizetype bytes, double seconds)
{
    return bytes / 1e6 / seconds;
}

}  // namespace

int main(int argc, char** argv)
{
    const int records = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int html_mb = argc > 2 ? std::atoi(argv[2]) : 5;

    // (a) records and fields
    const QByteArray page = record_page(records);
    qsizetype checksum = 0;
    const double cut = best_seconds([&] {
        const QStringList lines = PayloadLinesOfUtf8(PageTextUtf8OfResponse(page, "text/plain; charset=utf-8"));
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const PayloadRecord record(lines.at(i));
            for (int f = 1; f <= 13; ++f)
                checksum += record.field(f).size();
        }
    });
    const double decode = best_seconds([&] { checksum += QString::fromUtf8(page).size(); });
    std::printf("(a) %d-record text page, %.1f MB, cut into records and fields\n", records, page.size() / 1e6);
    std::printf("    records and fields: %8.1f MB/s  (goal >= 200)\n", mb_per_second(page.size(), cut));
    std::printf("    floor, UTF-8 decode: %7.1f MB/s  (ratio %.2f)\n", mb_per_second(page.size(), decode),
                decode / cut);

    // (b) HTML to text
    const QByteArray html = html_page(qsizetype(html_mb) * 1000 * 1000);
    const double render = best_seconds([&] { checksum += PageTextOfResponse(html, "text/html").size(); });
    const double parse = best_seconds([&] {
        GumboOutput* output = gumbo_parse_with_options(&kGumboDefaultOptions, html.constData(), html.size());
        checksum += output->document->v.document.children.length;
        gumbo_destroy_output(&kGumboDefaultOptions, output);
    });
    std::printf("(b) HTML page, %.1f MB, turned into text\n", html.size() / 1e6);
    std::printf("    page text:          %8.1f MB/s  (goal >= 10)\n", mb_per_second(html.size(), render));
    std::printf("    floor, parser alone: %7.1f MB/s  (ratio %.2f)\n", mb_per_second(html.size(), parse),
                parse / render);
    std::printf("(checksum %lld)\n", static_cast<long long>(checksum));
    return 0;
}
