/*
 * Lets the operator edit and test three groups of settings: where the database is and how to log
 * in, the shop's pages and key, and which ERP row each word in an order's comment selects. The
 * constructor builds the widgets, wires the buttons, then calls load() and
 * load_connector_choices() before any load_choices(), so the saved ids are already in the combo
 * boxes when the database lists replace them. The loaded_* fields, choices_location_, filled_,
 * hand_made_pages_, types_ and loaded_document_ids_ carry what was read or chosen from one step to
 * the next. save() runs save_choices() first, so a declined warning stops the save before any ini
 * key is written.
 */
#include "app/ui/connection_dialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QGridLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QScreen>
#include <QScrollBar>
#include <QGuiApplication>
#include <QVBoxLayout>

#include "app/connector_settings.h"
#include "bridge/ui/plain_reason.h"
#include "bridge/net_page_fetcher.h"
#include "bridge/payload.h"
#include "bridge/url_encode.h"
#include "bridge/ui/window_routines.h"
#include "common/db_location.h"
#include "common/errors.h"
#include "common/ini_file.h"
#include "common/system_services.h"
#include "common/text_tools.h"
#include "data/fb/fb.h"
#include "data/startup_cause.h"

namespace qb {
namespace {

QLineEdit* line_edit(QWidget* parent, const char* name)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    // The fixed minimum keeps long paths and URLs readable when the dialog is narrow.
    e->setMinimumWidth(360);
    return e;
}

QLabel* result_label(QWidget* parent, const char* name)
{
    auto* l = new QLabel(parent);
    l->setObjectName(QLatin1String(name));
    l->setWordWrap(true);
    // Selectable text lets the operator copy an error sentence or a URL out of the label.
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return l;
}

// A button that does its own work: Enter still saves the dialog.
QPushButton* side_button(QWidget* parent, const QString& text, const char* name)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    // Without this, a button would become the default while it has focus and take Enter away from
    // the save button.
    b->setAutoDefault(false);
    return b;
}

// A test button with the sentence that says how the test went, as the form's last row.
void add_test_row(QFormLayout* form, QPushButton* test, QLabel* result)
{
    auto* row = new QHBoxLayout;
    row->addWidget(test);
    // Stretch 1 gives the sentence all the remaining width and leaves the button at its natural
    // size.
    row->addWidget(result, 1);
    form->addRow(row);
}

}  // namespace

// Rewrites the start-up's advice so that it points at this dialog's fields. The source texts are
// translated in the "DataModule" context so they match what the start-up actually produced in the
// current language. The full sentences are replaced before the generic tail. For example,
// "Διορθώστε τη στο settings.ini, [DB] path." becomes the second pair's sentence with «Δοκιμή»; if
// the tail ran first, it would rewrite part of that sentence and the full match would no longer be
// found.
QString ConnectionDialog::in_own_terms(const QString& problem)
{
    // The start-up's advice on settings.ini, and what the dialog says instead.
    static const std::pair<const char*, const char*> advice[] = {
        {QT_TRANSLATE_NOOP("DataModule", "Ορίστε τη θέση του στο settings.ini, [DB] path."),
         QT_TRANSLATE_NOOP("qb::ConnectionDialog",
                           "Γράψτε τη θέση του στη «Θέση» παρακάτω ή διαλέξτε το με το «…», και πατήστε «Δοκιμή».")},
        {QT_TRANSLATE_NOOP("DataModule", "Διορθώστε τη στο settings.ini, [DB] path."),
         QT_TRANSLATE_NOOP("qb::ConnectionDialog", "Διορθώστε τη στη «Θέση» παρακάτω και πατήστε «Δοκιμή».")},
        {QT_TRANSLATE_NOOP("DataModule", "Διορθώστε τα username και password στο settings.ini, [DB]."),
         QT_TRANSLATE_NOOP("qb::ConnectionDialog", "Διορθώστε τον «Χρήστη» και τον «Κωδικό» παρακάτω και πατήστε «Δοκιμή».")},
        {QT_TRANSLATE_NOOP("DataModule", "Διορθώστε το όνομα του διακομιστή στο settings.ini, [DB] path ή host."),
         QT_TRANSLATE_NOOP("qb::ConnectionDialog", "Διορθώστε το όνομα του διακομιστή στη «Θέση» παρακάτω.")},
        {QT_TRANSLATE_NOOP("DataModule", "Ελέγξτε τη θέση στο settings.ini, [DB] path, ή μετατρέψτε τη βάση (gbak) "
                                         "για αυτή την έκδοση."),
         QT_TRANSLATE_NOOP("qb::ConnectionDialog", "Ελέγξτε τη «Θέση» παρακάτω, ή μετατρέψτε τη βάση (gbak) για αυτή "
                                                   "την έκδοση.")},
    };
    // An empty problem stays empty, and text that matches no pair is passed through unchanged.
    QString told = problem;
    // Each pair is replaced wherever it occurs, so a problem that holds several pieces of advice
    // has all of them rewritten.
    for (const auto& [from, to] : advice)
        told.replace(QCoreApplication::translate("DataModule", from), tr(to));
    // What is left of the file's name is the alias advice: its path goes in the field.
    told.replace(QCoreApplication::translate("DataModule", "στο settings.ini, [DB] path."), tr("στη «Θέση» παρακάτω."));
    return told;
}

