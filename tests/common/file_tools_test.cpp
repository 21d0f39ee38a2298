/*
 * Tests the file helpers that append records, replace whole files and prepare private folders,
 * reading Unix modes with lstat. AppendDurably must add whole lines at mode 0600, leave the file
 * as it was when a write fails, and refuse links and folders. WriteFileAtomically must keep an
 * existing file's mode, create new files at 0600 and replace a symbolic link with a regular file.
 * PrivateFolderProblem and MakePrivatePath must create or narrow folders to 0700 and name any
 * folder they cannot use. While a FileSizeLimit object lives, writes beyond its size fail as on a
 * full disk.
 */
#include "common/file_tools.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "common/errors.h"
#include "support/file_size_limit.h"

namespace qb {
namespace {

// Returns "<missing>" rather than empty bytes, so an absent file never passes for an empty one.
QByteArray contents(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Uses lstat, not stat, so a link's own mode is read rather than its target's. The mask keeps the
// permission, setuid, setgid and sticky bits and drops the file type; a missing path gives 0.
mode_t mode_of(const QString& path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// Appends reach the disk whole or not at all: a failed one leaves no half line
// for the next to join, and a link is never written through.
TEST(FileTools, AppendDurablyIsPrivateWholeAndRefusesLinks)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("lines.jsonl");
    AppendDurably(path, "one\n");
    AppendDurably(path, "two\n");
    EXPECT_EQ(contents(path), "one\ntwo\n");
    EXPECT_EQ(mode_of(path), 0600u);

    {
        // The file already holds 8 bytes ("one\ntwo\n"), and the 15-byte line would take it to 23,
        // past the 12-byte cap, so the append must throw.
        FileSizeLimit full_disk(12);
        EXPECT_THROW(AppendDurably(path, "three and more\n"), FileError);
    }
    // No partial bytes remain, so the next append starts on a fresh line.
    EXPECT_EQ(contents(path), "one\ntwo\n");
    AppendDurably(path, "four\n");
    EXPECT_EQ(contents(path), "one\ntwo\nfour\n");

    const QString target = dir.filePath("target");
    // The target does not exist yet, so this is a dangling link: writing through it would create
    // the target.
    QFile::link(target, dir.filePath("link.jsonl"));
    try {
        AppendDurably(dir.filePath("link.jsonl"), "x\n");
        ADD_FAILURE() << "wrote through a link";
    } catch (const FileError& e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains("symbolic link")) << e.what();
    }
    // Nothing was created through the link.
    EXPECT_FALSE(QFile::exists(target));
    QDir().mkdir(dir.filePath("folder.jsonl"));
    // A folder with the file's name is refused as well.
    EXPECT_THROW(AppendDurably(dir.filePath("folder.jsonl"), "x\n"), FileError);
}

TEST(FileTools, WholeFileWritesKeepTheModeMakeNewFilesPrivateAndReplaceALink)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("list.txt");
    WriteFileAtomically(path, "a");
    EXPECT_EQ(mode_of(path), 0600u);
    ::chmod(QFile::encodeName(path).constData(), 0644);
    // An existing file keeps the mode set on it instead of going back to 0600.
    WriteFileAtomically(path, "b");
    EXPECT_EQ(mode_of(path), 0644u);  // as before
    ::chmod(QFile::encodeName(path).constData(), 0660);  // a program folder shared by a group
    WriteFileAtomically(path, "c");
    EXPECT_EQ(mode_of(path), 0660u);
    EXPECT_EQ(contents(path), "c");
    const mode_t mask = ::umask(0);  // a new file is private whatever the umask allows
    WriteFileAtomically(dir.filePath("new.ini"), "n");
    ::umask(mask);
    // The old umask is back, and the file made under umask 0 still came out 0600.
    EXPECT_EQ(mode_of(dir.filePath("new.ini")), 0600u);

