#pragma once
// The history of cycles: what every cycle did, kept by every mode (the tray
// program, --once, --headless) in the personal folder, one JSON object a line
// (history.jsonl), appended and flushed to disk when the cycle ends. The
// history window and "quillbay --status" read it; neither needs the database
// nor a running connector.
//
// It is bounded: at start, cycles older than max_age_days are dropped, and the
// oldest beyond max_bytes.

#include <QList>
#include <QString>

#include "app/cycle_report.h"

namespace qb {

// The history file of a personal folder (ending with "/").
QString HistoryFile(const QString& personal_folder);

// A cycle as a line of the history, without its line break; and read back (ran
// is true on a line that was read, false on one that could not be).
QByteArray HistoryLine(const CycleReport& report);
CycleReport ReadHistoryLine(const QByteArray& line);

class History {
public:
    static constexpr int max_age_days = 90;
    static constexpr qint64 max_bytes = 20 * 1024 * 1024;

    explicit History(QString file) : file_(std::move(file)) {}
    const QString& file() const { return file_; }

    // Drops what is past the bounds and returns how many cycles went (the file
    // is written again only then). FileError when it cannot be read or written.
    int trim(const QDateTime& now, int age_days = max_age_days, qint64 bytes = max_bytes) const;
    // On disk when it returns (FileError otherwise).
    void append(const CycleReport& report) const;
    // The cycles, newest first; at most limit of them when limit > 0. A line
    // that cannot be read is left out. A missing file is no cycle.
    QList<CycleReport> read(int limit = 0) const;

private:
    QString file_;
};

}  // namespace qb
