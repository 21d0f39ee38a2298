// The windows' language: Greek on a Greek desktop, English on any other, and
// each window in one language only. Names and addresses are data and may be
// in either script: the program's and its maker's names, "e-shop", paths,
// file names, the command-line switches and keys as the keyboard names them.

#include <QAbstractButton>
#include <QAction>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <memory>

#include "app/connector.h"
#include "app/ui/connection_dialog.h"
#include "app/ui/gui_notifier.h"
#include "app/ui/main_window.h"
#include "app/ui/spin_edit.h"
#include "app/ui/translation.h"
#include "common/date_time_text.h"
#include "bridge/ui/dataset_model.h"
#include "bridge/ui/order_report.h"
#include "bridge/ui/order_review_window.h"
#include "bridge/ui/window_routines.h"
#include "support/program_folder.h"

using namespace qb;

namespace {

// Every text a window shows: its title, labels, buttons, group titles,
// placeholders, tooltips, its actions and the titles of its grids; its
// dialogs' (the order-review window's search) with it.
QStringList shown_texts(const QWidget& window)
{
    QStringList texts{window.windowTitle()};
    QList<QWidget*> widgets = window.findChildren<QWidget*>();
    widgets.prepend(const_cast<QWidget*>(&window));
    for (const QWidget* w : widgets) {
        texts << w->toolTip();
        if (const auto* label = qobject_cast<const QLabel*>(w))
            texts << label->text();
        if (const auto* button = qobject_cast<const QAbstractButton*>(w))
            texts << button->text();
        if (const auto* box = qobject_cast<const QGroupBox*>(w))
            texts << box->title();
        if (const auto* edit = qobject_cast<const QLineEdit*>(w))
            texts << edit->placeholderText();
        if (const auto* grid = qobject_cast<const QTableView*>(w))
            for (int c = 0; c < grid->model()->columnCount(); ++c)
                texts << grid->model()->headerData(c, Qt::Horizontal).toString();
        for (const QAction* action : w->actions())
            texts << action->text() << action->toolTip();
    }
    texts.removeAll(QString());
    return texts;
}

// The words of a text that are language: names, paths, addresses and switches are not.
QStringList language_words(QString text)
{
    static const QRegularExpression data(
        QStringLiteral("^(Velmoor|quillbay|PDF|[eE]-shop|--\\w+|.*/.*|\\w+\\.(ini|fdb)|(Ctrl|Alt|Shift)\\+\\w+)$"));
    text.remove(QLatin1Char('&'));
    QStringList words;
    for (QString word : text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts)) {
        word.remove(QRegularExpression(QStringLiteral("^[(«“\"]+|[)»”\"',;:·.…]+$")));
        if (!data.match(word).hasMatch())
            words << word;
    }
    return words;
}

bool has_greek(const QString& word)
{
    for (const QChar c : word)
        if (c.script() == QChar::Script_Greek)
            return true;
    return false;
}

bool has_latin(const QString& word)
{
    for (const QChar c : word)
        if (c.script() == QChar::Script_Latin)
            return true;
    return false;
}

// The words of the window's texts in the other script than the language's,
// each with its text; empty when there are none.
QString foreign_words(const QStringList& texts, bool greek)
{
    QStringList foreign;
    for (const QString& text : texts)
        for (const QString& word : language_words(text))
            if (greek ? has_latin(word) : has_greek(word))
                foreign << QStringLiteral("%1 (in \"%2\")").arg(word, text);
    return foreign.join(QStringLiteral("; "));
}

}  // namespace

class WindowLanguageTest : public QObject {
    Q_OBJECT

    GuiNotifier notifier;
    std::unique_ptr<test::ProgramFolder> folder;
    std::unique_ptr<Connector> connector;

private slots:
    void initTestCase()
    {
        notifier.quiet = true;
        folder = std::make_unique<test::ProgramFolder>();
        connector = std::make_unique<Connector>(folder->options(notifier));
        connector->open();
    }
    void cleanupTestCase()
    {
        connector.reset();
        folder.reset();
    }
    void cleanup() { remove_translation(); }

