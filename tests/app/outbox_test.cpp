#include "app/outbox.h"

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

TEST(Outbox, ADamagedFileIsKeptAsideAndNamed)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("outbox.json");
    const char* damaged[] = {"{\"entries\": [", "[1, 2]", "{\"entries\": [{\"kind\": \"poem\", \"key\": \"k\", \"url\": \"u\"}]}"};
    for (const char* text : damaged) {
        SCOPED_TRACE(text);
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
        f.close();
        Outbox box(file);
        try {
            box.load();
            ADD_FAILURE() << "a damaged outbox was read";
        } catch (const FileError& e) {
            EXPECT_TRUE(QString::fromUtf8(e.what()).contains("outbox.json.damaged")) << e.what();
        }
        QFile aside(file + ".damaged");
        ASSERT_TRUE(aside.open(QIODevice::ReadOnly));
        EXPECT_EQ(aside.readAll(), QByteArray(text));
        EXPECT_FALSE(QFile::exists(file));
        EXPECT_EQ(box.size(), 0);
    }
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
