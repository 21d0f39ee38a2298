// Duplicate customers. The shop creates a customer under its own code even when
// the same person or firm already sits in the ERP under another one; after each
// customer from the shop is stored, the others that look like it are merged into
// it. The customer from the shop always survives: it takes what it lacks from
// each duplicate, the duplicate's documents are moved to it and the duplicate
// goes. Candidates are found with like-patterns so that "Α.Β. ΠΑΠΑΣ" and
// "Α Β ΠΑΠΑΣ" meet; the patterns are built here and bound, never put into the text.

#include "calc/calculations.h"

#include <QSet>

#include <algorithm>
#include <optional>
#include <tuple>

#include "calc/duplicate_candidates.h"
#include "common/errors.h"
#include "common/text_tools.h"
#include "data/dataset_names.h"
#include "data/data_module.h"

namespace qb {
namespace {


// More candidates than this (a name of one or two letters) are searched the
// plain way, over the whole table.
constexpr std::size_t max_listed_candidates = 64;

// As the ERP searches: an empty text occurs nowhere.
bool occurs_in(const QString& part, const QString& whole)
{
    return !part.isEmpty() && whole.contains(part, Qt::CaseSensitive);
}

enum class Rule { FillName, ExtendPhone, ExtendEmail, FillLonger4, FillLonger3, ExtendNotes, FillLonger5, FillLonger2 };

struct MergedField {
    const char* name;
    Rule rule;
};

// The order of the merge; every rule compares the fields' texts.
constexpr MergedField merged_fields[] = {
    {"Onoma", Rule::FillName},          {"Epiueto", Rule::FillName},     {"Epvnymia", Rule::FillName},
    {"Thlefvno", Rule::ExtendPhone},    {"Kinhto", Rule::ExtendPhone},   {"Email", Rule::ExtendEmail},
    {"Dieyuynsh", Rule::FillLonger4},   {"Perioxh", Rule::FillLonger4},  {"Tk", Rule::FillLonger3},
    {"Tu", Rule::FillLonger3},          {"Shmeivseis", Rule::ExtendNotes}, {"Afm", Rule::FillLonger5},
    {"Doy", Rule::FillLonger4},         {"Polh", Rule::FillLonger2},
};

// The kept field's new value, or an invalid QVariant when it stays. Only a
// valid-looking kept phone or e-mail is extended; a blank one is never filled.
QVariant merged_value(Rule rule, const QString& kept, const QString& other, const QVariant& other_value)
{
    const bool fill = IsBlank(kept) && !IsBlank(other);
    switch (rule) {
    case Rule::FillName:
        return fill ? other_value : QVariant();
    case Rule::FillLonger2:
        return fill && other.size() > 2 ? other_value : QVariant();
    case Rule::FillLonger3:
        return fill && other.size() > 3 ? other_value : QVariant();
    case Rule::FillLonger4:
        return fill && other.size() > 4 ? other_value : QVariant();
    case Rule::FillLonger5:
        return fill && other.size() > 5 ? other_value : QVariant();
    case Rule::ExtendPhone:
        if (kept != other && !occurs_in(kept, other) && !IsBlank(other) && kept.size() > 5)
            return kept + ',' + other;
        return {};
    case Rule::ExtendEmail: {
        const QString k = AsciiLower(kept), o = AsciiLower(other);
        if (k != o && !occurs_in(k, o) && !IsBlank(other) && kept.contains('@'))
            return kept + ',' + other;
        return {};
    }
    case Rule::ExtendNotes: {
        const QString k = AsciiLower(kept), o = AsciiLower(other);
        if (k != o && !occurs_in(k, o) && !IsBlank(other) && other.size() > 3)
            return kept + '\r' + other;
        return {};
    }
    }
    return {};
}

}  // namespace

std::vector<DuplicateCandidates::Condition> Calculations::upper_cased(
    const std::vector<std::pair<DuplicateCandidates::Column, QString>>& conditions)
{
    std::vector<DuplicateCandidates::Condition> out;
    // The patterns upper-cased by the same upper() the search applies to them.
    QStringList columns;
    std::vector<QVariant> patterns;
    for (const auto& [column, pattern] : conditions) {
        columns << QStringLiteral("upper(cast(? as varchar(8191)))");
        patterns.push_back(pattern);
    }
    Database& db = dbs_.database();
    db.with_transaction([&](fb::Transaction& tr) {
        db.run(tr, QStringLiteral("select %1 from rdb$database").arg(columns.join(QStringLiteral(", "))), patterns,
               [&](fb::Statement& row) {
                   for (std::size_t i = 0; i < conditions.size(); ++i)
                       out.push_back({conditions[i].first, row.value(static_cast<int>(i)).toString()});
               });
    });
    return out;
}

void Calculations::open_duplicate_index()
{
    duplicate_index_ = std::make_unique<DuplicateCandidates>(dbs_.database());
}

void Calculations::close_duplicate_index()
{
    duplicate_index_.reset();
}

Calculations::Merged Calculations::merge_duplicate_customers(Dataset& kept, const QString& sxesh_)
{
    Merged result;
    Dataset& genquery = dbs_[datasets::genquery];
    const qint64 kept_aa = kept.value(QStringLiteral("Aa")).toLongLong();
    // The caller has just stored the kept customer and the merge may change it
    // further: the index reads it again, as it is after the merge.
    struct NoteKept {
        DuplicateCandidates* index;
        qint64 aa;
        ~NoteKept()
        {
            if (index)
                index->changed(aa);
        }
    } note_kept{duplicate_index_.get(), kept_aa};
    const QString epvnymia = kept.as_string(QStringLiteral("Epvnymia"));
    const QString epiueto = kept.as_string(QStringLiteral("Epiueto"));
    if (IsBlank(epvnymia) && IsBlank(epiueto))
        return result;  // nothing to recognise a duplicate by

    QStringList sql{QStringLiteral("select * from \"pelates\" where \"pelates\".\"Aa\"<>:kept_aa and")};
    genquery.set_param(QStringLiteral("kept_aa"), kept.value(QStringLiteral("Aa")));
    std::optional<int> relation;
    if (!IsBlank(sxesh_)) {
        bool ok = false;
        relation = sxesh_.trimmed().toInt(&ok);
        if (!ok)
            throw ConversionError(QStringLiteral("the relation kind is not a number"), sxesh_);
        sql << QStringLiteral("\"pelates\".\"Eidosp\"=:sxesh and");
        genquery.set_param(QStringLiteral("sxesh"), *relation);
    }
    // The conditions, also as the candidate index reads them: column and pattern.
    using Index = DuplicateCandidates;
    std::vector<std::pair<Index::Column, QString>> any_of, all_of;
    // A company name is looked for inside the candidate's; a surname alone must be
    // the whole surname, blanks and punctuation standing for any characters.
    if (!IsBlank(epvnymia) && !IsBlank(epiueto)) {
        sql << QStringLiteral("(upper(\"pelates\".\"Epvnymia\") like upper(cast(:epvnymia as varchar(8191))) "
                              "or upper(\"pelates\".\"Epiueto\") like upper(cast(:epiueto as varchar(8191))))");
        any_of = {{Index::Epvnymia, '%' + ToLikePattern(epvnymia) + '%'}, {Index::Epiueto, '%' + ToLikePattern(epiueto) + '%'}};
        genquery.set_param(QStringLiteral("epvnymia"), any_of[0].second);
        genquery.set_param(QStringLiteral("epiueto"), any_of[1].second);
    } else if (IsBlank(epvnymia)) {
        sql << QStringLiteral("upper(\"pelates\".\"Epiueto\") like upper(cast(:epiueto as varchar(8191)))");
        all_of.emplace_back(Index::Epiueto, ToLikePattern(epiueto));
        genquery.set_param(QStringLiteral("epiueto"), all_of.back().second);
    } else {
        sql << QStringLiteral("upper(\"pelates\".\"Epvnymia\") like upper(cast(:epvnymia as varchar(8191)))");
        all_of.emplace_back(Index::Epvnymia, ToLikePattern(epvnymia));
        genquery.set_param(QStringLiteral("epvnymia"), all_of.back().second);
    }
    // Whatever else the kept customer has, the candidate must contain too: the
    // tax number as an ending, since shops put a country prefix in front of it,
    // and with its punctuation standing for any characters; the first name, the
    // address and the area as they stand, so that "ΕΡΜΟΥ 25" is not found
    // inside "ΕΡΜΟΥ 125" (the index gets them as patterns that can only be looser).
    const QString afm = kept.as_string(QStringLiteral("Afm"));
    if (!IsBlank(afm)) {
        sql << QStringLiteral("and upper(\"pelates\".\"Afm\") like upper(cast(:afm as varchar(8191)))");
        all_of.emplace_back(Index::Afm, '%' + ToLikePattern(afm));
        genquery.set_param(QStringLiteral("afm"), all_of.back().second);
    }
    const std::tuple<const char*, const char*, Index::Column> contained[] = {
        {"Onoma", "onoma", Index::Onoma}, {"Dieyuynsh", "dieyuynsh", Index::Dieyuynsh},
        {"Perioxh", "perioxh", Index::Perioxh}};
    for (const auto& [field, param, column] : contained) {
        const QString value = kept.as_string(QLatin1String(field));
        if (IsBlank(value))
            continue;
        sql << QStringLiteral("and position(upper(cast(:%2 as varchar(8191))) in upper(\"pelates\".\"%1\")) > 0")
                   .arg(QLatin1String(field), QLatin1String(param));
        genquery.set_param(QLatin1String(param), value);
        all_of.emplace_back(column, '%' + value + '%');
    }
    if (duplicate_index_) {
        // Only the customers the index cannot rule out are searched; the
        // conditions above still decide which of them are duplicates.
        std::vector<std::pair<Index::Column, QString>> both = any_of;
        both.insert(both.end(), all_of.begin(), all_of.end());
        const std::vector<Index::Condition> upper = upper_cased(both);
        const auto split = upper.begin() + static_cast<std::ptrdiff_t>(any_of.size());
        const std::vector<qint64> found = duplicate_index_->candidates(kept_aa, relation, {upper.begin(), split},
                                                                       {split, upper.end()});
        if (found.empty())
            return result;
        if (found.size() <= max_listed_candidates) {
            // A few list lengths only, so that few statements are prepared.
            std::size_t listed = 1;
            while (listed < found.size())
                listed *= 2;
            QStringList names;
            for (std::size_t i = 0; i < listed; ++i) {
                names << QStringLiteral(":candidate%1").arg(i);
                genquery.set_param(QStringLiteral("candidate%1").arg(i), found[std::min(i, found.size() - 1)]);
            }
            sql << QStringLiteral("and \"pelates\".\"Aa\" in (%1)").arg(names.join(QStringLiteral(", ")));
        }
    }
    // The first duplicate fills what the kept customer lacks: the oldest goes
    // first, whatever order the rows happen to lie in on disk.
    sql << QStringLiteral("order by \"pelates\".\"Aa\"");
    genquery.execute(sql);
    if (genquery.record_count() == 0)
        return result;

    Database& db = dbs_.database();
    const QString store_sql_of_kept = kept.sql_text();
    QSet<QString> unsaved;  // fields merged but not yet stored
    for (int row = 0; row < genquery.record_count(); ++row) {
        auto candidate = [&](const char* field) {
            return genquery.row_value(row, genquery.field_index(QLatin1String(field)));
        };
        auto text_of = [](const QVariant& v) { return v.isNull() ? QString() : v.toString(); };

        kept.edit();
        for (const MergedField& f : merged_fields) {
            const QVariant other = candidate(f.name);
            const QVariant now = merged_value(f.rule, kept.as_string(QLatin1String(f.name)), text_of(other), other);
            if (now.isValid()) {
                kept.set_value(QLatin1String(f.name), now);
                unsaved.insert(QLatin1String(f.name));
            }
        }

        // The kept customer is stored before anything is moved to it; when that
        // fails the duplicate stays where it is, and the merge is tried again,
        // extended, with the next duplicate.
        if (!unsaved.isEmpty()) {
            QStringList sets;
            std::vector<QVariant> values;
            for (const MergedField& f : merged_fields) {
                if (!unsaved.contains(QLatin1String(f.name)))
                    continue;
                sets << quote_identifier(QLatin1String(f.name)) + QStringLiteral(" = ?");
                values.push_back(kept.value(QLatin1String(f.name)));
            }
            values.push_back(kept.value(QStringLiteral("Aa")));
            try {
                db.exec(QStringLiteral("update \"pelates\" set %1 where \"Aa\" = ?").arg(sets.join(QStringLiteral(", "))),
                        values, QStringLiteral("genquery2"));
            } catch (const fb::Error& e) {
                if (e.connection_lost())
                    throw;  // the unit of work starts over on a new connection
                dbs_.log_failure(e, LogCode::merge_store_failed, QString(), store_sql_of_kept);
                continue;
            }
            unsaved.clear();
        }
        kept.post();  // genquery2 has no table: this only ends the edit

        const QVariant kept_aa = kept.value(QStringLiteral("Aa"));
        const QVariant other_aa = candidate("Aa");
        if (!IsBlank(kept.as_string(QStringLiteral("Aa")))) {
            for (const char* column : {"Kvdikospelath", "Sxetiko", "Paradosh"})
                db.exec(QStringLiteral("update \"pvlhseis\" set \"%1\"=? where \"%1\"=?").arg(QLatin1String(column)),
                        {kept_aa, other_aa}, QStringLiteral("genquery3"));
        }
        result.codes << text_of(candidate("Kvdikos")) + '|' + kept.as_string(QStringLiteral("Kvdikos"));
        if (!IsBlank(text_of(other_aa))) {
            db.exec(QStringLiteral("delete from \"pelates\" where \"Aa\"=?"), {other_aa}, QStringLiteral("genquery3"));
            if (duplicate_index_)
                duplicate_index_->changed(other_aa.toLongLong());
        }
        ++result.count;
    }
    return result;
}

}  // namespace qb
