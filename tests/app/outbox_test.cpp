#include "app/outbox.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "common/errors.h"

namespace qb {
namespace {

using Kind = Outbox::Kind;
using Answer = Outbox::Answer;

TEST(Outbox, EntriesLiveOnDiskAndAFigureReplacesTheOlderOne)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("personal/john/outbox.json");
    {
        Outbox box(file);
        box.put(Kind::Confirmation, "^1001", "http://shop/c?order=1001");
        box.put(Kind::StockFigure, "EL-001", "http://shop/s?code=EL-001&qty=-1");
        box.put(Kind::StockFigure, "EL-001", "http://shop/s?code=EL-001&qty=-2");
        box.put(Kind::StockFigure, "^1001", "http://shop/s?code=^1001&qty=5");  // same key, other kind
    }
    Outbox again(file);
    again.load();
    ASSERT_EQ(again.size(), 3);
    EXPECT_EQ(again.find(Kind::StockFigure, "EL-001")->url, "http://shop/s?code=EL-001&qty=-2");
    EXPECT_EQ(again.find(Kind::Confirmation, "^1001")->url, "http://shop/c?order=1001");
    again.remove(Kind::StockFigure, "EL-001");
    again.remove(Kind::StockFigure, "^1001");
    again.remove(Kind::Confirmation, "^1001");
    EXPECT_FALSE(QFile::exists(file));  // an empty outbox is no file
}

// Changes written together take effect in their order: a figure put after its
// item's older one was taken out stays, on disk too.
TEST(Outbox, ChangesWrittenTogetherKeepTheirOrder)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("outbox.json");
    const Outbox::Entry older{Kind::StockFigure, "EL-001", "http://shop/s?code=EL-001&qty=-1"};
    const Outbox::Entry newer{Kind::StockFigure, "EL-001", "http://shop/s?code=EL-001&qty=-3"};
    {
        Outbox box(file);
        box.put(Kind::Confirmation, "^1001", "http://shop/c?order=1001");
        box.change({{older}, {older, true}, {newer}, {Outbox::Entry{Kind::Confirmation, "^1001", QString()}, true}});
        ASSERT_EQ(box.size(), 1);
        EXPECT_EQ(box.entries()[0].url, newer.url);
    }
    Outbox again(file);
    again.load();
    ASSERT_EQ(again.size(), 1);
    EXPECT_EQ(again.entries()[0].url, newer.url);
}

QByteArray contents(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Each change is one line at the end of the file; reading skips what cannot be
// read (naming its line), keeps every readable entry and writes the file again
// without the rest. Nothing is set aside unread.
TEST(Outbox, ADamagedFileLosesOnlyItsUnreadableLines)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("outbox.json");
    {
        Outbox box(file);
        box.put(Kind::Confirmation, "^1001", "http://shop/c?order=1001");
        box.put(Kind::StockFigure, "EL-001", "http://shop/s?qty=1");
        box.put_items("^1001", {{12, "EL-001"}, {15, "ΜΕ-045"}});
        box.put(Kind::Confirmation, "^1002", "http://shop/c?order=1002");
        box.remove(Kind::Confirmation, "^1002");
    }
    const QByteArray good = contents(file);
    ASSERT_EQ(good.count('\n'), 5);
    const QList<QByteArray> lines = good.split('\n');
    struct Case {
        const char* name;
        QByteArray text;
        QList<int> unreadable;  // line numbers
        int entries;
    };
    const Case cases[] = {
        {"whole", good, {}, 3},
        {"cut off in its last line", good.left(good.size() - 20), {5}, 4},  // the removal lost: 1002 waits again
        {"a garbled line", lines[0] + "\n" + lines[1] + "\n\x01\xff{garbage\n" + lines[3] + "\n" + lines[4] + "\n", {3}, 2},
        {"an entry of no known kind", lines[0] + "\n{\"kind\":\"poem\",\"key\":\"k\",\"url\":\"u\"}\n", {2}, 1},
        {"an entry without its URL", "{\"kind\":\"confirmation\",\"key\":\"^9\"}\n" + lines[1] + "\n", {1}, 1},
        {"an outbox of an earlier version",
         "{\n    \"entries\": [\n        {\"kind\": \"confirmation\", \"key\": \"^7\", \"url\": \"http://shop/c?order=7\"}\n    ]\n}\n",
         {}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.text);
        f.close();
        Outbox box(file);
        QList<int> skipped;
        for (const Outbox::Unreadable& u : box.load())
            skipped << u.line;
        EXPECT_EQ(skipped, c.unreadable);
        EXPECT_EQ(box.size(), c.entries);
        // Read again, the file gives the same entries and nothing to skip.
        Outbox again(file);
        EXPECT_TRUE(again.load().isEmpty());
        EXPECT_EQ(again.size(), c.entries);
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"outbox.json"});
    }
    Outbox whole(file);
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(good);
    }
    whole.load();
    EXPECT_EQ(whole.find(Kind::ItemFigures, "^1001")->items, (QList<Outbox::Item>{{12, "EL-001"}, {15, "ΜΕ-045"}}));
    EXPECT_EQ(whole.waiting(), 2);
    EXPECT_FALSE(whole.find(Kind::Confirmation, "^1002"));
    EXPECT_EQ(contents(file).count('\n'), 3);  // the removal and what it removed are gone

    // A folder where the file belongs: nothing can be read or written.
    QFile::remove(file);
    QDir().mkdir(file);
    Outbox folder(file);
    EXPECT_THROW(folder.load(), FileError);
    EXPECT_THROW(folder.put(Kind::Confirmation, "^1", "http://shop/c?order=1"), FileError);
    EXPECT_EQ(folder.size(), 0);  // not taken when it could not be written
}

