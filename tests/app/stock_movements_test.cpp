/*
 * Tests how add_stock_movement gives each document line a stored movement, using a fixture built
 * on DataModuleTest. SetUp makes one sales invoice, positions "pvlhseis" on it and calls
 * fresh_lines. build_line then follows the cycle's steps: it looks the code up in "apouhkh",
 * appends a "grammes" row, has add_stock_movement fill "kinhseis", copies the item's Baros, and
 * posts the movement before the line. stored_movements counts committed "kinhseis" rows through
 * "genquery3", so each test can check what reached the database rather than what the datasets
 * hold.
 */
#include "app/stock_movements.h"

#include <QDate>

#include "calc/data_module_fixture.h"

namespace qb::test {
namespace {

// Lines built as the synchronisation cycle builds them: the line's fields, its
// movement with the item's weight, stored before the line.
class StockMovements : public DataModuleTest {
protected:
    // The new invoice's value, written as Aapar on every built line and expected back as the
    // movement's aapar.
    int document = 0;

    void SetUp() override
    {
        DataModuleTest::SetUp();
        // The base SetUp can skip the test; returning here avoids working on a database that was
        // never prepared.
        if (IsSkipped())
            return;
        use_type(sales_invoice);
        document = add_document(sales_invoice, QDateTime(QDate(2025, 7, 1), QTime(8, 0)));
        // Selected again so the dataset holds the invoice just added; build_line reads its Aa from
        // the located row.
        Dataset& p = ds("pvlhseis");
        p.execute({QStringLiteral("select * from \"pvlhseis\"")});
        ASSERT_TRUE(p.locate(QStringLiteral("Aa"), document));
        fresh_lines();
    }

    // Builds a line of the item with that code, as the cycle does.
    QVariant build_line(const QString& code, double quantity)
    {
        // With a code that matches nothing, the query has no row: Eidos stays unset and Baros
        // comes back empty.
        Dataset& apouhkh = ds("apouhkh");
        apouhkh.set_param(QStringLiteral("code"), code);
        apouhkh.execute({QStringLiteral("select * from \"apouhkh\" where \"Kvdikos\"=:code")});
        Dataset& g = ds("grammes");
        g.append();
        g.set_value(QStringLiteral("Aapar"), document);
        if (apouhkh.record_count() > 0)
            g.set_value(QStringLiteral("Eidos"), apouhkh.value(QStringLiteral("Aa")));
        g.set_value(QStringLiteral("KvdikosEidoys"), code);
        g.set_value(QStringLiteral("Posothta"), quantity);
        // Called while the line is still being appended, so the movement takes the unposted line's
        // value.
        add_stock_movement(ds("kinhseis"), ds("grammes").value(QStringLiteral("Aa")), ds("pvlhseis").value(QStringLiteral("Aa")));
        Dataset& kinhseis = ds("kinhseis");
        // For "NO-SUCH" this stores no weight; the first test checks that as std::nullopt.
        kinhseis.set_value(QStringLiteral("Baros"), apouhkh.value(QStringLiteral("Baros")));  // empty without an item
        kinhseis.post();
        g.set_value(QStringLiteral("Timh"), 10.0);
        const QVariant line = g.value(QStringLiteral("Aa"));
        // The line is posted only after its movement, the same order the cycle uses.
        g.post();
        return line;
    }

    int stored_movements(const QString& condition, const QVariant& value)
    {
        Dataset& q = ds("genquery3");
        q.set_param(QStringLiteral("v"), value);
        // The condition is pasted into the SQL text, and only the value is bound to :v; callers
        // pass fixed conditions.
        q.execute({QStringLiteral("select count(*) as n from \"kinhseis\" where ") + condition});
        return q.as_integer(QStringLiteral("n"));
    }
};

TEST_F(StockMovements, ANewLineGetsAMovementWithItsItemsWeight)
{
    // Set directly in the table so that the expected weight is a known number.
    dbs->database().exec(QStringLiteral("update \"apouhkh\" set \"Baros\"=1.5 where \"Kvdikos\"='ME-045'"));
    const QVariant line = build_line(QStringLiteral("ME-045"), 4);
    Dataset& kinhseis = ds("kinhseis");
    EXPECT_EQ(kinhseis.value(QStringLiteral("Grammh")), line);
    EXPECT_EQ(kinhseis.as_integer(QStringLiteral("aapar")), document);
    expect_number(kinhseis, QStringLiteral("Baros"), 1.5);
    EXPECT_EQ(stored_movements(QStringLiteral("\"Grammh\"=:v"), line), 1);

    Dataset& g = ds("grammes");
    // The line still stands on the posted row: baros_ is the item's 1.5, and baros_pos is 1.5 × 4
    // = 6.
    expect_number(g, QStringLiteral("baros_"), 1.5);
    expect_number(g, QStringLiteral("baros_pos"), 6);

    // A code that matches no item: a movement without weight.
    build_line(QStringLiteral("NO-SUCH"), 2);
    expect_number(kinhseis, QStringLiteral("Baros"), std::nullopt);
    // No weight gives 0 for baros_pos, while the movement's Baros stays blank.
    expect_number(g, QStringLiteral("baros_pos"), 0);
}

TEST_F(StockMovements, TheLinesMovementOfThisRunIsFoundAgain)
{
    const QVariant line = build_line(QStringLiteral("EL-001"), 1);
    Dataset& g = ds("grammes");
    Dataset& kinhseis = ds("kinhseis");
    const int before = kinhseis.record_count();

    // Another movement in between, then back to the first line.
    build_line(QStringLiteral("EL-005"), 1);
    ASSERT_TRUE(g.locate(QStringLiteral("Aa"), line));
    // Editing an existing line makes add_stock_movement find that line's movement and open it for
    // editing, instead of appending a new one.
    g.edit();
    add_stock_movement(ds("kinhseis"), ds("grammes").value(QStringLiteral("Aa")), ds("pvlhseis").value(QStringLiteral("Aa")));
    EXPECT_EQ(kinhseis.state(), DatasetState::Edit);
    EXPECT_EQ(kinhseis.value(QStringLiteral("Grammh")), line);
    expect_number(kinhseis, QStringLiteral("Baros"), 0.95);  // nothing else changed
    kinhseis.post();
    // The extra record is EL-005's movement; going back to the first line added none.
    EXPECT_EQ(kinhseis.record_count(), before + 1);
    EXPECT_EQ(stored_movements(QStringLiteral("\"Grammh\"=:v"), line), 1);
    g.cancel();
}

TEST_F(StockMovements, ReimportedLinesGetNewMovementsAndTheOldOnesStay)
{
    const QVariant old_line = build_line(QStringLiteral("EL-001"), 2);
    // The cycle clears the document's lines and builds them again.
    dbs->database().exec(QStringLiteral("delete from \"grammes\" where \"Aapar\"=?"), {document});
    // Re-read after the lines were deleted behind the datasets, as SetUp does.
    fresh_lines();
    const QVariant new_line = build_line(QStringLiteral("EL-001"), 2);
    EXPECT_NE(new_line, old_line);
    EXPECT_EQ(stored_movements(QStringLiteral("\"Grammh\"=:v"), old_line), 1);
    EXPECT_EQ(stored_movements(QStringLiteral("\"Grammh\"=:v"), new_line), 1);
    // The deleted line's movement is not removed, so the document now counts two.
    EXPECT_EQ(stored_movements(QStringLiteral("\"aapar\"=:v"), document), 2);
}

}  // namespace
}  // namespace qb::test