ConnectionDialog::ConnectionDialog(QString program_folder, const QString& problem, QWidget* parent,
                                   SettingsAccess settings)
    : QDialog(parent), folder_(std::move(program_folder)), settings_(std::move(settings))
{
    setObjectName(QStringLiteral("connection_dialog"));
    setWindowTitle(tr("Σύνδεση"));
    setFont(window_font());

    problem_label = result_label(this, "problem");
    problem_label->setText(in_own_terms(problem));
    // With no problem given, the red label takes no room at the top of the dialog.
    problem_label->setVisible(!problem.isEmpty());
    problem_label->setStyleSheet(QStringLiteral("QLabel { color: #a00000; }"));

    auto* database_box = new QGroupBox(tr("Βάση δεδομένων"), this);
    auto* database_form = new QFormLayout(database_box);
    location = line_edit(database_box, "db_location");
    location->setPlaceholderText(tr("/srv/erp/main.fdb, διακομιστής:/διαδρομή ή διακομιστής/θύρα:ψευδώνυμο"));
    user = line_edit(database_box, "db_username");
    password = line_edit(database_box, "db_password");
    password->setEchoMode(QLineEdit::Password);
    browse = side_button(database_box, QStringLiteral("…"), "db_browse");
    browse->setToolTip(tr("Διαλέξτε το αρχείο της βάσης δεδομένων"));
    auto* location_row = new QHBoxLayout;
    location_row->addWidget(location, 1);
    location_row->addWidget(browse);
    database_form->addRow(tr("&Θέση:"), location_row);
    // A row that holds a layout gets its label without a buddy: its key would show as a bare "&".
    qobject_cast<QLabel*>(database_form->labelForField(location_row))->setBuddy(location);
    database_form->addRow(tr("&Χρήστης:"), user);
    database_form->addRow(tr("&Κωδικός:"), password);
    database_test = side_button(database_box, tr("&Δοκιμή"), "db_test");
    database_result = result_label(database_box, "db_result");
    add_test_row(database_form, database_test, database_result);

    auto* shop_box = new QGroupBox(tr("Κατάστημα"), this);
    auto* shop_form = new QFormLayout(shop_box);
    base = line_edit(shop_box, "shop_base");
    base->setPlaceholderText(QStringLiteral("https://www.katastima.gr/quillbay"));
    key = line_edit(shop_box, "shop_key");
    // The key shows while it is typed and is masked otherwise.
    key->setEchoMode(QLineEdit::PasswordEchoOnEdit);
    fill = side_button(shop_box, tr("Σ&υμπλήρωση σελίδων"), "shop_fill");
    auto* base_row = new QHBoxLayout;
    base_row->addWidget(base, 1);
    base_row->addWidget(fill);
    shop_form->addRow(tr("Δ&ιεύθυνση:"), base_row);
    // Same buddy repair as for the location row, so that "Δ&ιεύθυνση" focuses the address field.
    qobject_cast<QLabel*>(shop_form->labelForField(base_row))->setBuddy(base);
    shop_form->addRow(tr("Κ&λειδί:"), key);
    orderlist = line_edit(shop_box, "orderlist");
    selectedorder = line_edit(shop_box, "selectedorder");
    confirmorder = line_edit(shop_box, "confirmorder");
    productavailability = line_edit(shop_box, "productavailability");
    modifiedcustomers = line_edit(shop_box, "modifiedcustomers");
    modifiedproducts = line_edit(shop_box, "modifiedproducts");
    shop_form->addRow(tr("Λίστα παραγγελιών:"), orderlist);
    shop_form->addRow(tr("Γραμμές παραγγελίας:"), selectedorder);
    shop_form->addRow(tr("Επιβεβαίωση:"), confirmorder);
    shop_form->addRow(tr("Απόθεμα:"), productavailability);
    shop_form->addRow(tr("Πελάτες:"), modifiedcustomers);
    shop_form->addRow(tr("Είδη:"), modifiedproducts);
    shop_test = side_button(shop_box, tr("Δοκι&μή"), "shop_test");
    shop_result = result_label(shop_box, "shop_result");
    add_test_row(shop_form, shop_test, shop_result);

    auto* choices_box = new QGroupBox(tr("Παραστατικά, πληρωμές και αποστολές"), this);
    auto* choices_grid = new QGridLayout(choices_box);
    auto* choices_hint = new QLabel(tr("Η λέξη στο σχόλιο της παραγγελίας διαλέγει τι θα γίνει η παραγγελία στη βάση δεδομένων."),
                                    choices_box);
    choices_hint->setWordWrap(true);
    choices_grid->addWidget(choices_hint, 0, 0, 1, 3);
    int grid_row = 1;
    // Builds one grid row: a caption, the word field and the combo box. Object names come out as
    // "payment3_text" and "payment3_id". Traced through the loops below, documents take grid rows
    // 1–2, payments 3–6 and shippings 7–8, and choices_result lands on row 9.
    auto add_choice = [&](Choice& choice, const QString& label, const QString& name) {
        choice.word = new QLineEdit(choices_box);
        choice.word->setObjectName(name + QStringLiteral("_text"));
        choice.word->setPlaceholderText(tr("λέξη"));
        choice.row = new QComboBox(choices_box);
        choice.row->setObjectName(name + QStringLiteral("_id"));
        choice.row->setMinimumWidth(260);
        auto* caption = new QLabel(label, choices_box);
        caption->setBuddy(choice.word);
        choices_grid->addWidget(caption, grid_row, 0);
        choices_grid->addWidget(choice.word, grid_row, 1);
        choices_grid->addWidget(choice.row, grid_row, 2);
        ++grid_row;
    };
    for (int i = 0; i < 2; ++i)
        add_choice(documents[i], tr("Παραστατικό %1:").arg(i + 1), QStringLiteral("document%1").arg(i + 1));
    for (int i = 0; i < 4; ++i)
        add_choice(payments[i], tr("Πληρωμή %1:").arg(i + 1), QStringLiteral("payment%1").arg(i + 1));
    for (int i = 0; i < 2; ++i)
        add_choice(shippings[i], tr("Αποστολή %1:").arg(i + 1), QStringLiteral("shipping%1").arg(i + 1));
    // Only the combo column stretches, so long ERP row names get the extra width.
    choices_grid->setColumnStretch(2, 1);
    choices_result = result_label(choices_box, "choices_result");
    choices_grid->addWidget(choices_result, grid_row, 0, 1, 3);

    auto* buttons = new QDialogButtonBox(this);
    save_button = buttons->addButton(tr("&Αποθήκευση"), QDialogButtonBox::AcceptRole);
    save_button->setObjectName(QStringLiteral("save"));
    // Together with the side buttons' setAutoDefault(false), Enter from any field triggers save.
    save_button->setDefault(true);
    buttons->addButton(tr("Άκυ&ρο"), QDialogButtonBox::RejectRole)->setObjectName(QStringLiteral("cancel"));

    // The three parts scroll on a screen too small for them; the buttons stay in view.
    auto* parts = new QWidget(this);
    auto* parts_layout = new QVBoxLayout(parts);
    parts_layout->setContentsMargins(0, 0, 0, 0);
    parts_layout->addWidget(database_box);
    parts_layout->addWidget(shop_box);
    parts_layout->addWidget(choices_box);
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setWidget(parts);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(problem_label);
    layout->addWidget(scroll, 1);
    layout->addWidget(buttons);
    // Polishing first applies the style's metrics, so the size hints read below are the ones the
    // parts will really have.
    parts->ensurePolished();
    // As wide as the parts where the screen has room; on a narrower one they scroll sideways too.
    int room = QWIDGETSIZE_MAX;
    // If there is no primary screen, room stays at QWIDGETSIZE_MAX and only the parts' own width
    // sets the minimum.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        room = screen->availableGeometry().width() - 8 - layout->contentsMargins().left() - layout->contentsMargins().right();
    // Adding the vertical scroll bar's width keeps a vertical scroll bar from also forcing a
    // horizontal one.
    scroll->setMinimumWidth(std::min(parts->sizeHint().width() + scroll->verticalScrollBar()->sizeHint().width(), room));
    // The width comes from the dialog's hint. The height asks for all the parts plus the button
    // row plus a fixed 60, so where the screen allows, nothing needs to scroll at first.
    resize(sizeHint().width(), parts->sizeHint().height() + buttons->sizeHint().height() + 60);

    // Tab goes row by row, as the eye reads the dialog.
    QList<QWidget*> order{location, browse, user, password, database_test, base, fill, key, orderlist, selectedorder,
                          confirmorder, productavailability, modifiedcustomers, modifiedproducts, shop_test};
    // The choices are added in grid order, with each word field followed by its combo.
    for (const Choice& c : documents)
        order << c.word << c.row;
    for (const Choice& c : payments)
        order << c.word << c.row;
    for (const Choice& c : shippings)
        order << c.word << c.row;
    // The cancel button's pointer was not kept, so it is looked up by the object name set when it
    // was added.
    order << save_button << findChild<QPushButton*>(QStringLiteral("cancel"));
    // Chaining each widget to the next one fixes the whole Tab sequence in one pass.
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
    add_layout_twins(*this);
    connect(database_test, &QPushButton::clicked, this, [this] { test_database(); });
    // The file dialog starts in the folder of the current local database, or in the program folder
    // when the location names a server or does not parse. A cancelled choice (an empty string)
    // changes nothing. A chosen file is local, so its lists are read at once.
    connect(browse, &QPushButton::clicked, this, [this] {
        QString problem_now;
        const std::optional<fb::ConnectParams> now = database_params(problem_now);
        const QString start = now && now->host.isEmpty() ? QFileInfo(now->path).absolutePath() : folder_;
        // The hook is read at click time, so replacing choose_database_file after construction
        // changes what the button opens.
        const QString chosen = choose_database_file ? choose_database_file(start) : QString();
        if (chosen.isEmpty())
            return;
        location->setText(QDir::toNativeSeparators(chosen));
        load_choices();
    });
    // The default hook: a native open-file dialog filtered to .fdb and .gdb files.
    choose_database_file = [this](const QString& start) {
        return QFileDialog::getOpenFileName(this, tr("Αρχείο βάσης δεδομένων"), start,
                                            tr("Βάσεις δεδομένων Firebird (*.fdb *.gdb);;Όλα τα αρχεία (*)"));
    };
    connect(fill, &QPushButton::clicked, this, [this] { fill_from_base(); });
    connect(shop_test, &QPushButton::clicked, this, [this] { test_shop(); });
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        // The dialog closes only when everything was written. A declined warning or a failed write
        // leaves it open with the entries intact.
        if (save())
            accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // A location typed anew is read for its lists when the field is left.
    connect(location, &QLineEdit::editingFinished, this, [this] {
        // choices_location_ is set by load_choices even when that fails. So leaving the field
        // unchanged does not ask a server again, and a failing location is not retried until it is
        // edited.
        if (location->text().trimmed() != choices_location_)
            load_choices();
    });
    // Only Yes counts as consent; No or closing the box answers false.
    confirm = [this](const QString& question) {
        return QMessageBox::question(this, windowTitle(), question) == QMessageBox::Yes;
    };
    // load() must come first, because database_params reads the location and user fields it fills.
    load();
    load_connector_choices();
    // The lists at once from a database file here; a server is asked when the
    // operator says so (Δοκιμή, or a location typed anew), never while the dialog opens.
    QString problem_now;
    if (const std::optional<fb::ConnectParams> params = database_params(problem_now);
        params && params->host.isEmpty() && QFileInfo::exists(params->path))
        load_choices();
}

