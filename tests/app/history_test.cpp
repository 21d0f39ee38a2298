/*
 * Tests History, a file of cycle reports stored one per line. append adds a CycleReport, read
 * returns them newest first with an optional limit, and trim drops the lines past an age bound or
 * a byte bound, or left half written. trim rewrites the file only when it drops something.
 * cycle_at builds one report with an order of each result, a refused customer and an outbox entry,
 * so one round trip touches every list it keeps.
 */
#include "app/history.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace qb {
namespace {

// The texts hold semicolons, quotes and Greek letters, so a round trip proves they are escaped.
// ended is 3 s after start.
CycleReport cycle_at(const QDateTime& start)
{
    CycleReport r;
    r.ran = true;
    r.mode = "headless";
    r.started = start;
    r.ended = start.addSecs(3);
    r.listed = 3;
    r.imported = 1;
    r.waiting = 1;
    r.outbox_waiting = 1;
    r.orders = {{"5107", CycleReport::imported_result, "ΤΙΜΟΛΟΓΙΟ ΠΩΛΗΣΗΣ Α 7", "", "", "", "waiting in the outbox: HTTP 503"},
                {"5108", CycleReport::failed_result, "", "too wide", "PerigrafhEidoys", "Ωραίο; \"λάδι\"", ""},
                {"5109", CycleReport::waiting_result, "", "waits for its lines: /lines.txt: HTTP 500", "", "", ""}};
    r.failed = {{"5108", "too wide"}};
    r.customers_refused = {{"/c.txt", 3, "customer", "WEB-2", "Epiueto", "X", "too long"}};
    r.outbox = {{"confirmation", "^5107", "HTTP 503"}};
    return r;
}

// A cycle read back is the cycle that was kept, whatever its texts hold.
TEST(History, ACycleReadBackIsTheCycleKept)
{
    QTemporaryDir dir;
    // Given a folder path with a trailing slash, HistoryFile names the history file inside it.
    const History history(HistoryFile(dir.path() + "/"));
    const QDateTime start = QDateTime::currentDateTime().addSecs(-60);
    history.append(cycle_at(start));
    CycleReport clean = cycle_at(start.addSecs(30));
    clean.orders.clear();
    clean.failed.clear();
    clean.customers_refused.clear();
    clean.outbox.clear();
    clean.outbox_waiting = 0;
    history.append(clean);

    struct stat st {};
    // The file must be created readable and writable by its owner only (mode 0600).
    ASSERT_EQ(::stat(QFile::encodeName(history.file()).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    const QList<CycleReport> cycles = history.read();
    ASSERT_EQ(cycles.size(), 2);
    // The cleared copy was appended last, so it comes first and has no failures; the full report
    // follows it.
    EXPECT_FALSE(cycles[0].failures());  // newest first
    const CycleReport& r = cycles[1];
    EXPECT_TRUE(r.failures());
    EXPECT_EQ(r.started, start);
    EXPECT_EQ(r.mode, "headless");
    EXPECT_EQ(r.listed, 3);
    EXPECT_EQ(r.outbox_waiting, 1);
    const CycleReport kept = cycle_at(start);
    ASSERT_EQ(r.orders.size(), kept.orders.size());
    for (qsizetype i = 0; i < r.orders.size(); ++i) {
        EXPECT_EQ(r.orders[i].orderid, kept.orders[i].orderid);
        EXPECT_EQ(r.orders[i].result, kept.orders[i].result);
        EXPECT_EQ(r.orders[i].document, kept.orders[i].document);
        EXPECT_EQ(r.orders[i].reason, kept.orders[i].reason);
        EXPECT_EQ(r.orders[i].field, kept.orders[i].field);
        EXPECT_EQ(r.orders[i].value, kept.orders[i].value);
        EXPECT_EQ(r.orders[i].confirmation, kept.orders[i].confirmation);
    }
    ASSERT_EQ(r.failed.size(), 1);
    EXPECT_EQ(r.failed[0].orderid, "5108");
    ASSERT_EQ(r.customers_refused.size(), 1);
    EXPECT_EQ(r.customers_refused[0].key, "WEB-2");
    EXPECT_EQ(r.customers_refused[0].line, 3);
    ASSERT_EQ(r.outbox.size(), 1);
    EXPECT_EQ(r.outbox[0].reason, "HTTP 503");
    // read(1) caps the result at one report.
    EXPECT_EQ(history.read(1).size(), 1);
    EXPECT_TRUE(r.summary().contains("headless: customers 0, products 0, orders listed 3, imported 1, waiting 1, failed 1"))
        << r.summary().toStdString();
}

// At start the history loses the cycles past its bounds (and the line a dead
// process left half written); within them it is not written at all.
TEST(History, TrimmingDropsWhatIsPastItsBounds)
{
    const QDateTime now = QDateTime::currentDateTime();
    // One stored report plus its newline. The size case keeps a bound of 2 lines plus 10 bytes, so
    // of five cycles the three oldest go, and the one from 2 days ago is the oldest left.
    const qint64 line = HistoryLine(cycle_at(now)).size() + 1;
    struct Case {
        const char* name;
        QList<int> days_ago;  // of each cycle, oldest first
        QByteArray tail;      // after the cycles
        qint64 bytes;         // the bound
        int dropped;
        int left;
        int oldest_left;  // days ago
    };
    // The age case assumes max_age_days is 90: the cycles from 200 and 91 days ago go, and 89
    // stays. The half-written tail counts as one dropped line.
    const Case cases[] = {
        {"within the bounds", {30, 2, 0}, "", History::max_bytes, 0, 3, 30},
        {"older than 90 days", {200, 91, 89, 0}, "", History::max_bytes, 2, 2, 89},
        {"beyond the size: the oldest go", {5, 4, 3, 2, 1}, "", 2 * line + 10, 3, 2, 2},
        {"a half-written last line", {1, 0}, "{\"start\":\"2026-", History::max_bytes, 1, 2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const History history(dir.filePath("history.jsonl"));
        QByteArray text;
        for (const int days : c.days_ago)
            text += HistoryLine(cycle_at(now.addDays(-days))) + '\n';
        text += c.tail;
        QFile f(history.file());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
        f.close();
        // Taken before trim to prove that a trim which drops nothing leaves the file untouched.
        const QDateTime written = QFileInfo(history.file()).lastModified();
        EXPECT_EQ(history.trim(now, History::max_age_days, c.bytes), c.dropped);
        EXPECT_EQ(history.read().size(), c.left);
        if (c.dropped == 0) {
            EXPECT_EQ(QFileInfo(history.file()).lastModified(), written);  // not written again
        }
        // Newest first, so last() is the oldest report that is left.
        EXPECT_EQ(history.read().last().started.daysTo(now), c.oldest_left);
    }
    QTemporaryDir empty;
    // A missing file trims to zero and reads as empty, with no error.
    EXPECT_EQ(History(empty.filePath("history.jsonl")).trim(now), 0);
    EXPECT_TRUE(History(empty.filePath("history.jsonl")).read().isEmpty());
}

}  // namespace
}  // namespace qb
