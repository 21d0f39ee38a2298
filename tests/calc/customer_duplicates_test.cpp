// Merging duplicate customers into the one just taken over from the shop:
// which customers count as duplicates, what the kept customer takes from each,
// and what happens to the duplicates' documents and rows.

#include <QDate>
#include <QFile>

#include <map>
#include <random>

#include "calc/data_module_fixture.h"

namespace qb::test {
namespace {

using Fields = std::map<QString, QVariant>;

// These helpers insert customers straight into pelates and run merge_duplicate_customers inside
// one unit of work, as the customer pass does. Rows are read back, each in its own transaction, so
// checks see what the merge stored.
class CustomerDuplicates : public DataModuleTest {
protected:
    // A customer of relation kind 3 (the shop's) unless fields say otherwise; returns its Aa.
    int add_customer(const QString& code, Fields fields)
    {
        // Serials come from gen_pelates_id, so every added customer gets a new Aa even when codes
        // repeat, as KEPT and OTHER do across cases.
        const int aa = static_cast<int>(next("gen_pelates_id"));
        // try_emplace adds Eidosp only when the caller gave none, which is how the kind 1 cases
        // replace the default of 3.
        fields.try_emplace("Eidosp", 3);
        // Column names are quoted and each value goes through its own ? placeholder, in the map's
        // iteration order.
        QStringList columns{"\"Aa\"", "\"Kvdikos\""};
        std::vector<QVariant> values{aa, code};
        for (const auto& [name, value] : fields) {
            columns << '"' + name + '"';
            values.push_back(value);
        }
        dbs->database().exec(QStringLiteral("insert into \"pelates\" (%1) values (%2)")
                                  .arg(columns.join(','), QStringList(columns.size(), "?").join(',')),
                              values);
        return aa;
    }
    // Runs the merge for kept as the customer pass does: kept loaded into
    // genquery2, the whole merge one unit of work.
    int merge_into(int kept, const QString& relation = {})
    {
        int merged = -1;
        dbs->database().unit_of_work([&] {
            Dataset& genquery2 = ds("genquery2");
            // merge_duplicate_customers takes the kept customer from the dataset it is given, so
            // genquery2 must first hold that row.
            genquery2.set_param("aa", kept);
            genquery2.execute({"select * from \"pelates\" where \"pelates\".\"Aa\"=:aa"});
            // A non-empty relation limits the search to that Eidosp, as the relation-kind cases
            // show. Merged carries how many were merged and one "removed|kept" code pair for each.
            const Calculations::Merged m = calc->merge_duplicate_customers(genquery2, relation);
            merged = m.count;
            merged_codes = m.codes;
        });
        return merged;
    }
    QStringList merged_codes;  // of the last merge_into: "removed code|kept code"
    // The codes as the customer pass's map holds them, one a line.
    static QString as_map(const QStringList& codes) { return codes.isEmpty() ? QString() : codes.join('\r') + '\r'; }
    QVariant field(int aa, const QString& name)
    {
        // Stays null when no row matches, so a deleted customer reads the same as a null field.
        QVariant out;
        dbs->database().with_transaction([&](fb::Transaction& tr) {
            const auto rows = fb::query_rows(tr, QStringLiteral("select \"%1\" from \"pelates\" where \"Aa\"=?").arg(name), {aa});
            if (!rows.empty())
                out = rows[0][0];
        });
        return out;
    }
    bool exists(int aa)
    {
        bool found = false;
        dbs->database().with_transaction([&](fb::Transaction& tr) {
            found = !fb::query_rows(tr, "select 1 from \"pelates\" where \"Aa\"=?", {aa}).empty();
        });
        return found;
    }
    void remove(std::initializer_list<int> customers)
    {
        for (int aa : customers)
            dbs->database().exec("delete from \"pelates\" where \"Aa\"=?", {aa});
    }
};

TEST_F(CustomerDuplicates, WithoutCompanyNameOrSurnameNothingIsSearched)
{
    // Only first name and phone are set. With no company name and no surname nothing is searched,
    // so the other stays and the kept phone is unchanged.
    const int kept = add_customer("K1", {{"Onoma", "ΜΑΡΙΑ"}, {"Thlefvno", "2101111111"}});
    const int other = add_customer("K2", {{"Onoma", "ΜΑΡΙΑ"}, {"Thlefvno", "2102222222"}});
    EXPECT_EQ(merge_into(kept), 0);
    EXPECT_TRUE(exists(other));
    EXPECT_EQ(field(kept, "Thlefvno"), QVariant("2101111111"));
    EXPECT_EQ(merged_codes, QStringList());
}

// Each case: a kept customer and one other; is the other merged away?
TEST_F(CustomerDuplicates, WhoCountsAsADuplicate)
{
    struct Case {
        const char* name;
        Fields kept;
        Fields other;
        bool merged;
        // Empty means no limit on relation kind.
        const char* relation = "";
    };
    // A surname matches another differing only in case, blanks and punctuation, but not one with
    // an added word. Initials and a word must appear in the same order inside the other's company
    // name or surname, while a company name alone must match whole. A tax number may carry a
    // prefix but no further digits. First name and address must appear inside the other's. Blanks,
    // full stops, underscores and percent signs are literal, and fields the kept customer lacks do
    // not narrow the search.
    const Case cases[] = {
        {"a surname alone: letter case, blanks and punctuation differ", {{"Epiueto", "Smith-Jones"}},
         {{"Epiueto", "SMITH JONES"}}, true},
        {"a surname alone: a further word is another person", {{"Epiueto", "Smith-Jones"}},
         {{"Epiueto", "SMITH JONES JR"}}, false},
        {"initials and a word: found inside the other company name", {{"Epvnymia", "Α.Β. ΠΑΠΑΣ"}, {"Epiueto", "ΚΟΥΚΟΣ"}},
         {{"Epvnymia", "Α Β ΠΑΠΑΣ ΟΕ"}, {"Epiueto", "ΜΑΝΟΣ"}}, true},
        {"initials and a word: or the surname inside the other surname", {{"Epvnymia", "Α.Β. ΠΑΠΑΣ"}, {"Epiueto", "ΚΟΥΚΟΣ"}},
         {{"Epvnymia", "ΑΛΛΗ ΕΤΑΙΡΕΙΑ"}, {"Epiueto", "ΚΟΥΚΟΣ-ΜΑΝΟΣ"}}, true},
        {"initials and a word: in another order they are not", {{"Epvnymia", "Α.Β. ΠΑΠΑΣ"}, {"Epiueto", "ΚΟΥΚΟΣ"}},
         {{"Epvnymia", "ΠΑΠΑΣ Α.Β."}, {"Epiueto", "ΜΑΝΟΣ"}}, false},
        {"a company name alone must be the whole name", {{"Epvnymia", "ΑΛΦΑ ΟΕ"}},
         {{"Epvnymia", "ΑΛΦΑ ΟΕ ΚΑΙ ΣΙΑ"}}, false},
        {"the tax number with a country prefix in front", {{"Epiueto", "ΛΑΜΠΡΟΥ"}, {"Afm", "123456789"}},
         {{"Epiueto", "ΛΑΜΠΡΟΥ"}, {"Afm", "EL123456789"}}, true},
        {"the tax number with further digits after it", {{"Epiueto", "ΛΑΜΠΡΟΥ"}, {"Afm", "123456789"}},
         {{"Epiueto", "ΛΑΜΠΡΟΥ"}, {"Afm", "1234567890"}}, false},
        {"the first name inside the other's", {{"Epiueto", "ΛΑΜΠΡΟΥ"}, {"Onoma", "ΓΙΩΡΓΟΣ"}},
         {{"Epiueto", "ΛΑΜΠΡΟΥ"}, {"Onoma", "ΓΙΩΡΓΟΣ ΚΩΝ."}}, true},
        {"another first name", {{"Epiueto", "ΛΑΜΠΡΟΥ"}, {"Onoma", "ΓΙΩΡΓΟΣ"}},
         {{"Epiueto", "ΛΑΜΠΡΟΥ"}, {"Onoma", "ΝΙΚΟΣ"}}, false},
        {"another address", {{"Epiueto", "ΛΑΜΠΡΟΥ"}, {"Dieyuynsh", "ΕΡΜΟΥ 5"}},
         {{"Epiueto", "ΛΑΜΠΡΟΥ"}, {"Dieyuynsh", "ΣΤΑΔΙΟΥ 5"}}, false},
        {"the address as it stands inside the other's", {{"Epiueto", "ΛΑΜΠΡΟΥ"}, {"Dieyuynsh", "ερμου 25"}},
         {{"Epiueto", "ΛΑΜΠΡΟΥ"}, {"Dieyuynsh", "ΟΔΟΣ ΕΡΜΟΥ 25, 2ος"}}, true},
        {"an address's blank is no wildcard", {{"Epiueto", "ΛΑΜΠΡΟΥ"}, {"Dieyuynsh", "ΕΡΜΟΥ 25"}},
         {{"Epiueto", "ΛΑΜΠΡΟΥ"}, {"Dieyuynsh", "ΕΡΜΟΥ 125"}}, false},
        {"nor its full stop", {{"Epiueto", "ΛΑΜΠΡΟΥ"}, {"Dieyuynsh", "Λ. ΑΛΕΞΑΝΔΡΑΣ 7"}},
         {{"Epiueto", "ΛΑΜΠΡΟΥ"}, {"Dieyuynsh", "ΛΑ ΑΛΕΞΑΝΔΡΑΣ 7"}}, false},
        {"nor a percent sign", {{"Epiueto", "ΛΑΜΠΡΟΥ"}, {"Dieyuynsh", "ΟΔΟΣ_5%"}},
         {{"Epiueto", "ΛΑΜΠΡΟΥ"}, {"Dieyuynsh", "ΟΔΟΣ 5 ΚΑΙ 6"}}, false},
        {"a first name's blank is no wildcard", {{"Epiueto", "ΛΑΜΠΡΟΥ"}, {"Onoma", "ΑΝΝΑ Μ"}},
         {{"Epiueto", "ΛΑΜΠΡΟΥ"}, {"Onoma", "ΑΝΝΑ-ΜΑΡΙΑ"}}, false},
        {"an area's blank is no wildcard", {{"Epiueto", "ΛΑΜΠΡΟΥ"}, {"Perioxh", "ΝΕΑ ΣΜΥΡΝΗ"}},
         {{"Epiueto", "ΛΑΜΠΡΟΥ"}, {"Perioxh", "ΝΕΑΣ ΣΜΥΡΝΗΣ"}}, false},
        {"another area", {{"Epiueto", "ΛΑΜΠΡΟΥ"}, {"Perioxh", "ΚΕΝΤΡΟ"}},
         {{"Epiueto", "ΛΑΜΠΡΟΥ"}, {"Perioxh", "ΠΕΡΙΦΕΡΕΙΑ"}}, false},
        {"what the kept customer lacks does not count", {{"Epiueto", "ΛΑΜΠΡΟΥ"}},
         {{"Epiueto", "ΛΑΜΠΡΟΥ"}, {"Afm", "999999999"}, {"Onoma", "ΝΙΚΟΣ"}, {"Perioxh", "ΑΛΛΟΥ"}}, true},
        {"the same relation kind", {{"Epiueto", "ΛΑΜΠΡΟΥ"}}, {{"Epiueto", "ΛΑΜΠΡΟΥ"}}, true, "3"},
        {"another relation kind is left alone", {{"Epiueto", "ΛΑΜΠΡΟΥ"}}, {{"Epiueto", "ΛΑΜΠΡΟΥ"}, {"Eidosp", 1}},
         false, "3"},
        {"another relation kind without a limit", {{"Epiueto", "ΛΑΜΠΡΟΥ"}}, {{"Epiueto", "ΛΑΜΠΡΟΥ"}, {"Eidosp", 1}},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int kept = add_customer("KEPT", c.kept);
        const int other = add_customer("OTHER", c.other);
        // The count is 1 when the other was merged and its row deleted, 0 when it stays. The kept
        // customer always survives.
        EXPECT_EQ(merge_into(kept, QString::fromUtf8(c.relation)), c.merged ? 1 : 0);
        EXPECT_EQ(exists(other), !c.merged);
        EXPECT_TRUE(exists(kept));
        // Every case reuses the same codes and names, so both rows go to keep leftovers out of the
        // next case's search.
        remove({kept, other});
    }
}

// Each case: the kept customer's field before and after taking one duplicate.
TEST_F(CustomerDuplicates, WhatTheKeptCustomerTakes)
{
    struct Case {
        const char* name;
        const char* field;
        QVariant kept;
        QVariant other;
        // The kept customer's value once one duplicate sharing the surname ΔΙΠΛΟΣ is merged in.
        QVariant after;
    };
    const QVariant blank;
    // Blank fields take the other's value only when it is long enough: address and area need 5
    // characters, tax number 6, and the two numeric fields 5 and 3 digits. A present first name or
    // company name stays. Phones, mobiles and e-mails gain the other's value after a comma, unless
    // it is equal, already contained, or the kept one is 5 characters or lacks an at sign; a blank
    // one is never filled. Notes gain it after a carriage return unless equal ignoring Latin case
    // or only 3 characters long.
    const Case cases[] = {
        {"a blank first name is filled", "Onoma", blank, "ΓΙΑΝΝΗΣ", "ΓΙΑΝΝΗΣ"},
        {"a first name stays", "Onoma", "ΓΙΑΝΝΗΣ", "ΓΙΑΝΝΗΣ Κ.", "ΓΙΑΝΝΗΣ"},
        {"a blank company name is filled", "Epvnymia", "  ", "ΑΛΦΑ ΟΕ", "ΑΛΦΑ ΟΕ"},
        {"another phone is added", "Thlefvno", "2101234567", "2109876543", "2101234567,2109876543"},
        {"the same phone changes nothing", "Thlefvno", "2101234567", "2101234567", "2101234567"},
        {"a phone the other's contains changes nothing", "Thlefvno", "2101234567", "2101234567 εσωτ. 2", "2101234567"},
        {"a phone of 5 characters is never extended", "Thlefvno", "21012", "2109876543", "21012"},
        {"a blank phone is never filled", "Thlefvno", blank, "2109876543", blank},
        {"another mobile is added", "Kinhto", "6944123456", "6977000000", "6944123456,6977000000"},
        {"another e-mail is added", "Email", "a@b.gr", "c@d.gr", "a@b.gr,c@d.gr"},
        {"an e-mail differing in Latin case only", "Email", "A@B.GR", "a@b.gr", "A@B.GR"},
        {"an e-mail without an at sign is never extended", "Email", "nobody", "x@y.gr", "nobody"},
        {"a blank address takes one of 5 characters", "Dieyuynsh", blank, "ΟΔΟΣ1", "ΟΔΟΣ1"},
        {"but not one of 4", "Dieyuynsh", blank, "ΟΔΟΣ", blank},
        {"a blank area takes one of 5 characters", "Perioxh", blank, "ΠΛΑΚΑ", "ΠΛΑΚΑ"},
        {"a blank postcode takes one of 4 characters", "Tk", blank, "1056", "1056"},
        {"but not one of 3", "Tk", blank, "105", blank},
        {"a blank post-office box takes one of 4 characters", "Tu", blank, "ΤΘ12", "ΤΘ12"},
        {"notes differing in Latin case only", "Shmeivseis", "Call before noon", "CALL BEFORE NOON", "Call before noon"},
        {"Greek letters compare with their case", "Shmeivseis", "Σημείωση", "ΣΗΜΕΙΩΣΗ", "Σημείωση\rΣΗΜΕΙΩΣΗ"},
        {"notes of 3 characters are not taken", "Shmeivseis", "Σημείωση", "abc", "Σημείωση"},
        {"blank notes take the other's after a line break", "Shmeivseis", blank, "Καλεί πρωί", "\rΚαλεί πρωί"},
        {"a blank tax number takes one of 6 characters", "Afm", blank, "123456", "123456"},
        {"but not one of 5", "Afm", blank, "12345", blank},
        {"a blank tax office takes a serial of 5 digits", "Doy", blank, 12345, 12345},
        {"but not one of 4", "Doy", blank, 1234, blank},
        {"a blank city takes a serial of 3 digits", "Polh", blank, 100, 100},
        {"but not one of 2", "Polh", blank, 99, blank},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QString::fromUtf8(c.field);
        const int kept = add_customer("KEPT", {{"Epiueto", "ΔΙΠΛΟΣ"}, {name, c.kept}});
        add_customer("OTHER", {{"Epiueto", "ΔΙΠΛΟΣ"}, {name, c.other}});
        // Asserted first, so a failed merge stops the case before a misleading field check.
        ASSERT_EQ(merge_into(kept), 1);
        EXPECT_EQ(field(kept, name), c.after);
        // The duplicate was already deleted by the merge, so only kept is left to remove.
        remove({kept});
    }
}

TEST_F(CustomerDuplicates, TwoDuplicatesInOneCall)
{
    // All three share the surname, the second in lower case. Each phone differs, so both
    // duplicates' numbers get appended.
    const int kept = add_customer("WEB-7", {{"Epiueto", "ΖΑΦΕΙΡΙΟΥ"}, {"Thlefvno", "2101234567"}});
    const int first = add_customer("C-100", {{"Epiueto", "ΖΑΦΕΙΡΙΟΥ"}, {"Thlefvno", "2100000001"}});
    const int second = add_customer("C-200", {{"Epiueto", "ζαφειριου"}, {"Thlefvno", "2100000002"}});
    struct Doc {
        int customer, related, recipient;
    };
    // Documents point at customers through three columns: customer, related and recipient.
    // Customer 1 is outside the merge and must stay untouched.
    const Doc docs[] = {{first, second, 1}, {second, 1, first}, {1, first, second}, {1, 1, 1}};
    std::vector<int> documents;
    for (const Doc& d : docs) {
        const int aa = add_document(sales_invoice, QDateTime(QDate(2025, 3, 1), QTime(9, 0)), d.customer);
        dbs->database().exec("update \"pvlhseis\" set \"Sxetiko\"=?, \"Paradosh\"=? where \"Aa\"=?",
                              {d.related, d.recipient, aa});
        documents.push_back(aa);
    }
    EXPECT_EQ(merge_into(kept), 2);

    EXPECT_FALSE(exists(first));
    EXPECT_FALSE(exists(second));
    // Duplicates are merged in serial order, C-100 before C-200, and the phones are appended in
    // that same order.
    EXPECT_EQ(merged_codes, (QStringList{"C-100|WEB-7", "C-200|WEB-7"}));
    EXPECT_EQ(field(kept, "Thlefvno"), QVariant("2101234567,2100000001,2100000002"));
    // Every reference to either duplicate, in any of the three columns, now names kept, while
    // references to 1 stay as they were.
    const std::vector<std::vector<QVariant>> moved{
        {kept, kept, 1}, {kept, 1, kept}, {1, kept, kept}, {1, 1, 1}};
    for (std::size_t i = 0; i < documents.size(); ++i) {
        SCOPED_TRACE(i);
        std::vector<std::vector<QVariant>> rows;
        dbs->database().with_transaction([&](fb::Transaction& tr) {
            rows = fb::query_rows(tr, "select \"Kvdikospelath\", \"Sxetiko\", \"Paradosh\" from \"pvlhseis\" where \"Aa\"=?",
                                  {documents[i]});
        });
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0], moved[i]);
    }
}

// The customer at number 125 of the same street is another customer: it keeps
// its row and its documents.
TEST_F(CustomerDuplicates, AnotherAddressKeepsItsCustomerAndDocuments)
{
    const int kept = add_customer("WEB-25", {{"Epiueto", "ΘΕΟΔΩΡΙΔΗΣ"}, {"Dieyuynsh", "ΕΡΜΟΥ 25"}});
    const int neighbour = add_customer("C-125", {{"Epiueto", "ΘΕΟΔΩΡΙΔΗΣ"}, {"Dieyuynsh", "ΕΡΜΟΥ 125"}});
    const int document = add_document(sales_invoice, QDateTime(QDate(2025, 3, 1), QTime(9, 0)), neighbour);

    // ΕΡΜΟΥ 25 does not appear inside ΕΡΜΟΥ 125, and its blank is not a wildcard, so nothing is
    // merged.
    EXPECT_EQ(merge_into(kept), 0);

    EXPECT_TRUE(exists(neighbour));
    EXPECT_EQ(merged_codes, QStringList());
    dbs->database().with_transaction([&](fb::Transaction& tr) {
        const auto rows = fb::query_rows(tr, "select \"Kvdikospelath\" from \"pvlhseis\" where \"Aa\"=?", {document});
        ASSERT_EQ(rows.size(), 1u);
        // The neighbour's document still names the neighbour.
        EXPECT_EQ(rows[0][0], QVariant(neighbour));
    });
}

// The kept customer cannot be stored (its merged phones no longer fit the
// column): the failure is logged and the duplicates stay where they are.
TEST_F(CustomerDuplicates, AKeptCustomerThatCannotBeStoredKeepsItsDuplicates)
{
    // Kept and first each hold 300 characters of phone; joined by the merge, they exceed the
    // column.
    const QString long_phone(300, '2');
    const int kept = add_customer("WEB-8", {{"Epiueto", "ΚΑΛΟΓΕΡΟΠΟΥΛΟΣ"}, {"Thlefvno", long_phone}});
    const int first = add_customer("C-1", {{"Epiueto", "ΚΑΛΟΓΕΡΟΠΟΥΛΟΣ"}, {"Thlefvno", QString(300, '3')}});
    const int second = add_customer("C-2", {{"Epiueto", "ΚΑΛΟΓΕΡΟΠΟΥΛΟΣ"}, {"Afm", "123456789"}});
    // Log lines written before the merge are skipped, so only the merge's own failures are
    // counted.
    const qsizetype mark = dbs->disk_log.lines().size();

    // Neither merge is stored, so the count is 0 and no pairs come back. Kept keeps its own phone
    // and does not take second's tax number.
    EXPECT_EQ(merge_into(kept), 0);

    EXPECT_TRUE(exists(first));
    EXPECT_TRUE(exists(second));
    EXPECT_EQ(field(kept, "Thlefvno"), QVariant(long_phone));
    EXPECT_EQ(field(kept, "Afm"), QVariant());
    EXPECT_EQ(merged_codes, QStringList());
    // The second duplicate's merge carries the first one's phone with it, so it fails too.
    const QStringList lines = dbs->disk_log.lines().mid(mark);
    ASSERT_EQ(lines.size(), 2) << lines.join('\n').toStdString();
    for (const QString& line : lines) {
        // Each failure line ends with the statement that loaded kept, followed by a number matched
        // exactly as written.
        EXPECT_TRUE(line.endsWith("select * from \"pelates\" where \"pelates\".\"Aa\"=:aa|5824")) << line.toStdString();
        EXPECT_TRUE(line.contains("|EFbError|")) << line.toStdString();
    }
}

TEST_F(CustomerDuplicates, NamesAreBoundNeverPartOfAStatement)
{
    // Quotes, comment markers and SQL keywords go into every searched field. The one duplicate
    // must still be merged, and the bystander, whose surname differs, must stay.
    const QString name = "O'BRIEN'); delete from \"pelates\" where ('1'='1";
    const int kept = add_customer("WEB-9", {{"Epvnymia", name}, {"Epiueto", name}, {"Afm", "1' or '1'='1"},
                                            {"Onoma", "Ann'"}, {"Dieyuynsh", "'; --"}, {"Perioxh", "\"x\""}});
    const int other = add_customer("C-9", {{"Epvnymia", name}, {"Epiueto", name}, {"Afm", "EL1' or '1'='1"},
                                           {"Onoma", "Ann' Mary"}, {"Dieyuynsh", "'; -- 2"}, {"Perioxh", "\"x\" y"}});
    const int bystander = add_customer("C-10", {{"Epiueto", "ΑΛΛΟΣ"}});
    QStringList statements;
    // monitor records every statement text run. None may contain pieces of the values, which shows
    // they travel as bound parameters.
    dbs->database().monitor = [&](const QString& sql, std::chrono::microseconds) { statements << sql; };

    EXPECT_EQ(merge_into(kept), 1);

    // Cleared before the checks, so the helper queries below are not recorded.
    dbs->database().monitor = nullptr;
    EXPECT_FALSE(exists(other));
    EXPECT_TRUE(exists(bystander));
    EXPECT_TRUE(exists(kept));
    for (const QString& sql : statements) {
        EXPECT_FALSE(sql.contains("BRIEN")) << sql.toStdString();
        EXPECT_FALSE(sql.contains("'1'")) << sql.toStdString();
        EXPECT_FALSE(sql.contains("--")) << sql.toStdString();
    }
}

// ---- the search through the candidate index ------------------------------------------
//
// While a page of customers is taken over, the search asks only the customers an
// in-memory index cannot rule out. Which customers are merged into which, and in
// what order, must be exactly what the search over the whole table decides.

// A table of near-duplicates: names with and without accents and in either case,
// initials with and without full stops, wildcards inside values, tax numbers with
// a country prefix, empty and missing fields, two relation kinds. The serials are
// shuffled, so that the table's own order is not the order of its serials.
struct Generated {
    // The serial stored as Aa, which is chosen here rather than taken from the generator.
    int aa;
    QString code;
    Fields fields;
};

// Builds count customers from a fixed seed, so equal seeds give equal tables. Each field is drawn
// from its list, where repeated nulls make a missing value likelier. About one customer in four
// gets Eidosp 1 and the rest 3.
std::vector<Generated> generated_customers(int count, unsigned seed)
{
    const QVariant null;
    const std::vector<QVariant> surnames{
        "ΠΑΠΑΔΟΠΟΥΛΟΣ", "Παπαδόπουλος", "ΠΑΠΑΔΌΠΟΥΛΟΣ", "παπαδοπουλος", "ΠΑΠΑΔΟΠΟΥΛΟΥ", "Smith-Jones",
        "SMITH JONES",  "smith jones jr", "O'BRIEN",   "ΚΟΥΚΟΣ",       "Κούκος",       "ΚΟΥΚΟΣ-ΜΑΝΟΣ",
        "100% ΒΙΟ",     "100 ΒΙΟ",        "ΑΛΦΑ_ΒΗΤΑ", "ΑΛΦΑΧΒΗΤΑ",    "Ζ",            "ΖΑ",
        "Straße",       "STRASSE",        "Αΐδης",     "ΑΪΔΗΣ",        "  ",           null,
        ""};
    const std::vector<QVariant> companies{
        "Α.Β. ΠΑΠΑΣ", "Α Β ΠΑΠΑΣ ΟΕ", "ΠΑΠΑΣ Α.Β.", "ΑΛΦΑ ΟΕ", "Άλφα Ο.Ε.", "ΑΛΦΑ ΟΕ ΚΑΙ ΣΙΑ", "100% ΕΛΛΗΝΙΚΟ",
        "100 ΕΛΛΗΝΙΚΟ", "ΕΤΑΙΡΕΙΑ_Α", "ΕΤΑΙΡΕΙΑ-Α", "Acme & Co", "ACME", null, null, null, null, ""};
    const std::vector<QVariant> first_names{"ΓΙΩΡΓΟΣ", "Γιώργος", "ΓΙΩΡΓΟΣ ΚΩΝ.", "ΝΙΚΟΣ", "ΑΝΝΑ Μ", "ΑΝΝΑ-ΜΑΡΙΑ", "",
                                            null,      null};
    const std::vector<QVariant> tax_numbers{"123456789", "EL123456789", "1234567890", "12345678_", "%", "", null, null, null};
    const std::vector<QVariant> addresses{"ΕΡΜΟΥ 5",  "Ερμού 5", "ΣΤΑΔΙΟΥ 5", "ΕΡΜΟΥ 5Α", "ΕΡΜΟΥ 25", "ΕΡΜΟΥ 125",
                                          "ΟΔΟΣ_5%", "ΟΔΟΣ 5",  "",          null,       null};
    const std::vector<QVariant> areas{"ΚΕΝΤΡΟ", "Κέντρο", "ΠΛΑΚΑ", "", null, null};
    const std::vector<QVariant> phones{"210 123 4567", "2101234567", "69 44 12 34 56", "", null};
    const std::vector<QVariant> emails{"A@B.GR", "a@b.gr", "INFO@ACME.COM", "", null};

    std::mt19937 random(seed);
    const auto pick = [&](const std::vector<QVariant>& from) { return from[random() % from.size()]; };
    // Serials run from 5000 and are shuffled with the same generator, so insertion order differs
    // from serial order.
    std::vector<int> serials(count);
    for (int i = 0; i < count; ++i)
        serials[i] = 5000 + i;
    std::shuffle(serials.begin(), serials.end(), random);
    std::vector<Generated> out;
    for (int i = 0; i < count; ++i) {
        Fields f{{"Epiueto", pick(surnames)}, {"Epvnymia", pick(companies)}, {"Onoma", pick(first_names)},
                 {"Afm", pick(tax_numbers)},  {"Dieyuynsh", pick(addresses)}, {"Perioxh", pick(areas)},
                 {"Thlefvno", pick(phones)},  {"Email", pick(emails)},       {"Eidosp", random() % 4 == 0 ? 1 : 3}};
        // Codes follow the loop index, not the shuffled serial, so G0000 may have any serial.
        out.push_back({serials[i], QStringLiteral("G%1").arg(i, 4, 10, QChar('0')), f});
    }
    return out;
}

// Adds inserts with chosen serials and a merge that is always rolled back, so the same table can
// be asked again. Also adds a dump of the table for comparison and a restart on a fresh database.
class DuplicateSearch : public CustomerDuplicates {
protected:
    void insert(const Generated& g)
    {
        QStringList columns{"\"Aa\"", "\"Kvdikos\""};
        std::vector<QVariant> values{g.aa, g.code};
        for (const auto& [name, value] : g.fields) {
            columns << '"' + name + '"';
            values.push_back(value);
        }
        dbs->database().exec(QStringLiteral("insert into \"pelates\" (%1) values (%2)")
                                  .arg(columns.join(','), QStringList(columns.size(), "?").join(',')),
                              values);
    }
    // The merge into kept, then rolled back: how many were merged, and which, in order.
    std::pair<int, QString> decision(int kept, const QString& relation)
    {
        // Throwing RolledBack out of the unit of work undoes the merge. merged was already filled
        // before the throw, and only this type is caught.
        struct RolledBack {};
        Calculations::Merged merged;
        try {
            dbs->database().unit_of_work([&] {
                Dataset& genquery2 = ds("genquery2");
                genquery2.set_param("aa", kept);
                genquery2.execute({"select * from \"pelates\" where \"pelates\".\"Aa\"=:aa"});
                merged = calc->merge_duplicate_customers(genquery2, relation);
                throw RolledBack{};
            });
        } catch (const RolledBack&) {
        }
        // Passing the codes through as_map lets them compare as the text the customer pass's map
        // holds.
        return {merged.count, as_map(merged.codes)};
    }
    std::vector<std::vector<QVariant>> table()
    {
        std::vector<std::vector<QVariant>> rows;
        dbs->database().with_transaction([&](fb::Transaction& tr) {
            // Every column the tests compare, ordered by Aa, so two tables compare row by row.
            rows = fb::query_rows(tr, "select \"Aa\", \"Kvdikos\", \"Epiueto\", \"Epvnymia\", \"Onoma\", \"Afm\", "
                                      "\"Dieyuynsh\", \"Perioxh\", \"Thlefvno\", \"Email\", \"Eidosp\" "
                                      "from \"pelates\" order by \"Aa\"");
        });
        return rows;
    }
    // A fresh database, as at the start of the test.
    void start_again()
    {
        TearDown();
        // The database file is removed between TearDown and SetUp, so SetUp starts over without
        // the earlier rows.
        QFile::remove(home.filePath("dbs/main.fdb"));
        SetUp();
    }
};

TEST_F(DuplicateSearch, TheIndexDecidesAsTheSearchOverTheWholeTable)
{
    // 160 customers from seed 7. Each is asked twice, with no relation limit and with kind 3, over
    // the whole table first.
    const std::vector<Generated> customers = generated_customers(160, 7);
    for (const Generated& g : customers)
        insert(g);

    // Since decision rolls back, every question sees the same full table, and whole_table holds
    // the reference answers in loop order.
    std::vector<std::pair<int, QString>> whole_table;
    for (const Generated& g : customers)
        for (const QString& relation : {QString(), QStringLiteral("3")})
            whole_table.push_back(decision(g.aa, relation));

    QStringList statements;
    dbs->database().monitor = [&](const QString& sql, std::chrono::microseconds) { statements << sql; };
    // With the index open, the same questions run in the same order and must give identical counts
    // and code maps.
    calc->open_duplicate_index();
    std::size_t i = 0;
    int merges = 0;
    for (const Generated& g : customers) {
        for (const QString& relation : {QString(), QStringLiteral("3")}) {
            SCOPED_TRACE(QStringLiteral("%1 %2 relation '%3'").arg(g.code, g.fields.at("Epiueto").toString(), relation)
                             .toStdString());
            const auto [count, map] = decision(g.aa, relation);
            EXPECT_EQ(count, whole_table[i].first);
            EXPECT_EQ(map, whole_table[i].second);
            // Only positive counts add to the tally.
            merges += count > 0 ? count : 0;
            ++i;
        }
    }
    calc->close_duplicate_index();
    dbs->database().monitor = nullptr;
    // The table has duplicates enough, and the searches went through the index.
    EXPECT_GT(merges, 100);
    EXPECT_GT(statements.filter("\"pelates\".\"Aa\" in (").size(), 50);
}

// The first duplicate fills what the kept customer lacks. Which one is first
// must not depend on where the rows lie on disk: the oldest customer goes first,
// with the index and without it.
TEST_F(DuplicateSearch, TheOldestDuplicateIsMergedFirst)
{
    // Serial 901 is stored after 902, so disk order and serial order disagree. OLDER must go first
    // either way, with or without the index.
    for (bool with_index : {false, true}) {
        SCOPED_TRACE(with_index ? "with the index" : "over the whole table");
        const Fields younger{{"Epiueto", "ΛΑΜΠΡΟΥ"}, {"Onoma", "ΝΙΚΟΣ"}, {"Eidosp", 3}};
        const Fields older{{"Epiueto", "λαμπρου"}, {"Onoma", "ΓΙΩΡΓΟΣ"}, {"Eidosp", 3}};
        insert({902, "YOUNGER", younger});  // stored first, so first on disk
        insert({901, "OLDER", older});
        insert({903, "KEPT", {{"Epiueto", "ΛΑΜΠΡΟΥ"}, {"Eidosp", 3}}});
        if (with_index)
            calc->open_duplicate_index();
        EXPECT_EQ(decision(903, QString()), std::pair(2, QStringLiteral("OLDER|KEPT\rYOUNGER|KEPT\r")));
        calc->close_duplicate_index();
        // The same serials are inserted in each round, so each round needs a fresh database.
        start_again();
    }
}

// A page's worth of changes with the index kept from the first customer to the
// last: new customers, customers whose names change, and every merge's deletes
// are seen by the searches that follow, just as the table search sees them.
TEST_F(DuplicateSearch, TheIndexFollowsTheCustomersThePageWritesAndDeletes)
{
    // 120 existing customers and a 60-record page from different seeds. The page runs once with
    // the index and once without, each on a fresh database, and both runs must agree.
    const std::vector<Generated> existing = generated_customers(120, 11);
    const std::vector<Generated> page = generated_customers(60, 12);
    const auto run_page = [&](bool with_index) {
        for (const Generated& g : existing)
            insert(g);
        if (with_index)
            calc->open_duplicate_index();
        std::vector<std::pair<int, QString>> decisions;
        for (std::size_t i = 0; i < page.size(); ++i) {
            // Every third record names a customer already there and changes its names.
            const Generated& record = page[i];
            int kept = 0;
            dbs->database().unit_of_work([&] {
                // An earlier merge may have deleted the existing customer; only if it is still
                // there does the record overwrite its four name fields. Otherwise the record
                // becomes a new customer with a serial from 9000.
                if (i % 3 == 0 && exists(existing[i].aa)) {
                    kept = existing[i].aa;
                    for (const char* name : {"Epiueto", "Epvnymia", "Onoma", "Afm"})
                        dbs->database().exec(QStringLiteral("update \"pelates\" set \"%1\"=? where \"Aa\"=?").arg(name),
                                              {record.fields.at(name), kept});
                } else {
                    Generated created = record;
                    created.aa = 9000 + static_cast<int>(i);
                    created.code = QStringLiteral("WEB-%1").arg(i);
                    insert(created);
                    kept = created.aa;
                }
                Dataset& genquery2 = ds("genquery2");
                genquery2.set_param("aa", kept);
                genquery2.execute({"select * from \"pelates\" where \"pelates\".\"Aa\"=:aa"});
                // Odd records limit the search to kind 3; even ones do not.
                const Calculations::Merged merged =
                    calc->merge_duplicate_customers(genquery2, i % 2 ? QStringLiteral("3") : QString());
                decisions.emplace_back(merged.count, as_map(merged.codes));
            });
        }
        // Closed after the whole page, so every search and write in between went through one open
        // index.
        calc->close_duplicate_index();
        return std::pair{decisions, table()};
    };

    const auto [with_index, table_after] = run_page(true);
    // A fresh database, so the run without the index starts from the same existing customers.
    start_again();
    const auto [whole_table, table_expected] = run_page(false);
    ASSERT_EQ(with_index.size(), whole_table.size());
    int merges = 0;
    for (std::size_t i = 0; i < whole_table.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(with_index[i], whole_table[i]);
        merges += whole_table[i].first;
    }
    // Over 20 merges keeps the comparison meaningful, and equal final tables show both runs wrote
    // and deleted the same rows.
    EXPECT_GT(merges, 20);
    EXPECT_EQ(table_after, table_expected);
}

}  // namespace
}  // namespace qb::test