// A key as it stands: a missing file is not written for it.
QString ConnectionDialog::text(const QString& file, const char* section, const char* key, const QString& fallback) const
{
    // An injected accessor handles every read, and no file-existence check is made before calling
    // it.
    if (settings_)
        return settings_(file, QLatin1String(section), QLatin1String(key), fallback, IniMode::read);
    if (!QFileInfo::exists(file))
        return fallback;
    return IniValue(file, QLatin1String(section), QLatin1String(key), fallback, IniMode::read);
}

// Unlike text(), no existence check is made here, so every write goes through the accessor or
// IniValue.
void ConnectionDialog::write(const QString& file, const char* section, const char* key, const QString& value) const
{
    if (settings_)
        settings_(file, QLatin1String(section), QLatin1String(key), value, IniMode::write);
    else
        IniValue(file, QLatin1String(section), QLatin1String(key), value, IniMode::write);
}

// How the shop lists its orders: dirtype as the file holds it; without the key,
// a list of orders (1) where this dialog gives the pages (a new folder, or
// "Συμπλήρωση σελίδων"), else the key's own default, a folder listing (0).
QString ConnectionDialog::list_mode() const
{
    // hand_made_pages_ is captured once in load(), so typing into the order-list field later does
    // not change the mode. Only fill_from_base (through filled_) does.
    const QString held = text(bridge_file(), "Bridge", "dirtype").trimmed();
    if (!held.isEmpty())
        return held;
    return filled_ || hand_made_pages_.isEmpty() ? QStringLiteral("1") : QStringLiteral("0");
}

