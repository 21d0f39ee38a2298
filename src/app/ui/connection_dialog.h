#pragma once
// "Σύνδεση": where the database is and where the shop is, without editing a
// file. The database part takes the location in any form Firebird takes, the
// user and the password; the shop part the page addresses, or one base address
// and a key from which the usual pages are filled in. Each part's "Δοκιμή"
// connects, or loads the order list, and says in one sentence what happened.
// "Αποθήκευση" writes the same INI keys a hand-edited file uses: settings.ini
// [DB] path, username, password; bridge.ini [Bridge] orderlist, selectedorder,
// confirmorder, productavailability, quantityvariable, modifiedcustomers,
// modifiedproducts.
//
// The tray program opens it by itself when the database cannot be opened or no
// shop page is configured, and from its menu and the main window.

#include <functional>

#include <QCoreApplication>
#include <QDialog>

#include "common/ini_file.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace qb {

class ConnectionDialog : public QDialog {
    Q_DECLARE_TR_FUNCTIONS(qb::ConnectionDialog)

public:
    // How a key is read or written (IniValue's arguments); the files themselves by
    // default, the data module's settings store (table or files, profiles) once it runs.
    using SettingsAccess = std::function<QString(const QString& file, const QString& section, const QString& key,
                                                 const QString& value, IniMode mode)>;
    // program_folder ends with "/"; problem: why the dialog opened by itself (shown on top), or empty.
    ConnectionDialog(QString program_folder, const QString& problem, QWidget* parent = nullptr,
                     SettingsAccess settings = {});

    // The usual pages of a shop from its base address and key.
    void fill_from_base();
    // Each returns the sentence it shows.
    QString test_database();
    QString test_shop();
    // Writes the keys; false (and why, shown) when a file cannot be written.
    bool save();
    // The database keys differ from what the files held when the dialog opened.
    bool database_changed() const;

    QLabel* problem_label = nullptr;
    QLineEdit* location = nullptr;
    QLineEdit* user = nullptr;
    QLineEdit* password = nullptr;
    QPushButton* database_test = nullptr;
    QLabel* database_result = nullptr;
    QLineEdit* base = nullptr;
    QLineEdit* key = nullptr;
    QPushButton* fill = nullptr;
    QLineEdit* orderlist = nullptr;
    QLineEdit* selectedorder = nullptr;
    QLineEdit* confirmorder = nullptr;
    QLineEdit* productavailability = nullptr;
    QLineEdit* modifiedcustomers = nullptr;
    QLineEdit* modifiedproducts = nullptr;
    QPushButton* shop_test = nullptr;
    QLabel* shop_result = nullptr;
    QPushButton* save_button = nullptr;

    // Test seam: how long the shop test waits for the order list (ms).
    int shop_wait_ms = 20000;

private:
    QString settings_file() const { return folder_ + QStringLiteral("settings.ini"); }
    QString bridge_file() const { return folder_ + QStringLiteral("bridge.ini"); }
    void load();

    QString text(const QString& file, const char* section, const char* key, const QString& fallback = QString()) const;
    void write(const QString& file, const char* section, const char* key, const QString& value) const;

    QString folder_;
    SettingsAccess settings_;
    QString loaded_location_, loaded_user_, loaded_password_;
    QString quantityvariable_;  // filled in with the usual pages
};

}  // namespace qb
