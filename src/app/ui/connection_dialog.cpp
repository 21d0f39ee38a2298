#include "app/ui/connection_dialog.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "bridge/net_page_fetcher.h"
#include "bridge/payload.h"
#include "bridge/url_encode.h"
#include "bridge/ui/window_routines.h"
#include "common/db_location.h"
#include "common/errors.h"
#include "common/ini_file.h"
#include "common/system_services.h"
#include "data/fb/fb.h"
#include "data/startup_cause.h"

namespace qb {
namespace {

QLineEdit* line_edit(QWidget* parent, const char* name)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setMinimumWidth(360);
    return e;
}

QLabel* result_label(QWidget* parent, const char* name)
{
    auto* l = new QLabel(parent);
    l->setObjectName(QLatin1String(name));
    l->setWordWrap(true);
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return l;
}

// A button that does its own work: Enter still saves the dialog.
QPushButton* side_button(QWidget* parent, const QString& text, const char* name)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false);
    return b;
}

// A test button with the sentence that says how the test went, as the form's last row.
void add_test_row(QFormLayout* form, QPushButton* test, QLabel* result)
{
    auto* row = new QHBoxLayout;
    row->addWidget(test);
    row->addWidget(result, 1);
    form->addRow(row);
}

}  // namespace

ConnectionDialog::ConnectionDialog(QString program_folder, const QString& problem, QWidget* parent,
                                   SettingsAccess settings)
    : QDialog(parent), folder_(std::move(program_folder)), settings_(std::move(settings))
{
    setObjectName(QStringLiteral("connection_dialog"));
    setWindowTitle(tr("Σύνδεση"));
    setFont(window_font());

    problem_label = result_label(this, "problem");
    problem_label->setText(problem);
    problem_label->setVisible(!problem.isEmpty());
    problem_label->setStyleSheet(QStringLiteral("QLabel { color: #a00000; }"));

    auto* database_box = new QGroupBox(tr("Βάση δεδομένων"), this);
    auto* database_form = new QFormLayout(database_box);
    location = line_edit(database_box, "db_location");
    location->setPlaceholderText(tr("/srv/erp/main.fdb, διακομιστής:/διαδρομή ή διακομιστής/θύρα:ψευδώνυμο"));
    user = line_edit(database_box, "db_username");
    password = line_edit(database_box, "db_password");
    password->setEchoMode(QLineEdit::Password);
    database_form->addRow(tr("&Θέση:"), location);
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
    key->setEchoMode(QLineEdit::PasswordEchoOnEdit);
    fill = side_button(shop_box, tr("Σ&υμπλήρωση σελίδων"), "shop_fill");
    auto* base_row = new QHBoxLayout;
    base_row->addWidget(base, 1);
    base_row->addWidget(fill);
    shop_form->addRow(tr("Δ&ιεύθυνση:"), base_row);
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
    shop_test = side_button(shop_box, tr("Δο&κιμή"), "shop_test");
    shop_result = result_label(shop_box, "shop_result");
    add_test_row(shop_form, shop_test, shop_result);

    auto* buttons = new QDialogButtonBox(this);
    save_button = buttons->addButton(tr("&Αποθήκευση"), QDialogButtonBox::AcceptRole);
    save_button->setObjectName(QStringLiteral("save"));
    save_button->setDefault(true);
    buttons->addButton(tr("Ά&κυρο"), QDialogButtonBox::RejectRole)->setObjectName(QStringLiteral("cancel"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(problem_label);
    layout->addWidget(database_box);
    layout->addWidget(shop_box);
    layout->addWidget(buttons);

    connect(database_test, &QPushButton::clicked, this, [this] { test_database(); });
    connect(fill, &QPushButton::clicked, this, [this] { fill_from_base(); });
    connect(shop_test, &QPushButton::clicked, this, [this] { test_shop(); });
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        if (save())
            accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    load();
}

// A key as it stands: a missing file is not written for it.
QString ConnectionDialog::text(const QString& file, const char* section, const char* key, const QString& fallback) const
{
    if (settings_)
        return settings_(file, QLatin1String(section), QLatin1String(key), fallback, IniMode::read);
    if (!QFileInfo::exists(file))
        return fallback;
    return IniValue(file, QLatin1String(section), QLatin1String(key), fallback, IniMode::read);
}

void ConnectionDialog::write(const QString& file, const char* section, const char* key, const QString& value) const
{
    if (settings_)
        settings_(file, QLatin1String(section), QLatin1String(key), value, IniMode::write);
    else
        IniValue(file, QLatin1String(section), QLatin1String(key), value, IniMode::write);
}

void ConnectionDialog::load()
{
    loaded_location_ = text(settings_file(), "DB", "path");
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
    orderlist->setText(page(QStringLiteral("orders.txt"), QString()));
    selectedorder->setText(page(QStringLiteral("lines.txt"), QString()));
    confirmorder->setText(page(QStringLiteral("confirm.php"), QStringLiteral("doc=#docid&order=")));
    productavailability->setText(page(QStringLiteral("stock.php"), QStringLiteral("code=")));
    quantityvariable_ = QStringLiteral("&qty=");
}

QString ConnectionDialog::test_database()
{
    const DatabaseLocation where =
        ParseDatabaseLocation(location->text(), text(settings_file(), "DB", "host"),
                              text(settings_file(), "DB", "port", QStringLiteral("3050")).toInt());
    QString sentence;
    if (location->text().trimmed().isEmpty()) {
        sentence = tr("Γράψτε τη θέση της βάσης δεδομένων.");
    } else if (!where.error.isEmpty()) {
        sentence = tr("Η θέση δεν είναι σωστή: %1.").arg(where.error);
    } else {
        fb::ConnectParams params;
        params.host = where.host;
        params.port = where.host.isEmpty() ? 0 : where.port;
        params.path = where.host.isEmpty() ? LocalDatabasePath(where.path, folder_) : where.path;
        params.user = user->text();
        params.password = password->text();
        database_test->setEnabled(false);
        database_result->setText(tr("Σύνδεση…"));
        database_result->repaint();
        try {
            QString reason;
            if (!fb::Client::available(&reason))
                throw std::runtime_error(reason.toStdString());
            fb::Attachment attachment(params);
            sentence = tr("Η σύνδεση πέτυχε: %1.")
                           .arg(where.host.isEmpty() ? params.path : where.host + QStringLiteral(":") + params.path);
        } catch (const fb::Error& e) {
            const std::optional<StartupCause> cause = startup_cause(e, where, params.user, CurrentUserName());
            sentence = cause ? cause->headline + QLatin1Char(' ') + cause->advice
                             : tr("Η σύνδεση απέτυχε: %1").arg(e.message());
        } catch (const std::exception& e) {
            sentence = tr("Η σύνδεση απέτυχε: %1").arg(QString::fromUtf8(e.what()));
        }
        database_test->setEnabled(true);
    }
    database_result->setText(sentence);
    return sentence;
}

QString ConnectionDialog::test_shop()
{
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
    if (!cafile.isEmpty())
        fetcher.set_extra_ca_file(QDir(folder_).absoluteFilePath(cafile));
    fetcher.fallback_charset = text(bridge_file(), "Bridge", "pagecharset", QStringLiteral("windows-1253")).toLatin1();
    fetcher.start_load(URLEncode(url));
    for (int waited = 0; waited < shop_wait_ms && !fetcher.page().finished; waited += 100)
        fetcher.idle(100);
    const PageResult page = fetcher.page();
    QString sentence;
    if (!page.finished) {
        fetcher.stop();
        sentence = tr("Το κατάστημα δεν απάντησε σε %1 δευτερόλεπτα (%2).").arg(shop_wait_ms / 1000).arg(MaskUrlForLog(url));
    } else if (page.failed()) {
        sentence = page.http_status > 0 ? tr("Το κατάστημα απάντησε με σφάλμα HTTP %1 (%2).")
                                              .arg(page.http_status)
                                              .arg(MaskUrlForLog(url))
                                        : tr("Το κατάστημα δεν βρέθηκε: %1 (%2).").arg(page.error, MaskUrlForLog(url));
    } else {
        const QStringList lines = PayloadLinesOfUtf8(page.text_utf8);
        const bool listing = text(bridge_file(), "Bridge", "dirtype", QStringLiteral("1")).trimmed() == QLatin1String("0");
        qsizetype orders = 0;
        if (listing) {
            orders = OrderFileLinks(page.links, "windows-1253").size();
            if (orders == 0)
                orders = OrderFileNames(page.text()).size();
        }
        else if (PageQualifies(lines))
            orders = lines.size() - 1;
        sentence = tr("Η σύνδεση πέτυχε: %1 παραγγελίες στη λίστα.").arg(orders);
    }
    shop_test->setEnabled(true);
    shop_result->setText(sentence);
    return sentence;
}

bool ConnectionDialog::database_changed() const
{
    return location->text() != loaded_location_ || user->text() != loaded_user_ || password->text() != loaded_password_;
}

bool ConnectionDialog::save()
{
    try {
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
        if (!quantityvariable_.isEmpty())
            write(bridge_file(), "Bridge", "quantityvariable", quantityvariable_);
        if (text(bridge_file(), "Bridge", "dirtype").isEmpty())
            write(bridge_file(), "Bridge", "dirtype", QStringLiteral("1"));
        return true;
    } catch (const std::exception& e) {
        problem_label->setText(tr("Οι ρυθμίσεις δεν αποθηκεύτηκαν: %1").arg(QString::fromUtf8(e.what())));
        problem_label->setVisible(true);
        return false;
    }
}

}  // namespace qb
