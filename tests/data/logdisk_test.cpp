/*
 * Tests DiskLog: how file names and folders are built from the name format, instance number,
 * program file and application title, and how an active log writes, rereads, rewrites and prunes
 * its files. DiskLogFile points APPDATA at a temporary folder for each test and restores it
 * afterwards. configure sets a fixed clock, so every written line starts with the same time stamp.
 */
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

// A single fixed clock value for every test, so the names and time stamps in the expected output
// never change.
const QDateTime fixed_now(QDate(2026, 12, 5), QTime(14, 3, 7, 125));

// A non-zero instance number is appended straight after the base name. In title_name it follows an
// underscore, and the title becomes file-safe: the part after a dash is used, a slash becomes an
// underscore, spaces go, and the text from the dot on is lost.
TEST(LogDiskNames, FileNamesByFormat)
{
    struct Case {
        DiskLog::NameFormat format;
        int instance;
        const char* title;
        const char* expected;
    };
    const Case cases[] = {
        {DiskLog::date_time_name, 0, "quillbay", "2026_12_05_14_03_07.log"},
        {DiskLog::date_time_name, 2, "quillbay", "2026_12_05_14_03_072.log"},
        {DiskLog::program_name, 0, "quillbay", "quillbay.log"},
        {DiskLog::program_name, 3, "quillbay", "quillbay3.log"},
        {DiskLog::date_name, 0, "quillbay", "2026_12_05.log"},
        {DiskLog::date_name, 1, "quillbay", "2026_12_051.log"},
        {DiskLog::program_date_name, 1, "quillbay", "2026_12_05_quillbay1.log"},
        {DiskLog::title_name, 1, "Velmoor - quillbay", "2026_12_05_quillbay_1.log"},
        {DiskLog::title_name, 0, "Sync/Shop v2.1", "2026_12_05_Sync_Shopv2.log"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(DiskLog::file_name_for(c.format, c.instance, "/opt/quillbay/bin/quillbay.exe",
                                          QString::fromUtf8(c.title), fixed_now),
                  QString::fromUtf8(c.expected));
    }
}

// The title is split at its first separator into two folder levels, spaces within a level are
// removed, and a slash becomes an underscore. A trailing slash on the base folder makes no
// difference.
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

class DiskLogFile : public ::testing::Test {
protected:
    QTemporaryDir appdata;
    // Read at construction, before SetUp changes it, so TearDown can restore the old value or
    // unset it if there was none.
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
        log.set_name_format(DiskLog::date_name);
        log.without_header = true;
        log.write_every_line = true;
        // prepare_file runs once while the log is inactive and again after active and instance are
        // set; the file name then carries the instance suffix.
        log.prepare_file();
        log.active = true;
        log.instance = instance;
        log.prepare_file();
    }
    QString folder() const { return appdata.path() + "/Tarnell systems/Logs/Velmoor/quillbay/"; }
    static QByteArray read(const QString& path)
    {
        QFile f(path);
        // Returns the text <missing> for an absent file, so an expected empty file cannot pass by
        // accident.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
};

// Instances 1 and 2 write to separate day files, and a new log with instance 1 rereads the two
// existing lines and appends after them. Each written line gets the time prefix and loses its
// leading and trailing blanks, and every CR or LF inside it becomes a space, so CR LF gives two
// spaces.
TEST_F(DiskLogFile, DayFilePerCopyContinuesAcrossStarts)
{
    {
        DiskLog log;
        configure(log, 1);
        EXPECT_EQ(log.log_file_name(), folder() + "2026_12_051.log");
        log.write_line("ADMIN||Είσοδος|2307");
        log.write_line("  ADMIN|Err|line one\r\nline two\rthree\n|3171 ");
        EXPECT_EQ(read(log.log_file_name()),
                  "14:03:07:125|ADMIN||Είσοδος|2307\n14:03:07:125|ADMIN|Err|line one  line two three |3171\n");
    }
    {
        DiskLog second_copy;
        configure(second_copy, 2);
        second_copy.write_line("other");
        EXPECT_EQ(second_copy.log_file_name(), folder() + "2026_12_052.log");
    }
    DiskLog again;
    configure(again, 1);
    EXPECT_EQ(again.lines().size(), 2);
    again.write_line("third");
    EXPECT_EQ(read(again.log_file_name()), "14:03:07:125|ADMIN||Είσοδος|2307\n"
                                           "14:03:07:125|ADMIN|Err|line one  line two three |3171\n"
                                           "14:03:07:125|third\n");
}

// Without write_every_line, lines are held in memory and the file is written when the log is
// destroyed. The file holds a header of four lines and a 65-dash separator, then the lines, then a
// closing separator. on_save fires once for the header and once at the end, and on_line sees only
// the written line.
TEST_F(DiskLogFile, HeaderEventsAndClosingSeparator)
{
    QString file;
    QStringList added;
    int saves = 0;
    {
        DiskLog log;
        log.set_program_file("/opt/quillbay/quillbay");
        log.set_clock([] { return fixed_now; });
        log.active = true;
        log.with_time = false;
        log.on_line = [&](const QString& s) { added << s; };
        log.on_save = [&] { ++saves; };
        log.prepare_file();
        file = log.log_file_name();
        EXPECT_TRUE(file.endsWith("/2026_12_05_14_03_07.log"));
        log.write_line("not written until the end");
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

// While active is false, write_line neither creates the file nor keeps the line.
TEST_F(DiskLogFile, InactiveLogWritesNothing)
{
    DiskLog log;
    log.set_clock([] { return fixed_now; });
    log.set_name_format(DiskLog::date_name);
    log.write_every_line = true;
    log.prepare_file();
    log.write_line("ignored");
    EXPECT_FALSE(QFile::exists(log.log_file_name()));
    EXPECT_FALSE(log.lines().contains("ignored"));
}

// When the file no longer holds what the log wrote, or has been deleted, the next write replaces
// it with all the lines held in memory.
TEST_F(DiskLogFile, FileChangedBehindItsBackIsRewrittenWhole)
{
    DiskLog log;
    configure(log, 1);
    log.write_line("one");
    {
        QFile f(log.log_file_name());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("someone else\n");
    }
    log.write_line("two");
    EXPECT_EQ(read(log.log_file_name()), "14:03:07:125|one\n14:03:07:125|two\n");
    QFile::remove(log.log_file_name());
    log.write_line("three");
    EXPECT_EQ(read(log.log_file_name()), "14:03:07:125|one\n14:03:07:125|two\n14:03:07:125|three\n");
}

// The first line is 17 bytes, so writing the second would exceed the 20-byte limit. The failed
// line stays in memory and is written together with three once the limit is lifted.
TEST_F(DiskLogFile, FailedWriteKeepsTheLineForTheNextWrite)
{
    DiskLog log;
    configure(log, 1);
    log.write_line("one");
    {
        FileSizeLimit full_disk(20);
        EXPECT_THROW(log.write_line("two"), FileError);
    }
    log.write_line("three");
    EXPECT_EQ(read(log.log_file_name()), "14:03:07:125|one\n14:03:07:125|two\n14:03:07:125|three\n");
}

// A plain file at the path where the log folder's parent should be makes folder creation fail,
// which prepare_file must report as a FileError.
TEST_F(DiskLogFile, FolderThatCannotBeCreatedIsAnError)
{
    QFile blocker(appdata.filePath("Tarnell systems"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));  // a file where the folder should be
    blocker.close();
    DiskLog log;
    log.set_application_title("Velmoor - quillbay");
    log.active = true;
    EXPECT_THROW(log.prepare_file(), FileError);
    QFile::remove(blocker.fileName());
}

// With max_files 2, only the two newest .log files by name survive, today's among them, and files
// with other extensions stay. Choosing the program_name format or the program_folder save path
// resets max_files to 0.
TEST_F(DiskLogFile, MaxLogFilesKeepsTheNewest)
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
        log.max_files = 2;
        log.write_line("today");
    }
    QStringList left = QDir(dir).entryList(QDir::Files, QDir::Name);
    EXPECT_EQ(left, (QStringList{"2026_12_03.log", "2026_12_05.log", "notes.txt"}));

    DiskLog app_named;
    app_named.max_files = 5;
    app_named.set_name_format(DiskLog::program_name);
    EXPECT_EQ(app_named.max_files, 0);
    app_named.max_files = 5;
    app_named.set_save_path(DiskLog::program_folder);
    EXPECT_EQ(app_named.max_files, 0);
}

}  // namespace
}  // namespace qb
