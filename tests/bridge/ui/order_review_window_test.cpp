// The order-review window against the test shop and an embedded demo database:
// what the grids show, the button layout, sorting and range selection, the
// import, the commands that change orders on the shop, the search, the print to
// PDF, the splitter width and the way the tray program opens the window.

#include <QAction>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QtTest>

#include <memory>

#include "app/connector.h"
#include "app/ui/gui_notifier.h"
#include "app/ui/main_window.h"
#include "bridge/shop_exchange.h"
#include "bridge/order_tables.h"
#include "bridge/ui/order_review_window.h"
#include "bridge/ui/dataset_model.h"
#include "bridge/ui/order_report.h"
#include "bridge/ui/window_routines.h"
#include "common/ini_file.h"
#include "common/regional_format.h"
#include "support/program_folder.h"
#include "data/data_module.h"
#include "support/shop_process.h"

using namespace qb;

namespace {

const QString source_dir = QStringLiteral(QB_SOURCE_DIR);

// Reads one page of the demo shop from below the source root. A file that cannot be opened gives
// an empty array, so a missing page shows up later as a shop serving nothing rather than as an
// error here.
QByteArray demo_page(const char* name)
{
    QFile f(source_dir + "/demo/shop/" + name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Title line of the shop's order list: eleven semicolon-separated fields ending in CRLF. Rows
// built on it, as in the search test, keep this field order and give eleven fields, the last one
// empty.
const QByteArray orders_header = "ID;ΠΕΛΑΤΗΣ;ΜΕΤ;ΠΛΗΡ;ΕΚΠ;ΗΜΕΡΟΜΗΝΙΑ;ΣΧΟΛΙΟ;ΧΡΗΣΤΗΣ;VOUCHER;ΚΑΤΑΣΤΑΣΗ;ΠΑΡΑΛΗΠΤΗΣ\r\n";

}  // namespace

// Fixture for the window: init builds a fresh program folder, connector, shop and window for every
// test function, and cleanup tears them down. The helpers below may therefore assume every member
// is set.
class OrderReviewWindowTest : public QObject {
    Q_OBJECT

private:
    // Held by pointer so init can make a new folder and cleanup delete it. It is reset last, after
    // everything that keeps files inside it.
    std::unique_ptr<QTemporaryDir> home;  // each test's own program folder
    // One folder for the whole run. initTestCase points APPDATA at it, so whatever the program
    // keeps under APPDATA stays inside it.
    QTemporaryDir appdata;
    // Gathers what the program says in said and answers its questions with scripted_answer: 1 is
    // taken as yes and -1 as no in the tests below.
    GuiNotifier notifier;
    // Owns the data module and the exchange that dbs and bridge point into. Those two pointers are
    // valid only while it lives.
    std::unique_ptr<Connector> connector;
    DataModule* dbs = nullptr;
    ShopExchange* bridge = nullptr;
    // Local web shop that serves the uploaded pages under the given rules; requests() lists the
    // paths it was asked for, in order.
    std::unique_ptr<test::ShopProcess> shop;
    // Built last in init on references to *bridge and *dbs, and so destroyed first in cleanup.
    std::unique_ptr<OrderReviewWindow> window;

    // A setting written and read, as at the program's next start.
    void bridge_setting(const char* key, const QString& value)
    {
        // Writes into bridge.ini of the current database folder and re-reads the configuration at
        // once. A bare IniValue write, as in the startup test, leaves the loaded configuration as
        // it was.
        IniValue(dbs->cur + "bridge.ini", "Bridge", key, value, IniMode::write);
        bridge->read_configuration();
    }
    // Opens the window for review on the shop's current orders.
    void open()
    {
        // A QVERIFY in a helper only returns from the helper: the calling test goes on, but the
        // failure is still recorded.
        window->open_for_review();
        QVERIFY(window->isVisible());
    }
    QStringList column(int col) const
    {
        QStringList values;
        // Reads the grid's model, not the database, so the values are as displayed, in init's
        // regional formats and in the current sort order.
        DatasetTableModel* m = window->orders_model();
        for (int row = 0; row < m->rowCount(); ++row)
            values << m->index(row, col).data().toString();
        return values;
    }
    QStringList selected_orderids() const
    {
        QStringList ids;
        // The selection as the grid's selection model holds it, mapped to the order number in the
        // model's first column. Sorting makes the result independent of click order.
        for (const QModelIndex& i : window->findChild<OrderGrid*>("orderlistgrid")->selectionModel()->selectedRows())
            ids << window->orders_model()->index(i.row(), 0).data().toString();
        ids.sort();
        return ids;
    }
    // The selection the commands work on.
    QStringList command_selection() const
    {
        // The same question put to the window: selected_rows() gives row numbers into the bridge's
        // netdb dataset, which are read back through its orderid field. The tests compare both
        // views so the grid and the commands agree.
        QStringList ids;
        const Dataset& netdb = bridge->netdb;
        for (const int row : window->selected_rows())
            ids << netdb.row_value(row, netdb.field_index("orderid")).toString();
        ids.sort();
        return ids;
    }
    int row_of(const QString& orderid) const
    {
        // -1 when the order is not listed; tests use this to check that a completed or cancelled
        // order has left the list.
        const QStringList ids = column(0);
        return static_cast<int>(ids.indexOf(orderid));
    }
    void click_row(int row, Qt::KeyboardModifiers modifiers = {})
    {
        QTableView* grid = window->findChild<OrderGrid*>("orderlistgrid");
        // visualRect is in viewport coordinates, so the click goes to the viewport, at the centre
        // of the row's first-column cell.
        const QRect cell = grid->visualRect(window->orders_model()->index(row, 0));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, modifiers, cell.center());
    }
    void click_title(int column)
    {
        QHeaderView* header = window->findChild<OrderGrid*>("orderlistgrid")->horizontalHeader();
        // Four pixels past the section's left edge, so the click lands on the title and not on the
        // border where the header would start a resize.
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(column) + 4, header->height() / 2));
    }
    // Only the requests made after a count taken earlier from requests().size(), so a test sees
    // just what its own actions sent.
    QStringList shop_requests_since(qsizetype mark) const { return shop->requests().mid(mark); }
    // The pictures of a PDF, as pdfimages lists them.
    static int images_in(const QString& pdf)
    {
        QProcess list;
        list.start("pdfimages", {"-list", pdf});
        // Gives -1 if pdfimages cannot run or does not finish within 20 seconds. Otherwise the two
        // heading lines are subtracted from the line count, so a PDF with no pictures gives 0.
        if (!list.waitForFinished(20000))
            return -1;
        // Two heading lines, then one line a picture.
        return int(QString::fromUtf8(list.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts).size()) - 2;
    }
    QString print_selected_to_pdf(const QTemporaryDir& out)
    {
        // Hooks the preview so that the document it shows is exported to orders.pdf in out, then
        // presses print. The path is returned whether or not the export happened, so the caller's
        // check on the file decides.
        const QString pdf = out.filePath("orders.pdf");
        // The lambda captures pdf by reference. It runs during the click below, while pdf still
        // exists.
        window->preview_shown = [&](OrdersPrintPreview& preview) { QVERIFY(export_pdf(preview.document(), pdf)); };
        QTest::mouseClick(window->findChild<QPushButton*>("print_button"), Qt::LeftButton);
        return pdf;
    }

private slots:
    // initTestCase runs once; init and cleanup run around every test function that follows.
    void initTestCase();
    void init();
    void cleanup();

    // Each slot is one test, and QtTest runs them in the order they are declared.
    void grids_show_the_orders_with_titles_and_formats();
    void command_buttons_follow_the_configured_urls();
    void title_clicks_sort_in_the_cycle_with_the_arrow();
    void shift_click_selects_down_from_the_anchor_only();
    void import_writes_the_selected_order_and_says_so();
    void complete_one_order_reloads_three_close();
    void cancel_loads_the_cancel_url();
    void an_empty_list_shows_no_orders_and_nothing_to_act_on();
    void orders_the_shop_did_not_take_stay_and_are_named();
    void reset_asks_first();
    void commands_ask_and_act_on_the_order_shown();
    void an_unreadable_line_is_shown_with_its_reason();
    void search_finds_greek_and_latin_then_says_so();
    void print_gives_every_selected_order_its_own_lines();
    void print_without_selection_or_template_changes_nothing();
    void print_keeps_each_order_whole_with_its_totals();
    void print_carries_the_logo_when_its_file_is_there();
    void tab_goes_from_the_orders_to_their_lines_and_along_the_buttons();
    void splitter_width_is_stored_and_applied();
    void wait_panel_is_centred_and_cuts_its_caption();
    void tray_menu_and_main_window_open_the_window();
    void the_startup_showing_closes_itself_and_the_configuration_is_the_runs();
    void closing_waits_for_the_engine_call_in_hand();
};

