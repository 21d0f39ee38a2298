// The main window's logic, offscreen: settings in and out of the controls, the
// interval control, the timer rule, closing and "Exit", the first activation,
// "Sync now" against the test shop and an embedded database, and the error
// report that keeps the program running.

#include <QApplication>
#include <QDialog>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <memory>

#include "app/connector_settings.h"
#include "app/ui/gui_notifier.h"
#include "app/ui/main_window.h"
#include "app/ui/spin_edit.h"
#include "bridge/bridge_eidwn.h"
#include "bridge/shop_passes.h"
#include "calc/calculations.h"
#include "common/ini_file.h"
#include "data/fb/fb.h"
#include "data/schema.h"
#include "data/tdbs.h"
#include "shop_process.h"

using namespace qb;

namespace {

const QStringList file_order = {
    "document_text1", "document_text2", "document_id1",  "document_id2",  "shipping_text1",
    "shipping_text2", "shipping_id1",   "shipping_id2",  "customers_id",  "docs_time",
    "payment_id1",    "payment_id2",    "payment_id3",   "payment_id4",   "payment_text1",
    "payment_text2",  "payment_text3",  "payment_text4", "empty_shipping", "modify_old",
};

// The keys of the file in the order they stand. A key that was not in the file
// is written directly below the section header, so a file filled key by key
// lists them in the reverse order of writing.
QStringList keys_in(const QString& file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QStringList keys;
    for (const QString& line : QString::fromUtf8(f.readAll()).split(QRegularExpression("[\r\n]+"), Qt::SkipEmptyParts))
        if (line.contains('='))
            keys << line.section('=', 0, 0).remove(QChar(0xFEFF)).trimmed();
    return keys;
}

QStringList reversed(QStringList list)
{
    std::reverse(list.begin(), list.end());
    return list;
}

}  // namespace

class MainWindowTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> home, appdata;
    std::unique_ptr<test::ShopProcess> shop;
    GuiNotifier notifier;
    std::unique_ptr<Tdbs> dbs;
    std::unique_ptr<Calculations> calc;
    std::unique_ptr<Tbridge_eidwn> bridge;
    std::unique_ptr<Tquillbay> window;
    int bridge_showings = 0;

    QString ini() const { return home->filePath("quillbay.ini"); }

    // The program's start-up, up to the first activation.
    void start()
    {
        StartOptions options;
        options.home = home->path();
        options.user = "john";
        options.notifier = &notifier;
        window = std::make_unique<Tquillbay>(false);
        QVERIFY(!window->already_running());
        dbs = std::make_unique<Tdbs>(options);
        calc = std::make_unique<Calculations>(*dbs);
        dbs->DataModuleCreate();
        bridge = std::make_unique<Tbridge_eidwn>(*dbs);
        bridge->wait_round_ms = 20;
        attach_shop_passes(*bridge, *dbs, *calc);
        bridge->FormCreate();
        window->show_bridge_once = [this] {
            ++bridge_showings;
            bridge->FormActivate();
            while (bridge->close_timer_active())
                QApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
        };
        window->attach(*dbs, *calc, *bridge, notifier);
    }

