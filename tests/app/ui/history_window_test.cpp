// The history window over a history file of its own: cycles newest first with
// their orders, marked rows, the filter, and a row's details with the log
// lines that name it.

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include "app/history.h"
#include "app/ui/history_window.h"
#include "bridge/ui/plain_reason.h"

using namespace qb;

namespace {

// Writes cycle reports into a History kept in a temporary folder, adds a log file, and checks a
// HistoryWindow over them: its tree, marks, filter, row details and reload. A data-driven pair of
// slots checks how PlainReasons::of phrases recorded failure texts, and a last slot opens the
// window on a history file that does not exist. The cycle helper builds each report so its listed,
// imported and failed fields agree with its orders.
CycleReport cycle(const QDateTime& start, QList<CycleReport::Order> orders)
{
    CycleReport r;
    r.ran = true;
    r.mode = "headless";
    r.started = start;
    r.ended = start.addSecs(2);
    // listed counts every order, while only imported and failed results change the other fields. A
    // waiting order is counted in neither. For example, one imported and one failed order give
    // listed 2, imported 1 and one failed entry.
    r.listed = static_cast<int>(orders.size());
    for (const CycleReport::Order& o : orders) {
        if (o.result == CycleReport::imported_result)
            ++r.imported;
        if (o.result == CycleReport::failed_result)
            r.failed.append({o.orderid, o.reason});
    }
    // The orders are moved in only after the loop, which still reads them.
    r.orders = std::move(orders);
    return r;
}

}  // namespace

class HistoryWindowTest : public QObject {
    Q_OBJECT

private slots:
    void listsFiltersAndExplains()
    {
        QTemporaryDir dir;
        const History history(HistoryFile(dir.path() + "/"));
        // The cycles are placed two minutes back and then at +60 s and +90 s, so all lie in the
        // past and in a known order.
        const QDateTime start = QDateTime::currentDateTime().addSecs(-120);
        // The order fields are, in turn: id, result, document, reason, field, value and a final
        // status text.
        history.append(cycle(start, {{"5107", CycleReport::waiting_result, "", "waits for its lines: /lines.txt: HTTP 500", "", "", ""}}));
        history.append(cycle(start.addSecs(60),
                             {{"5107", CycleReport::imported_result, "ΤΙΜΟΛΟΓΙΟ ΠΩΛΗΣΗΣ Α 7", "", "", "", "delivered"},
                              {"5108", CycleReport::failed_result, "", "the value is too long", "PerigrafhEidoys", "Ωραίο λάδι", ""}}));
        QDir().mkpath(dir.filePath("logs"));
        QFile log(dir.filePath("logs/quillbay.log"));
        QVERIFY(log.open(QIODevice::WriteOnly));
        // The line for order 51080 contains "5108" as text, and the details must still leave it
        // out.
        log.write("18:00:01 john|get_documents|order 5108: the value is too long|4401\n"
                  "18:00:01 john|get_documents|order 51080: another order|4401\n"
                  "18:00:02 john|get_documents|outbox: 1 waiting for the shop|4405\n");
        log.close();

        HistoryWindow window(history.file(), dir.filePath("logs"));
        QTreeWidget* tree = window.tree;
        QCOMPARE(tree->topLevelItemCount(), 2);
        // Cycles are listed newest first, so item 0 is the second cycle appended.
        QTreeWidgetItem* newest = tree->topLevelItem(0);
        QCOMPARE(newest->childCount(), 2);
        QCOMPARE(newest->child(0)->text(1), QString("Παραγγελία 5107"));
        QCOMPARE(newest->child(0)->text(3), QString("ΤΙΜΟΛΟΓΙΟ ΠΩΛΗΣΗΣ Α 7"));
        QVERIFY(newest->child(0)->icon(0).isNull());   // imported: not marked
        QVERIFY(!newest->child(1)->icon(0).isNull());  // failed: marked
        QVERIFY(newest->child(1)->text(4).contains("PerigrafhEidoys"));
        QVERIFY(!tree->topLevelItem(1)->child(0)->icon(0).isNull());  // waiting: marked

        // The filter keeps the cycles and rows that hold the text.
        window.filter_edit->setText("5108");
        QVERIFY(!newest->isHidden());
        QVERIFY(newest->child(0)->isHidden());
        QVERIFY(!newest->child(1)->isHidden());
        QVERIFY(tree->topLevelItem(1)->isHidden());
        // "lines.txt" appears only in the older cycle's waiting reason.
        window.filter_edit->setText("lines.txt");
        QVERIFY(newest->isHidden());
        QVERIFY(!tree->topLevelItem(1)->isHidden());
        window.filter_edit->clear();
        QVERIFY(!newest->child(0)->isHidden());

        // A row's details: the whole reason and the log lines naming that order, not another.
        const QString details = window.details_of(newest->child(1));
        QVERIFY2(details.contains("the value is too long"), qPrintable(details));
        QVERIFY2(details.contains("'Ωραίο λάδι'"), qPrintable(details));
        QVERIFY2(details.contains("order 5108: the value is too long|4401"), qPrintable(details));
        QVERIFY2(!details.contains("51080"), qPrintable(details));

        // A cycle kept after the window opened shows when it is read again.
        history.append(cycle(start.addSecs(90), {}));
        window.reload();
        QCOMPARE(tree->topLevelItemCount(), 3);
    }

