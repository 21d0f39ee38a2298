// The main window's logic, offscreen: settings in and out of the controls, the
// interval control, the timer rule, closing and "Exit", the first activation,
// "Sync now" against the test shop and an embedded database, and the error
// report that keeps the program running.

#include <QApplication>
#include <QAction>
#include <QDialog>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeWidget>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QRegularExpression>
#include <QSystemTrayIcon>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <memory>

#include "app/connector.h"
#include "app/connector_settings.h"
#include "app/ui/connection_dialog.h"
#include "app/ui/gui_notifier.h"
#include "app/ui/history_window.h"
#include "app/ui/main_window.h"
#include "app/ui/spin_edit.h"
#include "app/ui/translation.h"
#include "bridge/shop_exchange.h"
#include "common/ini_file.h"
#include "data/fb/fb.h"
#include "data/data_module.h"
#include "support/program_folder.h"
#include "support/shop_process.h"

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
    std::unique_ptr<Connector> connector;
    DataModule* dbs = nullptr;
    std::unique_ptr<MainWindow> window;
    int bridge_showings = 0;

    QString ini() const { return home->filePath("quillbay.ini"); }

    // The program's start-up, up to the first activation.
    void start()
    {
        StartOptions options;
        options.home = home->path();
        options.user = "john";
        options.notifier = &notifier;
        window = std::make_unique<MainWindow>(false);
        QVERIFY(!window->already_running());
        connector = std::make_unique<Connector>(options);
        connector->open();
        dbs = &connector->data();
        connector->exchange().set_wait_round_ms(20);
        window->show_bridge_once = [this] { ++bridge_showings; };
        window->attach(*connector, notifier);
    }

