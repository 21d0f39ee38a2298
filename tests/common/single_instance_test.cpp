/*
 * Tests the lock that lets one copy run per title. title_of keeps the file name up to its first
 * dot, the first to take a title holds it, and the lock frees when its holder ends, even by being
 * killed.
 */
#include "common/single_instance.h"

#include <QProcess>
#include <QThread>
#include <QUuid>
#include <gtest/gtest.h>

namespace qb {
namespace {

TEST(SingleInstanceLock, TitleIsTheFileNameBeforeItsFirstDot)
{
    EXPECT_EQ(SingleInstanceLock::title_of("/usr/bin/quillbay"), "quillbay");
    EXPECT_EQ(SingleInstanceLock::title_of("/opt/q/quillbay.bin.old"), "quillbay");
    EXPECT_EQ(SingleInstanceLock::title_of("/opt/my.dir/tool"), "tool");
}

TEST(SingleInstanceLock, OneHolderAtATimeAndFreeAgainWhenItEnds)
{
    // A random title keeps test runs out of each other's locks.
    const QString title = "qb-test-" + QUuid::createUuid().toString(QUuid::WithoutBraces);
    {
        SingleInstanceLock first(title);
        ASSERT_TRUE(first.held());
        SingleInstanceLock second(title);
        EXPECT_FALSE(second.held());
        SingleInstanceLock other(title + "-other");
        EXPECT_TRUE(other.held());
    }
    SingleInstanceLock again(title);
    EXPECT_TRUE(again.held());
}

TEST(SingleInstanceLock, AKilledHolderDoesNotBlockTheNextStart)
{
    const QString title = "qb-test-" + QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QString path = SingleInstanceLock(title).path();
    // Another process takes the lock on the same file and is killed while holding it.
    QProcess holder;
    // bash takes an exclusive flock on the lock's file through descriptor 9, then becomes sleep,
    // which keeps the descriptor open.
    holder.start("bash", {"-c", "exec 9>\"$0\"; flock -x 9; exec sleep 30", path});
    ASSERT_TRUE(holder.waitForStarted());
    bool blocked = false;
    // Waits up to about two seconds (100 tries of 20 ms) for the other process to take the lock.
    for (int i = 0; i < 100 && !blocked; ++i) {
        blocked = !SingleInstanceLock(title).held();
        if (!blocked)
            QThread::msleep(20);
    }
    ASSERT_TRUE(blocked);
    holder.kill();
    holder.waitForFinished();
    EXPECT_TRUE(SingleInstanceLock(title).held());
}

}  // namespace
}  // namespace qb
