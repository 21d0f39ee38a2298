/*
 * Tests IniValue, which reads or writes one key in a settings file, and SettingToBool, which turns
 * setting text into a switch under one of three rules. In read mode a key that is found leaves the
 * file untouched, while a missing key is added with the default and the file is rewritten.
 * Rewritten files start with a UTF-8 byte-order mark and use CRLF line ends. A failed write leaves
 * the old file whole with no temporary beside it, and a link in the file's place is replaced. The
 * fixture writes raw bytes to a temporary path and reads them back.
 */
#include "common/ini_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "common/errors.h"
#include "support/file_size_limit.h"

namespace qb {
namespace {

// Each test gets its own temporary folder. path names the settings file in it, which a test
// creates with write() or leaves missing.
class IniFile : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path = dir.filePath("quillbay.ini");

    void write(const QByteArray& bytes)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QByteArray bytes() const
    {
        QFile f(path);
        // "<missing>" marks an absent file, so it never equals expected file bytes.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
};

// The UTF-8 byte-order mark that every rewritten file begins with.
const QByteArray bom("\xEF\xBB\xBF");

TEST_F(IniFile, ReadingFromAMissingFileWritesTheDefault)
{
    EXPECT_EQ(IniValue(path, "General", "docs_time", "30", IniMode::read), "30");
    // Both section and key are created, with the mark in front and CRLF line ends.
    EXPECT_EQ(bytes(), bom + "[General]\r\ndocs_time=30\r\n");
}

TEST_F(IniFile, ReadsDoNotTouchTheFile)
{
    write(bom + "[General]\r\nname=value  \r\n");
    struct stat before {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &before), 0);
    // The pause lets a rewrite show as a changed modification time. The inode check also catches a
    // file replaced by rename.
    QThread::msleep(20);
    // Section and key match without regard to case, and the value keeps its trailing blanks.
    EXPECT_EQ(IniValue(path, "general", "NAME", "x", IniMode::read), "value  ");
    struct stat after {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &after), 0);
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    EXPECT_EQ(after.st_ino, before.st_ino);
}