private slots:
    void init()
    {
        home = std::make_unique<QTemporaryDir>();
        appdata = std::make_unique<QTemporaryDir>();
        qputenv("APPDATA", appdata->path().toUtf8());
        shop = std::make_unique<test::ShopProcess>();
        QDir().mkpath(home->filePath("dbs"));
        QVERIFY(QFile::copy(test::demo_database(), home->filePath("dbs/main.fdb")));
        IniValue(home->filePath("bridge.ini"), "Bridge", "orderlist", shop->url("/orders.txt"), IniMode::write);
        IniValue(home->filePath("bridge.ini"), "Bridge", "selectedorder", shop->url("/lines.txt"), IniMode::write);
        IniValue(home->filePath("bridge.ini"), "Bridge", "confirmorder", shop->url("/confirm.php?order="), IniMode::write);
        IniValue(home->filePath("bridge.ini"), "Bridge", "dirtype", "1", IniMode::write);
        notifier.quiet = true;
        notifier.said.clear();
        bridge_showings = 0;
    }
    void cleanup()
    {
        remove_translation();
        window.reset();
        connector.reset();
        shop.reset();
        home.reset();
    }

    // Nothing silent: no shop page, a shop that does not answer, each is said
    // in the status line and the tooltip; a good cycle clears it.
    void aCycleThatCannotWorkSaysWhy()
    {
        QFile::remove(home->filePath("bridge.ini"));
        start();
        window->first_activation();
        QCOMPARE(window->trouble(), QString("Δεν έχει οριστεί σελίδα του καταστήματος"));
        QVERIFY(window->connection_dialog() && window->connection_dialog()->isVisible());
        QVERIFY(window->tray_tooltip().contains(window->trouble()));
        window->connection_dialog()->close();

        // Filled in through the dialog: the pages count at once.
        IniValue(home->filePath("bridge.ini"), "Bridge", "orderlist", "http://127.0.0.1:1/orders.txt", IniMode::write);
        window->open_connection_dialog();
        window->connection_dialog()->accept();
        QVERIFY2(connector->shop_configured(), qPrintable(notifier.said.join("\n")));
        QCOMPARE(window->trouble(), QString());
        connector->exchange().set_wait_round_ms(5);
        window->sync_now();
        // Why in the window's words, by the time it was said; what the engine recorded under "Λεπτομέρειες".
        QVERIFY2(window->trouble().startsWith("Το κατάστημα δεν δέχεται συνδέσεις"), qPrintable(window->trouble()));
        const QString tip = window->status_line->toolTip();
        QVERIFY2(QRegularExpression("^\\d\\d:\\d\\d Το κατάστημα δεν δέχεται συνδέσεις").match(tip).hasMatch(), qPrintable(tip));
        QVERIFY2(tip.contains("\nΛεπτομέρειες: ") && tip.contains("127.0.0.1 port 1"), qPrintable(tip));

        shop->put("orders.txt", QByteArray());
        shop->rules({"/orders.txt file=orders.txt"});
        IniValue(home->filePath("bridge.ini"), "Bridge", "orderlist", shop->url("/orders.txt"), IniMode::write);
        window->open_connection_dialog();
        window->connection_dialog()->accept();
        window->sync_now();
        QCOMPARE(window->trouble(), QString());
        QVERIFY2(window->status_line->text().startsWith("Συγχρονισμός"), qPrintable(window->status_line->text()));
    }

    void firstStartWritesEveryKeyAndLoadsTheDefaults()
    {
        start();
        window->first_activation();
        QCOMPARE(keys_in(ini()), reversed(file_order));
        QCOMPARE(window->docs_time->text(), QString("ανενεργός"));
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
        window->first_activation();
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
        window->first_activation();
        QFile::remove(ini());
        window->document_text1->setText("ΑΠΟΔΕΙΞΗ");
        window->payment_id[3]->setText("7");
        window->docs_time->setText("45");
        window->modify_old->setChecked(true);
        window->empty_shipping->setChecked(false);
        window->save_settings();
        QCOMPARE(keys_in(ini()), reversed(file_order));
        QCOMPARE(IniValue(ini(), "General", "document_text1", "", IniMode::read), QString("ΑΠΟΔΕΙΞΗ"));
        QCOMPARE(IniValue(ini(), "General", "payment_id4", "", IniMode::read), QString("7"));
        QCOMPARE(IniValue(ini(), "General", "docs_time", "", IniMode::read), QString("45"));
        QCOMPARE(IniValue(ini(), "General", "modify_old", "", IniMode::read), QString("1"));
        QCOMPARE(IniValue(ini(), "General", "empty_shipping", "", IniMode::read), QString("0"));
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
        // Off stays off whatever the focus does; its arrow up is the least interval.
        QTest::newRow("off") << "0" << "ανενεργός" << "30";
    }
    // Keys that make no number are refused; off reads "Sync: off" without "seconds".
    void theIntervalTakesDigitsAndSaysWhenOff()
    {
        start();
        window->first_activation();
        window->show();
        window->docs_time->setText("60");
        window->docs_time->setFocus();
        window->docs_time->selectAll();
        QTest::keyClicks(window->docs_time, "1a2-b");
        QCOMPARE(window->docs_time->text(), QString("12"));
        QCOMPARE(window->interval_label->text(), QString("Sync every"));
        QVERIFY(window->seconds_label->isVisible());
        window->docs_time->setText("0");
        QCOMPARE(window->interval_label->text(), QString("Sync:"));
        QVERIFY(!window->seconds_label->isVisible());
    }
    void theIntervalControlClampsOnLeavingAndSteps()
    {
        QFETCH(QString, typed);
        QFETCH(QString, after_leaving);
        QFETCH(QString, after_step_up);
        start();
        window->first_activation();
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
        window->docs_time->stepBy(-5000);  // down past the least: off
        QCOMPARE(window->docs_time->text(), QString("ανενεργός"));
        QVERIFY(!window->timer()->isActive());
    }

    // Edits not saved are asked about once, when the window goes out of sight
    // and on Exit: kept, they are written; dropped, the controls show the file again.
    void unsavedEditsAreAskedAboutOnce()
    {
        start();
        window->first_activation();
        window->show();
        QVERIFY(!window->unsaved_edits());
        window->document_text1->setText("ΑΠΟΔΕΙΞΗ ΛΙΑΝΙΚΗΣ");
        QVERIFY(window->unsaved_edits());
        notifier.scripted_answer = 1;  // yes
        window->close();
        QCOMPARE(notifier.said.filter("δεν έχουν αποθηκευτεί").size(), 1);
        QCOMPARE(IniValue(ini(), "General", "document_text1", "", IniMode::read), QString("ΑΠΟΔΕΙΞΗ ΛΙΑΝΙΚΗΣ"));
        QVERIFY(!window->unsaved_edits());

        window->show();
        window->document_text1->setText("ΤΙΜΟΛΟΓΙΟ");
        window->docs_time->setText("60");
        notifier.scripted_answer = -1;  // no
        window->exit_program();
        QCOMPARE(notifier.said.filter("δεν έχουν αποθηκευτεί").size(), 2);  // once more, for the new edit only
        QCOMPARE(IniValue(ini(), "General", "document_text1", "", IniMode::read), QString("ΑΠΟΔΕΙΞΗ ΛΙΑΝΙΚΗΣ"));
        QCOMPARE(window->document_text1->text(), QString("ΑΠΟΔΕΙΞΗ ΛΙΑΝΙΚΗΣ"));
        QVERIFY(!window->timer()->isActive());  // the interval shown again is the file's: off
        notifier.scripted_answer = 0;
    }

    // Enter in a setting saves it; on a button it presses the button; Tab walks
    // the rows top to bottom, then the buttons.
    void enterAndTabWorkAsOnAForm()
    {
        start();
        window->first_activation();
        window->show();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        window->document_text1->setFocus();
        window->document_text1->setText("ΑΠΟΔΕΙΞΗ ΛΙΑΝΙΚΗΣ");
        QTest::keyClick(window->document_text1, Qt::Key_Return);
        QCOMPARE(IniValue(ini(), "General", "document_text1", "", IniMode::read), QString("ΑΠΟΔΕΙΞΗ ΛΙΑΝΙΚΗΣ"));
        QVERIFY(!window->unsaved_edits());

        QSignalSpy pressed(window->history_button, &QPushButton::clicked);
        window->history_button->setFocus();
        QTest::keyClick(window->history_button, Qt::Key_Enter);
        QCOMPARE(pressed.size(), 1);
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w != window.get() && w->isVisible())
                w->close();

        window->customers_id->setFocus();
        QStringList walked{window->customers_id->objectName()};
        for (int i = 0; i < 21; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            walked << QApplication::focusWidget()->objectName();
        }
        const QStringList rows = {"customers_id",   "BitBtn3",        "payment_text1", "payment_id1",   "payment_text2",
                                  "payment_id2",    "payment_text3",  "payment_id3",   "payment_text4", "payment_id4",
                                  "document_text1", "document_id1",   "document_text2", "document_id2",  "shipping_text1",
                                  "shipping_id1",   "shipping_text2", "shipping_id2",  "docs_time",     "empty_shipping",
                                  "modify_old",     "BitBtn1"};
        QCOMPARE(walked, rows);
    }

    // Alt and a letter reach every button and menu entry, each letter once in
    // its window or menu; the menu shows no shortcut that does not work. So in
    // the code's texts and in each language the windows speak.
    void everyButtonAndMenuEntryHasItsOwnAltKey_data()
    {
        QTest::addColumn<bool>("translated");
        QTest::addColumn<QLocale>("locale");
        QTest::newRow("as the code has them") << false << QLocale();
        QTest::newRow("Greek desktop") << true << QLocale(QLocale::Greek, QLocale::Greece);
        QTest::newRow("English desktop") << true << QLocale(QLocale::English, QLocale::UnitedStates);
    }
    void everyButtonAndMenuEntryHasItsOwnAltKey()
    {
        QFETCH(bool, translated);
        QFETCH(QLocale, locale);
        if (translated)
            QVERIFY(install_translation(locale));
        start();
        auto letter = [](const QString& text) {
            const qsizetype at = text.indexOf(QLatin1Char('&'));
            return at >= 0 && at + 1 < text.size() ? text.at(at + 1).toLower() : QChar();
        };
        QSet<QChar> buttons;
        for (QPushButton* b : {window->sync_button, window->orders_button, window->history_button, window->connection_button}) {
            const QChar key = letter(b->text());
            QVERIFY2(!key.isNull(), qPrintable(b->text()));
            QVERIFY2(!buttons.contains(key), qPrintable(b->text()));
            buttons.insert(key);
        }
        QSet<QChar> entries;
        for (QAction* a : window->tray_menu->actions()) {
            const QChar key = letter(a->text());
            QVERIFY2(!key.isNull(), qPrintable(a->text()));
            QVERIFY2(!entries.contains(key), qPrintable(a->text()));
            entries.insert(key);
            QVERIFY2(a->shortcut().isEmpty(), qPrintable(a->text()));
        }
    }

    // Off (0), as the file holds it, survives the focus passing through the
    // control; nothing but an edit starts the timer, and Save writes 0 back.
    void offStaysOffWhenTheFocusPassesThrough()
    {
        start();
        window->first_activation();
        window->show();
        QCOMPARE(window->docs_time->text(), QString("ανενεργός"));
        for (int i = 0; i < 3; ++i) {
            window->docs_time->setFocus();
            QApplication::processEvents();
            window->customers_id->setFocus();
            QApplication::processEvents();
            QFocusEvent out(QEvent::FocusOut);
            QApplication::sendEvent(window->docs_time, &out);
        }
        QCOMPARE(window->docs_time->text(), QString("ανενεργός"));
        QVERIFY(!window->timer()->isActive());
        window->save_settings();
        QCOMPARE(IniValue(ini(), "General", "docs_time", "", IniMode::read), QString("0"));
    }

    void closeHidesAndExitEnds()
    {
        start();
        window->first_activation();
        window->show();
        QVERIFY(!window->close());   // refused: the program stays in the tray
        QVERIFY(window->isMinimized() || !window->isVisible());
        QVERIFY(!window->closing());
        window->show_window();
        QVERIFY(window->isVisible());
        QVERIFY(!window->isMinimized());
        window->exit_program();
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
        QTimer* put_away = window->findChild<QTimer*>("minimize_timer");
        QSignalSpy fired(put_away, &QTimer::timeout);
        QVERIFY(fired.wait(3000));
        QVERIFY(window->isVisible() && !window->isMinimized());
        QVERIFY(put_away->isActive());  // tries again later
        dialog.close();
        QTRY_VERIFY_WITH_TIMEOUT(window->isMinimized() || !window->isVisible(), 3000);
    }

    // A second start shows the running program's window, wherever it was put away.
    void aSecondCopyShowsTheRunningWindow()
    {
        start();
        window->first_activation();
        window->show();
        window->exit_program();  // hidden as "Exit" leaves it, the program still runs
        QVERIFY(!window->isVisible());
        MainWindow second(false);
        QVERIFY(second.already_running());
        QTRY_VERIFY_WITH_TIMEOUT(window->isVisible(), 5000);
    }

    // Set up at this start (the connection dialog saved): the window stays up
    // past the second that puts it away, saying what to do next.
    void aNewSetupKeepsTheWindowUpWithTheNextStep()
    {
        start();
        window->setting_up = true;
        window->show();
        window->first_activation();
        QTest::qWait(1500);
        QVERIFY(window->isVisible() && !window->isMinimized());
        QVERIFY2(window->status_line->toolTip().contains("Sync now"), qPrintable(window->status_line->toolTip()));
        window->docs_time->setText("0");
        window->open_connection_dialog();
        window->connection_dialog()->accept();
        QVERIFY2(window->status_line->toolTip().startsWith("Έτοιμο. Πατήστε «Sync now»"),
                 qPrintable(window->status_line->toolTip()));
        window->close();  // the operator puts it away: from now on as always
        QVERIFY(!window->setting_up);
    }

    // While the engine waits (a page loading), the status line says for what; after, what it said before.
    void aWaitShowsOnTheStatusLineWhileItLasts()
    {
        start();
        window->first_activation();
        window->show_activity(QString());  // nothing to restore: no change
        const QString before = window->status_line->toolTip();
        window->show_activity("Λήψη παραγγελιών από το διαδίκτυο");
        QCOMPARE(window->status_line->toolTip(), QString("Λήψη παραγγελιών από το διαδίκτυο…"));
        window->show_activity("Λήψη γραμμών παραγγελίας");
        // A page of customers says how far it is, in the tray's tooltip too.
        window->show_activity("Λήψη πελατών από το διαδίκτυο", 3200, 10000);
        QCOMPARE(window->status_line->toolTip(), QString("Λήψη πελατών από το διαδίκτυο… 3200 από 10000"));
        QVERIFY(window->tray_icon()->toolTip().endsWith("\nΛήψη πελατών από το διαδίκτυο… 3200 από 10000"));
        window->show_activity(QString());
        QCOMPARE(window->status_line->toolTip(), before);
        QVERIFY(!window->tray_icon()->toolTip().contains("3200"));
    }

    void theFirstActivationRunsOnce()
    {
        start();
        for (int i = 0; i < 4; ++i)
            window->first_activation();
        QVERIFY(window->activation_count >= 4);
        QCOMPARE(bridge_showings, 1);
        // An edited, unsaved control is not overwritten by a later activation.
        window->document_text1->setText("edited");
        window->first_activation();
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
        IniValue(ini(), "General", "document_text1", "ΤΙΜΟΛΟΓΙΟ", IniMode::write);
        start();
        window->first_activation();
        window->document_id1->setText("2");  // unsaved: the cycle reads the control
        QList<int> positions;
        connect(window->findChild<QProgressBar*>("pb"), &QProgressBar::valueChanged, this, [&](int v) { positions << v; });
        QVERIFY(!window->animating());
        bool animated = false;
        QTimer probe;
        connect(&probe, &QTimer::timeout, this, [&] { animated = animated || window->animating(); });
        probe.start(5);
        window->sync_now();
        const CycleReport& report = window->last_report();
        QVERIFY2(report.failed.isEmpty(), qPrintable(report.failed.value(0).error));
        QVERIFY2(report.fatal.isEmpty(), qPrintable(report.fatal));
        QCOMPARE(report.listed, 2);
        QCOMPARE(report.imported, 2);
        QVERIFY(positions.contains(1));
        QVERIFY(positions.contains(2));
        QCOMPARE(window->findChild<QProgressBar*>("pb")->value(), 0);  // back to the start after the cycle
        QVERIFY(animated);
        QVERIFY(!window->animating());
        QVERIFY(window->tray_tooltip().contains("2 imported"));
        int type2 = 0;
        dbs->database().with_transaction([&](fb::Transaction& tr) {
            type2 = fb::query_rows(tr, "select count(*) from \"pvlhseis\" where \"Parastatiko\" = 2 and \"Sxetika\" like '^700%'")[0][0].toInt();
        });
        QCOMPARE(type2, 2);

        // The cycle is in the history, and the history window lists it with its orders.
        window->open_history_window();
        HistoryWindow* history = window->history_window();
        QVERIFY(history && history->isVisible());
        QCOMPARE(history->tree->topLevelItemCount(), 1);
        QCOMPARE(history->tree->topLevelItem(0)->childCount(), 2);
        QCOMPARE(history->cycles().first().mode, QString("tray"));
        window->sync_now();  // a shown window follows the cycles
        QCOMPARE(history->tree->topLevelItemCount(), 2);
    }

    void aClickDuringACycleDoesNothingAndExitWaitsForIt()
    {
        shop->rules({"/orders.txt delay=400 orders=orders.txt"});
        shop->put("orders.txt", QString("ID;ΠΕΛΑΤΗΣ\r\n"));
        start();
        window->first_activation();
        int nested = 0;
        QTimer::singleShot(100, this, [&] {
            QVERIFY(window->engine_busy());
            QVERIFY(!window->findChild<QPushButton*>("BitBtn1")->isEnabled());
            QVERIFY(!window->findChild<QPushButton*>("orders_button")->isEnabled());
            QVERIFY(!window->findChild<QAction*>("N6")->isEnabled());
            window->sync_now();   // ignored: a cycle runs
            window->timer_tick(); // waits for it
            ++nested;
            window->exit_program();        // waits for the cycle
            QVERIFY(!window->closing());
        });
        window->sync_now();
        QCOMPARE(nested, 1);
        QVERIFY(!window->engine_busy());
        QTRY_VERIFY(window->closing());   // ended right after the cycle, before the waiting tick
        QCOMPARE(window->last_report().listed, 0);
    }

    // The order-review window asked for during a cycle's page wait opens after
    // the cycle, never inside it: each order keeps its own lines and gets one
    // document. (It used to run its download pass inside the cycle's wait for
    // a lines page, and the cycle then stored the order list as lines.)
    void theOrdersWindowAskedForDuringACycleOpensAfterIt()
    {
        shop->rules({"/orders.txt orders=orders.txt", "/confirm.php* confirm=order", "/lines.php?id=7101 delay=1500 file=l7101.txt",
                     "/lines.php?id=7102 file=l7102.txt"});
        shop->put("orders.txt", QStringList{
            "ID;ΠΕΛΑΤΗΣ;ΜΕΤΑΦΟΡΙΚΑ;ΑΝΤΙΚΑΤΑΒΟΛΗ;ΕΚΠΤΩΣΗ;ΗΜΕΡΟΜΗΝΙΑ;ΣΧΟΛΙΟ;ΧΡΗΣΤΗΣ;VOUCHER;ΚΑΤΑΣΤΑΣΗ;ΠΑΡΑΛΗΠΤΗΣ",
            "7101;C0001;0;0;0;2026-12-01 10:00:00;ΤΙΜΟΛΟΓΙΟ 2024;;;;",
            "7102;C0002;0;0;0;2026-12-02 10:00:00;ΤΙΜΟΛΟΓΙΟ;;;;",
        }.join("\r\n"));
        const QString line_header = "ΚΩΔΙΚΟΣ;ΠΕΡΙΓΡΑΦΗ1;ΠΕΡΙΓΡΑΦΗ2;ΠΕΡΙΓΡΑΦΗ3;ΠΟΣΟΤΗΤΑ;ΜΟΝΑΔΑ;ΤΙΜΗ;ΦΠΑ;ΕΚΠΤΩΣΗ;ΑΠΟ;ΕΩΣ;ΘΕΣΗ;ΠΑΡΑΓΓΕΛΙΑ\r\n";
        shop->put("l7101.txt", line_header + "EL-001;Ελαιόλαδο;;;2;;12,40;24;0;;;;7101");
        shop->put("l7102.txt", line_header + "ME-045;Μέλι;;;1;;9,80;13;0;;;;7102");
        IniValue(home->filePath("bridge.ini"), "Bridge", "selectedorder", shop->url("/lines.php?id="), IniMode::write);
        IniValue(home->filePath("bridge.ini"), "Bridge", "one_order", "1", IniMode::write);
        IniValue(ini(), "General", "document_text1", "ΤΙΜΟΛΟΓΙΟ", IniMode::write);
        IniValue(ini(), "General", "document_id1", "2", IniMode::write);
        start();
        int opened = 0;
        bool opened_inside_a_cycle = false;
        window->show_orders_window = [&] {
            ++opened;
            opened_inside_a_cycle = opened_inside_a_cycle || window->engine_busy();
            connector->exchange().download_pass();
        };
        window->first_activation();
        QTimer::singleShot(700, this, [&] {
            QVERIFY(window->engine_busy());
            window->findChild<QPushButton*>("orders_button")->click();  // disabled: nothing
            window->findChild<QAction*>("N6")->trigger();               // disabled: nothing
            window->open_orders_window();                               // asked all the same: waits
        });
        window->sync_now();
        QCOMPARE(window->last_report().imported, 2);
        QTRY_COMPARE(opened, 1);
        QVERIFY(!opened_inside_a_cycle);

        std::vector<std::vector<QVariant>> lines;
        dbs->database().with_transaction([&](fb::Transaction& tr) {
            lines = fb::query_rows(tr, "select p.\"Sxetika\", g.\"KvdikosEidoys\", g.\"Posothta\" from \"pvlhseis\" p "
                                       "join \"grammes\" g on g.\"Aapar\" = p.\"Aa\" where p.\"Sxetika\" like '^71%' "
                                       "order by p.\"Sxetika\", g.\"order\"");
        });
        QCOMPARE(lines.size(), std::size_t(2));
        QCOMPARE(lines[0][0].toString(), QString("^7101"));
        QCOMPARE(lines[0][1].toString(), QString("EL-001"));
        QCOMPARE(lines[0][2].toDouble(), 2.0);
        QCOMPARE(lines[1][0].toString(), QString("^7102"));
        QCOMPARE(lines[1][1].toString(), QString("ME-045"));
    }

    void aConversionErrorIsReportedAndTheProgramGoesOn()
    {
        QFile f(ini());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[General]\ndocument_text1=ΑΠΟΔΕΙΞΗ\nempty_shipping=maybe\n");
        f.close();
        start();
        window->first_activation();
        QCOMPARE(notifier.said.size(), 1);
        QVERIFY(notifier.said.first().contains("maybe"));
        QCOMPARE(bridge_showings, 0);  // the rest of the first activation is skipped
        QCOMPARE(window->document_text1->text(), QString("ΑΠΟΔΕΙΞΗ"));
        QVERIFY(!window->closing());
        // The log has it too.
        bool logged = false;
        for (const QString& line : dbs->disk_log.lines())
            logged = logged || (line.contains("EConvertError") && line.contains("maybe"));
        QVERIFY(logged);
    }
};

QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
