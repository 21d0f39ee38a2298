/*
 * Keeps log lines in memory and mirrors them to a text file whose folder and name come from the
 * save path, name format, copy number, program file and title. prepare_file picks the file and
 * either reloads a per-day file's lines or writes a fresh header. write_line adds stamped lines.
 * write_file appends only the unwritten tail when the file's size, modification time and inode
 * still match the last write, and otherwise rewrites the whole list. The destructor adds a closing
 * separator, writes, and prunes old .log files when max_files is set.
 */
#include "data/logdisk.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

#include "common/date_time_text.h"
#include "common/errors.h"
#include "common/file_tools.h"
#include "common/system_services.h"
#include "common/text_tools.h"

namespace qb {
namespace {

const QString separator_line(65, QChar('-'));

// The program file's name with its extension (the part from the last "." of the
// name) replaced.
QString change_file_ext(const QString& name, const QString& ext)
{
    // Example: "/opt/app/conn.exe" with "2.log" gives "/opt/app/conn2.log". In "/opt/v1.2/conn"
    // the last dot comes before the last slash, so the extension is added to the whole name.
    const qsizetype slash = name.lastIndexOf('/');
    const qsizetype dot = name.lastIndexOf('.');
    return (dot > slash ? name.left(dot) : name) + ext;
}

QString with_separator(const QString& piece)
{
    return piece.endsWith('/') ? piece : piece + '/';
}

// The file's own date format, whatever the regional one is.
QString stamp(const QString& pattern, const QDateTime& when)
{
    RegionalFormat fixed = RegionalFormat::neutral();
    fixed.date_separator = '/';
    fixed.time_separator = ':';
    return FormatDateTime(pattern, when, fixed);
}

QStringList split_lines(const QByteArray& bytes)
{
    // Each write ends every line with a newline, which would leave an empty last element; it is
    // dropped so reloaded lines match what was written, and a CR left by CRLF endings is cut off.
    QStringList lines = QString::fromUtf8(bytes).split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    for (QString& line : lines)
        if (line.endsWith('\r'))
            line.chop(1);
    return lines;
}

}  // namespace

DiskLog::DiskLog()
    : program_file_(ProgramFilePath()),
      application_title_(QCoreApplication::applicationName()),
      clock_([] { return QDateTime::currentDateTime(); })
{
    // An empty application name falls back to the program file's name without its last extension.
    if (application_title_.isEmpty())
        application_title_ = QFileInfo(program_file_).completeBaseName();
}

DiskLog::~DiskLog()
{
    try {
        // The closing separator mirrors the header, so it is added only when headers are on. An
        // inactive log adds nothing, and write_file then writes nothing.
        if (!without_header && active)
            lines_ << separator_line;
        write_file();
        lines_.clear();
        if (max_files > 0)
            delete_old_files();
    } catch (...) {
        // Nothing can be reported from here; the lines written so far are on disk.
    }
}

void DiskLog::set_name_format(NameFormat value)
{
    file_name_format_ = value;
    // Pruning is turned off for this format; setting max_files afterwards turns it back on.
    if (value == program_name)
        max_files = 0;
}

void DiskLog::set_save_path(SavePath value)
{
    file_save_path_ = value;
    // Logs in the program's folder are not pruned unless max_files is set again afterwards.
    if (value == program_folder)
        max_files = 0;
}

QString DiskLog::log_directory_for(const QString& data_folder, const QString& title)
{
    QString t = title;
    t.replace('/', '_').remove('-');
    QString rest;
    // Words two to five of the title are run together into one folder below a folder named by the
    // first word.
    for (int word = 2; word <= 5; ++word)
        rest += ExtractField(t, word, ' ');
    return with_separator(data_folder) + with_separator(QStringLiteral("Tarnell systems"))
           + with_separator(QStringLiteral("Logs")) + with_separator(ExtractField(t, 1, ' '))
           + with_separator(rest);
}

QString DiskLog::file_name_for(NameFormat format, int instance, const QString& program_file,
                                const QString& title, const QDateTime& now)
{
    // Copy 0 adds nothing; copy 2 of "conn.exe" in program_name format gives "conn2.log".
    const QString n = instance > 0 ? QString::number(instance) : QString();
    const QString exe_name = QFileInfo(program_file).fileName();
    switch (format) {
    case date_time_name:
        return stamp(QStringLiteral("yyyy_mm_dd_hh_nn_ss"), now) + n + QStringLiteral(".log");
    case program_name:
        return change_file_ext(exe_name, n + QStringLiteral(".log"));
    case date_name:
        return stamp(QStringLiteral("yyyy_mm_dd"), now) + n + QStringLiteral(".log");
    case program_date_name:
        return stamp(QStringLiteral("yyyy_mm_dd"), now) + '_' + change_file_ext(exe_name, n + QStringLiteral(".log"));
    case title_name: {
        QString name = stamp(QStringLiteral("yyyy_mm_dd"), now) + '_'
                       + change_file_ext(title + '_', n + QStringLiteral(".log"));
        name.replace('/', '_').remove(QStringLiteral("Velmoor")).remove(' ').remove('-');
        return name;
    }
    }
    return QString();
}

void DiskLog::prepare_file()
{
    const QString folder = file_save_path_ == log_folder
                               ? log_directory_for(ApplicationDataFolder(), application_title_)
                               : with_separator(QFileInfo(program_file_).absolutePath());
    // The clock is read once, so a date-based name is fixed here; a log that runs past midnight
    // keeps its file until prepare_file is called again.
    file_name_ = folder + file_name_for(file_name_format_, instance, program_file_, application_title_, clock_());
    lines_.clear();
    written_lines_ = 0;
    written_state_ = FileState{};

    const bool per_day = file_name_format_ == date_name || file_name_format_ == program_date_name
                         || file_name_format_ == title_name;
    QFile existing(file_name_);
    // A per-day file continues: the lines already in it start the list and count as written, so
    // the next write only appends.
    if (per_day && existing.exists()) {
        if (!existing.open(QIODevice::ReadOnly))
            throw FileError(file_name_, existing.errorString());
        lines_ = split_lines(existing.readAll());
        existing.close();
        written_lines_ = lines_.size();
        written_state_ = state_of(file_name_);
        return;
    }
    if (!without_header) {
        const QFileInfo exe(program_file_);
        lines_ << QStringLiteral("Application:") + exe.fileName()
               << QStringLiteral("Path:") + with_separator(exe.absolutePath())
               << QStringLiteral("UserName:") + CurrentUserName()
               << QStringLiteral("ComputerName:") + ComputerNameText()
               << separator_line;
    }
    write_file();
}

void DiskLog::write_line(const QString& line)
{
    if (!active)
        return;
    QString text = line;
    text.replace('\n', ' ').replace('\r', ' ');
    text = text.trimmed();
    // on_line receives the text before the time stamp is put in front.
    if (on_line)
        on_line(text);
    lines_ << (with_time ? stamp(QStringLiteral("hh:nn:ss:zzz"), clock_()) + '|' + text : text);
    // Without write_every_line, lines wait in memory until the next write or the destructor.
    if (write_every_line)
        write_file();
}

DiskLog::FileState DiskLog::state_of(const QString& path)
{
    struct stat st {};
    // A missing or unreadable file gives size -1, which write_file never treats as a match, so the
    // next write is a full one.
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return FileState{};
    return FileState{static_cast<qint64>(st.st_size),
                     static_cast<qint64>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec,
                     static_cast<quint64>(st.st_ino)};
}

void DiskLog::write_file()
{
    if (!active || file_name_.isEmpty())
        return;
    const QFileInfo info(file_name_);
    if (!MakePrivatePath(info.absolutePath()))
        throw FileError(info.absolutePath(), QStringLiteral("the folder cannot be created"));
    log_path_ = with_separator(info.absolutePath());

    // The file ends up as if the whole list were written; when it still holds
    // exactly what we wrote last, only the new lines are added to it.
    const bool append = written_state_.size >= 0 && written_lines_ <= lines_.size()
                        && state_of(file_name_) == written_state_;
    const qsizetype first = append ? written_lines_ : 0;
    QByteArray bytes;
    for (qsizetype i = first; i < lines_.size(); ++i) {
        bytes += lines_[i].toUtf8();
        bytes += '\n';
    }
    QFile file(file_name_);
    if (!file.open(append ? QIODevice::WriteOnly | QIODevice::Append : QIODevice::WriteOnly | QIODevice::Truncate))
        throw FileError(file_name_, file.errorString());
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        const QString reason = file.errorString();
        file.close();
        written_state_ = FileState{};  // the file is not what we know; rewrite it next time
        throw FileError(file_name_, reason);
    }
    file.close();
    written_lines_ = lines_.size();
    // The state is read back after closing, so the next call compares against what is on disk now.
    written_state_ = state_of(file_name_);
    if (on_save)
        on_save();
}

void DiskLog::delete_old_files()
{
    if (log_path_.isEmpty())
        return;
    QDir dir(log_path_);
    const QStringList logs = dir.entryList({QStringLiteral("*.log")}, QDir::Files, QDir::Name);
    // Names sort alphabetically, so with date-based names the oldest come first. With 7 logs and
    // max_files 5, the first 2 are removed; with 5 or fewer, none are.
    for (qsizetype i = 0; i < logs.size() - max_files; ++i)
        dir.remove(logs[i]);
}

}  // namespace qb
