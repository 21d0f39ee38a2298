#pragma once
// The data module: owns the connection to the ERP's database, every dataset the
// connector works with, the settings store, the disk log and the ERP's record
// rules (serial numbers, modification stamps, change history). It is created once
// at start-up, where it reads the start-up configuration and connects, and lives
// until the program ends; its destruction writes back cached settings.

#include <array>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include <QDateTime>
#include <QString>
#include <QStringList>

#include "common/db_location.h"
#include "common/ini_file.h"
#include "common/program_folders.h"
#include "common/setting.h"
#include "common/single_instance.h"
#include "data/database.h"
#include "data/dataset.h"
#include "data/log_codes.h"
#include "data/logdisk.h"
#include "data/notifier.h"

namespace qb {

// How the program was started.
struct StartOptions {
    QStringList erp_arguments;  // the ERP's own start arguments: "u" first, the settings profile seventh
    QString home;           // the program folder; empty: the executable's folder, or
                            // the user's configuration folder for an installed copy
    QString user;           // the login name; empty: the current user
    Notifier* notifier = nullptr;  // required
    bool log_to_stderr = false;    // every log line also to standard error (a service's journal)
    QString application_title = QStringLiteral("Velmoor - quillbay");
};

// Where the database is, after the location rules.
using DbLocation = DatabaseLocation;

// The class name a log line gives an error ("EFbError", "EConvertError" ...).
QString exception_class_name(const std::exception& e);

struct DataModuleKey;

// How the windows look, as the ERP's settings say. Colours are 0x00BBGGRR.
struct Look {
    QString font_name = QStringLiteral("Arial");
    int font_size = 10;
    int background = 0xFFFFFF;
    // The ERP's window colours; [10] marks several selected rows of a grid.
    std::array<int, 13> colours{};
};

class DataModule : public DatasetDirectory {
public:
    explicit DataModule(const StartOptions& options);
    ~DataModule() override;
    DataModule(const DataModule&) = delete;
    DataModule& operator=(const DataModule&) = delete;

    // Start-up: folders, log, connection parameters, the connection itself, the
    // settings, the start-up datasets, the ERP user's login. Ends the process through
    // the notifier where the ERP's rules say so.
    void start();
    // The two halves of it: the folders, log and connection parameters (no
    // database yet), then the connection and everything read through it.
    void prepare_connection();
    void connect_and_load();
    // Shutdown: cached settings written back, the connection closed.
    void shut_down();

    // ---- datasets ----
    Dataset* dataset(const QString& name) override;  // nullptr when there is none
    Dataset& operator[](const QString& name);         // throws for an unknown name
    Database& database() { return database_; }
    DiskLog disk_log;

    // ---- settings store ----
    // The reader of declared settings (common/setting.h), through the store below.
    QString read_setting(const SettingKey& key, const QString& fallback);
    SettingReader settings_reader();
    // The ERP's default unit of lines and items ("main/monades_sel"), read once at start-up.
    const QString& default_unit() const { return default_unit_; }
    // The picture that printed forms carry (settings.ini "Logo"), when the file exists; else empty.
    QString logo_file();
    QString ini_value(const QString& filename_, const QString& root_, const QString& key_, const QString& value_,
                   IniMode action_);
    void delete_settings_doubles();
    // Writes the cached settings rows to the database (done at destruction).
    void apply_settings();

    // ---- numbering and look-ups ----
    void number_new_row(Dataset& rows);
    void before_post_stamp(Dataset& rows);
    bool locate_text(Dataset& pinakas, const QString& kleidi, const QString& timh);
    QDateTime first_document_time();
    QString db_view_name(const QString& eis) const;
    QString change_base(const QString& eis) const;

    // ---- error handling ----
    // Sees every database error (logged, the statement kept); a lost or refused
    // connection and a database older than the program show their message and
    // ask the notifier to end the program, a repeated unique value shows its
    // message. The error then travels on to the caller in every case.
    void database_error(const fb::Error& error, const QString& component, const QString& sql);
    // For errors that are not the database's: logged and shown; an unusable
    // dataset asks the notifier to end the program.
    void report_failure(const QString& classname_, const QString& message_);
    // Set once an error has asked the program to end, with the exit status: the
    // work in hand stops at its next check. Each synchronisation cycle starts by
    // clearing it: a service that goes on after a lost database connects again.
    std::optional<int> end_requested() const { return end_requested_; }
    // The last sentence of a message after which the program ends, in the
    // windows' language; the tray program takes it out where it goes on instead.
    static QString closing_sentence();
    void clear_end_request() { end_requested_.reset(); }

    // ---- change history ----
    void save_change_history(Dataset& proxquery);