void ConnectionDialog::load()
{
    // The loaded_* copies are what database_changed compares against.
    loaded_location_ = text(settings_file(), "DB", "path");
    // A file without a username yields SYSDBA as the user.
    loaded_user_ = text(settings_file(), "DB", "username", QStringLiteral("SYSDBA"));
    loaded_password_ = text(settings_file(), "DB", "password");
    location->setText(loaded_location_);
    user->setText(loaded_user_);
    password->setText(loaded_password_);
    const std::pair<QLineEdit*, const char*> pages[] = {
        {orderlist, "orderlist"},         {selectedorder, "selectedorder"},         {confirmorder, "confirmorder"},
        {productavailability, "productavailability"}, {modifiedcustomers, "modifiedcustomers"}, {modifiedproducts, "modifiedproducts"},
    };
    for (const auto& [edit, name] : pages)
        edit->setText(text(bridge_file(), "Bridge", name));
    hand_made_pages_ = orderlist->text().trimmed();
    // Kept aside, because no field shows it; save writes it back only when it is not empty.
    quantityvariable_ = text(bridge_file(), "Bridge", "quantityvariable");
}

void ConnectionDialog::fill_from_base()
{
    QString root = base->text().trimmed();
    while (root.endsWith(QLatin1Char('/')))
        root.chop(1);
    if (root.isEmpty()) {
        shop_result->setText(tr("Γράψτε πρώτα τη διεύθυνση του καταστήματος."));
        return;
    }
    // An address typed without a scheme is taken as https.
    if (!root.contains(QLatin1String("://")))
        root.prepend(QStringLiteral("https://"));
    // The shop's key goes with every page as a value of its own.
    const QString k = key->text().trimmed();
    auto page = [&](const QString& name, const QString& query) {
        QString url = root + QLatin1Char('/') + name;
        QStringList parts;
        if (!k.isEmpty())
            parts << QStringLiteral("key=") + EncodeUrlValue(k, "utf-8");
        if (!query.isEmpty())
            parts << query;
        return parts.isEmpty() ? url : url + QLatin1Char('?') + parts.join(QLatin1Char('&'));
    };
    // list_mode reads this flag, so pages filled here are saved as a list of orders ("1").
    filled_ = true;
    // Only four of the six pages are filled; the customer and product pages keep what they hold.
    orderlist->setText(page(QStringLiteral("orders.txt"), QString()));
    selectedorder->setText(page(QStringLiteral("lines.txt"), QString()));
    confirmorder->setText(page(QStringLiteral("confirm.php"), QStringLiteral("doc=#docid&order=")));
    productavailability->setText(page(QStringLiteral("stock.php"), QStringLiteral("code=")));
    // The quantity suffix goes with stock.php's "code=" query and is written on save.
    quantityvariable_ = QStringLiteral("&qty=");
}