    // What the engine recorded, told by its kind; the recorded text kept as the details.
    void reasonsAreToldByTheirKind_data()
    {
        // Each row gives the recorded text with its field and value, the expected start of the
        // told text, and whether the kind is recognised.
        QTest::addColumn<QString>("recorded");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("told");
        QTest::addColumn<bool>("known");
        QTest::newRow("refused") << "http://127.0.0.1:1/orders.txt: Failed to connect to 127.0.0.1 port 1 after 0 ms: "
                                    "Connection refused" << "" << ""
                                 << "Το κατάστημα δεν δέχεται συνδέσεις" << true;
        QTest::newRow("no such host") << "https://katastima.example/orders.txt: Could not resolve host: katastima.example"
                                      << "" << "" << "Δεν βρέθηκε ο υπολογιστής του καταστήματος" << true;
        QTest::newRow("certificate") << "https://127.0.0.1:8443/orders.txt: SSL certificate problem: self-signed certificate"
                                     << "" << "" << "Η ασφαλής σύνδεση (https)" << true;
        // A "wrong version number" error from an https address is told as an https failure.
        QTest::newRow("plain http answered over https") << "https://127.0.0.1:8080/orders.txt: OpenSSL/3.0.15: error:0A00010B:"
                                                           "SSL routines::wrong version number" << "" << ""
                                                        << "Η ασφαλής σύνδεση (https)" << true;
        QTest::newRow("silent") << "http://shop/orders.txt: no answer within 20 s" << "" << ""
                                << "Το κατάστημα δεν απάντησε εγκαίρως." << true;
        QTest::newRow("key refused") << "http://shop/orders.txt?key=***: HTTP 403" << "" << ""
                                     << "Το κατάστημα αρνήθηκε την πρόσβαση (HTTP 403)" << true;
        QTest::newRow("server error") << "waits for its lines: /lines.txt: HTTP 500" << "" << ""
                                      << "Το κατάστημα απάντησε με σφάλμα (HTTP 500)." << true;
        QTest::newRow("cut short") << "http://shop/orders.txt: the page was cut short (Transferred a partial file)" << ""
                                   << "" << "Η σελίδα του καταστήματος κόπηκε" << true;
        QTest::newRow("a number in its field") << "not a number" << "quantity" << "2x"
                                               << "Το πεδίο quantity έχει «2x», που δεν είναι αριθμός." << true;
        // The field and value are taken out of the page's problem text, so the result matches the
        // row that passes them separately.
        QTest::newRow("a number in a page's problem") << "http://shop/lines.txt: line 4, order 6001: field quantity '2x': "
                                                         "not a number" << "" << ""
                                                      << "Το πεδίο quantity έχει «2x», που δεν είναι αριθμός." << true;
        // A database refusal is not a recognised kind: the recorded text is kept and the field and
        // value are appended.
        QTest::newRow("a database's refusal") << "the value is too long" << "PerigrafhEidoys" << "Ωραίο λάδι"
                                              << "the value is too long (πεδίο PerigrafhEidoys: «Ωραίο λάδι»)" << false;
        // The address contains words such as ssl and timeout, but only the text after it decides
        // the kind, so this row stays unrecognised.
        QTest::newRow("an address with a word of a kind") << "https://ssl.timeout.gr/orders.txt: the list holds no header"
                                                          << "" << "" << "the list holds no header" << false;
    }
    void reasonsAreToldByTheirKind()
    {
        QFETCH(QString, recorded);
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(QString, told);
        QFETCH(bool, known);
        const PlainReason plain = PlainReasons::of(recorded, field, value);
        // Recognised texts may go on past the expected opening, so only the start is compared.
        QVERIFY2(plain.text.startsWith(told), qPrintable(plain.text));
        QCOMPARE(plain.known, known);
        // The recorded text is never lost: it is the text itself or its details.
        QVERIFY(plain.text == recorded || plain.details == recorded || !field.isEmpty());
    }

    void aMissingHistoryIsAnEmptyList()
    {
        QTemporaryDir dir;
        // A history file that does not exist gives an empty tree, and the status label starts with
        // a count of 0.
        HistoryWindow window(dir.filePath("history.jsonl"), QString());
        QCOMPARE(window.tree->topLevelItemCount(), 0);
        QVERIFY(window.status_label->text().startsWith("0 "));
    }
};

QTEST_MAIN(HistoryWindowTest)
#include "history_window_test.moc"