void OrderReviewWindowTest::initTestCase()
{
    // Set before any connector exists, so every later start of the program sees this APPDATA.
    qputenv("APPDATA", appdata.path().toUtf8());
    // Set once for the whole run. init then only clears said and resets scripted_answer for each
    // test.
    notifier.quiet = true;
}

void OrderReviewWindowTest::init()
{
    // Every test starts from the demo database in a program folder of its own:
    // none sees what another left.
    home = std::make_unique<QTemporaryDir>();
    // The dbs folder is made first because QFile::copy creates no folders and fails when the
    // target exists. Each test therefore gets an unused copy of the demo database.
    QDir().mkpath(home->filePath("dbs"));
    QVERIFY(QFile::copy(test::demo_database(), home->filePath("dbs/main.fdb")));
    // The default template, where the program looks for it.
    QDir().mkpath(home->filePath("forms/templates"));
    QVERIFY(QFile::copy(source_dir + "/forms/templates/sales_eshop_orders_list_el.html",
                        home->filePath("forms/templates/sales_eshop_orders_list_el.html")));
    // The start options point the program at the temporary folder and at this notifier. dbs and
    // bridge are taken only after open().
    StartOptions options;
    options.home = home->path();
    options.user = QStringLiteral("john");
    options.notifier = &notifier;
    connector = std::make_unique<Connector>(options);
    connector->open();
    dbs = &connector->data();
    bridge = &connector->exchange();
    // Fixes the regional format for the process so expected texts do not depend on the machine:
    // the comma gives 3,50, and the date and time formats give 01/12/2026 09:12:00 for the first
    // order.
    RegionalFormat format = RegionalFormat::current();
    format.decimal_separator = ',';
    format.short_date_format = "dd/mm/yyyy";
    format.long_time_format = "hh:nn:ss";
    RegionalFormat::set_current(format);

    // A new shop for each test. The pages are uploaded and the rules set before any setting points
    // at it.
    shop = std::make_unique<test::ShopProcess>();
    QVERIFY(shop->running());
    shop->put("orders.txt", demo_page("orders.txt"));
    shop->put("lines.txt", demo_page("lines.txt"));
    shop->put("ok.txt", QByteArray("OK"));
    // Each rule maps a path, where * matches any query, to an answer. Going by the tests, a
    // confirm or cancel request takes the order named by its parameter (order or id) out of the
    // list served from orders.txt.
    shop->rules({"/orders.txt orders=orders.txt type=text/plain;charset=utf-8",
                 "/lines.txt file=lines.txt type=text/plain;charset=utf-8",
                 "/confirm.php* confirm=order file=ok.txt type=text/plain",
                 "/cancel.php* confirm=id file=ok.txt type=text/plain",
                 "/reset.php reset=1 file=ok.txt type=text/plain"});
    // The list and lines pages, then the three command URLs. Each command URL ends where the order
    // number is appended.
    bridge_setting("orderlist", shop->url("/orders.txt"));
    bridge_setting("selectedorder", shop->url("/lines.txt"));
    bridge_setting("dirtype", "1");
    // #docid, #VOUCHERNO and #shipcomp are placeholders. The complete test shows the current
    // document type replacing #docid and the other two becoming empty.
    bridge_setting("confirmorder", shop->url("/confirm.php?doc=#docid&v=#VOUCHERNO&s=#shipcomp&order="));
    bridge_setting("cancelorder", shop->url("/cancel.php?id="));
    bridge_setting("deletetmp", shop->url("/reset.php"));
    // Clears the notifier so that each test's message counts start at zero.
    notifier.said.clear();
    notifier.scripted_answer = 1;  // yes to every question unless a test says otherwise
    // Built after all settings are in place; the window stays hidden until a test opens it.
    window = std::make_unique<OrderReviewWindow>(*bridge, *dbs);
}

void OrderReviewWindowTest::cleanup()
{
    // The order matters: the window refers to the connector's exchange and data, and the
    // connector's files lie in home, so the folder goes last.
    window.reset();
    connector.reset();
    shop.reset();
    home.reset();
}


