#pragma once
// The disk log: one text file per day and running copy in the user's
// application-data folder. Lines are kept in memory for the day and the file is
// written after every line (write_every_line), so an operator can read what the
// connector did even after a crash.

#include <functional>
#include <QDateTime>
#include <QString>
#include <QStringList>

namespace qb {

class DiskLog {
public:
    enum NameFormat { date_time_name, program_name, date_name, program_date_name, title_name };
    enum SavePath { log_folder, program_folder };

    DiskLog();
    ~DiskLog();
    DiskLog(const DiskLog&) = delete;
    DiskLog& operator=(const DiskLog&) = delete;

    NameFormat name_format() const { return file_name_format_; }
    void set_name_format(NameFormat value);
    SavePath save_path() const { return file_save_path_; }
    void set_save_path(SavePath value);
    bool with_time = true;
    bool without_header = false;
    bool write_every_line = false;
    bool active = false;
    int max_files = 0;
    int instance = 0;
    std::function<void(const QString& line)> on_line;
    std::function<void()> on_save;

    // Works out the file name and folder; with a per-day name an existing file's
    // lines are read back so the day's log continues. Called again after active
    // or instance change.
    void prepare_file();
    // Accepts one line while active: line breaks become blanks, the time goes in front.
    // A file that cannot be written raises FileError; the line stays in memory and
    // goes out with the next write.
    void write_line(const QString& line);

    QString log_file_name() const { return file_name_; }
    QString log_path() const { return log_path_; }
    const QStringList& lines() const { return lines_; }

    // What the file name and folder are made of; the running program's by default.
    void set_program_file(const QString& path) { program_file_ = path; }
    void set_application_title(const QString& title) { application_title_ = title; }
    void set_clock(std::function<QDateTime()> clock) { clock_ = std::move(clock); }

    // The folder of log_folder for an application title, below data_folder.
    static QString log_directory_for(const QString& data_folder, const QString& title);
    // The file name for a format, copy number, program file and title at a moment.
    static QString file_name_for(NameFormat format, int instance, const QString& program_file,
                                 const QString& title, const QDateTime& now);

private:
    void write_file();
    void delete_old_files();

    NameFormat file_name_format_ = date_time_name;
    SavePath file_save_path_ = log_folder;
    QString file_name_;   // folder + name
    QString log_path_;    // the folder of the last write
    QStringList lines_;
    QString program_file_;
    QString application_title_;
    std::function<QDateTime()> clock_;

    // What the file held after our last write, so that a new line is appended
    // instead of rewriting the whole day; any other change to the file (or a file
    // that is gone) makes the next write a full one.
    struct FileState {
        qint64 size = -1;
        qint64 mtime_ns = 0;
        quint64 inode = 0;
        bool operator==(const FileState&) const = default;
    };
    static FileState state_of(const QString& path);
    qsizetype written_lines_ = 0;
    FileState written_state_;
};

}  // namespace qb