std::optional<fb::ConnectParams> ConnectionDialog::database_params(QString& problem) const
{
    // A location without its own host or port falls back to [DB] host and port in the settings
    // file, with port 3050 when port is absent.
    const DatabaseLocation where =
        ParseDatabaseLocation(location->text(), text(settings_file(), "DB", "host"),
                              text(settings_file(), "DB", "port", QStringLiteral("3050")).toInt());
    // An empty location is reported plainly rather than as a parser error.
    if (location->text().trimmed().isEmpty()) {
        problem = tr("Γράψτε τη θέση της βάσης δεδομένων.");
        return std::nullopt;
    }
    if (!where.error.isEmpty()) {
        problem = tr("Η θέση δεν είναι σωστή: %1.").arg(where.error);
        return std::nullopt;
    }
    fb::ConnectParams params;
    params.host = where.host;
    // A local file has no host, so its port is 0 and its path is resolved against the program
    // folder.
    params.port = where.host.isEmpty() ? 0 : where.port;
    params.path = where.host.isEmpty() ? LocalDatabasePath(where.path, folder_) : where.path;
    // The user and password go as typed; save trims the user but not the password.
    params.user = user->text();
    params.password = password->text();
    return params;
}

QString ConnectionDialog::test_database()
{
    // The location is parsed again here, because the success sentence and startup_cause need the
    // host, which database_params does not return.
    const DatabaseLocation where =
        ParseDatabaseLocation(location->text(), text(settings_file(), "DB", "host"),
                              text(settings_file(), "DB", "port", QStringLiteral("3050")).toInt());
    QString sentence;
    const std::optional<fb::ConnectParams> found = database_params(sentence);
    if (found) {
        const fb::ConnectParams& params = *found;
        // The button is disabled and the label repainted, so "Σύνδεση…" shows before the connect
        // call blocks the event loop.
        database_test->setEnabled(false);
        database_result->setText(tr("Σύνδεση…"));
        database_result->repaint();
        try {
            QString reason;
            // Without a client library, the reason becomes an exception and is reported as a
            // failed connection.
            if (!fb::Client::available(&reason))
                throw std::runtime_error(reason.toStdString());
            {
                // The attachment is opened and closed right away; succeeding at opening it is the
                // test.
                fb::Attachment attachment(params);
            }
            sentence = tr("Η σύνδεση πέτυχε: %1.")
                           .arg(where.host.isEmpty() ? params.path : where.host + QStringLiteral(":") + params.path);
            // A working connection also refreshes the choice lists from this database.
            load_choices();
        } catch (const fb::Error& e) {
            // An fb::Error may map to a known cause with a headline and advice; otherwise its
            // message is shown.
            const std::optional<StartupCause> cause = startup_cause(e, where, params.user, CurrentUserName());
            sentence = cause ? cause->headline + QLatin1Char(' ') + cause->advice
                             : tr("Η σύνδεση απέτυχε: %1").arg(e.message());
        } catch (const std::exception& e) {
            sentence = tr("Η σύνδεση απέτυχε: %1").arg(QString::fromUtf8(e.what()));
        }
        database_test->setEnabled(true);
    }
    // When the parameters are invalid, the sentence is database_params' problem, and the button
    // was never disabled.
    database_result->setText(sentence);
    return sentence;
}