void OrderReviewWindowTest::grids_show_the_orders_with_titles_and_formats()
{
    // The title and the disabled import button are checked on the new window, before it is opened.
    QCOMPARE(window->windowTitle(), QStringLiteral("Velmoor - Εισαγωγή γραμμών ειδών από το διαδίκτυο"));
    QVERIFY(!window->findChild<QPushButton*>("BitBtn2")->isEnabled());
    open();
    DatasetTableModel* orders = window->orders_model();
    // Twelve orders in the demo list; the other tests refer to them as 5001 to 5012.
    QCOMPARE(orders->rowCount(), 12);
    QStringList titles;
    for (int c = 0; c < orders->columnCount(); ++c)
        titles << orders->headerData(c, Qt::Horizontal).toString();
    // Thirteen titles: the list's eleven fields plus the two customer-name columns the window
    // adds.
    QCOMPARE(titles, (QStringList{"Αρ.παραγγελίας", "Ημερομηνία", "Επωνυμία πελάτη", "Κωδ.πελάτη", "Έκπτωση",
                                  "Μεταφορικά", "Κόστος τρόπου πληρωμής", "Σχόλιο", "Χρήστης", "Voucher",
                                  "Κατάσταση", "Επωνυμία πελάτη αποστολής", "Κωδ.πελάτη αποστολής"}));
    // Order 5001: costs with the data module's two decimals, the customer's name from the database.
    QCOMPARE(orders->index(0, 0).data().toString(), QStringLiteral("5001"));
    // The date shows in init's formats, dd/mm/yyyy and hh:nn:ss.
    QCOMPARE(orders->index(0, 1).data().toString(), QStringLiteral("01/12/2026 09:12:00"));
    QVERIFY(!orders->index(0, 2).data().toString().isEmpty());
    QCOMPARE(orders->index(0, 3).data().toString(), QStringLiteral("C0001"));
    QCOMPARE(orders->index(0, 4).data().toString(), QStringLiteral("0,00"));
    QCOMPARE(orders->index(0, 5).data().toString(), QStringLiteral("3,50"));
    QCOMPARE(orders->index(0, 6).data().toString(), QStringLiteral("0,00"));
    // Money columns align right; the mask isolates the horizontal flag under test.
    QCOMPARE(orders->index(0, 5).data(Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignRight, Qt::AlignRight);
    // Every title shows whole.
    for (int c = 0; c < orders->columnCount(); ++c)
        QVERIFY2(window->findChild<OrderGrid*>("orderlistgrid")->columnWidth(c)
                     >= window->findChild<OrderGrid*>("orderlistgrid")->horizontalHeader()->fontMetrics().horizontalAdvance(titles[c]),
                 qPrintable(titles[c]));

    // No line shows until an order is opened; opening it enables the import.
    auto* lines = static_cast<DatasetTableModel*>(window->findChild<QTableView*>("orderlines")->model());
    QCOMPARE(lines->rowCount(), 0);
    QCOMPARE(lines->columnCount(), 12);  // orderid stays hidden
    QCOMPARE(lines->column_of("orderid"), -1);
    // A click on the first row opens order 5001; from then on the lines model holds its three
    // lines.
    click_row(0);
    QVERIFY(window->findChild<QPushButton*>("BitBtn2")->isEnabled());
    QStringList codes, quantities, prices, vats;
    for (int r = 0; r < lines->rowCount(); ++r) {
        // Columns 1, 4, 6 and 7 of the lines model. Since orderid is not in the model at all,
        // these indexes count only the columns shown.
        codes << lines->index(r, 1).data().toString();
        quantities << lines->index(r, 4).data().toString();
        prices << lines->index(r, 6).data().toString();
        vats << lines->index(r, 7).data().toString();
    }
    QCOMPARE(codes, (QStringList{"ΕΛΑΙΟΛΑΔΟ ΕΞΑΙΡΕΤΙΚΟ ΠΑΡΘΕΝΟ 1L", "ΜΕΛΙ ΘΥΜΑΡΙΣΙΟ 450ΓΡ", "ΚΟΣΤΟΣ ΜΕΤΑΦΟΡΙΚΩΝ"}));
    QCOMPARE(quantities, (QStringList{"2", "1", "1"}));  // no decimals for quantities
    // Only the two item lines' prices and VAT are compared; the third line is the shipping charge.
    QCOMPARE(prices.mid(0, 2), (QStringList{"12,90", "9,80"}));
    QCOMPARE(vats.mid(0, 2), (QStringList{"13", "13"}));

    // A key release opens the order of the current row.
    window->findChild<OrderGrid*>("orderlistgrid")->setFocus();
    // Down moves to the second row, and the window opens 5002, whose first line is EL-005.
    QTest::keyClick(window->findChild<OrderGrid*>("orderlistgrid"), Qt::Key_Down);
    QCOMPARE(bridge->netdb.as_string("orderid"), QStringLiteral("5002"));
    QCOMPARE(lines->index(0, 0).data().toString(), QStringLiteral("EL-005"));
}

void OrderReviewWindowTest::command_buttons_follow_the_configured_urls()
{
    // Which of the three command URLs are set, and the left edges expected for cancel and complete
    // when they are shown.
    struct Case {
        bool reset, cancel, complete;
        int cancel_left, complete_left;
    };
    // Shown buttons pack from x 4 in steps of 109 pixels. With reset shown, cancel starts at 113
    // and complete at 222; each hidden button before another moves it one step left. Reset itself
    // is always at 4.
    const Case cases[] = {
        {true, true, true, 113, 222},   {false, true, true, 4, 113},  {true, false, true, 4, 113},
        {true, true, false, 113, 222},  {false, false, true, 4, 4},   {false, true, false, 4, 113},
        {true, false, false, 4, 113},   {false, false, false, 4, 4},
    };
    for (const Case& c : cases) {
        const QString name = QStringLiteral("reset %1 cancel %2 complete %3").arg(c.reset).arg(c.cancel).arg(c.complete);
        // An empty string removes the URL, which hides its button at the next open.
        bridge_setting("deletetmp", c.reset ? shop->url("/reset.php") : QString());
        bridge_setting("cancelorder", c.cancel ? shop->url("/cancel.php?id=") : QString());
        bridge_setting("confirmorder", c.complete ? shop->url("/confirm.php?order=") : QString());
        open();
        QVERIFY2(window->findChild<QPushButton*>("BitBtn4")->isVisible() == c.reset, qPrintable(name));
        QVERIFY2(window->findChild<QPushButton*>("BitBtn3")->isVisible() == c.cancel, qPrintable(name));
        QVERIFY2(window->findChild<QPushButton*>("BitBtn1")->isVisible() == c.complete, qPrintable(name));
        QCOMPARE(window->findChild<QPushButton*>("BitBtn4")->x(), 4);
        if (c.cancel)
            QVERIFY2(window->findChild<QPushButton*>("BitBtn3")->x() == c.cancel_left, qPrintable(name));
        if (c.complete)
            QVERIFY2(window->findChild<QPushButton*>("BitBtn1")->x() == c.complete_left, qPrintable(name));
        // Print and import keep to the right edge.
        QCOMPARE(window->findChild<QPushButton*>("BitBtn2")->geometry().right(), window->findChild<QWidget*>("Panel1")->width() - 5);
        QVERIFY(window->findChild<QPushButton*>("print_button")->geometry().right() < window->findChild<QPushButton*>("BitBtn2")->x());
        // Each round closes the window, so the next open lays out the buttons again from the new
        // settings.
        window->close();
        QVERIFY(!bridge->netdb.active());  // closing closes the tables
    }
}

void OrderReviewWindowTest::title_clicks_sort_in_the_cycle_with_the_arrow()
{
    open();
    // Column 3 of the orders grid holds the customer code.
    const int custid = 3;
    struct Step {
        bool ascending;
        const char* arrow;
    };
    // Empty word, then "asc", then "desc": the arrow shows the word the next click uses.
    const Step steps[] = {{true, "sort_img_up"}, {true, "sort_img_down"}, {false, "sort_img_up"}, {true, "sort_img_down"}};
    // Each click re-sorts the column. Because stable_sort keeps equal codes where they are, a
    // column that is already sorted compares equal to its sorted copy.
    for (const Step& s : steps) {
        click_title(custid);
        QStringList codes = column(custid);
        QStringList sorted = codes;
        std::stable_sort(sorted.begin(), sorted.end(),
                         [&](const QString& a, const QString& b) { return s.ascending ? a < b : b < a; });
        QCOMPARE(codes, sorted);
        QLabel* glyph = sort_glyph();
        QVERIFY(glyph && glyph->isVisible());
        QCOMPARE(glyph->property("arrow").toString(), QString::fromLatin1(s.arrow));
        QHeaderView* header = window->findChild<OrderGrid*>("orderlistgrid")->horizontalHeader();
        // The arrow must lie strictly inside the customer-code section, measured in header
        // viewport coordinates.
        const int left = header->sectionViewportPosition(custid);
        QVERIFY(glyph->x() > left);
        QVERIFY(glyph->geometry().right() < left + header->sectionSize(custid));
    }
}

void OrderReviewWindowTest::shift_click_selects_down_from_the_anchor_only()
{
    open();
    // Row 2 (5003) becomes the anchor, and Shift on row 5 (5006) takes rows 2 to 5: four orders.
    click_row(2);
    click_row(5, Qt::ShiftModifier);
    const QStringList below{"5003", "5004", "5005", "5006"};
    QCOMPARE(selected_orderids(), below);
    QCOMPARE(command_selection(), below);
    // Selected rows show in the ERP's highlight colour, never in its warning red.
    auto colour = [](int c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); };
    // Entries 6 and 10 of the data module's colour table are taken as the highlight and the
    // warning colour.
    const QColor highlight = colour(dbs->look().colours[6]);
    const QColor warning = colour(dbs->look().colours[10]);
    QCOMPARE(window->findChild<OrderGrid*>("orderlistgrid")->palette().color(QPalette::Active, QPalette::Highlight),
             highlight);

    // A plain click on row 5 makes it the anchor. Shift on row 2, above the anchor, then leaves
    // only the anchor selected.
    click_row(5);
    click_row(2, Qt::ShiftModifier);  // above the anchor: the anchor alone
    QCOMPARE(selected_orderids(), QStringList{"5006"});
    QCOMPARE(command_selection(), QStringList{"5006"});
    QCOMPARE(window->findChild<OrderGrid*>("orderlistgrid")->palette().color(QPalette::Active, QPalette::Highlight),
             highlight);
    // Unless the two colours differ, the highlight checks above could not tell highlight from
    // warning.
    QVERIFY(highlight != warning);
}

