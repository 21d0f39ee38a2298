#pragma once
// "Σύνδεση": where the database is and where the shop is, without editing a
// file. The database part takes the location in any form Firebird takes, the
// user and the password; the shop part the page addresses, or one base address
// and a key from which the usual pages are filled in. Each part's "Δοκιμή"
// connects, or loads the order list, and says in one sentence what happened.
// The third part chooses what an order becomes: for each word of an order's
// comment, the document type, payment or shipping method, from lists of the
// ERP's own rows by name (read when the database is reached); a new folder gets
// the usual words and the rows whose names match them. "Αποθήκευση" writes the
// same INI keys a hand-edited file uses: settings.ini [DB] path, username,
// password; bridge.ini [Bridge] orderlist, selectedorder, confirmorder,
// productavailability, quantityvariable, modifiedcustomers, modifiedproducts;
// quillbay.ini [General] document_text1/2, document_id1/2, payment_text1-4,
// payment_id1-4, shipping_text1/2, shipping_id1/2. A document type chosen anew
// that carries no values is asked about first.
//
// The tray program opens it by itself when the database cannot be opened or no
// shop page is configured, and from its menu and the main window.

#include <array>
#include <functional>
#include <optional>

#include <QCoreApplication>
#include <QDialog>
#include <QList>

#include "common/ini_file.h"
#include "data/fb/fb.h"

class QComboBox;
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
    // Reads the ERP's document types, payment and shipping methods into the
    // third part's lists; false (and why, shown) when the database cannot be opened.
    bool load_choices();
    // The ERP's rows a choice is made from.
    struct ErpRow {
        int id = 0;
        QString name;
        bool carries_values = true;  // a document type: its documents have prices
    };

    // A start-up problem told in this dialog's terms: its advice names the
    // dialog's fields, not the INI keys behind them.
    static QString in_own_terms(const QString& problem);

    QLabel* problem_label = nullptr;
    QLineEdit* location = nullptr;
    QPushButton* browse = nullptr;  // "…": the database file chosen from the disk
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
    // A word of an order's comment and the ERP's row it chooses.
    struct Choice {
        QLineEdit* word = nullptr;
        QComboBox* row = nullptr;
    };
    std::array<Choice, 2> documents;
    std::array<Choice, 4> payments;
    std::array<Choice, 2> shippings;
    QLabel* choices_result = nullptr;
    // Asked before a document type without values is saved; true keeps it.
    std::function<bool(const QString& question)> confirm;
    // The file chosen for "…" (a file dialog), starting where the location points; empty when none.
    std::function<QString(const QString& start)> choose_database_file;

    // Test seam: how long the shop test waits for the order list (ms).
    int shop_wait_ms = 20000;

private:
    QString settings_file() const { return folder_ + QStringLiteral("settings.ini"); }
    QString bridge_file() const { return folder_ + QStringLiteral("bridge.ini"); }
    void load();
    void load_connector_choices();
    // Where the location points, or why it cannot be used.
    std::optional<fb::ConnectParams> database_params(QString& problem) const;
    void fill_list(const Choice& choice, const QList<ErpRow>& rows, const QString& id, const QString& usual_word,
                   const std::function<bool(const ErpRow&)>& usual_row);
    bool save_choices();
    static QString failed_sentence(const QString& error, const QString& url);
    QString list_mode() const;

    QString text(const QString& file, const char* section, const char* key, const QString& fallback = QString()) const;
    void write(const QString& file, const char* section, const char* key, const QString& value) const;

    QString folder_;
    SettingsAccess settings_;
    QString loaded_location_, loaded_user_, loaded_password_;
    QString quantityvariable_;  // filled in with the usual pages
    bool filled_ = false;       // "Συμπλήρωση σελίδων" gave the pages
    QString hand_made_pages_;   // the order list the files held when the dialog opened
    QString choices_location_;  // the location the lists were read from
    QList<ErpRow> types_;       // of the lists, the document types (to ask about one without values)
    std::array<QString, 2> loaded_document_ids_;
};

}  // namespace qb