QString ConnectionDialog::test_shop()
{
    // Only the order-list page is fetched; it is the one every run reads first.
    const QString url = orderlist->text().trimmed();
    if (url.isEmpty()) {
        const QString sentence = tr("Γράψτε τη σελίδα της λίστας παραγγελιών (ή τη διεύθυνση και «Συμπλήρωση»).");
        shop_result->setText(sentence);
        return sentence;
    }
    shop_test->setEnabled(false);
    shop_result->setText(tr("Φόρτωση…"));
    NetPageFetcher fetcher;
    const QString cafile = text(bridge_file(), "Bridge", "cafile").trimmed();
    // A relative cafile is taken from the program folder.
    if (!cafile.isEmpty())
        fetcher.set_extra_ca_file(QDir(folder_).absoluteFilePath(cafile));
    // Pages that declare no charset are decoded as pagecharset, windows-1253 by default.
    fetcher.fallback_charset = text(bridge_file(), "Bridge", "pagecharset", QStringLiteral("windows-1253")).toLatin1();
    fetcher.start_load(URLEncode(url));
    // Blocks while polling in 100 ms steps. If shop_wait_ms were 10000, that is at most 100 idle
    // calls before giving up.
    for (int waited = 0; waited < shop_wait_ms && !fetcher.page().finished; waited += 100)
        fetcher.idle(100);
    const PageResult page = fetcher.page();
    QString sentence;
    if (!page.finished) {
        fetcher.stop();
        // The seconds shown use integer division, so a wait of 2500 ms reads as 2.
        sentence = tr("Το κατάστημα δεν απάντησε σε %1 δευτερόλεπτα (%2).").arg(shop_wait_ms / 1000).arg(MaskUrlForLog(url));
    } else if (page.failed()) {
        // An HTTP status means the shop answered; without one, the transport error is explained by
        // failed_sentence.
        sentence = page.http_status > 0 ? tr("Το κατάστημα απάντησε με σφάλμα HTTP %1 (%2).")
                                              .arg(page.http_status)
                                              .arg(MaskUrlForLog(url))
                                        : failed_sentence(page.error, url);
    } else {
        const QStringList lines = PayloadLinesOfUtf8(page.text_utf8);
        // In folder-listing mode, orders are counted from the links to order files; when there are
        // none, from the file names in the page's text.
        const bool listing = list_mode() == QLatin1String("0");
        qsizetype orders = 0;
        if (listing) {
            orders = OrderFileLinks(page.links, "windows-1253").size();
            if (orders == 0)
                orders = OrderFileNames(page.text()).size();
        }
        else if (PageQualifies(lines))
            orders = lines.size() - 1;
        sentence = tr("Η σύνδεση πέτυχε: %n παραγγελίες στη λίστα.", nullptr, static_cast<int>(orders));
    }
    shop_test->setEnabled(true);
    shop_result->setText(sentence);
    // The raw error stays available as a tooltip only when the load finished with one; otherwise
    // an earlier tooltip is cleared.
    shop_result->setToolTip(page.finished && !page.error.isEmpty() ? tr("Λεπτομέρειες: %1").arg(page.error) : QString());
    return sentence;
}

// A page that could not be loaded, by the kind of its failure; https that the
// shop does not speak says how to leave it out.
QString ConnectionDialog::failed_sentence(const QString& error, const QString& url)
{
    // Errors that PlainReasons recognises are shown in its words; any other error is framed as a
    // shop that was not found. The URL is masked in both cases.
    const PlainReason why = PlainReasons::of(error);
    QString sentence = why.known ? tr("%1 (%2)").arg(why.text, MaskUrlForLog(url))
                                 : tr("Το κατάστημα δεν βρέθηκε: %1 (%2).").arg(why.text, MaskUrlForLog(url));
    // The hint applies only to an https URL whose reason names https.
    if (why.text.contains(QLatin1String("(https)")) && url.startsWith(QLatin1String("https://"), Qt::CaseInsensitive))
        sentence += QLatin1Char(' ') + tr("Αν το κατάστημα δεν έχει πιστοποιητικό, γράψτε τη διεύθυνσή του με http://.");
    return sentence;
}

bool ConnectionDialog::database_changed() const
{
    // Compares the raw field texts with what load() read, so adding a space to the location counts
    // as a change.
    return location->text() != loaded_location_ || user->text() != loaded_user_ || password->text() != loaded_password_;
}

// ---- the third part: what an order becomes -------------------------------------

namespace {

// The usual words of an order's comment, and the ERP row each usually means.
struct UsualChoice {
    // The word that the dialog suggests for an order's comment.
    const char16_t* word;
    const char16_t* row;  // a row whose name holds this
};
// The arrays are indexed like the dialog's choices: usual_documents[0] seeds documents[0],
// usual_payments[3] seeds payments[3], and so on.
constexpr UsualChoice usual_documents[] = {{u"ΑΠΟΔΕΙΞΗ", u"ΑΠΟΔΕΙΞΗ"}, {u"ΤΙΜΟΛΟΓΙΟ", u"ΤΙΜΟΛΟΓΙΟ"}};
constexpr UsualChoice usual_payments[] = {
    {u"ΑΝΤΙΚΑΤΑΒΟΛΗ", u"ΑΝΤΙΚΑΤΑΒΟΛΗ"}, {u"ΚΑΡΤΑ", u"ΚΑΡΤΑ"}, {u"ΚΑΤΑΘΕΣΗ", u"ΚΑΤΑΘΕΣΗ"}, {u"ΜΕΤΡΗΤΑ", u"ΜΕΤΡΗΤΑ"}};
constexpr UsualChoice usual_shippings[] = {{u"COURIER", u"COURIER"}, {u"ΠΑΡΑΛΑΒΗ", u"ΠΑΡΑΛΑΒΗ"}};

QString usual(const char16_t* text)
{
    // Turns a UTF-16 literal into a QString for comparisons and field text.
    return QString::fromUtf16(text);
}

}  // namespace