// Two time-outs in a row: the rest of the round waits without being tried; an
// answer in between (even a refusal) breaks the row.
TEST(Outbox, TwoTimeOutsInARowDeferTheRestOfTheRound)
{
    QTemporaryDir dir;
    Outbox box(dir.filePath("outbox.json"));
    QList<Answer> script;
    QStringList tried;
    box.send = [&](const Outbox::Entry& e) {
        tried << e.key;
        return script.takeFirst();
    };
    for (const char* key : {"a", "b", "c", "d", "e"})
        box.put(Kind::Confirmation, key, QStringLiteral("http://shop/c?order=%1").arg(key));

    script = {Answer::TimedOut, Answer::Failed, Answer::TimedOut, Answer::TimedOut};
    box.begin_round();
    EXPECT_EQ(box.deliver(Kind::Confirmation, "a"), Answer::TimedOut);
    EXPECT_EQ(box.deliver(Kind::Confirmation, "b"), Answer::Failed);
    EXPECT_EQ(box.deliver(Kind::Confirmation, "c"), Answer::TimedOut);
    EXPECT_EQ(box.deliver(Kind::Confirmation, "d"), Answer::TimedOut);
    EXPECT_EQ(box.deliver(Kind::Confirmation, "e"), Answer::Deferred);
    EXPECT_EQ(box.offer(Kind::StockFigure, "EL-001", "http://shop/s?qty=1"), Answer::Deferred);
    EXPECT_EQ(tried, (QStringList{"a", "b", "c", "d"}));
    EXPECT_EQ(box.size(), 6);  // nothing lost, the figure kept for the next round

    script = {Answer::Delivered, Answer::Delivered};
    box.begin_round();
    EXPECT_EQ(box.deliver(Kind::Confirmation, "e"), Answer::Delivered);
    EXPECT_EQ(box.offer(Kind::StockFigure, "EL-001", "http://shop/s?qty=2"), Answer::Delivered);
    EXPECT_FALSE(box.find(Kind::StockFigure, "EL-001"));  // the older figure is out of date
    EXPECT_EQ(box.size(), 4);
}

// Figures sent side by side end as if each had been offered: taken ones leave
// no entry (and make an older one of their key out of date), the others wait.
// A batch that went unanswered counts each of its time-outs; one answer in it
// breaks the row.
TEST(Outbox, FiguresOfferedTogetherEndAsIfOfferedOneByOne)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("outbox.json");
    Outbox box(file);
    QList<Answer> script;
    QList<QStringList> batches;
    box.send_together = [&](const QList<Outbox::Entry>& entries) {
        QStringList keys;
        for (const Outbox::Entry& e : entries)
            keys << e.key;
        batches << keys;
        return script.mid(0, entries.size());
    };
    const auto figures = [](std::initializer_list<const char*> keys) {
        QList<Outbox::Entry> list;
        for (const char* key : keys)
            list << Outbox::Entry{Kind::StockFigure, key, QStringLiteral("http://shop/s?code=%1&qty=%2").arg(key).arg(list.size())};
        return list;
    };
    box.put(Kind::StockFigure, "A", "http://shop/s?code=A&qty=old");
    box.put(Kind::StockFigure, "B", "http://shop/s?code=B&qty=old");

    box.begin_round();
    script = {Answer::Delivered, Answer::Failed, Answer::TimedOut};
    EXPECT_EQ(box.offer_together(figures({"A", "B", "C"})), script);
    EXPECT_FALSE(box.find(Kind::StockFigure, "A"));
    EXPECT_EQ(box.find(Kind::StockFigure, "B")->url, "http://shop/s?code=B&qty=1");  // the newer figure waits
    EXPECT_EQ(box.find(Kind::StockFigure, "C")->url, "http://shop/s?code=C&qty=2");
    EXPECT_FALSE(box.stalled());  // the shop answered

    // An item on two lines of one order: the figure is taken once, nothing waits for it.
    script = {Answer::Failed, Answer::Delivered};
    box.offer_together(figures({"C", "C"}));
    EXPECT_FALSE(box.find(Kind::StockFigure, "C"));

    Outbox again(file);
    again.load();
    ASSERT_EQ(again.size(), 1);
    EXPECT_EQ(again.entries()[0].key, "B");

    // Two unanswered figures in one batch stall the round: nothing more is tried.
    script = {Answer::TimedOut, Answer::TimedOut};
    box.offer_together(figures({"D", "E"}));
    EXPECT_TRUE(box.stalled());
    batches.clear();
    EXPECT_EQ(box.offer_together(figures({"F"})), QList<Answer>{Answer::Deferred});
    EXPECT_EQ(box.deliver(Kind::StockFigure, "B"), Answer::Deferred);
    EXPECT_TRUE(batches.isEmpty());
    EXPECT_EQ(box.size(), 4);  // B, D, E, F: nothing lost

    // A sender that answers for fewer entries than it was given: the rest wait.
    box.begin_round();
    script = {Answer::Delivered};
    EXPECT_EQ(box.offer_together(figures({"G", "H"})), (QList<Answer>{Answer::Delivered, Answer::Failed}));
    EXPECT_TRUE(box.find(Kind::StockFigure, "H"));
}

}  // namespace
}  // namespace qb
