#pragma once
// Where the cycle in hand is, for whoever asks meanwhile: `--status` in another
// process (the personal folder's cycle.json, there while a cycle runs), the
// service's status line, the tray's tooltip. The cycle says where it is as it
// goes; a watch thread of its own sees a statement that waits long (a row a
// user of the ERP holds: the cycle's own thread is inside the database then),
// logs it once with what it waits for, and publishes each change a few times a
// second.

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

#include <QDateTime>
#include <QString>

namespace qb {

class Database;

struct CycleProgress {
    QDateTime started;
    qint64 process = 0;      // the process that runs it
    int listed = 0;          // orders on the list; 0 until it was read
    int done = 0;            // of them, those the cycle is past
    QString order;           // the order in hand
    QString waits_for;       // what it waits for now, in plain words; empty when it does not
    QDateTime waiting_since;
    // One line: "cycle since 10:20:03: order 9401, 12 of 40 orders done; waits
    // for the document type's numbering since 10:21:00 (a user of the ERP may hold it)".
    QString text() const;
    bool operator==(const CycleProgress&) const = default;
};

class CycleWatch {
public:
    using Log = std::function<void(const QString& line)>;
    using Told = std::function<void(const CycleProgress& now)>;
    // Starts watching a cycle that starts now; told (on the watch's thread)
    // after each change, and the file written.
    CycleWatch(QString file, const Database& database, Log log, Told told);
    // Stops the watch; the file goes.
    ~CycleWatch();
    CycleWatch(const CycleWatch&) = delete;
    CycleWatch& operator=(const CycleWatch&) = delete;

    void listed(int orders);
    void order(const QString& orderid, int done);

    // The running cycle's progress in file, when the process that writes it still runs.
    static std::optional<CycleProgress> read(const QString& file);
    // A statement that runs this long waits for something: it is said.
    static constexpr std::chrono::seconds long_wait{3};

private:
    void watch();
    void publish(const CycleProgress& now);

    const QString file_;
    const Database& database_;
    Log log_;
    Told told_;
    std::mutex lock_;
    std::condition_variable wake_;
    bool stopping_ = false;
    CycleProgress now_;
    std::thread thread_;
};

}  // namespace qb