    // ---- printed forms ----
    struct FormPath {
        QString path;            // the report file to load
        bool from_templates = false;
    };
    FormPath print_assignments(const QString& file_, const QString& title);

    // The database location of a settings text ("srv/3051:C:\db.fdb", "host:/srv/db.fdb", a plain path).
    static DbLocation parse_location(const QString& location, const QString& default_host, int default_port);

    // ---- start-up state ----
    QString cur;       // the program folder, ending with "/"
    QString tempcur;   // cur + "personal/" + user + "/"
    // A read-only resource ("language/...", "forms/templates/...", "images/..."):
    // the program folder's copy, else an installed copy's shared one.
    QString resource_file(const QString& relative) const { return folders_.resource(relative); }
    bool fileini = true;
    QString lang_id = QStringLiteral("el");
    QString user_;
    QString start_up_cause_;
    bool database_not_opened_ = false;
    int user_aa = -1;
    QString base;
    // Display masks of the decimal places: money, sums, VAT rates, quantities.
    QString dekadika_m, dekadika_s, dekadika_f, dekadika_p;
    bool record_history = true;
    // The item colours of stock items from the shop (the ERP keeps its on-screen
    // keyboard's colours for them).
    std::array<int, 4> virtual_keyboard_colors{};
    DbLocation location;          // where the database was opened
    // What the windows read of the ERP's settings; read at start-up.
    const Look& look() const { return look_; }
    // The on-screen keyboard is to be ended with the program (a desktop's business).
    bool auto_keyboard() const { return auto_keyboard_; }
    // A page that says what to do when start-up failed for want of a database
    // client; empty when there is none. The tray program opens it.
    const QString& start_up_help_page() const { return start_up_help_page_; }
    QString profile_suffix() const { return profile_suffix_; }
    QString first_argument() const { return options_.erp_arguments.value(0); }
    // Set when the ERP user's login failed: the program closes itself as soon as
    // its main window is visible.
    bool terminate_pending() const { return terminate_pending_; }

    Notifier& notifier() { return *notifier_; }
    // A line of the disk log as it stands ("user|activity|detail|code"); from
    // any thread (a cycle's watch logs a long wait while the cycle waits).
    void log(const QString& line);
    // An event: user|activity|detail|code.
    void log_event(const QString& activity, const QString& detail, LogCode code);
    // A failure: user|the error's class|detail|code, the detail being the
    // error's text with what the caller puts before and after it.
    void log_failure(const std::exception& e, LogCode code, const QString& before = QString(),
                     const QString& after = QString());

    // Why the database did not open at start, in one line; empty when the codes named no known cause.
    const QString& start_up_cause() const { return start_up_cause_; }
    // The start ended because the database could not be opened (a setting may mend it).
    bool database_not_opened() const { return database_not_opened_; }

private:
    std::mutex log_lock_;  // one line at a time
    void prepare_personal_folder();
    void create_datasets();
    void attach_handlers(Dataset& ds);
    void open_startup_dataset(const QString& name, const QString& status);
    void read_connection_settings();
    bool client_library_usable() const;
    void run_index_statistics();
    void login();
    void read_colours();
    void load_lookup_values();
    QString settings_file() const { return cur + QStringLiteral("settings.ini"); }
    QString setting_path(SettingFile file) const;
    // One key of the data module's table of keys (data_module.cpp), with its default.
    QString setting(const DataModuleKey& key);
    QString ini_profile_file(QString file);
    QString table_logical_name(const QString& filename_) const;

    StartOptions options_;
    Notifier* notifier_;
    ProgramFolders folders_;
    QString profile_suffix_;
    QString user_name_;
    QString pass_;
    bool terminate_pending_ = false;
    bool log_active_ = false;
    bool started_ = false;  // start-up has ended: a lost database now means "lost during the work"
    std::optional<int> end_requested_;
    void request_end(int code);
    QString db_password_;
    QString default_unit_;
    Look look_;
    bool theme_enabled_ = false;
    bool auto_keyboard_ = false;
    QString start_up_help_page_;
    std::unique_ptr<FolderLock> folder_lock_;  // this process's hold on the program folder
    QString personal_folder_tightened_;        // the personal folder was made private at start: the log line
    // The central database, while a company database chosen at the ERP's log-in
    // has not yet been opened.
    struct CentralDatabase {
        DbLocation location;
        fb::ConnectParams params;
        QString company;  // the company database's location, for the log
    };
    std::optional<CentralDatabase> company_fallback_;
    Database database_;
    std::vector<std::unique_ptr<Dataset>> datasets_;  // declaration order
    std::map<QString, Dataset*> by_name_;
};

}  // namespace qb
