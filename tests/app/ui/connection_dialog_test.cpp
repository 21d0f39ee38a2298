// The connection dialog: what it reads and writes, and what each "Δοκιμή" says
// against the embedded database, a missing file, the test shop and a stopped one.

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "app/ui/connection_dialog.h"
#include "common/ini_file.h"
#include "support/program_folder.h"
#include "support/shop_process.h"

using namespace qb;

// Each private slot builds a ConnectionDialog over a temporary program folder and drives its
// public widgets, hooks and methods directly. Settings go in and come back out through IniValue on
// settings.ini, bridge.ini and quillbay.ini, so each check covers both what the dialog shows and
// what it writes. The confirm and choose_database_file hooks are replaced by lambdas, so no modal
// window opens. test_database and test_shop return the text they also place in their result
// labels. Several slots copy the demo database into dbs/main.fdb so the dialog can read the ERP's
// lists from it.
class ConnectionDialogTest : public QObject {
    Q_OBJECT

    QString folder(const QTemporaryDir& dir) const { return dir.path() + "/"; }

private slots:
    void readsAndWritesTheKeysAHandEditedFileUses()
    {
        QTemporaryDir dir;
        IniValue(dir.filePath("settings.ini"), "DB", "path", "srv/3051:C:\\data\\main.fdb", IniMode::write);
        IniValue(dir.filePath("bridge.ini"), "Bridge", "orderlist", "http://old/orders.txt", IniMode::write);
        // A non-empty second argument is a problem text that shows problem_label. An empty one
        // leaves the label hidden, as the reopened dialog checks.
        ConnectionDialog dialog(folder(dir), "Δεν βρέθηκε το αρχείο");
        QCOMPARE(dialog.location->text(), QString("srv/3051:C:\\data\\main.fdb"));
        QCOMPARE(dialog.orderlist->text(), QString("http://old/orders.txt"));
        QVERIFY(!dialog.problem_label->isHidden());

        dialog.location->setText("127.0.0.1/3197:qbgreek");
        dialog.user->setText("ERP");
        dialog.password->setText("p@ss;w=rd");
        dialog.base->setText("shop.example.gr/qb/");
        // The key holds a space and an ampersand, which must be percent-encoded as %20 and %26 so
        // they do not break the query string.
        dialog.key->setText("k 1&2");
        dialog.fill->click();
        QCOMPARE(dialog.orderlist->text(), QString("https://shop.example.gr/qb/orders.txt?key=k%201%262"));
        // The confirm address keeps #docid as a placeholder and ends with an empty order= value.
        QCOMPARE(dialog.confirmorder->text(), QString("https://shop.example.gr/qb/confirm.php?key=k%201%262&doc=#docid&order="));
        // The location differs from the one read from settings.ini, so the database counts as
        // changed. After saving, the reopened dialog reports no change.
        QVERIFY(dialog.database_changed());
        QVERIFY(dialog.save());

        auto ini = [&](const char* file, const char* section, const char* key) {
            return IniValue(dir.filePath(file), section, key, "<none>", IniMode::read);
        };
        QCOMPARE(ini("settings.ini", "DB", "path"), QString("127.0.0.1/3197:qbgreek"));
        QCOMPARE(ini("settings.ini", "DB", "username"), QString("ERP"));
        // A password holding ';' and '=' must come back unchanged through the ini file.
        QCOMPARE(ini("settings.ini", "DB", "password"), QString("p@ss;w=rd"));
        // fill also wrote keys that have no field checked above: the lines page, the stock page
        // with its quantity suffix, and dirtype 1.
        QCOMPARE(ini("bridge.ini", "Bridge", "selectedorder"), QString("https://shop.example.gr/qb/lines.txt?key=k%201%262"));
        QCOMPARE(ini("bridge.ini", "Bridge", "productavailability"),
                 QString("https://shop.example.gr/qb/stock.php?key=k%201%262&code="));
        QCOMPARE(ini("bridge.ini", "Bridge", "quantityvariable"), QString("&qty="));
        QCOMPARE(ini("bridge.ini", "Bridge", "dirtype"), QString("1"));
        // A hand-made bridge.ini without dirtype lists a folder (the key's default):
        // saving the dialog keeps it so; filling in the usual pages makes it a list.
        QTemporaryDir hand;
        IniValue(hand.filePath("bridge.ini"), "Bridge", "orderlist", "http://shop/orders/", IniMode::write);
        // This folder's bridge.ini holds only orderlist, with no dirtype key.
        ConnectionDialog kept(folder(hand), QString());
        QVERIFY(kept.save());
        const QString mode = IniValue(hand.filePath("bridge.ini"), "Bridge", "dirtype", "", IniMode::read).trimmed();
        // An absent key and "0" both mean a folder, so either is accepted.
        QVERIFY2(mode.isEmpty() || mode == "0", qPrintable(mode));
        kept.base->setText("shop.example.gr");
        kept.fill->click();
        QVERIFY(kept.save());
        QCOMPARE(IniValue(hand.filePath("bridge.ini"), "Bridge", "dirtype", "<none>", IniMode::read), QString("1"));

        // What was saved is what the dialog shows when it opens again.
        ConnectionDialog again(folder(dir), QString());
        QCOMPARE(again.password->text(), QString("p@ss;w=rd"));
        QVERIFY(!again.database_changed());
        QVERIFY(again.problem_label->isHidden());
    }

