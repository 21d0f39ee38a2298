#pragma once
// What the shop must hear (order confirmations, stock figures), kept on disk in
// the personal folder until the shop has answered with success. A confirmation
// is written before its order's unit of work commits, so neither a failure, a
// time-out nor a killed process can lose it; every cycle first sends what is
// waiting. A stock figure replaces the waiting one of the same item: only the
// latest figure matters.
//
// It also records, before an order's unit of work commits, the items whose
// figures that order changes, until the figures are committed and queued: a
// process that dies in between leaves them for the next cycle to finish.
//
// The file (the user's alone) holds one entry a line. A change is a line
// appended and flushed to disk; a removal is a line saying so. Reading drops the
// lines that cannot be read (each one named) and writes the file again without
// them and without the removed entries. An outbox of earlier versions (one JSON
// document with a list of entries) is read and written again as lines.

#include <functional>
#include <optional>

#include <QList>
#include <QString>

namespace qb {

class Outbox {
public:
    enum class Kind {
        Confirmation,  // for the shop
        StockFigure,   // for the shop
        ItemFigures,   // the program's own: items whose figures are still to be done
    };
    // An item whose figures an order changed: its serial and the code the shop knows it by.
    struct Item {
        qint64 serial = 0;
        QString code;
        bool operator==(const Item&) const = default;
    };
    struct Entry {
        Kind kind = Kind::Confirmation;
        // A confirmation or item figures: the document's reference (Sxetika); a stock figure: the item code.
        QString key;
        QString url;
        // The URL as it is loaded; entries written by earlier versions hold the
        // plain form, which is encoded as a whole when it is sent.
        bool encoded = true;
        QList<Item> items = {};  // ItemFigures only
    };
    // A line of the file that could not be read, numbered from 1.
    struct Unreadable {
        int line = 0;
        QString reason;
    };
    // What became of one entry's delivery.
    enum class Answer {
        Delivered,  // the shop answered with a 2xx status: removed
        Failed,     // an error or a status other than 2xx: kept
        TimedOut,   // no answer in time: kept
        Deferred,   // not tried, the shop stalled twice in a row this round: kept
    };

    explicit Outbox(QString file);
    // The kind as the file names it: "confirmation", "stock figure", "item figures".
    static QString kind_name(Kind kind);
    const QString& file() const { return file_; }

    // Reads the file (a missing file is an empty outbox) and returns the lines
    // it skipped; when it skipped or dropped any, the file is written again
    // without them, unless only looking. FileError when it cannot be read or
    // written again.
    enum class Reading { tidy, only_looking };
    QList<Unreadable> load(Reading reading = Reading::tidy);
    // Adds the entry, or replaces the one of the same kind and key; on disk
    // before it returns (FileError when it cannot be written).
    void put(Kind kind, const QString& key, const QString& url);
    void put_items(const QString& key, const QList<Item>& items);
    void remove(Kind kind, const QString& key);
    std::optional<Entry> find(Kind kind, const QString& key) const;
    const QList<Entry>& entries() const { return entries_; }
    // Entries of every kind.
    int size() const { return static_cast<int>(entries_.size()); }
    // Confirmations and stock figures: what waits for the shop.
    int waiting() const;

    // Loads an entry's URL and says how the shop answered (Delivered, Failed or TimedOut).
    std::function<Answer(const Entry& entry)> send;
    // Loads the entries' URLs side by side; the answers in the order of the entries.
    std::function<QList<Answer>(const QList<Entry>& entries)> send_together;
    // A new round (a cycle): the count of time-outs in a row starts again.
    void begin_round() { timeouts_in_a_row_ = 0; }
    // Sends the waiting entry of that kind and key, removing it when the shop took
    // it. After two time-outs in a row the rest of the round is Deferred without
    // waiting, so a stalled shop cannot hold a cycle up one page after another.
    Answer deliver(Kind kind, const QString& key);
    // Sends a new entry at once; it goes into the outbox (replacing a waiting one
    // of the same kind and key) only when the shop did not take it, and a waiting
    // older one is removed when it did. No disk write when all goes well.
    Answer offer(Kind kind, const QString& key, const QString& url);
    // offer() for several new entries at once, sent side by side
    // through send_together (one after another through send when it is not set).
    // The outbox file is written once for them all, and only when one was not
    // taken or an older one of the same key is now out of date. Nothing is tried
    // once the round has stalled. An answer to any of them breaks a row of
    // time-outs; when none is answered, each time-out counts.
    QList<Answer> offer_together(const QList<Entry>& entries);
    // One of several changes written together: the entry put (replacing the one
    // of its kind and key), or with removal the waiting one of its kind and key
    // taken out.
    struct Change {
        Entry entry;
        bool removal = false;
    };
    // The changes applied in their order and written as one append. FileError
    // when they cannot be written.
    void change(const QList<Change>& changes);
    // How a load of an entry ended that was sent apart from deliver() and
    // offer(): two time-outs in a row stall the round, as there.
    void count(Answer answer);
    bool stalled() const { return timeouts_in_a_row_ >= stall_limit; }
    static constexpr int stall_limit = 2;

private:
    qsizetype index_of(Kind kind, const QString& key) const;
    Answer attempt(const Entry& entry);
    void store(const Entry& entry);
    // Writes the changes' lines at the end of the file; with nothing left, the file goes.
    void append(const QByteArray& lines) const;
    void save_whole() const;
    // The entries become after, the file taking lines at its end.
    void commit(QList<Entry> after, const QByteArray& lines);

    QString file_;
    QList<Entry> entries_;
    int timeouts_in_a_row_ = 0;
};

}  // namespace qb