void ConnectionDialog::load_connector_choices()
{
    // Without a file, the settings keep their defaults, so the words and ids start blank.
    ConnectorSettings settings;
    try {
        if (QFileInfo::exists(ConnectorSettings::file_in(folder_)))  // a new folder's is made by Αποθήκευση
            settings.load(ConnectorSettings::file_in(folder_));
    } catch (const std::exception&) {
        // A switch that is no boolean: the choices still show what was read.
    }
    const std::array<std::pair<QString, QString>, 8> now{{
        {settings.document_text1, settings.document_id1}, {settings.document_text2, settings.document_id2},
        {settings.payment_text[0], settings.payment_id[0]}, {settings.payment_text[1], settings.payment_id[1]},
        {settings.payment_text[2], settings.payment_id[2]}, {settings.payment_text[3], settings.payment_id[3]},
        {settings.shipping_text1, settings.shipping_id1}, {settings.shipping_text2, settings.shipping_id2},
    }};
    // The copies hold the same widget pointers as the members, so writing through them fills the
    // dialog's own fields.
    const std::array<Choice, 8> all{documents[0], documents[1], payments[0], payments[1],
                                    payments[2],  payments[3],  shippings[0], shippings[1]};
    for (std::size_t i = 0; i < all.size(); ++i) {
        all[i].word->setText(now[i].first);
        all[i].row->clear();
        // Index 0 is always "—", which carries no data and so saves as an empty id.
        all[i].row->addItem(QStringLiteral("—"));
        if (!IsBlank(now[i].second))
            all[i].row->addItem(tr("αρ. %1").arg(now[i].second.trimmed()), now[i].second.trimmed().toInt());
        // Selects the saved id when there is one, otherwise "—".
        all[i].row->setCurrentIndex(all[i].row->count() - 1);
    }
    // save_choices asks about a document type only when its id differs from these.
    loaded_document_ids_ = {settings.document_id1.trimmed(), settings.document_id2.trimmed()};
}

void ConnectionDialog::fill_list(const Choice& choice, const QList<ErpRow>& rows, const QString& id,
                                 const QString& usual_word, const std::function<bool(const ErpRow&)>& usual_row)
{
    // A choice is unset only when both its id and its word are blank, which is how a new folder
    // starts.
    const bool unset = IsBlank(id) && IsBlank(choice.word->text());
    choice.row->clear();
    choice.row->addItem(QStringLiteral("—"));
    int chosen = 0;
    for (const ErpRow& row : rows) {
        choice.row->addItem(row.carries_values ? row.name : tr("%1 (χωρίς αξίες)").arg(row.name), row.id);
        // A saved id wins. Otherwise an unset choice takes the first row the usual_row test
        // accepts. For example, id "7" with rows 3 and 7 selects index 2.
        if ((!IsBlank(id) && row.id == id.trimmed().toInt()) || (unset && chosen == 0 && usual_row(row)))
            chosen = choice.row->count() - 1;
    }
    // A saved id that the database no longer has is kept as an extra entry, so saving does not
    // lose it.
    if (chosen == 0 && !IsBlank(id)) {
        choice.row->addItem(tr("αρ. %1 (δεν υπάρχει στη βάση δεδομένων)").arg(id.trimmed()), id.trimmed().toInt());
        chosen = choice.row->count() - 1;
    }
    // A new folder takes the usual word with the row it usually means.
    if (unset && chosen > 0)
        choice.word->setText(usual_word);
    choice.row->setCurrentIndex(chosen);
}

bool ConnectionDialog::load_choices()
{
    QString problem;
    const std::optional<fb::ConnectParams> params = database_params(problem);
    // Recorded before any failure, so editingFinished does not retry the same location.
    choices_location_ = location->text().trimmed();
    if (!params) {
        choices_result->setText(problem);
        return false;
    }
    QList<ErpRow> types, payment_rows, shipping_rows;
    try {
        QString reason;
        if (!fb::Client::available(&reason))
            throw std::runtime_error(reason.toStdString());
        // All three lists are read in one read-only transaction; any failure leaves the combo
        // boxes as they were.
        fb::Attachment attachment(*params);
        fb::Transaction read(attachment, fb::Transaction::Mode::ReadOnly);
        // Only document types with Xrevstiko = 1 are listed. The series is appended to the name
        // when it is not blank, and carries_values comes from Emf_timvn being nonzero.
        for (const auto& r : fb::query_rows(read, QStringLiteral("select \"Aa\", \"Parastatiko\", \"Seira\", "
                                                                 "\"Emf_timvn\" from \"eidhpar\" where \"Xrevstiko\" = 1 "
                                                                 "order by \"Parastatiko\", \"Seira\"")))
            types << ErpRow{r[0].toInt(),
                            IsBlank(r[2].toString()) ? r[1].toString().trimmed()
                                                     : tr("%1, σειρά %2").arg(r[1].toString().trimmed(), r[2].toString().trimmed()),
                            r[3].toInt() != 0};
        for (const auto& r : fb::query_rows(read, QStringLiteral("select \"Aa\", \"Perigrafh\" from \"diakanonismos\" "
                                                                 "order by \"order\", \"Aa\"")))
            payment_rows << ErpRow{r[0].toInt(), r[1].toString().trimmed()};
        for (const auto& r : fb::query_rows(read, QStringLiteral("select \"Aa\", \"Titlos\" from \"tropos\" order by \"Aa\"")))
            shipping_rows << ErpRow{r[0].toInt(), r[1].toString().trimmed()};
        read.commit();
    } catch (const std::exception& e) {
        choices_result->setText(tr("Οι κατάλογοι της βάσης δεδομένων δεν διαβάστηκαν: %1").arg(QString::fromUtf8(e.what())));
        return false;
    }
    // Kept for save_choices, which looks up whether a chosen type carries values.
    types_ = types;
    auto fill = [&](const Choice& choice, const QList<ErpRow>& rows, const UsualChoice& u, bool documents_list) {
        // The current selection's id (from load_connector_choices or an earlier load) is carried
        // across the reload.
        const QVariant id = choice.row->currentData();
        fill_list(choice, rows, id.isValid() ? id.toString() : QString(), usual(u.word), [&](const ErpRow& row) {
            // A suggested document type must also carry values, so an unset choice is never seeded
            // with a type whose documents would be worth 0,00.
            return row.name.contains(usual(u.row)) && (!documents_list || row.carries_values);
        });
    };
    for (int i = 0; i < 2; ++i)
        fill(documents[i], types, usual_documents[i], true);
    for (int i = 0; i < 4; ++i)
        fill(payments[i], payment_rows, usual_payments[i], false);
    for (int i = 0; i < 2; ++i)
        fill(shippings[i], shipping_rows, usual_shippings[i], false);
    choices_result->setText(tr("Από τη βάση δεδομένων: %1 παραστατικά, %2 τρόποι πληρωμής, %3 τρόποι αποστολής.")
                                .arg(types.size())
                                .arg(payment_rows.size())
                                .arg(shipping_rows.size()));
    return true;
}