    // The third part: the ERP's document types (goods going out), payment and
    // shipping methods by name, the usual words chosen in a new folder; a type
    // without values is asked about once, and refused it is not saved.
    void choosesWhatAnOrderBecomesFromTheErpsRows()
    {
        QTemporaryDir dir;
        QDir().mkpath(dir.filePath("dbs"));
        // The copy is made readable and writable by its owner so the database can be opened for
        // writing from the temporary folder.
        QVERIFY(QFile::copy(test::demo_database(), dir.filePath("dbs/main.fdb")));
        QFile::setPermissions(dir.filePath("dbs/main.fdb"), QFile::ReadOwner | QFile::WriteOwner);
        // The relative path is resolved against the program folder.
        IniValue(dir.filePath("settings.ini"), "DB", "path", "dbs/main.fdb", IniMode::write);
        ConnectionDialog dialog(folder(dir), QString());
        QVERIFY2(dialog.choices_result->text().startsWith("Από τη βάση δεδομένων"), qPrintable(dialog.choices_result->text()));
        // Each Choice in a fresh folder, with no quillbay.ini yet, should show its usual word in
        // the line edit and select this ERP row id in its combo box.
        const std::pair<const ConnectionDialog::Choice*, std::pair<const char*, int>> usual[] = {
            {&dialog.documents[0], {"ΑΠΟΔΕΙΞΗ", 1}}, {&dialog.documents[1], {"ΤΙΜΟΛΟΓΙΟ", 2}},
            {&dialog.payments[0], {"ΑΝΤΙΚΑΤΑΒΟΛΗ", 2}}, {&dialog.payments[1], {"ΚΑΡΤΑ", 4}},
            {&dialog.payments[2], {"ΚΑΤΑΘΕΣΗ", 3}},     {&dialog.payments[3], {"ΜΕΤΡΗΤΑ", 1}},
            {&dialog.shippings[0], {"COURIER", 2}},     {&dialog.shippings[1], {"ΠΑΡΑΛΑΒΗ", 1}},
        };
        for (const auto& [choice, expected] : usual) {
            QCOMPARE(choice->word->text(), QString(expected.first));
            QCOMPARE(choice->row->currentData().toInt(), expected.second);
        }
        QComboBox* first = dialog.documents[0].row;
        // Purchase document types are not offered, so the search must find nothing.
        QCOMPARE(first->findText("ΤΙΜΟΛΟΓΙΟ ΑΓΟΡΑΣ", Qt::MatchStartsWith), -1);  // goods coming in
        // Row id 4 is stored as item data, and an index above 0 means it is listed but not first.
        const int note = first->findData(4);
        QVERIFY(note > 0);
        QCOMPARE(first->itemText(note), QString("ΔΕΛΤΙΟ ΑΠΟΣΤΟΛΗΣ, σειρά Δ (χωρίς αξίες)"));

        // Choosing a type without values makes save ask through confirm. The lambda records the
        // question and refuses, so save fails, the question is asked once and mentions 0,00, and
        // quillbay.ini is not created.
        first->setCurrentIndex(note);
        QStringList asked;
        dialog.confirm = [&](const QString& question) {
            asked << question;
            return false;
        };
        QVERIFY(!dialog.save());
        QCOMPARE(asked.size(), 1);
        QVERIFY(asked[0].contains("0,00"));
        QVERIFY(!QFile::exists(dir.filePath("quillbay.ini")));

        // With row 1 chosen again, save succeeds without a second question, so asked stays at one.
        first->setCurrentIndex(first->findData(1));
        dialog.shippings[1].word->setText("ΠΑΡΑΛΑΒΗ ΑΠΟ");
        QVERIFY(dialog.save());
        QCOMPARE(asked.size(), 1);
        auto ini = [&](const char* key) { return IniValue(dir.filePath("quillbay.ini"), "General", key, "<none>", IniMode::read); };
        // The array index becomes the key's suffix. For example, shippings[0] (COURIER, row 2) is
        // saved as shipping_id1=2, and payments[1] (ΚΑΡΤΑ, row 4) as payment_id2=4.
        const std::pair<const char*, const char*> saved[] = {
            {"document_text1", "ΑΠΟΔΕΙΞΗ"}, {"document_id1", "1"}, {"document_id2", "2"}, {"payment_id2", "4"},
            {"shipping_id1", "2"}, {"shipping_text2", "ΠΑΡΑΛΑΒΗ ΑΠΟ"}, {"shipping_id2", "1"},
        };
        for (const auto& [key, value] : saved)
            QCOMPARE(ini(key), QString(value));

        // Opened again: the saved choices; a row the ERP no longer has is kept and said.
        IniValue(dir.filePath("quillbay.ini"), "General", "payment_id4", "9", IniMode::write);
        ConnectionDialog again(folder(dir), QString());
        QCOMPARE(again.shippings[1].word->text(), QString("ΠΑΡΑΛΑΒΗ ΑΠΟ"));
        QCOMPARE(again.documents[1].row->currentData().toInt(), 2);
        QCOMPARE(again.payments[3].row->currentData().toInt(), 9);
        QVERIFY(again.payments[3].row->currentText().contains("δεν υπάρχει"));
    }