    const QString target = dir.filePath("target");
    WriteFileAtomically(target, "theirs");
    const QString link = dir.filePath("link.ini");
    QFile::link(target, link);
    // Writing to the link's path replaces the link with a regular file holding the new text; the
    // target keeps its own text.
    WriteFileAtomically(link, "mine");
    EXPECT_EQ(contents(target), "theirs");
    EXPECT_EQ(contents(link), "mine");
    EXPECT_FALSE(QFileInfo(link).isSymLink());
}

TEST(FileTools, APrivateFolderIsTheUsersAloneOrItsProblemIsNamed)
{
    QTemporaryDir dir;
    struct Case {
        const char* name;
        std::function<void(const QString&)> make;
        const char* problem;  // empty: the folder is fine
    };
    // Each case prepares one kind of path and gives the expected problem text. Cases whose name
    // contains "made private" must also report, through the tightened text, that the mode was
    // narrowed to 0700.
    const Case cases[] = {
        {"missing: made 0700", [](const QString&) {}, ""},
        {"the user's own 0755", [](const QString& p) { QDir().mkdir(p); ::chmod(QFile::encodeName(p).constData(), 0755); }, ""},
        {"others may write: made private", [](const QString& p) { QDir().mkdir(p); ::chmod(QFile::encodeName(p).constData(), 0777); }, ""},
        {"the group may write: made private", [](const QString& p) { QDir().mkdir(p); ::chmod(QFile::encodeName(p).constData(), 0775); }, ""},
        {"a link to a folder", [&](const QString& p) { QDir().mkdir(dir.filePath("real")); QFile::link(dir.filePath("real"), p); },
         "symbolic link"},
        {"a file", [](const QString& p) { QFile f(p); (void)f.open(QIODevice::WriteOnly); }, "not a folder"},
        {"parent missing", [](const QString&) {}, "cannot be created"},
        // Only root can give a folder away: others leave this case out.
        {"another user's", [](const QString& p) { QDir().mkdir(p); (void)::chown(QFile::encodeName(p).constData(), 65534, 65534); },
         "belongs to another user (uid 65534)"},
    };
    // Folders are numbered 1, 2, ... in case order, skipping the parent-missing case. The first
    // case is "1", the 0755 case "2" and the plain file "6", as the checks after the loop expect.
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Only root can chown to another uid, so this case runs only as root.
        if (std::string_view(c.name) == "another user's" && ::geteuid() != 0)
            continue;
        // The parents of this path do not exist, so the folder cannot be made.
        const QString path = std::string_view(c.name) == "parent missing" ? dir.filePath("no/such/folder")
                                                                          : dir.filePath(QString::number(++n));
        c.make(path);
        QString tightened;
        const QString problem = PrivateFolderProblem(path, &tightened);
        if (*c.problem == 0) {
            EXPECT_TRUE(problem.isEmpty()) << problem.toStdString();
            EXPECT_TRUE(QFileInfo(path).isDir());
            const bool was_open = std::string_view(c.name).find("made private") != std::string_view::npos;
            // tightened is filled only when the function had to narrow the folder's mode.
            EXPECT_EQ(!tightened.isEmpty(), was_open) << tightened.toStdString();
            if (was_open) {
                EXPECT_EQ(mode_of(path), 0700u);
            }
        } else {
            EXPECT_TRUE(problem.contains(QString::fromUtf8(c.problem))) << problem.toStdString();
        }
    }
    // The missing-folder case created "1", and it must be 0700.
    EXPECT_EQ(mode_of(dir.filePath("1")), 0700u);

    // A private path: every folder it makes is 0700, those already there are left as they are.
    ASSERT_TRUE(MakePrivatePath(dir.filePath("logs/a/b/")));
    for (const char* made : {"logs", "logs/a", "logs/a/b"})
        EXPECT_EQ(mode_of(dir.filePath(made)), 0700u) << made;
    // "2" is the user's own 0755 folder: it stays 0755, and only the new "x" is made 0700.
    ASSERT_TRUE(MakePrivatePath(dir.filePath("2/x")));
    EXPECT_EQ(mode_of(dir.filePath("2")), 0755u);
    EXPECT_EQ(mode_of(dir.filePath("2/x")), 0700u);
    // "6" is the plain file from the sixth case, so no folder can be made under it.
    EXPECT_FALSE(MakePrivatePath(dir.filePath("6/x")));  // under a file
}

}  // namespace
}  // namespace qb
