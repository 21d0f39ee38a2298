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

}  // namespace
}  // namespace qb