    // The language follows the locale's language, whatever its country.
    void theDesktopsLanguageChoosesTheWindowsLanguage_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("language");
        QTest::newRow("el_GR") << QLocale(QLocale::Greek, QLocale::Greece) << "el";
        QTest::newRow("el_CY") << QLocale(QLocale::Greek, QLocale::Cyprus) << "el";
        QTest::newRow("en_US") << QLocale(QLocale::English, QLocale::UnitedStates) << "en";
        QTest::newRow("en_GR") << QLocale(QLocale::English, QLocale::Greece) << "en";
        QTest::newRow("de_DE") << QLocale(QLocale::German, QLocale::Germany) << "en";
        QTest::newRow("C") << QLocale::c() << "en";
    }
    void theDesktopsLanguageChoosesTheWindowsLanguage()
    {
        QFETCH(QLocale, locale);
        QFETCH(QString, language);
        QCOMPARE(window_language(locale), language);
        QVERIFY(install_translation(locale));
    }

    void eachWindowSpeaksOneLanguage_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<bool>("greek");
        QTest::addColumn<QStringList>("main_window");   // customers label, Sync now, Orders, Exit, off
        QTest::addColumn<QStringList>("orders_window");  // Complete, Cancel, the first column
        QTest::addColumn<QStringList>("connection");     // title, first test button, cancel
        QTest::newRow("Greek desktop")
            << QLocale(QLocale::Greek, QLocale::Greece) << true
            << QStringList{"Κωδ. τύπου πελατών", "&Συγχρονισμός", "&Παραγγελίες", "Έ&ξοδος", "ανενεργός"}
            << QStringList{"Ολοκλήρωση", "Ακύρωση", "Αρ.παραγγελίας"}
            << QStringList{"Σύνδεση", "&Δοκιμή", "Άκυ&ρο"};
        QTest::newRow("English desktop")
            << QLocale(QLocale::English, QLocale::UnitedStates) << false
            << QStringList{"Customers type ID", "&Sync now", "&Orders", "E&xit", "off"}
            << QStringList{"Complete", "Cancel", "Order no."}
            << QStringList{"Connection", "&Test", "&Cancel"};
    }
    void eachWindowSpeaksOneLanguage()
    {
        QFETCH(QLocale, locale);
        QFETCH(bool, greek);
        QFETCH(QStringList, main_window);
        QFETCH(QStringList, orders_window);
        QFETCH(QStringList, connection);
        QVERIFY(install_translation(locale));

        MainWindow window(false);
        QVERIFY(!window.already_running());
        window.docs_time->setText(QStringLiteral("0"));
        const QStringList menu_entries = [&] {
            QStringList entries;
            for (const QAction* a : window.tray_menu->actions())
                entries << a->text();
            return entries;
        }();
        QCOMPARE(foreign_words(shown_texts(window) << window.tray_tooltip(), greek), QString());
        const auto* customers_label = qobject_cast<QLabel*>(window.childAt(20, 16 + 10));
        QVERIFY(customers_label);
        QCOMPARE(customers_label->text(), main_window[0]);
        QCOMPARE(window.sync_button->text(), main_window[1]);
        QCOMPARE(window.orders_button->text(), main_window[2]);
        QCOMPARE(menu_entries.last(), main_window[3]);
        QCOMPARE(window.docs_time->text(), main_window[4]);
        QCOMPARE(window.docs_time->setting_text(), QString("0"));  // what the file gets is not translated

        OrderReviewWindow orders(connector->exchange(), connector->data());
        QCOMPARE(foreign_words(shown_texts(orders), greek), QString());
        QCOMPARE(orders.complete_button->text(), orders_window[0]);
        QCOMPARE(orders.cancel_button->text(), orders_window[1]);
        QCOMPARE(orders.orders_model()->headerData(0, Qt::Horizontal).toString(), orders_window[2]);
        QVERIFY(orders.windowTitle().startsWith("Velmoor - "));
        // The wait caption of the engine's own making follows too.
        orders.show_wait(QStringLiteral("Λήψη παραγγελιών από το διαδίκτυο"), 0, 0);
        QCOMPARE(foreign_words(QStringList{orders.wait_panel->caption()}, greek), QString());
        orders.hide_wait();

        // The print preview, Qt's own toolbar included.
        QTextDocument document;
        OrdersPrintPreview preview(document, nullptr);
        QCOMPARE(foreign_words(shown_texts(preview), greek), QString());

        QTemporaryDir dir;
        ConnectionDialog dialog(dir.path() + "/", QString());
        QCOMPARE(foreign_words(shown_texts(dialog), greek), QString());
        QCOMPARE(dialog.windowTitle(), connection[0]);
        QCOMPARE(dialog.database_test->text(), connection[1]);
        QCOMPARE(dialog.findChild<QPushButton*>("cancel")->text(), connection[2]);

        // Qt's own file dialog, which chooses the database file: its labels and buttons.
        QFileDialog files(nullptr, QString(), dir.path());
        files.setOption(QFileDialog::DontUseNativeDialog);
        files.setFileMode(QFileDialog::ExistingFile);
        auto* box = files.findChild<QDialogButtonBox*>("buttonBox");
        QVERIFY(box);
        const QStringList file_dialog{files.findChild<QLabel*>("lookInLabel")->text(),
                                      files.findChild<QLabel*>("fileNameLabel")->text(),
                                      box->button(QDialogButtonBox::Open)->text(),
                                      box->button(QDialogButtonBox::Cancel)->text()};
        const QStringList file_dialog_expected = greek ? QStringList{"Αναζήτηση σε:", "Όνομα &αρχείου:", "Ά&νοιγμα", "Άκυρο"}
                                                       : QStringList{"Look in:", "File &name:", "&Open", "Cancel"};
        QCOMPARE(file_dialog, file_dialog_expected);

        // Dates name their months in the window's language (the order grid's, on a
        // desktop whose date format names them).
        const QString date = FormatDateTime("d mmm yyyy", QDateTime(QDate(2026, 12, 5), QTime(9, 0)));
        QCOMPARE(date, greek ? QString("5 Δεκ 2026") : QString("5 Dec 2026"));

        // Counts take the singular for one.
        const QString one_cycle = QCoreApplication::translate("qb::HistoryWindow", "%n κύκλοι στο %1", nullptr, 1);
        const QString two_cycles = QCoreApplication::translate("qb::HistoryWindow", "%n κύκλοι στο %1", nullptr, 2);
        const QStringList counts_expected = greek ? QStringList{"1 κύκλος στο %1", "2 κύκλοι στο %1"}
                                                  : QStringList{"1 cycle in %1", "2 cycles in %1"};
        QCOMPARE((QStringList{one_cycle, two_cycles}), counts_expected);
    }

    // What the start-up says in a message box, though made below the windows,
    // is in the desktop's language too; the log keeps its own text.
    void startUpMessagesFollow_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("Greek desktop") << QLocale(QLocale::Greek, QLocale::Greece)
                                       << QStringList{"Δεν βρέθηκε το αρχείο της βάσης δεδομένων", "Η εφαρμογή θα κλείσει."};
        QTest::newRow("English desktop") << QLocale(QLocale::English, QLocale::UnitedStates)
                                         << QStringList{"The database file was not found", "The program will close."};
    }
    void startUpMessagesFollow()
    {
        QFETCH(QLocale, locale);
        QFETCH(QStringList, expected);
        QVERIFY(install_translation(locale));
        test::ProgramFolder missing;
        QVERIFY(QFile::remove(missing.database()));
        GuiNotifier told;
        told.quiet = true;
        Connector start(missing.options(told));
        QVERIFY_THROWS_EXCEPTION(std::exception, start.open());
        const QString said = told.said.join('\n');
        for (const QString& text : expected)
            QVERIFY2(said.contains(text), qPrintable(said));
    }

    // A translated label or button that does not fit is cut on the screen.
    void theMainWindowsTextsFitTheirPlaces_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::newRow("Greek desktop") << QLocale(QLocale::Greek, QLocale::Greece);
        QTest::newRow("English desktop") << QLocale(QLocale::English, QLocale::UnitedStates);
    }
    void theMainWindowsTextsFitTheirPlaces()
    {
        QFETCH(QLocale, locale);
        QVERIFY(install_translation(locale));
        MainWindow window(false);
        QVERIFY(!window.already_running());
        for (const QLabel* label : window.findChildren<QLabel*>()) {
            if (label->text().isEmpty())
                continue;
            const int needed = label->fontMetrics().horizontalAdvance(label->text());
            QVERIFY2(needed <= label->width(),
                     qPrintable(QStringLiteral("%1: %2 > %3").arg(label->text()).arg(needed).arg(label->width())));
        }
        for (const QPushButton* button : window.findChildren<QPushButton*>()) {
            QString text = button->text();
            text.remove(QLatin1Char('&'));
            // Room for the button's frame on both sides.
            const int needed = button->fontMetrics().horizontalAdvance(text) + 8;
            QVERIFY2(needed <= button->width(),
                     qPrintable(QStringLiteral("%1: %2 > %3").arg(text).arg(needed).arg(button->width())));
        }
    }

    // The yes/no box of the windows speaks their language, Qt's own buttons included.
    void messageBoxButtonsFollow_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("yes");
        QTest::addColumn<QString>("no");
        QTest::newRow("Greek desktop") << QLocale(QLocale::Greek, QLocale::Greece) << "&Ναι"
                                       << "&Όχι";
        QTest::newRow("English desktop") << QLocale(QLocale::English, QLocale::UnitedStates) << "&Yes"
                                         << "&No";
    }
    void messageBoxButtonsFollow()
    {
        QFETCH(QLocale, locale);
        QFETCH(QString, yes);
        QFETCH(QString, no);
        QVERIFY(install_translation(locale));
        QMessageBox box(QMessageBox::Question, QStringLiteral("Velmoor - quillbay"), QString(),
                        QMessageBox::Yes | QMessageBox::No);
        QCOMPARE(box.button(QMessageBox::Yes)->text(), yes);
        QCOMPARE(box.button(QMessageBox::No)->text(), no);
    }
};

QTEST_MAIN(WindowLanguageTest)
#include "window_language_test.moc"