void OrderReviewWindowTest::import_writes_the_selected_order_and_says_so()
{
    QTemporaryDir out;
    // The import writes to the path in settings.ini's pvlhseis listfolder key. Pointing it into a
    // temporary folder lets the test read the file.
    IniValue(dbs->cur + "settings.ini", "pvlhseis", "listfolder", out.filePath("list.txt"), IniMode::write);
    open();
    click_row(row_of("5005"));
    QTest::mouseClick(window->findChild<QPushButton*>("BitBtn2"), Qt::LeftButton);
    QFile list(out.filePath("list.txt"));
    QVERIFY(list.open(QIODevice::ReadOnly));
    const QByteArray raw = list.readAll();
    const QStringList lines = QString::fromUtf8(raw).split("\r\n");
    // The file begins with the UTF-8 byte order mark, followed by a header line of empty fields.
    QVERIFY(raw.startsWith("\xEF\xBB\xBF;;;;;;;;;;;\r\n"));
    QCOMPARE(lines.size(), 5);  // header, the item line, two charge lines, the final line end
    // Order 5005's single item line: code, description, two empty fields and quantity 3; the order
    // number ends the line.
    QVERIFY(lines.value(1).startsWith("ME-045;ΜΕΛΙ ΘΥΜΑΡΙΣΙΟ 450ΓΡ;;;3;"));
    QVERIFY(lines.value(1).endsWith(";5005"));
    QCOMPARE(lines.value(2).section(';', 1, 1), QStringLiteral("ΚΟΣΤΟΣ ΜΕΤΑΦΟΡΙΚΩΝ"));
    QCOMPARE(lines.value(3).section(';', 1, 1), QStringLiteral("ΚΟΣΤΟΣ ΤΡΟΠΟΥ ΠΛΗΡΩΜΗΣ"));
    // The operator sees the summary; the window has closed with its tables.
    QCOMPARE(notifier.said.size(), 1);
    // The summary is checked by its opening sentence and by one semicolon-joined fragment, not as
    // a whole.
    QVERIFY2(notifier.said[0].startsWith("Η παραγγελία 5005 του πελάτη C0001 γράφτηκε για εισαγωγή."),
             qPrintable(notifier.said[0]));
    QVERIFY2(notifier.said[0].contains("C0001;5005;ΑΠΟΔΕΙΞΗ, ΑΝΤΙΚΑΤΑΒΟΛΗ, COURIER - δώρο;eshop;;"),
             qPrintable(notifier.said[0]));
    QVERIFY(!window->isVisible());
    // Import accepts the dialog, and once the window has closed the import button is disabled
    // again.
    QCOMPARE(window->result(), int(QDialog::Accepted));
    QVERIFY(!window->findChild<QPushButton*>("BitBtn2")->isEnabled());
}

void OrderReviewWindowTest::complete_one_order_reloads_three_close()
{
    // Positions eidhpar on the record with Aa 2; the confirm URL's #docid takes that value, as
    // doc=2 shows.
    Dataset& eidhpar = (*dbs)["eidhpar"];
    QVERIFY(eidhpar.locate("Aa", 2));
    open();
    // The count is taken after open, so the initial download is not among the requests checked.
    qsizetype mark = shop->requests().size();
    click_row(row_of("5003"));
    QTest::mouseClick(window->findChild<QPushButton*>("BitBtn1"), Qt::LeftButton);
    QStringList sent = shop_requests_since(mark).filter("/confirm.php");
    // "#docid" is the current document type; "#VOUCHERNO" and "#shipcomp" go, in any letter case.
    QCOMPARE(sent, QStringList{"/confirm.php?doc=2&v=&s=&order=5003"});
    QVERIFY(shop_requests_since(mark).contains("/orders.txt"));  // the list is loaded again
    // After a single order the window reloads the list and stays open. 5003 is gone because the
    // shop dropped it.
    QCOMPARE(window->orders_model()->rowCount(), 11);
    QCOMPARE(row_of("5003"), -1);
    QVERIFY(window->isVisible());

    mark = shop->requests().size();
    click_row(0);
    // After the reload, rows 0 to 2 are 5001, 5002 and 5004, since 5003 has gone.
    click_row(2, Qt::ShiftModifier);
    QCOMPARE(selected_orderids(), (QStringList{"5001", "5002", "5004"}));
    QTest::mouseClick(window->findChild<QPushButton*>("BitBtn1"), Qt::LeftButton);
    sent = shop_requests_since(mark).filter("/confirm.php");
    // One request per selected order, in row order. With several orders the list is not downloaded
    // again, and the window closes along with its tables.
    QCOMPARE(sent, (QStringList{"/confirm.php?doc=2&v=&s=&order=5001", "/confirm.php?doc=2&v=&s=&order=5002",
                                "/confirm.php?doc=2&v=&s=&order=5004"}));
    QVERIFY(!shop_requests_since(mark).contains("/orders.txt"));
    QVERIFY(!window->isVisible());
    QVERIFY(!bridge->netdb.active());
}

// The shop lists no orders now (its header alone): the last list does not stay
// on screen to be imported or completed again.
void OrderReviewWindowTest::an_empty_list_shows_no_orders_and_nothing_to_act_on()
{
    open();
    QCOMPARE(window->orders_model()->rowCount(), 12);
    QVERIFY(window->findChild<QLabel*>("no_orders")->isHidden());
    window->close();
    // Only the first line of the demo page is kept, its title line, so the shop serves an empty
    // list.
    shop->put("orders.txt", demo_page("orders.txt").split('\n').first() + "\n");
    open();
    QCOMPARE(window->orders_model()->rowCount(), 0);
    // The lines dataset is emptied too, so no order of the previous list can still be acted on.
    QCOMPARE(bridge->netgrammes.record_count(), 0);
    QVERIFY(!window->findChild<QLabel*>("no_orders")->isHidden());
    for (const char* command : {"BitBtn1", "BitBtn2", "BitBtn3"})
        QVERIFY2(!window->findChild<QPushButton*>(command)->isEnabled(), command);

    window->close();
    // With the full list served again, the label hides and complete is enabled again.
    shop->put("orders.txt", demo_page("orders.txt"));
    open();
    QCOMPARE(window->orders_model()->rowCount(), 12);
    QVERIFY(window->findChild<QLabel*>("no_orders")->isHidden());
    QVERIFY(window->findChild<QPushButton*>("BitBtn1")->isEnabled());
}

void OrderReviewWindowTest::cancel_loads_the_cancel_url()
{
    open();
    const qsizetype mark = shop->requests().size();
    // Cancel appends the order number after id=. With one order, the window stays open and shows
    // eleven rows.
    click_row(row_of("5010"));
    QTest::mouseClick(window->findChild<QPushButton*>("BitBtn3"), Qt::LeftButton);
    QCOMPARE(shop_requests_since(mark).filter("/cancel.php"), QStringList{"/cancel.php?id=5010"});
    QCOMPARE(window->orders_model()->rowCount(), 11);
    QVERIFY(window->isVisible());
}

// The shop answers 503 for 5002 and 5004 and takes 5001: the window stays open,
// the two stay in the list, one message names them; a failed reset leaves the
// items' shop flags alone.
void OrderReviewWindowTest::orders_the_shop_did_not_take_stay_and_are_named()
{
    // The exact rules for 5002 and 5004 come before the wildcard confirm rule; in this test those
    // two are answered with 503.
    shop->rules({"/orders.txt orders=orders.txt type=text/plain;charset=utf-8",
                 "/lines.txt file=lines.txt type=text/plain;charset=utf-8",
                 "/confirm.php?doc=1&v=&s=&order=5002 status=503",
                 "/confirm.php?doc=1&v=&s=&order=5004 status=503",
                 "/confirm.php* confirm=order file=ok.txt type=text/plain",
                 "/reset.php status=500"});
    Dataset& eidhpar = (*dbs)["eidhpar"];
    // Aa 1 this time, so #docid becomes 1 and the requests for 5002 and 5004 match the 503 rules.
    QVERIFY(eidhpar.locate("Aa", 1));
    open();
    notifier.said.clear();
    click_row(0);
    // Rows 0 to 3, that is, 5001 to 5004.
    click_row(3, Qt::ShiftModifier);
    QCOMPARE(command_selection(), (QStringList{"5001", "5002", "5003", "5004"}));
    QTest::mouseClick(window->findChild<QPushButton*>("BitBtn1"), Qt::LeftButton);
    QVERIFY(window->isVisible());
    QCOMPARE(notifier.said.size(), 2);  // the question, then the orders refused
    QVERIFY2(notifier.said[1].startsWith("Το κατάστημα δεν δέχτηκε την εντολή «Ολοκλήρωση»:\n5002, 5004: "),
             qPrintable(notifier.said[1]));
    QVERIFY2(notifier.said[1].contains("503"), qPrintable(notifier.said[1]));
    // 5001 and 5003 were taken and have left the list; the two refused orders remain.
    QCOMPARE(row_of("5001"), -1);
    QCOMPARE(row_of("5003"), -1);
    QVERIFY(row_of("5002") >= 0);
    QVERIFY(row_of("5004") >= 0);

    (*dbs)["genquery"].set_sql({"update \"apouhkh\" set \"internet\"=1"});
    (*dbs)["genquery"].exec_sql();
    notifier.said.clear();
    notifier.scripted_answer = 1;
    QTest::mouseClick(window->findChild<QPushButton*>("BitBtn4"), Qt::LeftButton);
    QCOMPARE(notifier.said.size(), 2);
    QVERIFY2(notifier.said[1].startsWith("Το κατάστημα δεν δέχτηκε την εντολή «Επαναφορά»:\n"), qPrintable(notifier.said[1]));
    Dataset& q = (*dbs)["genquery"];
    q.execute({"select count(*) as n from \"apouhkh\" where \"internet\"=0"});
    QCOMPARE(q.as_integer("n"), 0);
}