TEST_F(IniFile, MatchingAndPlacementRules)
{
    struct Case {
        const char* name;
        QByteArray before;
        const char* section;
        const char* key;
        const char* value;
        IniMode mode;
        const char* result;  // nullptr for IniMode::write, whose result callers ignore
        QByteArray after;    // the whole file afterwards
    };
    // A blank before '[' or around '=' makes a line that does not match, so the default is written
    // under the first matching header. New keys go right under their header, and a missing section
    // is appended at the end. Text without a mark or with LF ends is rewritten with both, and the
    // last line gains an end. A key found in a CR-only file leaves it as it was.
    const Case cases[] = {
        {"capitals in the header match", bom + "[GENERAL]\r\nKey=1\r\n", "General", "key", "d", IniMode::read, "1",
         bom + "[GENERAL]\r\nKey=1\r\n"},
        {"blank before [ does not match", bom + " [General]\r\nk=1\r\n", "General", "k", "d", IniMode::read, "d",
         bom + " [General]\r\nk=1\r\n[General]\r\nk=d\r\n"},
        {"blanks around = do not match", bom + "[S]\r\nk = 1\r\n", "S", "k", "d", IniMode::read, "d",
         bom + "[S]\r\nk=d\r\nk = 1\r\n"},
        {"write keeps the line's place", bom + "[S]\r\na=1\r\nb=2\r\nc=3\r\n", "S", "B", "9", IniMode::write, nullptr,
         bom + "[S]\r\na=1\r\nB=9\r\nc=3\r\n"},
        {"new key right under the header", bom + "[S]\r\na=1\r\n[T]\r\nx=1\r\n", "S", "b", "2", IniMode::write, nullptr,
         bom + "[S]\r\nb=2\r\na=1\r\n[T]\r\nx=1\r\n"},
        {"missing section goes at the end", bom + "; comment\r\n[S]\r\na=1\r\n", "New", "k", "v", IniMode::write, nullptr,
         bom + "; comment\r\n[S]\r\na=1\r\n[New]\r\nk=v\r\n"},
        {"second section of the same name is invisible", bom + "[S]\r\na=1\r\n[S]\r\nb=2\r\n", "S", "b", "3",
         IniMode::write, nullptr, bom + "[S]\r\nb=3\r\na=1\r\n[S]\r\nb=2\r\n"},
        {"first duplicate key wins", bom + "[S]\r\nk=1\r\nk=2\r\n", "S", "k", "x", IniMode::read, "1",
         bom + "[S]\r\nk=1\r\nk=2\r\n"},
        {"no BOM and LF ends are read and rewritten", "[S]\nk=1\nz=2", "S", "n", "5", IniMode::read, "5",
         bom + "[S]\r\nn=5\r\nk=1\r\nz=2\r\n"},
        {"CR line ends are read", "[S]\rk=1\r", "S", "k", "x", IniMode::read, "1", "[S]\rk=1\r"},
        {"Greek names match only in their own case", bom + "[Ρυθμίσεις]\r\nΚλειδί=α\r\n", "Ρυθμίσεις", "κλειδί",
         "β", IniMode::read, "β", bom + "[Ρυθμίσεις]\r\nκλειδί=β\r\nΚλειδί=α\r\n"},
        {"value keeps everything after the first =", bom + "[S]\r\nurl=http://x/?a=1&b=2\r\n", "S", "url", "",
         IniMode::read, "http://x/?a=1&b=2", bom + "[S]\r\nurl=http://x/?a=1&b=2\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        write(c.before);
        const QString result = IniValue(path, QString::fromUtf8(c.section), QString::fromUtf8(c.key),
                                        QString::fromUtf8(c.value), c.mode);
        // Write-mode cases carry no expected result.
        if (c.result) {
            EXPECT_EQ(result, QString::fromUtf8(c.result));
        }
        EXPECT_EQ(bytes(), c.after);
    }
}

TEST_F(IniFile, SectionsFilledByFirstReadsListKeysInReverse)
{
    // Each new key goes right under the header, so keys added one after another end up in reverse
    // order.
    for (const char* key : {"one", "two", "three"})
        IniValue(path, "General", key, "0", IniMode::read);
    EXPECT_EQ(bytes(), bom + "[General]\r\nthree=0\r\ntwo=0\r\none=0\r\n");
}

TEST_F(IniFile, FileErrorsNameThePathAndLeaveTheFileAlone)
{
    const QString missing_folder = dir.filePath("no/such/folder/x.ini");
    try {
        // The folders do not exist, so the file cannot be created, and the error must name the
        // path.
        IniValue(missing_folder, "S", "k", "v", IniMode::read);
        FAIL() << "expected a file error";
    } catch (const FileError& e) {
        EXPECT_NE(std::string(e.what()).find("no/such/folder/x.ini"), std::string::npos) << e.what();
    }

    // A disk that fills up halfway through the write leaves the old file whole.
    write(bom + "[S]\r\nk=1\r\n");
    {
        // The 200-character value cannot fit under the 64-byte cap, so the rewrite fails partway.
        FileSizeLimit full_disk(64);
        EXPECT_THROW(IniValue(path, "S", "k", QString(200, 'x'), IniMode::write), FileError);
    }
    EXPECT_EQ(bytes(), bom + "[S]\r\nk=1\r\n");
    // Only the settings file remains; a leftover temporary would appear as a second entry.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"quillbay.ini"});  // no temporary left
}

// Settings hold a password: a new file is the user's alone, one written again
// keeps the mode it was given (a folder shared by a group stays shared), and a
// link planted in its place is replaced, never written through.
TEST_F(IniFile, IsPrivateAndReplacesASymbolicLinkInsteadOfWritingThroughIt)
{
    // stat follows links; the 0777 mask compares permission bits only.
    auto mode = [](const QString& file) {
        struct stat st {};
        return ::stat(QFile::encodeName(file).constData(), &st) == 0 ? st.st_mode & 0777 : 0u;
    };
    const QString fresh = dir.filePath("fresh.ini");
    IniValue(fresh, "S", "k", "v", IniMode::write);
    EXPECT_EQ(mode(fresh), 0600u);

    const QString elsewhere = dir.filePath("elsewhere.ini");
    write(bom + "[S]\r\n");
    ::chmod(QFile::encodeName(path).constData(), 0664);
    IniValue(path, "S", "k", "v", IniMode::write);
    EXPECT_EQ(mode(path), 0664u);

    // The real file moves to elsewhere.ini and a link to it takes its place. The next write must
    // replace the link with a regular file holding k=w and leave elsewhere.ini at k=v.
    QFile::rename(path, elsewhere);
    ASSERT_TRUE(QFile::link(elsewhere, path));
    IniValue(path, "S", "k", "w", IniMode::write);
    EXPECT_FALSE(QFileInfo(path).isSymLink());
    EXPECT_EQ(bytes(), bom + "[S]\r\nk=w\r\n");
    QFile f(elsewhere);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), bom + "[S]\r\nk=v\r\n");  // untouched
}

// The three switch rules side by side: where they part, each keeps what its files have always meant.
TEST(SwitchRules, EachGroupKeepsItsRule)
{
    // error stands for a ConversionError thrown by SettingToBool.
    enum Result { off, on, error };
    struct Case {
        const char* text;
        Result integer, number, one_or_true;
    };
    // integer takes whole numbers, padded or not, and TRUE or FALSE in any case, but not padded
    // words or decimals. number also takes decimals and padded words, with any nonzero value on.
    // one_or_true never throws: only 1, -1 and true are on, and 2, 1.5, yes and empty are off.
    const Case cases[] = {
        {"1", on, on, on},
        {"-1", on, on, on},
        {"0", off, off, off},
        {" 1 ", on, on, on},
        {"2", on, on, off},
        {"TRUE", on, on, on},
        {"False", off, off, off},
        {" true ", error, on, on},
        {"0.0", error, off, off},
        {"1.5", error, on, off},
        {"yes", error, error, off},
        {"", error, error, off},
    };
    const auto result = [](const char* text, SwitchRule rule) {
        try {
            return SettingToBool(QString::fromUtf8(text), rule) ? on : off;
        } catch (const ConversionError&) {
            return error;
        }
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(result(c.text, SwitchRule::integer), c.integer);
        EXPECT_EQ(result(c.text, SwitchRule::number), c.number);
        EXPECT_EQ(result(c.text, SwitchRule::one_or_true), c.one_or_true);
    }
}

}  // namespace
}  // namespace qb
