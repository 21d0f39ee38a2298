#include "data/logdisk.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "common/errors.h"
#include "support/file_size_limit.h"

namespace qb {
namespace {

const QDateTime fixed_now(QDate(2026, 12, 5), QTime(14, 3, 7, 125));

TEST(LogDiskNames, FileNamesByFormat)
{
    struct Case {
        DiskLog::NameFormat format;
        int instance;
        const char* title;
        const char* expected;
    };
    const Case cases[] = {
        {DiskLog::ffDateTimeFormat, 0, "quillbay", "2026_12_05_14_03_07.log"},
        {DiskLog::ffDateTimeFormat, 2, "quillbay", "2026_12_05_14_03_072.log"},
        {DiskLog::ffAppNameFormat, 0, "quillbay", "quillbay.log"},
        {DiskLog::ffAppNameFormat, 3, "quillbay", "quillbay3.log"},
        {DiskLog::ffDateFormat, 0, "quillbay", "2026_12_05.log"},
        {DiskLog::ffDateFormat, 1, "quillbay", "2026_12_051.log"},
        {DiskLog::ffAppNameDateFormat, 1, "quillbay", "2026_12_05_quillbay1.log"},
        {DiskLog::ffAppTitleFormat, 1, "Velmoor - quillbay", "2026_12_05_quillbay_1.log"},
        {DiskLog::ffAppTitleFormat, 0, "Sync/Shop v2.1", "2026_12_05_Sync_Shopv2.log"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(DiskLog::file_name_for(c.format, c.instance, "/opt/quillbay/bin/quillbay.exe",
                                          QString::fromUtf8(c.title), fixed_now),
                  QString::fromUtf8(c.expected));
    }
}

TEST(LogDiskNames, FolderFromTheApplicationTitle)
{
    const std::pair<const char*, const char*> cases[] = {
        {"Velmoor - quillbay", "/data/Tarnell systems/Logs/Velmoor/quillbay/"},
        {"Velmoor quillbay shop sync", "/data/Tarnell systems/Logs/Velmoor/quillbayshopsync/"},
        {"a/b c", "/data/Tarnell systems/Logs/a_b/c/"},
    };
    for (const auto& [title, folder] : cases) {
        SCOPED_TRACE(title);
        EXPECT_EQ(DiskLog::log_directory_for("/data", QString::fromUtf8(title)), QString::fromUtf8(folder));
        EXPECT_EQ(DiskLog::log_directory_for("/data/", QString::fromUtf8(title)), QString::fromUtf8(folder));
    }
}

class disk_log : public ::testing::Test {
protected:
    QTemporaryDir appdata;
    QByteArray saved_appdata = qgetenv("APPDATA");

    void SetUp() override { qputenv("APPDATA", appdata.path().toUtf8()); }
    void TearDown() override
    {
        if (saved_appdata.isNull())
            qunsetenv("APPDATA");
        else
            qputenv("APPDATA", saved_appdata);
    }

    // The data module's set-up of its log.
    static void configure(DiskLog& log, int instance)
    {
        log.set_application_title("Velmoor - quillbay");
        log.set_program_file("/opt/quillbay/quillbay");
        log.set_clock([] { return fixed_now; });
        log.setFileNameFormat(DiskLog::ffDateFormat);
        log.IgnoreHeader = true;
        log.ContinuousWrite = true;
        log.Loaded();
        log.Active = true;
        log.instance = instance;
        log.Loaded();
    }
    QString folder() const { return appdata.path() + "/Tarnell systems/Logs/Velmoor/quillbay/"; }
    static QByteArray read(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
};

TEST_F(disk_log, DayFilePerCopyContinuesAcrossStarts)
{
    {
        DiskLog log;
        configure(log, 1);
        EXPECT_EQ(log.log_file_name(), folder() + "2026_12_051.log");
        log.Log("ADMIN||Είσοδος|2307");
        log.Log("  ADMIN|Err|line one\r\nline two\rthree\n|3171 ");
        EXPECT_EQ(read(log.log_file_name()),
                  "14:03:07:125|ADMIN||Είσοδος|2307\n14:03:07:125|ADMIN|Err|line one  line two three |3171\n");
    }
    {
        DiskLog second_copy;
        configure(second_copy, 2);
        second_copy.Log("other");
        EXPECT_EQ(second_copy.log_file_name(), folder() + "2026_12_052.log");
    }
    DiskLog again;
    configure(again, 1);
    EXPECT_EQ(again.lines().size(), 2);
    again.Log("third");
    EXPECT_EQ(read(again.log_file_name()), "14:03:07:125|ADMIN||Είσοδος|2307\n"
                                           "14:03:07:125|ADMIN|Err|line one  line two three |3171\n"
                                           "14:03:07:125|third\n");
}

TEST_F(disk_log, HeaderEventsAndClosingSeparator)
{
    QString file;
    QStringList added;
    int saves = 0;
    {
        DiskLog log;
        log.set_program_file("/opt/quillbay/quillbay");
        log.set_clock([] { return fixed_now; });
        log.Active = true;
        log.LogWithTime = false;
        log.OnAddStringEvent = [&](const QString& s) { added << s; };
        log.OnSaveEvent = [&] { ++saves; };
        log.Loaded();
        file = log.log_file_name();
        EXPECT_TRUE(file.endsWith("/2026_12_05_14_03_07.log"));
        log.Log("not written until the end");
        EXPECT_EQ(log.lines().size(), 6);
        EXPECT_EQ(saves, 1);  // the header
    }
    const QStringList lines = QString::fromUtf8(read(file)).split('\n');
    ASSERT_EQ(lines.size(), 8);
    EXPECT_EQ(lines[0], "Application:quillbay");
    EXPECT_EQ(lines[1], "Path:/opt/quillbay/");
    EXPECT_TRUE(lines[2].startsWith("UserName:"));
    EXPECT_TRUE(lines[3].startsWith("ComputerName:"));
    EXPECT_EQ(lines[4], QString(65, '-'));
    EXPECT_EQ(lines[5], "not written until the end");
    EXPECT_EQ(lines[6], QString(65, '-'));
    EXPECT_EQ(added, QStringList{"not written until the end"});
    EXPECT_EQ(saves, 2);
}

TEST_F(disk_log, InactiveLogWritesNothing)
{
    DiskLog log;
    log.set_clock([] { return fixed_now; });
    log.setFileNameFormat(DiskLog::ffDateFormat);
    log.ContinuousWrite = true;
    log.Loaded();
    log.Log("ignored");
    EXPECT_FALSE(QFile::exists(log.log_file_name()));
    EXPECT_FALSE(log.lines().contains("ignored"));
}

TEST_F(disk_log, FileChangedBehindItsBackIsRewrittenWhole)
{
    DiskLog log;
    configure(log, 1);
    log.Log("one");
    {
        QFile f(log.log_file_name());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("someone else\n");
    }
    log.Log("two");
    EXPECT_EQ(read(log.log_file_name()), "14:03:07:125|one\n14:03:07:125|two\n");
    QFile::remove(log.log_file_name());
    log.Log("three");
    EXPECT_EQ(read(log.log_file_name()), "14:03:07:125|one\n14:03:07:125|two\n14:03:07:125|three\n");
}

TEST_F(disk_log, FailedWriteKeepsTheLineForTheNextWrite)
{
    DiskLog log;
    configure(log, 1);
    log.Log("one");
    {
        FileSizeLimit full_disk(20);
        EXPECT_THROW(log.Log("two"), FileError);
    }
    log.Log("three");
    EXPECT_EQ(read(log.log_file_name()), "14:03:07:125|one\n14:03:07:125|two\n14:03:07:125|three\n");
}

TEST_F(disk_log, FolderThatCannotBeCreatedIsAnError)
{
    QFile blocker(appdata.filePath("Tarnell systems"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));  // a file where the folder should be
    blocker.close();
    DiskLog log;
    log.set_application_title("Velmoor - quillbay");
    log.Active = true;
    EXPECT_THROW(log.Loaded(), FileError);
    QFile::remove(blocker.fileName());
}

TEST_F(disk_log, MaxLogFilesKeepsTheNewest)
{
    const QString dir = folder();
    QDir().mkpath(dir);
    for (const char* name : {"2026_12_01.log", "2026_12_02.log", "2026_12_03.log", "notes.txt"}) {
        QFile f(dir + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    {
        DiskLog log;
        configure(log, 0);
        log.MaxLogFiles = 2;
        log.Log("today");
    }
    QStringList left = QDir(dir).entryList(QDir::Files, QDir::Name);
    EXPECT_EQ(left, (QStringList{"2026_12_03.log", "2026_12_05.log", "notes.txt"}));

    DiskLog app_named;
    app_named.MaxLogFiles = 5;
    app_named.setFileNameFormat(DiskLog::ffAppNameFormat);
    EXPECT_EQ(app_named.MaxLogFiles, 0);
    app_named.MaxLogFiles = 5;
    app_named.setFileSavePath(DiskLog::spAppDirectory);
    EXPECT_EQ(app_named.MaxLogFiles, 0);
}

}  // namespace
}  // namespace qb