    // Opened by the start-up, the dialog speaks of its own fields, not the file
    // behind them; every key shows as a key; "…" takes the database file.
    void speaksOfItsOwnFieldsAndBrowsesForTheFile()
    {
        QTemporaryDir dir;
        // Each pair holds advice as the start-up phrases it in terms of settings.ini, and the
        // dialog field that should be named in its place.
        const std::pair<const char*, const char*> advice[] = {
            {"Ορίστε τη θέση του στο settings.ini, [DB] path.", "«…»"},
            {"Διορθώστε τη στο settings.ini, [DB] path.", "«Θέση»"},
            {"Διορθώστε τα username και password στο settings.ini, [DB].", "«Κωδικό»"},
            {"Διορθώστε το όνομα του διακομιστή στο settings.ini, [DB] path ή host.", "«Θέση»"},
            {"Ορίστε το ψευδώνυμο στο databases.conf του srv, ή γράψτε ολόκληρη τη διαδρομή του αρχείου στο "
             "settings.ini, [DB] path.",
             "«Θέση»"},
        };
        for (const auto& [said, field] : advice) {
            // The problem text uses '\r' as a line break. The dialog keeps its opening line and
            // rewrites the advice after the blank line.
            ConnectionDialog dialog(folder(dir), QString("Δεν βρέθηκε το αρχείο:\r/x/main.fdb\r\r") + said);
            const QString shown = dialog.problem_label->text();
            QVERIFY2(!shown.contains("settings.ini") && shown.contains(field), qPrintable(shown));
            QVERIFY(shown.startsWith("Δεν βρέθηκε το αρχείο"));
        }

        ConnectionDialog dialog(folder(dir), QString());
        // A label with a mnemonic but no buddy would have an Alt key that moves focus nowhere.
        for (const QLabel* label : dialog.findChildren<QLabel*>())
            if (label->text().contains('&'))
                QVERIFY2(label->buddy(), qPrintable(label->text()));

        QDir().mkpath(dir.filePath("dbs"));
        QVERIFY(QFile::copy(test::demo_database(), dir.filePath("dbs/main.fdb")));
        QFile::setPermissions(dir.filePath("dbs/main.fdb"), QFile::ReadOwner | QFile::WriteOwner);
        QString started_at;
        // The hook stands in for the file dialog and records the folder it was asked to start
        // from.
        dialog.choose_database_file = [&](const QString& start) {
            started_at = start;
            return dir.filePath("dbs/main.fdb");
        };
        dialog.browse->click();
        QCOMPARE(started_at, dir.path() + "/");
        QCOMPARE(dialog.location->text(), dir.filePath("dbs/main.fdb"));
        // The dialog reads the ERP's lists again from the newly chosen file.
        QVERIFY(dialog.documents[0].row->count() > 1);  // the lists read from the file chosen
        // An empty string means the choice was cancelled, and the location must stay unchanged.
        dialog.choose_database_file = [](const QString&) { return QString(); };  // the file dialog cancelled
        dialog.browse->click();
        QCOMPARE(dialog.location->text(), dir.filePath("dbs/main.fdb"));
    }