void OrderReviewWindowTest::reset_asks_first()
{
    // Counts the items whose internet flag is 1, queried fresh through genquery on each call.
    auto flagged_items = [&] {
        Dataset& q = (*dbs)["genquery"];
        q.execute({"select count(*) as n from \"apouhkh\" where \"internet\"=1"});
        return q.as_integer("n");
    };
    (*dbs)["genquery"].set_sql({"update \"apouhkh\" set \"internet\"=1"});
    (*dbs)["genquery"].exec_sql();
    const int flagged = flagged_items();
    QVERIFY(flagged > 0);
    open();
    struct Case {
        int answer;
        bool reset;
    };
    // First the answer is no (-1): nothing is sent and the flags stay. Then it is yes (1): the
    // reset and a new list download are sent, and every flag goes back to 0.
    for (const Case c : {Case{-1, false}, Case{1, true}}) {
        notifier.said.clear();
        notifier.scripted_answer = c.answer;
        const qsizetype mark = shop->requests().size();
        QTest::mouseClick(window->findChild<QPushButton*>("BitBtn4"), Qt::LeftButton);
        QCOMPARE(notifier.said.size(), 1);
        // The orders now listed, the first eight and how many more.
        QVERIFY2(notifier.said[0].startsWith("Επαναφορά των παραγγελιών στο κατάστημα (τώρα στη λίστα: 5001, 5002, "
                                             "5003, 5004, 5005, 5006, 5007, 5008 και άλλες 4);"),
                 qPrintable(notifier.said[0]));
        // With twelve orders listed, the question names the first eight and counts the other 12 -
        // 8 = 4.
        QCOMPARE(shop_requests_since(mark).contains("/reset.php"), c.reset);
        QCOMPARE(shop_requests_since(mark).contains("/orders.txt"), c.reset);
        QCOMPARE(flagged_items(), c.reset ? 0 : flagged);
    }
}

// Complete and cancel ask with the order numbers; an order the ERP holds no
// document for is said before it is completed; the keys that move to another
// order select it; Enter in the grid presses no button.
void OrderReviewWindowTest::commands_ask_and_act_on_the_order_shown()
{
    open();
    OrderGrid* grid = window->findChild<OrderGrid*>("orderlistgrid");
    const qsizetype mark = shop->requests().size();
    // Every command request since mark, across all three command pages; an empty list means no
    // command reached the shop.
    auto commands_sent = [&] {
        QStringList sent = shop_requests_since(mark);
        return sent.filter("/confirm.php") + sent.filter("/cancel.php") + sent.filter("/reset.php");
    };
    // No to every question, so each case shows its question and then sends nothing.
    notifier.scripted_answer = -1;

    struct Case {
        const char* name;
        QStringList rows;  // clicked, the first plain, the rest with Ctrl
        const char* button;
        QString question;
    };
    // At this point the ERP holds no document for 5001, 5002 or 5012, so completing them puts the
    // warning before the question. Cancel asks the question alone.
    const Case cases[] = {
        {"cancel one", {"5009"}, "BitBtn3", "Ακύρωση της παραγγελίας 5009;"},
        {"cancel two", {"5009", "5011"}, "BitBtn3", "Ακύρωση των παραγγελιών 5009, 5011;"},
        {"complete one without a document", {"5012"}, "BitBtn1",
         "Η παραγγελία 5012 δεν έχει εισαχθεί: δεν υπάρχει παραστατικό της. Μετά την ολοκλήρωση φεύγει από τη λίστα "
         "του καταστήματος χωρίς να εισαχθεί.\n\nΟλοκλήρωση της παραγγελίας 5012;"},
        {"complete two without documents", {"5001", "5002"}, "BitBtn1",
         "Οι παραγγελίες 5001, 5002 δεν έχουν εισαχθεί: δεν υπάρχουν παραστατικά τους. Μετά την ολοκλήρωση φεύγουν "
         "από τη λίστα του καταστήματος χωρίς να εισαχθούν.\n\nΟλοκλήρωση των παραγγελιών 5001, 5002;"},
    };
    for (const Case& c : cases) {
        // The first order of each case is a plain click, which drops the previous case's
        // selection.
        click_row(row_of(c.rows.front()));
        for (const QString& id : c.rows.mid(1))
            click_row(row_of(id), Qt::ControlModifier);
        notifier.said.clear();
        QTest::mouseClick(window->findChild<QPushButton*>(c.button), Qt::LeftButton);
        QCOMPARE(notifier.said, QStringList{c.question});
        QVERIFY2(commands_sent().isEmpty(), c.name);  // answered no
        QCOMPARE(window->orders_model()->rowCount(), 12);
    }

    // An order imported before is completed without the warning.
    const QString reference = bridge->config().internetvarconnect + "5003";
    QCOMPARE(bridge->orders_without_document({"5003", "5004"}), (QStringList{"5003", "5004"}));
    Dataset& q = (*dbs)["genquery"];
    // A pvlhseis row whose Sxetika holds that reference makes 5003 count as imported; 5004 still
    // has no document.
    q.set_sql({"insert into \"pvlhseis\" (\"Aa\", \"Sxetika\", \"Parastatiko\") values (900001, :sxetika, 1)"});
    q.set_param("sxetika", reference);
    try {
        q.exec_sql();
    } catch (const std::exception& e) {
        QFAIL(e.what());
    }
    QCOMPARE(bridge->orders_without_document({"5003", "5004"}), QStringList{"5004"});
    click_row(row_of("5003"));
    notifier.said.clear();
    QTest::mouseClick(window->findChild<QPushButton*>("BitBtn1"), Qt::LeftButton);
    QCOMPARE(notifier.said, QStringList{"Ολοκλήρωση της παραγγελίας 5003;"});

    // Ctrl with a key that moves selects where it lands: the lines shown are the selection's.
    click_row(row_of("5009"));
    grid->setFocus();
    // After each Ctrl move, the selection must be exactly the order netdb now shows.
    for (const Qt::Key key : {Qt::Key_Down, Qt::Key_End, Qt::Key_Home}) {
        QTest::keyClick(grid, key, Qt::ControlModifier);
        const QString shown = bridge->netdb.as_string("orderid");
        QCOMPARE(command_selection(), QStringList{shown});
    }
    // A Ctrl click that takes the order shown out of the selection shows one still selected.
    click_row(row_of("5002"));
    // Ctrl-clicking 5004 twice adds it and then removes it. The order shown falls back to 5002,
    // the one still selected.
    click_row(row_of("5004"), Qt::ControlModifier);
    click_row(row_of("5004"), Qt::ControlModifier);
    QCOMPARE(command_selection(), QStringList{"5002"});
    QCOMPARE(bridge->netdb.as_string("orderid"), QStringLiteral("5002"));

    // Enter and Return in the grid open the order and press nothing.
    notifier.said.clear();
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter})
        QTest::keyClick(grid, key);
    // Neither a question nor a command request, and the window is still open.
    QVERIFY(notifier.said.isEmpty());
    QVERIFY(commands_sent().isEmpty());
    QVERIFY(window->isVisible());
}

