/*
 * Holds every customer's key, relation kind and six upper-cased texts in memory, read once at
 * construction. A trigram index over the two name columns maps each three-character run to the
 * ascending slots whose text holds it. A search first re-reads the customers noted through
 * changed(). It then narrows the slots with the index and checks each remaining slot by matching
 * every pattern's fixed pieces in order. A changed row is never updated in place: its old slot is
 * marked gone and unmapped, and it is appended to a new slot, so the index never needs rebuilding.
 */
#include "calc/duplicate_candidates.h"

#include <QStringList>

#include <algorithm>

#include "data/database.h"
#include "data/fb/fb.h"

namespace qb {
namespace {

// The texts as the search compares them: upper-cased by the database, whose
// case rules are the ones that count.
const QString customer_columns = QStringLiteral(
    "select \"Aa\", \"Eidosp\", upper(\"Epvnymia\"), upper(\"Epiueto\"), upper(\"Afm\"), upper(\"Onoma\"), "
    "upper(\"Dieyuynsh\"), upper(\"Perioxh\") from \"pelates\"");

constexpr int indexed_columns = 2;  // Epvnymia and Epiueto

quint64 trigram_at(const QString& text, qsizetype i)
{
    // Packs three UTF-16 units into 48 bits, 16 each, so distinct runs never collide. The caller
    // must keep i + 3 <= size.
    return (quint64(text[i].unicode()) << 32) | (quint64(text[i + 1].unicode()) << 16) | text[i + 2].unicode();
}

// The fixed pieces of a like-pattern: what lies between its wildcards.
QStringList pieces_of(const QString& pattern)
{
    QStringList pieces;
    QString piece;
    // Both wildcards split, and empty pieces are dropped: "%AB_C%" gives "AB" and "C", while "%%"
    // gives none.
    for (const QChar c : pattern) {
        if (c == QLatin1Char('%') || c == QLatin1Char('_')) {
            if (!piece.isEmpty())
                pieces << piece;
            piece.clear();
        } else {
            piece += c;
        }
    }
    if (!piece.isEmpty())
        pieces << piece;
    return pieces;
}

// Whether the text holds the pieces one after the other, as any text that
// matches their pattern does. An empty text (NULL) matches no pattern.
bool holds(const std::optional<QString>& text, const QStringList& pieces)
{
    if (!text)
        return false;
    qsizetype from = 0;
    for (const QString& piece : pieces) {
        // Each piece is sought after the previous one ends, so pieces keep pattern order and do
        // not overlap. With no pieces, any non-null text passes.
        const qsizetype at = text->indexOf(piece, from, Qt::CaseSensitive);
        if (at < 0)
            return false;
        from = at + piece.size();
    }
    return true;
}

}  // namespace

DuplicateCandidates::DuplicateCandidates(Database& db) : db_(db)
{
    db_.with_transaction([&](fb::Transaction& tr) {
        db_.run(tr, customer_columns, {}, [&](fb::Statement& row) { add(entry_of(row)); });
    });
}

DuplicateCandidates::Entry DuplicateCandidates::entry_of(const fb::Statement& row)
{
    Entry e;
    e.aa = row.value(0).toLongLong();
    if (const QVariant relation = row.value(1); !relation.isNull())
        e.relation = relation.toInt();
    // Query columns 2 onward follow the Column enum order. A null text stays nullopt and meets no
    // condition.
    for (int c = 0; c < column_count; ++c)
        if (const QVariant text = row.value(2 + c); !text.isNull())
            e.text[c] = text.toString();
    return e;
}

void DuplicateCandidates::add(Entry entry)
{
    // Slots only grow, so every trigram list stays ascending, and the back() check below suffices
    // to skip repeats.
    const int slot = static_cast<int>(entries_.size());
    slot_of_.insert(entry.aa, slot);
    for (int c = 0; c < indexed_columns; ++c) {
        if (!entry.text[c])
            continue;
        const QString& text = *entry.text[c];
        for (qsizetype i = 0; i + 3 <= text.size(); ++i) {
            std::vector<int>& found_slots = trigrams_[c][trigram_at(text, i)];
            if (found_slots.empty() || found_slots.back() != slot)  // a piece that recurs in the text
                found_slots.push_back(slot);
        }
    }
    entries_.push_back(std::move(entry));
}

void DuplicateCandidates::read_changed()
{
    if (changed_.isEmpty())
        return;
    const QString one_customer = customer_columns + QStringLiteral(" where \"Aa\"=?");
    std::sort(changed_.begin(), changed_.end());
    // A customer noted twice is read once and gets a single new slot.
    changed_.erase(std::unique(changed_.begin(), changed_.end()), changed_.end());
    db_.with_transaction([&](fb::Transaction& tr) {
        for (const qint64 aa : std::as_const(changed_)) {
            if (const auto slot = slot_of_.constFind(aa); slot != slot_of_.cend()) {
                entries_[*slot].gone = true;
                slot_of_.erase(slot);
            }
            // A deleted customer returns no row, so it stays gone. Trigram lists still name old
            // slots, which candidates() skips.
            db_.run(tr, one_customer, {aa}, [&](fb::Statement& row) { add(entry_of(row)); });
        }
    });
    changed_.clear();
}

std::optional<std::vector<int>> DuplicateCandidates::slots_for(const Condition& condition) const
{
    if (condition.column >= indexed_columns)
        return std::nullopt;
    const auto& trigrams = trigrams_[condition.column];
    const std::vector<int>* rarest = nullptr;
    for (const QString& piece : pieces_of(condition.upper_pattern)) {
        // Pieces shorter than three characters add nothing. If no piece is long enough, rarest
        // stays null.
        for (qsizetype i = 0; i + 3 <= piece.size(); ++i) {
            const auto found = trigrams.find(trigram_at(piece, i));
            if (found == trigrams.end())
                return std::vector<int>{};  // no customer's text holds it
            // A text matching the pattern holds every one of its trigrams, so the shortest list
            // contains all matches.
            if (!rarest || found->second.size() < rarest->size())
                rarest = &found->second;
        }
    }
    if (!rarest)
        return std::nullopt;
    return *rarest;
}

std::vector<qint64> DuplicateCandidates::candidates(qint64 kept, std::optional<int> relation,
                                                    const std::vector<Condition>& any_of,
                                                    const std::vector<Condition>& all_of)
{
    read_changed();

    // Where to look: the fewest found_slots one of the conditions allows, else all.
    std::optional<std::vector<int>> narrowed;
    // The union of the any_of lists covers every result. One unindexed condition makes the whole
    // union void.
    if (!any_of.empty()) {
        std::vector<int> either;
        bool every_slot = false;
        for (const Condition& c : any_of) {
            const auto found_slots = slots_for(c);
            if (!found_slots) {
                every_slot = true;
                break;
            }
            either.insert(either.end(), found_slots->begin(), found_slots->end());
        }
        if (!every_slot) {
            std::sort(either.begin(), either.end());
            either.erase(std::unique(either.begin(), either.end()), either.end());
            narrowed = std::move(either);
        }
    }
    // Each all_of list alone also covers every result, so the shortest one wins, even over the
    // any_of union.
    for (const Condition& c : all_of)
        if (auto found_slots = slots_for(c); found_slots && (!narrowed || found_slots->size() < narrowed->size()))
            narrowed = std::move(found_slots);

    std::vector<std::pair<Column, QStringList>> any, all;
    for (const Condition& c : any_of)
        any.emplace_back(c.column, pieces_of(c.upper_pattern));
    for (const Condition& c : all_of)
        all.emplace_back(c.column, pieces_of(c.upper_pattern));
    std::vector<qint64> out;
    const auto consider = [&](int slot) {
        const Entry& e = entries_[slot];
        // A given relation skips rows whose relation is null.
        if (e.gone || e.aa == kept || (relation && e.relation != relation))
            return;
        const auto meets = [&](const std::pair<Column, QStringList>& c) { return holds(e.text[c.first], c.second); };
        if ((any.empty() || std::any_of(any.begin(), any.end(), meets)) && std::all_of(all.begin(), all.end(), meets))
            out.push_back(e.aa);
    };
    if (narrowed) {
        for (const int slot : *narrowed)
            consider(slot);
    } else {
        for (int slot = 0; slot < static_cast<int>(entries_.size()); ++slot)
            consider(slot);
    }
    return out;
}

}  // namespace qb
