#pragma once
// The customers the duplicate search could find, held in memory while a page of
// customers is taken over. The search's like-patterns mostly start with "%", so
// the database answers each of them by reading the whole customers table; with
// thousands of customers per page that is most of the page's time. This index
// keeps, for every customer, only what the patterns read (the relation kind and
// the six texts, upper-cased by the database itself) and narrows a search to the
// few customers whose texts hold every fixed piece of every pattern. The search
// then runs as before, restricted to those customers, so the database's own
// conditions still decide.
//
// It never misses a customer the search would find: a text can only match a
// pattern when it contains the pattern's pieces between its wildcards, in order.
// Rows the caller changes are noted and read again before the next search.

#include <QHash>
#include <QList>
#include <QString>

#include <array>
#include <optional>
#include <unordered_map>
#include <vector>

namespace qb {

class Database;
namespace fb {
class Statement;
}

class DuplicateCandidates {
public:
    // The texts a search's patterns read, in the order of the index's query.
    enum Column { Epvnymia, Epiueto, Afm, Onoma, Dieyuynsh, Perioxh };
    static constexpr int column_count = 6;

    // A condition "upper(column) like upper(pattern)"; the pattern as the
    // database upper-cases it (null: the condition is not asked).
    struct Condition {
        Column column;
        QString upper_pattern;
    };

    // Reads every customer, in a transaction of its own.
    explicit DuplicateCandidates(Database& db);

    // The rows of these customers may have changed or gone: read them again
    // before the next search (in the caller's transaction, so that a unit of work
    // that was rolled back leaves them as the database has them).
    void changed(qint64 aa) { changed_.append(aa); }

    // The customers, other than kept, of the relation kind (when given) whose
    // texts can meet at least one condition of any_of and every one of all_of.
    // Read again first: the rows noted as changed.
    std::vector<qint64> candidates(qint64 kept, std::optional<int> relation, const std::vector<Condition>& any_of,
                                   const std::vector<Condition>& all_of);

    int size() const { return static_cast<int>(slot_of_.size()); }

private:
    struct Entry {
        qint64 aa = 0;
        std::optional<int> relation;
        std::array<std::optional<QString>, column_count> text;
        bool gone = false;
    };
    static Entry entry_of(const fb::Statement& row);
    void add(Entry entry);
    void read_changed();
    // The slots whose text in the column holds the pattern's rarest three-letter
    // piece; nullopt when the pattern has no piece that long (every slot may match).
    std::optional<std::vector<int>> slots_for(const Condition& condition) const;

    Database& db_;
    std::vector<Entry> entries_;    // slots; a changed row gets a new one
    QHash<qint64, int> slot_of_;    // Aa -> its live slot
    // For the two name columns (every search asks one of them): three
    // consecutive characters -> the slots whose text holds them, ascending.
    std::array<std::unordered_map<quint64, std::vector<int>>, 2> trigrams_;
    QList<qint64> changed_;
};

}  // namespace qb