// A line of an order that cannot be read is said over the grids, by its kind,
// with the recorded text in the tooltip; another order clears it, and so does
// a lines page that cannot be loaded say why.
void OrderReviewWindowTest::an_unreadable_line_is_shown_with_its_reason()
{
    // Quantity 4 becomes 4x3 on the served lines page, so reading order 5002's lines fails on
    // field 5.
    QByteArray lines = demo_page("lines.txt");
    lines.replace("EL-005;Ελαιόλαδο εξαιρετικό παρθένο 5L;;;4;", "EL-005;Ελαιόλαδο εξαιρετικό παρθένο 5L;;;4x3;");
    shop->put("lines.txt", lines);
    open();
    QLabel* problem = window->findChild<QLabel*>("line_problem");
    QVERIFY(problem->isHidden());
    click_row(row_of("5002"));
    QVERIFY(!problem->isHidden());
    // The message gives the line's position on the page and names the field by number and name
    // along with the value found.
    QVERIFY2(problem->text().startsWith("Μια γραμμή της παραγγελίας 5002 δεν διαβάζεται (γραμμή 4 της σελίδας): "
                                        "Το πεδίο 5 (quantity) έχει «4x3», που δεν είναι αριθμός."),
             qPrintable(problem->text()));
    // The tooltip holds the recorded text; here only the page name is checked in it.
    QVERIFY2(problem->toolTip().contains("lines.txt"), qPrintable(problem->toolTip()));
    // Opening 5001, whose lines read well, hides the label again.
    click_row(row_of("5001"));
    QVERIFY(problem->isHidden());

    // From now on the lines page fails with 500. Reopening makes the window fetch under the new
    // rules, and the label states the HTTP status.
    shop->rules({"/orders.txt orders=orders.txt type=text/plain;charset=utf-8", "/lines.txt status=500"});
    window->close();
    open();
    click_row(row_of("5001"));
    QVERIFY2(problem->text().startsWith("Οι γραμμές της παραγγελίας 5001 δεν διαβάστηκαν: Το κατάστημα απάντησε με "
                                        "σφάλμα (HTTP 500)."),
             qPrintable(problem->text()));
}

void OrderReviewWindowTest::search_finds_greek_and_latin_then_says_so()
{
    // "ΤΑΚΤΙΚΗ" in Greek letters in 6001, in Latin look-alike capitals in 6003.
    shop->put("orders.txt", orders_header
                                + "6001;C0001;0;0;0;2026-12-01 09:00:00;αποστολή τακτική;eshop;;ΝΕΑ;\r\n"
                                  "6002;C0002;0;0;0;2026-12-01 10:00:00;μετρητά;eshop;;ΝΕΑ;\r\n"
                                  "6003;C0003;0;0;0;2026-12-02 11:00:00;TAKTIKH;eshop;;ΝΕΑ;\r\n"
                                  "6004;S0001;0;0;0;2026-12-02 12:00:00;τίποτα;eshop;;ΝΕΑ;\r\n");
    open();
    // Ctrl+F in the grid opens FindDialog1.
    QTest::keyClick(window->findChild<OrderGrid*>("orderlistgrid"), Qt::Key_F, Qt::ControlModifier);
    QVERIFY(window->findChild<FindDialog*>("FindDialog1")->isVisible());
    window->findChild<FindDialog*>("FindDialog1")->find_text->setText("Τακτική");
    // Four presses of Find: 6001, then 6003, then no further match with a message, then the search
    // starts over and lands on 6001 again.
    const char* expected[] = {"6001", "6003", nullptr, "6001"};
    for (const char* orderid : expected) {
        notifier.said.clear();
        QTest::mouseClick(window->findChild<FindDialog*>("FindDialog1")->find_button, Qt::LeftButton);
        if (orderid) {
            QCOMPARE(bridge->netdb.as_string("orderid"), QString::fromLatin1(orderid));
            QCOMPARE(selected_orderids(), QStringList{QString::fromLatin1(orderid)});
            QVERIFY(window->findChild<QPushButton*>("BitBtn2")->isEnabled());  // opened
        } else {
            QCOMPARE(notifier.said, QStringList{"Δεν υπάρχουν άλλα αντίγραφα της λέξης \"Τακτική\""});
        }
    }
    notifier.said.clear();
    window->findChild<FindDialog*>("FindDialog1")->find_text->setText("ΤΡΑΠΕΖΑ");
    QTest::keyClick(window->findChild<OrderGrid*>("orderlistgrid"), Qt::Key_F, Qt::ControlModifier);  // a new search starts from the first row
    QTest::mouseClick(window->findChild<FindDialog*>("FindDialog1")->find_button, Qt::LeftButton);
    // A word found nowhere gets its own message, different from the one for no further copies.
    QCOMPARE(notifier.said, QStringList{"Δεν βρέθηκε η λέξη \"ΤΡΑΠΕΖΑ\""});

    // Esc closes the find dialog and the window.
    QTest::keyClick(window.get(), Qt::Key_Escape);
    // The Escape key sent to the window also hides the find dialog.
    QVERIFY(!window->findChild<FindDialog*>("FindDialog1")->isVisible());
    QVERIFY(!window->isVisible());
}

void OrderReviewWindowTest::print_gives_every_selected_order_its_own_lines()
{
    open();
    // Two orders of one customer, which the print makes neighbours, and one of another.
    click_row(row_of("5001"));
    click_row(row_of("5005"), Qt::ControlModifier);
    click_row(row_of("5007"), Qt::ControlModifier);
    QTemporaryDir out;
    const QString pdf = out.filePath("orders.pdf");
    int previews = 0;
    // Runs while the preview is shown: it counts showings, checks both actions and their keys, and
    // exports the document.
    window->preview_shown = [&](OrdersPrintPreview& preview) {
        ++previews;
        QVERIFY(preview.export_action());
        // Keys for printing and for the PDF.
        QVERIFY(preview.print_action());
        QCOMPARE(preview.print_action()->shortcut(), QKeySequence(QKeySequence::Print));
        QCOMPARE(preview.export_action()->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_E));
        QCOMPARE(window->orders_model()->rowCount(), 3);  // only the selected orders while it shows
        QVERIFY(export_pdf(preview.document(), pdf));
    };
    QTest::mouseClick(window->findChild<QPushButton*>("print_button"), Qt::LeftButton);
    QCOMPARE(previews, 1);
    QCOMPARE(window->orders_model()->rowCount(), 12);  // the download pass after the print

    QProcess text;
    // pdftotext with -layout writes the PDF's text to standard output, named by -.
    text.start("pdftotext", {"-layout", pdf, "-"});
    QVERIFY(text.waitForFinished(20000));
    const QString printed = QString::fromUtf8(text.readAllStandardOutput());
    QVERIFY2(printed.simplified().contains("Velmoor - Εισαγωγή γραμμών ειδών από το διαδίκτυο"), qPrintable(printed));
    // Each order's part of the text, from its heading to the next one.
    auto part = [&](const QString& orderid) {
        // An order's part runs from its heading to the next heading; an order that was not printed
        // gives an empty string.
        const qsizetype at = printed.indexOf("Παραγγελία " + orderid);
        if (at < 0)
            return QString();
        // at + 1 skips the heading just found, so for the last order the part runs to the end of
        // the text.
        const qsizetype next = printed.indexOf("Παραγγελία ", at + 1);
        return printed.mid(at, next < 0 ? -1 : next - at);
    };
    // No unselected order may have a part of its own.
    for (const char* unselected : {"5002", "5003", "5004", "5006", "5008", "5012"})
        QVERIFY2(part(unselected).isEmpty(), qPrintable(unselected));
    const QString p5001 = part("5001"), p5005 = part("5005"), p5007 = part("5007");
    QVERIFY2(p5001.contains("EL-001") && p5001.contains("ME-045") && p5001.contains("ΚΟΣΤΟΣ ΜΕΤΑΦΟΡΙΚΩΝ"), qPrintable(p5001));
    // 5005 has its own line, not those of 5001 before it.
    QVERIFY2(p5005.contains("ME-045") && !p5005.contains("EL-001") && p5005.contains("ΚΟΣΤΟΣ ΤΡΟΠΟΥ ΠΛΗΡΩΜΗΣ"),
             qPrintable(p5005));
    QVERIFY2(p5007.contains("EL-005") && p5007.contains("ME-100") && !p5007.contains("ME-045"), qPrintable(p5007));
    // The customer's details come from the database.
    Dataset& pelates = (*dbs)["pelates"];
    // The phone from the C0003 record is checked in 5007's part, and only if the database holds
    // one.
    QVERIFY(dbs->locate_text(pelates, "Kvdikos", "C0003"));
    const QString phone = pelates.as_string("Thlefvno");
    if (!phone.isEmpty())
        QVERIFY2(p5007.contains(phone), qPrintable(p5007));
}