private slots:
    void init()
    {
        home = std::make_unique<QTemporaryDir>();
        appdata = std::make_unique<QTemporaryDir>();
        qputenv("APPDATA", appdata->path().toUtf8());
        shop = std::make_unique<test::ShopProcess>();
        QDir().mkpath(home->filePath("dbs"));
        fb::ConnectParams params;
        params.path = home->filePath("dbs/main.fdb");
        create_erp_database(params, true).detach();
        IniValue(home->filePath("bridge.ini"), "Bridge", "orderlist", shop->url("/orders.txt"), save);
        IniValue(home->filePath("bridge.ini"), "Bridge", "selectedorder", shop->url("/lines.txt"), save);
        IniValue(home->filePath("bridge.ini"), "Bridge", "confirmorder", shop->url("/confirm.php?order="), save);
        IniValue(home->filePath("bridge.ini"), "Bridge", "dirtype", "1", save);
        notifier.quiet = true;
        notifier.said.clear();
        bridge_showings = 0;
    }
    void cleanup()
    {
        window.reset();
        bridge.reset();
        calc.reset();
        dbs.reset();
        shop.reset();
        home.reset();
    }

    void firstStartWritesEveryKeyAndLoadsTheDefaults()
    {
        start();
        window->FormActivate();
        QCOMPARE(keys_in(ini()), reversed(file_order));
        QCOMPARE(window->docs_time->text(), QString("0"));
        QVERIFY(!window->timer()->isActive());
        QVERIFY(window->empty_shipping->isChecked());
        QVERIFY(!window->modify_old->isChecked());
    }

    void loadingFillsTheControlsAndAppliesTheTimerRule_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("timer_on");
        QTest::addColumn<int>("interval");
        QTest::addColumn<bool>("empty_shipping");
        QTest::newRow("120 seconds") << "[General]\ndocs_time=120\n" << true << 120000 << true;
        QTest::newRow("empty interval counts as 30") << "[General]\ndocs_time=\n" << true << 30000 << true;
        QTest::newRow("a word counts as 30") << "[General]\ndocs_time=often\n" << true << 30000 << true;
        QTest::newRow("negative is off") << "[General]\ndocs_time=-5\n" << false << -5000 << true;
        QTest::newRow("true in words") << "[General]\nempty_shipping=TRUE\ndocs_time=0\n" << false << 0 << true;
        QTest::newRow("key in capitals, 0") << "[General]\nEMPTY_SHIPPING=0\n" << false << 0 << false;
    }
    void loadingFillsTheControlsAndAppliesTheTimerRule()
    {
        QFETCH(QString, file);
        QFETCH(bool, timer_on);
        QFETCH(int, interval);
        QFETCH(bool, empty_shipping);
        QFile f(ini());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(("[General]\npayment_text3=ΚΑΡΤΑ\npayment_id3=4\n" + file.mid(10)).toUtf8());
        f.close();
        start();
        window->FormActivate();
        QCOMPARE(window->payment_text[2]->text(), QString("ΚΑΡΤΑ"));
        QCOMPARE(window->payment_id[2]->text(), QString("4"));
        QCOMPARE(window->timer()->isActive(), timer_on);
        if (timer_on)
            QCOMPARE(window->timer()->interval(), interval);
        QCOMPARE(window->empty_shipping->isChecked(), empty_shipping);
        QCOMPARE(bridge_showings, 1);
    }

    void savingWritesEveryControlInOrder()
    {
        start();
        window->FormActivate();
        QFile::remove(ini());
        window->document_text1->setText("ΑΠΟΔΕΙΞΗ");
        window->payment_id[3]->setText("7");
        window->docs_time->setText("45");
        window->modify_old->setChecked(true);
        window->empty_shipping->setChecked(false);
        window->BitBtn3Click();
        QCOMPARE(keys_in(ini()), reversed(file_order));
        QCOMPARE(IniValue(ini(), "General", "document_text1", "", restore), QString("ΑΠΟΔΕΙΞΗ"));
        QCOMPARE(IniValue(ini(), "General", "payment_id4", "", restore), QString("7"));
        QCOMPARE(IniValue(ini(), "General", "docs_time", "", restore), QString("45"));
        QCOMPARE(IniValue(ini(), "General", "modify_old", "", restore), QString("1"));
        QCOMPARE(IniValue(ini(), "General", "empty_shipping", "", restore), QString("0"));
        QVERIFY(notifier.said.isEmpty());  // saving says nothing
    }

    void theIntervalControlClampsOnLeavingAndSteps_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("after_leaving");
        QTest::addColumn<QString>("after_step_up");
        QTest::newRow("below") << "10" << "30" << "31";
        QTest::newRow("above") << "5000" << "1800" << "1800";
        QTest::newRow("inside") << "600" << "600" << "601";
        QTest::newRow("a word stays") << "often" << "often" << "31";
    }
    void theIntervalControlClampsOnLeavingAndSteps()
    {
        QFETCH(QString, typed);
        QFETCH(QString, after_leaving);
        QFETCH(QString, after_step_up);
        start();
        window->FormActivate();
        window->show();
        window->docs_time->setFocus();
        window->docs_time->setText(typed);
        window->customers_id->setFocus();  // focus leaves
        QApplication::processEvents();
        QFocusEvent out(QEvent::FocusOut);
        QApplication::sendEvent(window->docs_time, &out);
        QCOMPARE(window->docs_time->text(), after_leaving);
        window->docs_time->stepBy(1);
        QCOMPARE(window->docs_time->text(), after_step_up);
        QVERIFY(window->timer()->isActive());  // every change applies the rule
        QCOMPARE(window->timer()->interval(), window->docs_time->value() * 1000);
    }

    void closeHidesAndExitEnds()
    {
        start();
        window->FormActivate();
        window->show();
        QVERIFY(!window->close());   // refused: the program stays in the tray
        QVERIFY(window->isMinimized() || !window->isVisible());
        QVERIFY(!window->closing());
        window->N5Click();
        QVERIFY(window->isVisible());
        QVERIFY(!window->isMinimized());
        window->N4Click();
        QVERIFY(window->closing());
        QVERIFY(!window->isVisible());
    }

    // The second after the first showing puts the window away, but never from
    // under an open dialog of its own: it waits for the dialog to go.
    void putAwayWaitsForAnOpenDialog()
    {
        start();
        window->show();
        QDialog dialog(window.get());
        dialog.setModal(true);
        dialog.show();
        QTest::qWait(1300);
        QVERIFY(window->isVisible() && !window->isMinimized());
        QVERIFY(window->findChild<QTimer*>("minimize_timer")->isActive());
        dialog.close();
        QTRY_VERIFY_WITH_TIMEOUT(window->isMinimized() || !window->isVisible(), 3000);
    }

    void theFirstActivationRunsOnce()
    {
        start();
        for (int i = 0; i < 4; ++i)
            window->FormActivate();
        QVERIFY(window->activationCount >= 4);
        QCOMPARE(bridge_showings, 1);
        // An edited, unsaved control is not overwritten by a later activation.
        window->document_text1->setText("edited");
        window->FormActivate();
        QCOMPARE(window->document_text1->text(), QString("edited"));
    }

    void syncNowImportsTheShopsOrdersAndMovesTheProgressBar()
    {
        shop->rules({"/orders.txt orders=orders.txt", "/confirm.php* confirm=order"});
        shop->put("orders.txt", QStringList{
            "ID;ΠΕΛΑΤΗΣ;ΜΕΤΑΦΟΡΙΚΑ;ΑΝΤΙΚΑΤΑΒΟΛΗ;ΕΚΠΤΩΣΗ;ΗΜΕΡΟΜΗΝΙΑ;ΣΧΟΛΙΟ;ΧΡΗΣΤΗΣ;VOUCHER;ΚΑΤΑΣΤΑΣΗ;ΠΑΡΑΛΗΠΤΗΣ",
            "7001;C0001;0;0;0;2026-12-01 10:00:00;ΤΙΜΟΛΟΓΙΟ;;;;",
            "7002;C0002;0;0;0;2026-12-02 10:00:00;ΤΙΜΟΛΟΓΙΟ;;;;",
        }.join("\r\n"));
        shop->put("lines.txt", QStringList{
            "ΚΩΔΙΚΟΣ;ΠΕΡΙΓΡΑΦΗ1;ΠΕΡΙΓΡΑΦΗ2;ΠΕΡΙΓΡΑΦΗ3;ΠΟΣΟΤΗΤΑ;ΜΟΝΑΔΑ;ΤΙΜΗ;ΦΠΑ;ΕΚΠΤΩΣΗ;ΑΠΟ;ΕΩΣ;ΘΕΣΗ;ΠΑΡΑΓΓΕΛΙΑ",
            "EL-001;Ελαιόλαδο;;;2;;12,40;24;0;;;;7001",
            "ME-045;Μέλι;;;1;;9,80;13;0;;;;7002",
        }.join("\r\n"));
        IniValue(ini(), "General", "document_text1", "ΤΙΜΟΛΟΓΙΟ", save);
        start();
        window->FormActivate();
        window->document_id1->setText("2");  // unsaved: the cycle reads the control
        QList<int> positions;
        connect(window->pb, &QProgressBar::valueChanged, this, [&](int v) { positions << v; });
        QVERIFY(!window->animating());
        bool animated = false;
        QTimer probe;
        connect(&probe, &QTimer::timeout, this, [&] { animated = animated || window->animating(); });
        probe.start(5);
        window->BitBtn1Click();
        const CycleReport& report = window->last_report();
        QVERIFY2(report.failed.isEmpty(), qPrintable(report.failed.value(0).error));
        QVERIFY2(report.fatal.isEmpty(), qPrintable(report.fatal));
        QCOMPARE(report.listed, 2);
        QCOMPARE(report.imported, 2);
        QVERIFY(positions.contains(1));
        QVERIFY(positions.contains(2));
        QCOMPARE(window->pb->value(), 0);  // back to the start after the cycle
        QVERIFY(animated);
        QVERIFY(!window->animating());
        QVERIFY(window->tray_tooltip().contains("2 imported"));
        int type2 = 0;
        dbs->EDatabase().with_transaction([&](fb::Transaction& tr) {
            type2 = fb::query_rows(tr, "select count(*) from \"pvlhseis\" where \"Parastatiko\" = 2 and \"Sxetika\" like '^700%'")[0][0].toInt();
        });
        QCOMPARE(type2, 2);
    }

    void aClickDuringACycleDoesNothingAndExitWaitsForIt()
    {
        shop->rules({"/orders.txt delay=400 orders=orders.txt"});
        shop->put("orders.txt", QString("ID;ΠΕΛΑΤΗΣ\r\n"));
        start();
        window->FormActivate();
        int nested = 0;
        QTimer::singleShot(100, this, [&] {
            QVERIFY(window->cycle_running());
            window->BitBtn1Click();   // ignored: a cycle runs
            window->docs_timerTimer();
            ++nested;
            window->N4Click();        // waits for the cycle
            QVERIFY(!window->closing());
        });
        window->BitBtn1Click();
        QCOMPARE(nested, 1);
        QVERIFY(window->closing());   // ended right after the cycle
    }

    void aConversionErrorIsReportedAndTheProgramGoesOn()
    {
        QFile f(ini());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[General]\ndocument_text1=ΑΠΟΔΕΙΞΗ\nempty_shipping=maybe\n");
        f.close();
        start();
        window->FormActivate();
        QCOMPARE(notifier.said.size(), 1);
        QVERIFY(notifier.said.first().contains("maybe"));
        QCOMPARE(bridge_showings, 0);  // the rest of the first activation is skipped
        QCOMPARE(window->document_text1->text(), QString("ΑΠΟΔΕΙΞΗ"));
        QVERIFY(!window->closing());
        // The log has it too.
        bool logged = false;
        for (const QString& line : dbs->LogDisk.lines())
            logged = logged || (line.contains("EConvertError") && line.contains("maybe"));
        QVERIFY(logged);
    }
};

QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