    // One control a key; each Alt key answers on the Greek and the Latin layout
    // alike; Tab goes row by row.
    void keysWorkOnEitherLayoutAndTabGoesRowByRow()
    {
        QTemporaryDir dir;
        ConnectionDialog dialog(folder(dir), QString());
        // key_of drops escaped "&&" first, then takes the character after the first remaining '&'
        // in upper case. It returns a null QChar when there is none or '&' is last. For example,
        // "Κ&λειδί:" gives Λ.
        auto key_of = [](QString text) {
            text.replace("&&", "");
            const qsizetype at = text.indexOf('&');
            return at < 0 || at + 1 >= text.size() ? QChar() : text.at(at + 1).toUpper();
        };
        QSet<QChar> keys;
        QStringList texts;
        for (const QAbstractButton* b : dialog.findChildren<QAbstractButton*>())
            texts << b->text();
        for (const QLabel* l : dialog.findChildren<QLabel*>())
            texts << l->text();
        for (const QString& text : texts)
            if (const QChar key = key_of(text); !key.isNull()) {
                // The same mnemonic on two controls would make one of them unreachable, so a
                // repeated key fails here.
                QVERIFY2(!keys.contains(key), qPrintable(text));
                keys.insert(key);
            }

        // Alt shortcuts reach only an active window, so the dialog must be shown and activated
        // first.
        dialog.show();
        QApplication::setActiveWindow(&dialog);
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        struct Press {
            int key;  // Qt's key: a Latin capital, or a Greek one by its code
            QLineEdit* field;
        };
        // Each field is pressed twice, once by its Greek capital and once by the Latin key at the
        // same keyboard position. For example, 0x0398 (Θ) and U both focus location.
        const Press presses[] = {
            {0x039A, dialog.password}, {Qt::Key_K, dialog.password},  // "&Κωδικός:"
            {0x0398, dialog.location}, {Qt::Key_U, dialog.location},  // "&Θέση:", Θ on the U key
            {0x039B, dialog.key},      {Qt::Key_L, dialog.key},       // "Κ&λειδί:"
            {0x0399, dialog.base},     {Qt::Key_I, dialog.base},      // "Δ&ιεύθυνση:"
        };
        for (const Press& p : presses) {
            // Focus starts on user each time, so landing on the target field proves the shortcut
            // moved it there.
            dialog.user->setFocus();
            // The event carries both a key code and its lower-case character, so the field staying
            // empty shows the character was not typed into it.
            QTest::sendKeyEvent(QTest::Click, QApplication::focusWidget(), Qt::Key(p.key), QString(QChar(p.key).toLower()),
                                Qt::AltModifier);
            QVERIFY2(p.field->hasFocus(), qPrintable(QString::number(p.key, 16)));
            QVERIFY(p.field->text().isEmpty());  // nothing typed into it
        }

        dialog.location->setFocus();
        QStringList visited;
        // Eight Tab presses record the object names in turn: the database row first, then the shop
        // row.
        for (int i = 0; i < 8; ++i) {
            visited << QApplication::focusWidget()->objectName();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        QCOMPARE(visited, (QStringList{"db_location", "db_browse", "db_username", "db_password", "db_test",
                                       "shop_base", "shop_fill", "shop_key"}));
    }

    void eachTestSaysWhatHappened()
    {
        QTemporaryDir dir;
        QDir().mkpath(dir.filePath("dbs"));
        QVERIFY(QFile::copy(test::demo_database(), dir.filePath("dbs/main.fdb")));
        ConnectionDialog dialog(folder(dir), QString());

        dialog.location->setText("dbs/main.fdb");  // the program folder's
        dialog.user->setText("SYSDBA");
        QString said = dialog.test_database();
        QVERIFY2(said.startsWith("Η σύνδεση πέτυχε"), qPrintable(said));
        QCOMPARE(dialog.database_result->text(), said);

        dialog.location->setText(dir.filePath("dbs/none.fdb"));
        said = dialog.test_database();
        QVERIFY2(said.contains("Δεν βρέθηκε το αρχείο της βάσης δεδομένων"), qPrintable(said));
        QVERIFY2(said.contains("none.fdb"), qPrintable(said));

        // Port 99999 is out of range, and the message must name 65535, the largest valid port.
        dialog.location->setText("srv/99999:/db.fdb");
        said = dialog.test_database();
        QVERIFY2(said.contains("65535"), qPrintable(said));

        // The shop is held in a unique_ptr so it can be destroyed partway through the test.
        auto running = std::make_unique<test::ShopProcess>();
        test::ShopProcess& shop = *running;
        shop.put("orders.txt", QStringList{"ID;ΠΕΛΑΤΗΣ;ΜΕΤΑΦΟΡΙΚΑ;ΑΝΤΙΚΑΤΑΒΟΛΗ;ΕΚΠΤΩΣΗ;ΗΜΕΡΟΜΗΝΙΑ;ΣΧΟΛΙΟ;ΧΡΗΣΤΗΣ;VOUCHER;ΚΑΤΑΣΤΑΣΗ;ΠΑΡΑΛΗΠΤΗΣ",
                                           "5001;C0001;0;0;0;2026-12-01 10:00:00;;;;;",
                                           "5002;C0002;0;0;0;2026-12-01 10:00:00;;;;;"}
                                   .join("\r\n"));
        // The rules serve orders.txt from the file put above and answer 404 for missing.txt.
        shop.rules({"/orders.txt file=orders.txt", "/missing.txt status=404"});
        dialog.orderlist->setText(shop.url("/orders.txt"));
        said = dialog.test_shop();
        // The count is 2, the data lines after the header.
        QCOMPARE(said, QString("Η σύνδεση πέτυχε: 2 παραγγελίες στη λίστα."));
        dialog.orderlist->setText(shop.url("/missing.txt"));
        said = dialog.test_shop();
        QVERIFY2(said.contains("HTTP 404"), qPrintable(said));

        // https to a shop that speaks plain http: said so, with the way out.
        dialog.orderlist->setText(QString(shop.url("/orders.txt")).replace("http://", "https://"));
        said = dialog.test_shop();
        QVERIFY2(said.startsWith("Η ασφαλής σύνδεση (https) με το κατάστημα απέτυχε") && said.contains("http://."),
                 qPrintable(said));
        QVERIFY(dialog.shop_result->toolTip().startsWith("Λεπτομέρειες: "));

        const QString stopped = shop.url("/orders.txt");
        // Destroying the ShopProcess stops the shop, so its former address refuses connections.
        running.reset();  // the shop is gone: nobody answers on its port
        dialog.orderlist->setText(stopped);
        said = dialog.test_shop();
        QVERIFY2(said.startsWith("Το κατάστημα δεν δέχεται συνδέσεις"), qPrintable(said));
        QCOMPARE(dialog.shop_result->text(), said);
    }
};

QTEST_MAIN(ConnectionDialogTest)
#include "connection_dialog_test.moc"