void OrderReviewWindowTest::print_without_selection_or_template_changes_nothing()
{
    open();
    int previews = 0;
    // Counts previews only; this test exports nothing.
    window->preview_shown = [&](OrdersPrintPreview&) { ++previews; };
    // With no row selected, print shows no preview.
    window->findChild<OrderGrid*>("orderlistgrid")->clearSelection();
    QTest::mouseClick(window->findChild<QPushButton*>("print_button"), Qt::LeftButton);
    QCOMPARE(previews, 0);

    // A template of the operator's that cannot be parsed: a clear message, the list as it was.
    const QString own = home->filePath("forms/sales_eshop_orders_list_el.html");
    {
        QFile f(own);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("{{#online_orders}} never closed");
    }
    notifier.said.clear();
    click_row(0);
    QTest::mouseClick(window->findChild<QPushButton*>("print_button"), Qt::LeftButton);
    QCOMPARE(previews, 0);
    QCOMPARE(notifier.said.size(), 1);
    QVERIFY2(notifier.said[0].contains("πρότυπο εκτύπωσης"), qPrintable(notifier.said[0]));
    QCOMPARE(window->orders_model()->rowCount(), 12);
    // Removing it lets the next case fall back to the other templates.
    QFile::remove(own);

    // No template in the program folder at all: the one built into the program prints.
    const QString folder_template = home->filePath("forms/templates/sales_eshop_orders_list_el.html");
    // With the default template moved away, neither file exists; the print still shows a preview
    // and says nothing.
    QVERIFY(QFile::rename(folder_template, folder_template + ".away"));
    notifier.said.clear();
    click_row(0);
    QTest::mouseClick(window->findChild<QPushButton*>("print_button"), Qt::LeftButton);
    QCOMPARE(previews, 1);
    QVERIFY2(notifier.said.isEmpty(), qPrintable(notifier.said.join('\n')));
    QFile::rename(folder_template + ".away", folder_template);
}

void OrderReviewWindowTest::print_keeps_each_order_whole_with_its_totals()
{
    // Order 5001: 2 × 12,90 and 9,80 at 13 %, shipping 3,50 at 24 %.
    struct Case {
        const char* vatincluded;
        const char *net, *vat, *gross, *charges;
    };
    // 5001's items come to 2 × 12,90 + 9,80 = 35,60. With -1, prices are gross: 35,60 + 3,50 =
    // 39,10, net 35,60/1,13 + 3,50/1,24 = 31,50 + 2,82 = 34,33, and VAT 4,77. With 0 they are net:
    // 39,10, VAT 4,63 + 0,84 = 5,47, gross 44,57, and charges 3,50 × 1,24 = 4,34.
    for (const Case& c : {Case{"-1", "34,33", "4,77", "39,10", "3,50"}, Case{"0", "39,10", "5,47", "44,57", "4,34"}}) {
        bridge_setting("vatincluded", c.vatincluded);
        open();
        click_row(0);
        // Selects every order, from row 0 to the last.
        click_row(window->orders_model()->rowCount() - 1, Qt::ShiftModifier);
        QTemporaryDir out;
        const QString pdf = out.filePath("orders.pdf");
        window->preview_shown = [&](OrdersPrintPreview& preview) { QVERIFY(export_pdf(preview.document(), pdf)); };
        QTest::mouseClick(window->findChild<QPushButton*>("print_button"), Qt::LeftButton);

        QProcess text;
        text.start("pdftotext", {"-layout", pdf, "-"});
        QVERIFY(text.waitForFinished(20000));
        const QString printed = QString::fromUtf8(text.readAllStandardOutput());
        // pdftotext ends each page with a form feed. Empty pieces, such as the one after the last
        // feed, are dropped.
        QStringList pages = printed.split(QLatin1Char('\f'));
        pages.removeAll(QString());
        QVERIFY2(pages.size() >= 3, qPrintable(printed));
        // Every order begins and ends on one page: as many headings as totals on each.
        for (const QString& page : pages)
            QVERIFY2(page.count("Παραγγελία ") == page.count("Από αυτά χρεώσεις:") && page.count("Παραγγελία ") > 0,
                     qPrintable(page));
        // One totals line per order, so all twelve orders were printed.
        QCOMPARE(printed.count("Από αυτά χρεώσεις:"), 12);

        // simplified() folds the layout's line breaks and runs of spaces, so each total can be
        // matched as label, space, amount.
        const QString first = printed.simplified();
        const qsizetype at = first.indexOf("Παραγγελία 5001");
        // Should 5001's heading be the last, indexOf gives -1, the length turns negative, and mid
        // then takes the rest of the text.
        const QString p5001 = first.mid(at, first.indexOf("Παραγγελία ", at + 1) - at);
        for (const QString& shown : {QString("Καθαρή αξία: %1").arg(c.net), QString("ΦΠΑ: %1").arg(c.vat),
                                     QString("Σύνολο: %1").arg(c.gross), QString("Από αυτά χρεώσεις: %1").arg(c.charges)})
            QVERIFY2(p5001.contains(shown), qPrintable(QString("vatincluded=%1: %2\n%3").arg(c.vatincluded, shown, p5001)));
        window->close();
    }
}

// settings.ini's Logo (a path relative to the program folder, as the ERP's
// programs write it) is printed above the list; a missing file prints none.
void OrderReviewWindowTest::print_carries_the_logo_when_its_file_is_there()
{
    open();
    click_row(0);
    QTemporaryDir out;
    QCOMPARE(images_in(print_selected_to_pdf(out)), 0);  // the default picture is not there
    window->close();

    // A 120 × 40 picture is saved under images, and settings.ini's Logo points at it with a
    // backslash and a space in the name. The next print must then carry exactly one picture.
    QDir().mkpath(home->filePath("images"));
    QImage logo(120, 40, QImage::Format_RGB32);
    logo.fill(Qt::darkBlue);
    QVERIFY(logo.save(home->filePath("images/shop logo.png")));
    IniValue(home->filePath("settings.ini"), "General", "Logo", "images\\shop logo.png", IniMode::write);
    open();
    click_row(0);
    QCOMPARE(images_in(print_selected_to_pdf(out)), 1);
    window->close();
}

void OrderReviewWindowTest::tab_goes_from_the_orders_to_their_lines_and_along_the_buttons()
{
    bridge_setting("deletetmp", QString());  // no reset page: its button is not offered, nor passed through
    open();
    // The walk follows QApplication::focusWidget, so the window must first be active.
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    click_row(0);
    window->findChild<OrderGrid*>("orderlistgrid")->setFocus();
    QStringList walked{QApplication::focusWidget()->objectName()};
    QStringList expected{"orderlistgrid", "orderlines", "BitBtn3", "BitBtn1", "print_button"};
    if (window->findChild<QPushButton*>("BitBtn2")->isEnabled())  // it serves a calling program only
        expected << "BitBtn2";
    // The walk ends back at the grid, so the focus order forms a cycle.
    expected << "orderlistgrid";
    // Tab is pressed until as many names have been collected as expected, then the whole path is
    // compared.
    while (walked.size() < expected.size()) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        walked << QApplication::focusWidget()->objectName();
    }
    QCOMPARE(walked, expected);
}