bool ConnectionDialog::save_choices()
{
    // The "—" item has no data, so it turns into an empty id.
    auto id_of = [](const Choice& c) {
        const QVariant id = c.row->currentData();
        return id.isValid() ? id.toString() : QString();
    };
    // A document type chosen anew whose documents carry no prices: every order
    // would be worth 0,00. Asked once, when it is chosen.
    for (int i = 0; i < 2; ++i) {
        const QString id = id_of(documents[i]);
        // Unchanged or empty document choices are not asked about again.
        if (id.isEmpty() || id == loaded_document_ids_[i])
            continue;
        // The question is skipped when no confirm hook is set, and declining returns before
        // anything is written.
        for (const ErpRow& type : types_)
            if (QString::number(type.id) == id && !type.carries_values && confirm
                && !confirm(tr("Το παραστατικό «%1» δεν έχει αξίες: οι παραγγελίες θα καταχωρούνται με αξία 0,00. "
                               "Να μείνει;")
                                .arg(type.name)))
                return false;
    }
    const QString file = ConnectorSettings::file_in(folder_);
    ConnectorSettings settings;
    // Loading the file first lets whatever else it read be saved back along with the fields set
    // here.
    settings.load(file);
    settings.document_text1 = documents[0].word->text().trimmed();
    settings.document_id1 = id_of(documents[0]);
    settings.document_text2 = documents[1].word->text().trimmed();
    settings.document_id2 = id_of(documents[1]);
    for (int i = 0; i < 4; ++i) {
        settings.payment_text[i] = payments[i].word->text().trimmed();
        settings.payment_id[i] = id_of(payments[i]);
    }
    settings.shipping_text1 = shippings[0].word->text().trimmed();
    settings.shipping_id1 = id_of(shippings[0]);
    settings.shipping_text2 = shippings[1].word->text().trimmed();
    settings.shipping_id2 = id_of(shippings[1]);
    settings.save(file);
    // After saving, the new ids count as loaded, so the next save does not ask again for the same
    // type.
    loaded_document_ids_ = {settings.document_id1, settings.document_id2};
    return true;
}

bool ConnectionDialog::save()
{
    try {
        // The choices go first, so a declined warning leaves every ini file untouched.
        if (!save_choices())
            return false;
        const std::pair<const char*, QString> database[] = {
            {"path", location->text().trimmed()}, {"username", user->text().trimmed()}, {"password", password->text()}};
        for (const auto& [name, value] : database)
            write(settings_file(), "DB", name, value);
        const std::pair<const char*, QLineEdit*> pages[] = {
            {"orderlist", orderlist},         {"selectedorder", selectedorder},         {"confirmorder", confirmorder},
            {"productavailability", productavailability}, {"modifiedcustomers", modifiedcustomers}, {"modifiedproducts", modifiedproducts},
        };
        for (const auto& [name, edit] : pages)
            write(bridge_file(), "Bridge", name, edit->text().trimmed());
        // An empty value leaves whatever quantityvariable the file already holds.
        if (!quantityvariable_.isEmpty())
            write(bridge_file(), "Bridge", "quantityvariable", quantityvariable_);
        // The pages this dialog fills in are a list of orders (1); a hand-made file
        // without the key keeps the mode it has (the key's default, 0).
        if (text(bridge_file(), "Bridge", "dirtype").trimmed().isEmpty() && list_mode() == QLatin1String("1"))
            write(bridge_file(), "Bridge", "dirtype", QStringLiteral("1"));
        return true;
    } catch (const std::exception& e) {
        // Exceptions from either file end up here; the message shows in the top label and the
        // dialog stays open.
        problem_label->setText(tr("Οι ρυθμίσεις δεν αποθηκεύτηκαν: %1").arg(QString::fromUtf8(e.what())));
        problem_label->setVisible(true);
        return false;
    }
}

}  // namespace qb