void OrderReviewWindowTest::splitter_width_is_stored_and_applied()
{
    open();
    // handle(1) is the handle between the splitter's first and second widgets.
    QSplitterHandle* handle = window->findChild<QSplitter*>("Splitter2")->handle(1);
    const QPoint start = handle->rect().center();
    // Mouse events go to the handle directly: the move carries the left button held, the release
    // no button.
    auto send = [&](QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
        QMouseEvent event(type, at, handle->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(handle, &event);
    };
    send(QEvent::MouseButtonPress, start, Qt::LeftButton);
    // A 150 pixel drag to the right widens the orders grid past 200.
    send(QEvent::MouseMove, start + QPoint(150, 0), Qt::LeftButton);
    send(QEvent::MouseButtonRelease, start + QPoint(150, 0), Qt::NoButton);
    const int width = window->findChild<OrderGrid*>("orderlistgrid")->width();
    QVERIFY(width > 200);
    // The drag stores the grid's new width as custwidth in bridge.ini straight away.
    QCOMPARE(IniValue(dbs->cur + "bridge.ini", "Bridge", "custwidth", "", IniMode::read), QString::number(width));
    window->close();
    open();
    // Reopening applies the stored width.
    QCOMPARE(window->findChild<OrderGrid*>("orderlistgrid")->width(), width);

    // A stored width too narrow for the order number (the default is one)
    // still shows the row numbers and the order number whole.
    window->close();
    // 60 is narrower than the row numbers plus the order column; the window widens the grid until
    // both fit.
    bridge_setting("custwidth", "60");
    open();
    QTableView* grid = window->findChild<OrderGrid*>("orderlistgrid");
    QVERIFY2(grid->width() >= grid->verticalHeader()->width() + grid->columnWidth(0),
             qPrintable(QString("%1 < %2 + %3").arg(grid->width()).arg(grid->verticalHeader()->width()).arg(grid->columnWidth(0))));
}

void OrderReviewWindowTest::wait_panel_is_centred_and_cuts_its_caption()
{
    QWidget host;
    // A 300 × 100 panel centred on 800 × 600 lands at ((800 - 300)/2, (600 - 100)/2) = (250, 200).
    host.resize(800, 600);
    host.show();
    WaitPanel panel(&host);
    QProgressBar bar(&panel);
    panel.setCaption("Λήψη παραγγελιών από το διαδίκτυο");
    // Called with true and zeros: the panel and the wait cursor show, but the bar does not.
    BusyPanel(&panel, &host, &bar, true, 0, 0, 0);
    QVERIFY(panel.isVisible());
    QCOMPARE(panel.geometry(), QRect(250, 200, 300, 100));
    QVERIFY(!bar.isVisible());
    QVERIFY(QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor);
    // Position 3 of 10 shows the bar with value 3 and maximum 10.
    BusyPanel(&panel, &host, &bar, true, 3, 10, 0);
    QVERIFY(bar.isVisible());
    QCOMPARE(bar.maximum(), 10);
    QCOMPARE(bar.value(), 3);
    // false with a last argument of 1 hides the panel and removes the override cursor.
    BusyPanel(&panel, &host, &bar, false, 0, 0, 1);
    QVERIFY(!panel.isVisible());
    QVERIFY(!QApplication::overrideCursor());

    const QString long_caption = QString("Λήψη παραγγελιών από το διαδίκτυο ").repeated(4);
    panel.setCaption(long_caption);
    // A caption four times the phrase is cut to fit and ends in three dots.
    BusyPanel(&panel, &host, &bar, false, 0, 0, 0);
    QVERIFY(panel.caption().endsWith("..."));
    QVERIFY(panel.caption().size() < long_caption.size());
    BusyPanel(&panel, &host, &bar, false, 0, 0, 1);
}

void OrderReviewWindowTest::tray_menu_and_main_window_open_the_window()
{
    MainWindow main_window(false);
    QVERIFY(!main_window.already_running());
    // The menu entry sits above "Maximize".
    const QList<QAction*> actions = main_window.findChild<QMenu*>("PopupMenu1")->actions();
    // Ampersands that mark mnemonics are removed before the text is compared.
    QCOMPARE(actions.value(0)->text().remove(QLatin1Char('&')), QStringLiteral("Παραγγελίες e-shop"));
    QCOMPARE(actions.value(1), main_window.findChild<QAction*>("N5"));
    // The buttons beside "Sync now" overlap nothing and fit the window.
    for (const char* name : {"orders_button", "history_button"}) {
        QPushButton* added = main_window.findChild<QPushButton*>(name);
        QVERIFY(added);
        const QRect button = added->geometry();
        // Each button must lie inside the window and overlap no visible direct child other than
        // itself.
        QVERIFY(QRect(QPoint(0, 0), main_window.size()).contains(button));
        for (QWidget* child : main_window.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            if (child != added && child->isVisibleTo(&main_window))
                QVERIFY2(!child->geometry().intersects(button), qPrintable(child->objectName()));
        // The button must leave at least 12 pixels beyond its text's width.
        QVERIFY(added->fontMetrics().horizontalAdvance(added->text()) + 12 <= button.width());
    }
    QPushButton* orders_button = main_window.findChild<QPushButton*>("orders_button");

    int opened = 0;
    // The hook that menu entry N6 and orders_button call; here it counts calls and opens the
    // window for review.
    main_window.show_orders_window = [&] {
        ++opened;
        window->open_for_review();
    };
    main_window.findChild<QAction*>("N6")->trigger();
    QTest::mouseClick(orders_button, Qt::LeftButton);
    // QTRY_COMPARE keeps the event loop running until both triggers have arrived.
    QTRY_COMPARE(opened, 2);
    QVERIFY(window->isVisible());
    QCOMPARE(window->orders_model()->rowCount(), 12);
    // Opened for review, the window is not modal, and its closing timer is not running.
    QVERIFY(!window->isModal());
    QVERIFY(!window->close_timer_active());  // no closing timer for the review showing
    QVERIFY(FormOfClassOpen(window.get()));
}

// At start-up the window does its showing's work unseen (no empty window
// flashes) and ends it half a second later. The configuration is read once per run: a change to the file reaches
// neither this showing nor the next.
void OrderReviewWindowTest::the_startup_showing_closes_itself_and_the_configuration_is_the_runs()
{
    // Set before show_at_startup. The file is then changed from inside the showing, to check it is
    // not read again.
    bridge_setting("orderlist", "http://first");
    bridge_setting("custwidth", "150");
    bool timer_seen = false;
    QElapsedTimer clock;
    // With zero delay, the lambda runs inside show_at_startup's own event loop, while the showing
    // is still at work unseen.
    QTimer::singleShot(0, window.get(), [&] {
        timer_seen = window->close_timer_active();
        QVERIFY(!window->isVisible());
        QVERIFY(bridge->guard().busy());  // nothing else runs on the engine meanwhile
        clock.start();
        IniValue(dbs->cur + "bridge.ini", "Bridge", "orderlist", "http://second", IniMode::write);
        QShowEvent again;
        QApplication::sendEvent(window.get(), &again);  // a second activation of the same showing
    });
    window->show_at_startup();
    // At least 400 ms pass between the timer firing and the return, in line with the half-second
    // close.
    QVERIFY(clock.elapsed() >= 400);
    QVERIFY(timer_seen);
    QVERIFY(!window->isVisible());
    QVERIFY(!bridge->guard().busy());
    // Both values are as they were before the showing; the second write had no effect.
    QCOMPARE(bridge->config().orderlist, QStringLiteral("http://first"));
    QCOMPARE(bridge->config().custwidth, 150);
    QVERIFY(!bridge->netdb.active());

    // The configuration is the run's: a change to the file waits for the next start.
    window->open_for_review();
    QCOMPARE(bridge->config().orderlist, QStringLiteral("http://first"));
}

// Closing during an engine call (here: the window's own download pass, kept
// waiting by a slow order list) waits for the call to end.
void OrderReviewWindowTest::closing_waits_for_the_engine_call_in_hand()
{
    shop->rules({"/orders.txt delay=800 orders=orders.txt type=text/plain;charset=utf-8",
                 "/lines.txt file=lines.txt type=text/plain;charset=utf-8"});
    // A 20 ms wait round, set before the window opens.
    bridge->set_wait_round_ms(20);
    bool still_open = false;
    // 300 ms in, the delayed list is still downloading. Close is asked for then, and the window
    // must still be visible right after.
    QTimer::singleShot(300, window.get(), [&] {
        window->close();
        still_open = window->isVisible();
    });
    window->open_for_review();
    QVERIFY(still_open);
    QCOMPARE(window->orders_model()->rowCount(), 12);  // the pass ran to its end
    // Once the pass ends, the pending close takes effect and the tables close with it.
    QTRY_VERIFY(!window->isVisible());
    QVERIFY(!bridge->netdb.active());
}

// QTEST_MAIN creates the application and runs every slot. The moc include is needed because a
// Q_OBJECT class is defined in this .cpp.
QTEST_MAIN(OrderReviewWindowTest)
#include "order_review_window_test.moc"
