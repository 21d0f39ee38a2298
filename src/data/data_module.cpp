#include "data/dataset_names.h"
#include "data/data_module.h"

#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include "common/date_time_text.h"
#include "common/errors.h"
#include "common/file_tools.h"
#include "common/db_location.h"
#include "common/program_folders.h"
#include "common/regional_format.h"
#include "common/system_services.h"
#include "common/text_tools.h"
#include "data/dataset_decl.h"
#include "data/startup_cause.h"

namespace qb {
namespace {

// Where Firebird's embedded engine lives when the server-core package is installed.
const QStringList engine_plugins{
    QStringLiteral("/usr/lib/x86_64-linux-gnu/firebird/3.0/plugins/libEngine12.so"),
    QStringLiteral("/usr/lib/firebird/3.0/plugins/libEngine12.so"),
    QStringLiteral("/opt/firebird/plugins/libEngine12.so"),
};

// The data module's switches keep their lenient rule: a bad value means off.
bool ini_true(const QString& value)
{
    return SettingToBool(value, SwitchRule::one_or_true);
}

// "$00DFF2D0" is hexadecimal, anything else a decimal integer (as written back).
int colour_value(const QString& text, int fallback)
{
    bool ok = false;
    const QString t = text.trimmed();
    const qlonglong v = t.startsWith('$') ? t.mid(1).toLongLong(&ok, 16) : t.toLongLong(&ok, 10);
    return ok ? static_cast<int>(v) : fallback;
}

// Date and time packed as a DOS file stamp: date in the high 16 bits, time in the low.
qint64 packed_stamp(const QDateTime& t)
{
    const QDate d = t.date();
    const QTime h = t.time();
    const qint64 date = ((d.year() - 1980) << 9) | (d.month() << 5) | d.day();
    const qint64 time = (h.hour() << 11) | (h.minute() << 5) | (h.second() / 2);
    return (date << 16) | time;
}

const QString class_name = QStringLiteral("EFbError");

}  // namespace

// ---- the data module's keys ----------------------------------------------------

// The data module's keys: a setting of the program's or the user's
// "settings.ini", read from the file itself (before the database is open, or
// where it always was) or through the settings store (a database table when
// "fileini" is 0), with a default that may depend on where the program runs.
enum class KeyDefault { text, program_folder, resource, system_currency, system_decimal_separator };

struct DataModuleKey {
    SettingKey key;
    bool from_file = false;  // read from the file itself, never through the settings store
    KeyDefault kind = KeyDefault::text;
};

namespace {
namespace key {

constexpr SettingFile program = SettingFile::program;
constexpr SettingFile user = SettingFile::user;
constexpr bool file = true;

// Every key the data module reads, with its default. The window and keyboard
// colours are their own table (read_colours).
constexpr DataModuleKey fileini{{program, "General", "fileini", "1"}, file};
constexpr DataModuleKey logs{{program, "General", "Logs", "1"}, file};
constexpr DataModuleKey language{{program, "General", "language", "el"}, file};
constexpr DataModuleKey db_username{{program, "DB", "username", "SYSDBA"}, file};
constexpr DataModuleKey db_password{{program, "DB", "password", "bluehorse"}, file};
constexpr DataModuleKey db_port{{program, "DB", "port", "3050"}, file};
constexpr DataModuleKey db_path{{program, "DB", "path", "dbs/main.fdb"}, file, KeyDefault::program_folder};
constexpr DataModuleKey db_force{{program, "DB", "force", "0"}, file};
constexpr DataModuleKey db_host{{program, "DB", "host", ""}, file};
constexpr DataModuleKey sqlmonitor{{program, "DB", "sqlmonitor", "0"}, file};
constexpr DataModuleKey db_library{{program, "DB", "library", ""}, file};
constexpr DataModuleKey db_locktimeout{{program, "DB", "locktimeout", "20"}, file};
constexpr DataModuleKey currency_symbol{{program, "General", "currencysymbol", ""}, false, KeyDefault::system_currency};
constexpr DataModuleKey currency_separator{{program, "General", "currencyseparator", ""}, false, KeyDefault::system_decimal_separator};
constexpr DataModuleKey decimals_m{{program, "General", "Dekadika_m", "2"}};
constexpr DataModuleKey decimals_s{{program, "General", "Dekadika_s", "2"}};
constexpr DataModuleKey decimals_f{{program, "General", "Dekadika_f", "0"}};
constexpr DataModuleKey decimals_p{{program, "General", "Dekadika_p", "0"}};
constexpr DataModuleKey record_history{{program, "General", "record_history", "1"}};
constexpr DataModuleKey theme{{user, "General", "theme", ""}, file};
constexpr DataModuleKey font_size{{user, "General", "eikoniko_fontsize", "10"}};
constexpr DataModuleKey font_name{{user, "General", "eikoniko_fontname", "Arial"}};
constexpr DataModuleKey font_charset{{user, "General", "eikoniko_fontcharset", "1"}};
constexpr DataModuleKey font_color{{user, "General", "eikoniko_color", "$000000"}};
constexpr DataModuleKey bgcolor{{program, "General", "bgcolor", "$FFFFFF"}};
constexpr DataModuleKey logo{{program, "General", "Logo", "images/tarnell.jpg"}, false, KeyDefault::resource};
constexpr DataModuleKey auto_keyboard{{user, "General", "auto_keyboard", "0"}};
// The ERP's default unit of lines and items, read once for the run.
constexpr SettingKey default_unit{SettingFile::erp, "main", "monades_sel", ""};

}  // namespace key

// The start-up switches, read from the file before the database is open.
struct StartSettings {
    bool fileini;
    bool logs;
    QString language;
};

// Where the database is and how to log in to it ("DB").
struct ConnectionSettings {
    QString username;
    QString password;
    int port;
    QString path;
    QString force;  // "1": the central database; "2": it, after the connection is lost
    QString host;
    bool sqlmonitor;
    QString library;
    QString locktimeout;  // seconds a write waits for a row another user holds; 0: no limit
};

// Money and quantities as the ERP shows them, and the change history switch.
struct NumberSettings {
    QString currency_symbol;
    QString currency_separator;
    int decimals_m, decimals_s, decimals_f, decimals_p;
    bool record_history;
};

// How many decimals: clamped to what a display mask can hold.
int decimals_value(const QString& text)
{
    return std::clamp(text.trimmed().toInt(), 0, 255);
}

}  // namespace

QString DataModule::setting(const DataModuleKey& k)
{
    QString fallback = QString::fromUtf8(k.key.fallback);
    switch (k.kind) {
    case KeyDefault::text:
        break;
    case KeyDefault::program_folder:
        fallback = cur + fallback;
        break;
    case KeyDefault::resource:
        fallback = resource_file(fallback);
        break;
    case KeyDefault::system_currency:
        fallback = RegionalFormat::from_system_locale().currency_string;
        break;
    case KeyDefault::system_decimal_separator:
        fallback = QString(RegionalFormat::from_system_locale().decimal_separator);
        break;
    }
    if (k.from_file)
        return IniValue(setting_path(k.key.file), QLatin1String(k.key.section), QLatin1String(k.key.name), fallback,
                        IniMode::read);
    return read_setting(k.key, fallback);
}

QString DataModule::setting_path(SettingFile file) const
{
    switch (file) {
    case SettingFile::program:
        return settings_file();
    case SettingFile::user:
        return tempcur + QStringLiteral("settings.ini");
    case SettingFile::erp:
        return QStringLiteral("#");
    case SettingFile::bridge:
        return cur + QStringLiteral("bridge.ini");
    case SettingFile::connector:
        break;  // the connector's own file is read as a file (ConnectorSettings)
    }
    return QString();
}

QString DataModule::read_setting(const SettingKey& key, const QString& fallback)
{
    return ini_value(setting_path(key.file), QLatin1String(key.section), QLatin1String(key.name), fallback,
                     IniMode::read);
}

SettingReader DataModule::settings_reader()
{
    return [this](const SettingKey& key, const QString& fallback) { return read_setting(key, fallback); };
}

QString exception_class_name(const std::exception& e)
{
    if (dynamic_cast<const fb::Error*>(&e))
        return QStringLiteral("EFbError");
    if (dynamic_cast<const ConversionError*>(&e))
        return QStringLiteral("EConvertError");
    if (dynamic_cast<const FileError*>(&e))
        return QStringLiteral("EFileError");
    if (dynamic_cast<const Dataset::Error*>(&e))
        return QStringLiteral("EDatabaseError");
    return QStringLiteral("Exception");
}

DataModule::DataModule(const StartOptions& options) : options_(options), notifier_(options.notifier)
{
    if (!notifier_)
        throw std::invalid_argument("the data module needs a notifier");
    profile_suffix_ = options_.erp_arguments.value(6);
    user_name_ = options_.user.isEmpty() ? CurrentUserName() : options_.user;
    disk_log.set_application_title(options_.application_title);
    disk_log.set_name_format(DiskLog::date_name);
    disk_log.set_save_path(DiskLog::log_folder);
    disk_log.with_time = true;
    disk_log.without_header = true;
    disk_log.write_every_line = true;
    disk_log.active = false;
    disk_log.max_files = 0;
    // Text a column's character set cannot hold was stored with replacements:
    // one warning line per row written, naming each field.
    database_.on_text_replaced = [this](const QString& component, const QStringList& replaced) {
        log_event(QStringLiteral("text replaced"), component + QStringLiteral(": ") + replaced.join(QStringLiteral("; ")),
                  LogCode::text_replaced);
    };
    database_.on_error = [this](const fb::Error& e, const QString& component, const QString& sql) {
        database_error(e, component, sql);
    };
    create_datasets();
}

DataModule::~DataModule()
{
    try {
        shut_down();
    } catch (...) {
        // Destruction cannot report; the log has every line written so far.
    }
}

void DataModule::log_event(const QString& activity, const QString& detail, LogCode code)
{
    log(user_ + QLatin1Char('|') + activity + QLatin1Char('|') + detail + QLatin1Char('|')
        + QString::number(static_cast<int>(code)));
}

void DataModule::log_failure(const std::exception& e, LogCode code, const QString& before, const QString& after)
{
    log_event(exception_class_name(e), before + QString::fromUtf8(e.what()) + after, code);
}

void DataModule::log(const QString& line)
{
    const std::lock_guard lock(log_lock_);
    // Whatever the Logs setting says: for a service the journal is the log.
    if (options_.log_to_stderr) {
        QString text = line;
        text.replace('\n', ' ').replace('\r', ' ');
        std::fprintf(stderr, "%s\n", text.trimmed().toUtf8().constData());
    }
    try {
        disk_log.write_line(line);
    } catch (const std::exception& e) {
        // A log that cannot be written must not stop the work it describes.
        std::fprintf(stderr, "log: %s\n", e.what());
    }
}

// ---- datasets ----------------------------------------------------------------

void DataModule::create_datasets()
{
    for (const DatasetDecl& decl : dataset_declarations()) {
        auto ds = std::make_unique<Dataset>(decl, &database_, this);
        attach_handlers(*ds);
        by_name_[decl.name] = ds.get();
        datasets_.push_back(std::move(ds));
    }
}

void DataModule::attach_handlers(Dataset& ds)
{
    const DatasetDecl& decl = ds.declaration();
    if (decl.on_new_record == QLatin1String("db_inc"))
        ds.on_new_record = [this](Dataset& d) { number_new_row(d); };
    if (decl.on_before_post == QLatin1String("pelatesBeforePost"))
        ds.before_post = [this](Dataset& d) { before_post_stamp(d); };
}

Dataset* DataModule::dataset(const QString& name)
{
    const auto it = by_name_.find(name);
    return it == by_name_.end() ? nullptr : it->second;
}

Dataset& DataModule::operator[](const QString& name)
{
    Dataset* ds = dataset(name);
    if (!ds)
        throw std::invalid_argument("no dataset " + name.toStdString());
    return *ds;
}

// ---- start-up ----------------------------------------------------------------

DbLocation DataModule::parse_location(const QString& location, const QString& default_host, int default_port)
{
    return ParseDatabaseLocation(location, default_host, default_port);
}

void DataModule::start()
{
    prepare_connection();
    connect_and_load();
}

void DataModule::prepare_connection()
{
    // 1. Regional formats.
    RegionalFormat regional = RegionalFormat::current();
    if (const qsizetype y = regional.short_date_format.indexOf(QLatin1String("yyyy")); y >= 0)
        regional.short_date_format.replace(y, 4, QStringLiteral("yy"));
    regional.short_time_format = QStringLiteral("hh:nn");
    regional.long_time_format = QStringLiteral("hh:nn:ss");
    RegionalFormat::set_current(regional);

    // 2. Folders.
    folders_ = program_folders(ProgramFilePath(), options_.home);
    cur = folders_.cur;
    if (!QFileInfo(cur).isDir()) {
        if (!QDir().mkpath(cur))
            throw FileError(cur, QStringLiteral("the program folder cannot be created"));
        // The user's own folder holds the database password: nobody else reads it.
        if (folders_.per_user)
            QFile::setPermissions(cur, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    // One process per program folder: two would each rewrite the outbox and the
    // settings from their own copy.
    if (!folder_lock_) {
        auto lock = std::make_unique<FolderLock>(cur);
        if (!lock->held()) {
            const QString pid = lock->holder() > 0 ? QString::number(lock->holder()) : QStringLiteral("?");
            const QString holder = lock->holder() > 0 ? QStringLiteral("process ") + pid : QStringLiteral("another process");
            const QString why = QStringLiteral("the program folder %1 is in use by %2 (%3); one copy of quillbay "
                                               "works on a folder at a time")
                                    .arg(cur, holder, lock->path());
            notifier_->warning(QCoreApplication::translate("DataModule", "Ο φάκελος του προγράμματος %1 χρησιμοποιείται ήδη από τη διεργασία %2.\r"
                                              "Κάθε φάκελος εξυπηρετείται από ένα αντίγραφο του προγράμματος.")
                                   .arg(cur, pid));
            request_end(exit_startup_failed);
            throw std::runtime_error(why.toStdString());
        }
        folder_lock_ = std::move(lock);
    }
    tempcur = PersonalFolder(cur, user_name_);
    prepare_personal_folder();

    // 3.-6. Keys of settings.ini.
    const StartSettings start{ini_true(setting(key::fileini)), ini_true(setting(key::logs)), setting(key::language)};
    fileini = start.fileini;
    if (start.logs) {
        disk_log.active = true;
        log_active_ = true;
        disk_log.instance = RunningInstanceCount(false);
        disk_log.prepare_file();
    }
    if (!personal_folder_tightened_.isEmpty())
        log_event(QStringLiteral("start-up"), personal_folder_tightened_, LogCode::folder_made_private);
    // What a copy that was killed while it wrote a file left behind.
    for (const QString& folder : {cur, tempcur})
        for (const QString& name : RemoveAbandonedTemporaries(folder))
            log_event(QStringLiteral("start-up"), QStringLiteral("removed %1, left by a copy that ended while writing it")
                                                     .arg(folder + name),
                      LogCode::leftover_removed);
    lang_id = start.language.left(2);
    read_connection_settings();
}

// The personal folder holds the outbox and the user's own settings: nobody
// else may write in it. A program folder may be shared by the machine's users,
// so its "personal" folder is open to all, with the sticky bit that keeps each
// user's folder that user's.
void DataModule::prepare_personal_folder()
{
    const QString personal = cur + QStringLiteral("personal");
    const QByteArray native = QFile::encodeName(personal);
    struct stat st {};
    if (::lstat(native.constData(), &st) != 0) {
        if (folders_.per_user)
            ::mkdir(native.constData(), 0700);
        else
            CreateSharedDirectory(personal);
    } else if (S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 002) && !(st.st_mode & S_ISVTX)) {
        ::chmod(native.constData(), (st.st_mode & 07777) | S_ISVTX);  // made by a copy that did not set it
    }
    const QString problem = PrivateFolderProblem(QDir::cleanPath(tempcur), &personal_folder_tightened_);
    if (problem.isEmpty())
        return;
    const QString folder = QDir::toNativeSeparators(QDir::cleanPath(tempcur));
    notifier_->warning(QCoreApplication::translate("DataModule", "Ο προσωπικός φάκελος %1 δεν είναι ασφαλής: %2.\r"
                                      "Κάντε τον δικό σας και μόνο (chmod 700) ή διαγράψτε τον, και ξεκινήστε πάλι.")
                           .arg(folder, problem));
    request_end(exit_startup_failed);
    throw FileError(folder, QStringLiteral("the personal folder is not safe: %1; make it yours alone "
                                           "(chown %2 and chmod 700 it) or remove it, then start again")
                                .arg(problem, user_name_));
}

void DataModule::connect_and_load()
{
    RegionalFormat regional;

    // 14.-16. The connection.
    started_ = false;
    if (base.isEmpty())
        base = QString::number(QDate::currentDate().year());
    if (company_fallback_) {
        if (const std::optional<fb::Error> error = database_.try_connect()) {
            log_event(QStringLiteral("start-up"),
                      QStringLiteral("the company database %1 cannot be opened (%2); the central database opens")
                          .arg(company_fallback_->company, error->message()),
                      LogCode::start_up_failed);
            notifier_->warning(QCoreApplication::translate("DataModule", "Η επιλεγμένη χρήση/εταιρία δεν υπάρχει.\rΘα ανοίξει η κεντρική βάση."));
            location = company_fallback_->location;
            db_password_ = company_fallback_->params.password;
            database_.set_params(company_fallback_->params);
        }
        company_fallback_.reset();
    }
    notifier_->location(location.host.isEmpty() ? location.path : location.host + ':' + location.path);
    database_.connect();

    // 17. Settings rows of this installation and this user.
    if (!fileini) {
        Dataset& settings = (*this)[datasets::settings];
        settings.set_sql({QStringLiteral("select * from \"settings\""),
                          QStringLiteral("where lower(\"settings\".\"pc\") like 'settings.ini%'"),
                          QStringLiteral("or (\"settings\".\"pc\") like :user_pattern"),
                          QStringLiteral("or  lower(\"settings\".\"pc\") like 'bridge.ini%'")});
        settings.set_param(QStringLiteral("user_pattern"), user_name_.toLower() + QStringLiteral(".%"));
        settings.close();
        settings.open();
    }

    // 18.-20. Regional settings and decimals from the ERP's settings.
    const NumberSettings numbers{setting(key::currency_symbol),
                                 setting(key::currency_separator),
                                 decimals_value(setting(key::decimals_m)),
                                 decimals_value(setting(key::decimals_s)),
                                 decimals_value(setting(key::decimals_f)),
                                 decimals_value(setting(key::decimals_p)),
                                 ini_true(setting(key::record_history))};
    regional = RegionalFormat::current();
    regional.thousand_separator = QChar();
    regional.currency_string = numbers.currency_symbol;
    if (!numbers.currency_separator.isEmpty())
        regional.decimal_separator = numbers.currency_separator.at(0);  // an empty setting keeps the system's
    RegionalFormat::set_current(regional);
    const QString zeros = QStringLiteral("0000000000");
    dekadika_m = zeros.left(numbers.decimals_m);
    dekadika_s = zeros.left(numbers.decimals_s);
    dekadika_f = zeros.left(numbers.decimals_f);
    dekadika_p = zeros.left(numbers.decimals_p);
    record_history = numbers.record_history;

    // 21.-22. Theme and display font.
    const QString theme = setting(key::theme);
    const QString style_sheet = resource_file(QStringLiteral("images/") + theme + QStringLiteral(".qss"));
    theme_enabled_ = !IsBlank(theme) && QFileInfo::exists(style_sheet);
    look_.font_size = setting(key::font_size).toInt();
    look_.font_name = setting(key::font_name);
    // Read for the ERP's own screens: a first start writes their defaults.
    setting(key::font_charset);
    setting(key::font_color);

    // 23.-27. Statistics, start-up datasets, sort orders, language files.
    run_index_statistics();
    for (const char* name : {"pvlhseis", "grammes", "kinhseis"})
        (*this)[QLatin1String(name)].set_cached_updates(false);
    open_startup_dataset(QStringLiteral("pvlhseis"), QStringLiteral("ΠΩΛΗΣΕΙΣ"));
    open_startup_dataset(QStringLiteral("eidhpar"), QStringLiteral("ΕΙΔΗ ΠΑΡΑΣΤΑΤΙΚΩΝ"));
    open_startup_dataset(QStringLiteral("kinhseis"), QStringLiteral("ΚΙΝΗΣΕΙΣ"));
    open_startup_dataset(QStringLiteral("xrhstes"), QString());
    open_startup_dataset(QStringLiteral("dikaivmata"), QString());
    open_startup_dataset(QStringLiteral("apouhkh_pedia"), QStringLiteral("ΑΠΟΘΗΚΗ ΠΡΟΣΘΕΤΑ ΠΕΔΙΑ"));
    const std::pair<const char*, const char*> sort_orders[] = {
        {"epaggelmata", "Epaggelmata"}, {"poleis", "Onomasia"}, {"sxeseis", "Perigrafh"},
        {"eidhpar", "Tameio"}, {"doy", "Titlos"}};
    for (const auto& [name, field] : sort_orders)
        (*this)[QLatin1String(name)].sort_by(QLatin1String(field));
    load_lookup_values();

    // 28.-33. Login, colours.
    login();
    if (!theme_enabled_)
        look_.background = colour_value(setting(key::bgcolor), 0xFFFFFF);
    setting(key::logo);  // the printed forms' logo: a first start writes its default
    auto_keyboard_ = ini_true(setting(key::auto_keyboard));
    read_colours();
    default_unit_ = read_setting(key::default_unit, QString::fromUtf8(key::default_unit.fallback));
    started_ = true;
}

void DataModule::read_connection_settings()
{
    // Read together: the company record below is another file.
    const ConnectionSettings c{setting(key::db_username),
                               setting(key::db_password),
                               static_cast<quint16>(setting(key::db_port).toInt()),
                               setting(key::db_path),
                               setting(key::db_force),
                               setting(key::db_host),
                               ini_true(setting(key::sqlmonitor)),
                               setting(key::db_library),
                               setting(key::db_locktimeout)};
    QString db_user = c.username;
    db_password_ = c.password;
    const int default_port = c.port;
    const QString central = c.path;
    QString where = central;

    // 7.-8. The company record chosen at the ERP's log-in.
    const QString prv = profile_suffix_.isEmpty()
                            ? tempcur + user_name_ + QStringLiteral(".prv")
                            : tempcur + user_name_ + '_' + profile_suffix_ + QStringLiteral(".prv");
    const QString record = IniValue(prv, QStringLiteral("Login"), QStringLiteral("xrhshetairia"), QString(), IniMode::read);
    const QString suffix = ExtractField(record, 1, '|');
    const QString record_location = ExtractField(record, 2, '|');
    if (IsBlank(record_location)) {
        const qsizetype dot = where.lastIndexOf('.');
        if (dot >= 0)
            where.insert(dot, suffix);
    } else {
        where = record_location;
        if (!IsBlank(ExtractField(record, 3, '|'))) {
            db_user = ExtractField(record, 3, '|');
            db_password_ = ExtractField(record, 4, '|');
        }
    }

    // 9.-10. "force" = 1 opens the central database; so does a location that does not exist.
    if (c.force == QLatin1String("1"))
        where.clear();
    const QString& host_setting = c.host;
    // A file of the embedded engine is found as Firebird finds it, or beside the
    // program (a relative path in the settings is the program folder's); an
    // alias is the engine's to look up.
    auto local_file = [&](const QString& path) { return LocalDatabasePath(path, cur); };
    auto exists = [&](const QString& location) {
        const DbLocation l = parse_location(location, host_setting, default_port);
        if (IsBlank(location))
            return false;
        return !l.host.isEmpty() || location.contains('\\') || QFileInfo(local_file(l.path)).isFile()
               || LooksLikeAlias(l.path);
    };
    if (!exists(where)) {
        // The central database is not a company of its own: when it is the one
        // missing, that is said below, once.
        if (!IsBlank(where) && where != central)
            notifier_->warning(QCoreApplication::translate("DataModule", "Η επιλεγμένη χρήση/εταιρία δεν υπάρχει.\rΘα ανοίξει η κεντρική βάση."));
        where = central;
        if (IsBlank(db_user))
            db_user = QLatin1String(key::db_username.key.fallback);
        if (IsBlank(db_password_))
            db_password_ = QLatin1String(key::db_password.key.fallback);
        if (!exists(central)) {
            const QString why = QStringLiteral("the database file %1 does not exist").arg(central);
            database_not_opened_ = true;
            start_up_cause_ = why + QStringLiteral("; set [DB] path in settings.ini");
            log_event(QStringLiteral("start-up"), why, LogCode::start_up_failed);
            notifier_->warning(QCoreApplication::translate("DataModule", "Δεν βρέθηκε το αρχείο της βάσης δεδομένων:\r%1\r\r"
                                              "Ορίστε τη θέση του στο settings.ini, [DB] path.")
                                   .arg(central)
                               + QStringLiteral("\r\r") + closing_sentence());
            request_end(exit_startup_failed);
            throw std::runtime_error(why.toStdString());
        }
    }

    // 11. The SQL monitor: statement texts with their placeholders, never values.
    if (c.sqlmonitor) {
        database_.monitor = [this](const QString& sql, std::chrono::microseconds took) {
            log_event(QStringLiteral("SQL"), sql + QStringLiteral(" [%1 ms]").arg(took.count() / 1000.0, 0, 'f', 3),
                      LogCode::slow_statement);
        };
    } else {
        database_.monitor = nullptr;
    }

    // 12. Connection parameters.
    location = parse_location(where, host_setting, default_port);
    if (!location.error.isEmpty()) {
        const QString why = QStringLiteral("the database location %1: %2").arg(where, location.error);
        database_not_opened_ = true;
        log_event(QStringLiteral("start-up"), why, LogCode::start_up_failed);
        notifier_->warning(QCoreApplication::translate("DataModule", "Η θέση της βάσης δεδομένων %1 δεν είναι σωστή: %2.\r\r"
                                          "Διορθώστε τη στο settings.ini, [DB] path.")
                               .arg(where, location.error));
        request_end(exit_startup_failed);
        throw std::runtime_error(why.toStdString());
    }
    if (location.host.isEmpty())
        location.path = local_file(location.path);
    auto params_of = [&](const DbLocation& l, const QString& user, const QString& password) {
        fb::ConnectParams params;
        params.host = l.host;
        params.port = l.host.isEmpty() ? 0 : l.port;
        params.path = l.path;
        params.user = user;
        params.password = password;
        params.charset = QStringLiteral("UTF8");
        params.client_library = c.library;
        return params;
    };
    database_.set_params(params_of(location, db_user, db_password_));
    // The ERP's users hold rows while they edit: a write waits for one so long
    // at most, then that record waits for the next cycle. A value that is no
    // number keeps the default, and the log says so.
    bool whole = false;
    const int lock_seconds = c.locktimeout.trimmed().toInt(&whole);
    database_.set_lock_timeout(whole && lock_seconds >= 0 ? lock_seconds : QByteArray(key::db_locktimeout.key.fallback).toInt());
    if (!whole || lock_seconds < 0)
        log_event(QStringLiteral("start-up"),
                  QStringLiteral("settings.ini [DB] locktimeout '%1' is not a number of seconds; %2 is used")
                      .arg(c.locktimeout, QLatin1String(key::db_locktimeout.key.fallback)),
                  LogCode::start_up_failed);
    // A company database on a server or behind an alias is known to exist only
    // once it opens: when it does not, the central database opens instead.
    company_fallback_.reset();
    if (where != central) {
        DbLocation l = parse_location(central, host_setting, default_port);
        if (l.error.isEmpty() && exists(central)) {
            if (l.host.isEmpty())
                l.path = local_file(l.path);
            const QString user = IsBlank(c.username) ? QLatin1String(key::db_username.key.fallback) : c.username;
            const QString password = IsBlank(c.password) ? QLatin1String(key::db_password.key.fallback) : c.password;
            company_fallback_ = CentralDatabase{l, params_of(l, user, password), where};
        }
    }

    // 13. A usable client library, or the end; the language's error page says what
    // to install (the tray program shows it).
    if (!client_library_usable()) {
        const QString page = resource_file(QStringLiteral("language/db_error_") + lang_id + QStringLiteral(".htm"));
        if (QFileInfo::exists(page))
            start_up_help_page_ = page;
        request_end(exit_startup_failed);
        throw std::runtime_error("no usable Firebird client library (libfbclient, and for a local database the embedded engine)");
    }
}

QString DataModule::logo_file()
{
    // Written by the ERP's programs, perhaps with backslashes and relative to
    // the program folder; read when a form is printed, as the ERP's programs do.
    QString path = setting(key::logo).trimmed();
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (path.isEmpty())
        return QString();
    const QFileInfo file(QDir(cur).absoluteFilePath(path));
    return file.isFile() ? file.absoluteFilePath() : QString();
}

bool DataModule::client_library_usable() const
{
    const QString library = database_.params().client_library;
    if (!IsBlank(library)) {
        const QFileInfo info(library);
        return info.isFile() && info.fileName().toLower().contains(QLatin1String("fbclient"));
    }
    if (!fb::Client::available())
        return false;
    if (!location.host.isEmpty() || FirebirdServiceRunning())
        return true;
    return std::any_of(engine_plugins.begin(), engine_plugins.end(), [](const QString& p) { return QFileInfo::exists(p); });
}

void DataModule::run_index_statistics()
{
    const QString user_ini = tempcur + QStringLiteral("settings.ini");
    const QDateTime now = QDateTime::currentDateTime();
    const qint64 last = IniValue(user_ini, QStringLiteral("General"), QStringLiteral("stats_lastday"),
                                 QString::number(packed_stamp(now)), IniMode::read).toLongLong();
    if (last >= packed_stamp(now))
        return;
    Dataset& genquery = (*this)[datasets::genquery];
    genquery.set_sql({QStringLiteral("EXECUTE BLOCK AS"), QStringLiteral("DECLARE INDEX_NAME VARCHAR(31);"),
                      QStringLiteral("BEGIN"), QStringLiteral("FOR SELECT RDB$INDEX_NAME FROM RDB$INDICES"),
                      QStringLiteral("INTO :INDEX_NAME DO"),
                      QStringLiteral("EXECUTE STATEMENT 'SET STATISTICS INDEX \"' || :INDEX_NAME || '\";';"),
                      QStringLiteral("END")});
    genquery.exec_sql();
    IniValue(user_ini, QStringLiteral("General"), QStringLiteral("stats_lastday"),
             QString::number(packed_stamp(now.addSecs(168 * 3600))), IniMode::write);
    log_event(QStringLiteral("Recalculate indices statistics"), FormatDateTime(QStringLiteral("m/d"), now),
              LogCode::index_statistics);
}

void DataModule::open_startup_dataset(const QString& name, const QString& status)
{
    if (!status.isEmpty()) {
        notifier_->process_events();
        notifier_->status(status);
    }
    try {
        (*this)[name].open();
    } catch (const std::exception& e) {
        // A database error that asked for the end has been shown already.
        if (!end_requested_)
            report_failure(exception_class_name(e), QString::fromUtf8(e.what()));
        if (end_requested_)
            throw;  // start-up stops here
    }
}

void DataModule::load_lookup_values()
{
    // language/lookupvalues_<lang>.xml: <lookupvalues><row Aa="0" Apanthsh="Όχι" .../></lookupvalues>
    Dataset& naioxi = (*this)[datasets::naioxi];
    naioxi.open();
    QFile file(resource_file(QStringLiteral("language/lookupvalues_") + lang_id + QStringLiteral(".xml")));
    if (!file.open(QIODevice::ReadOnly))
        return;
    QXmlStreamReader xml(&file);
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement || xml.name() != QLatin1String("row"))
            continue;
        naioxi.append();
        for (const QXmlStreamAttribute& a : xml.attributes())
            if (naioxi.has_field(a.name().toString()))
                naioxi.set_value(a.name().toString(), a.value().toString());
        naioxi.post();
    }
    if (xml.hasError())
        log_event(QStringLiteral("lookupvalues"), file.fileName() + ' ' + xml.errorString(), LogCode::lookup_values);
    naioxi.first();
}

void DataModule::login()
{
    user_aa = -1;
    Dataset& xrhstes = (*this)[datasets::xrhstes];
    Dataset& dikaivmata = (*this)[datasets::dikaivmata];
    if (xrhstes.active() && xrhstes.record_count() > 0) {
        const QString prv = tempcur + user_name_ + QStringLiteral(".prv");
        user_ = ScrambleText(IniValue(prv, QStringLiteral("Login"), QStringLiteral("username"), QString(), IniMode::read), user_name_, 1);
        pass_ = ScrambleText(IniValue(prv, QStringLiteral("Login"), QStringLiteral("password"), QString(), IniMode::read), user_name_, 1);
        if (xrhstes.locate(QStringLiteral("Onoma"), user_.left(10))) {
            if (!(xrhstes.as_string(QStringLiteral("Onoma")) == user_ && xrhstes.as_string(QStringLiteral("Kvdikos")) == pass_))
                terminate_pending_ = true;
            if (dikaivmata.active())
                dikaivmata.locate(QStringLiteral("Aa"), xrhstes.value(QStringLiteral("Dikaivmata")));
            user_aa = xrhstes.as_integer(QStringLiteral("Aa"));
        } else {
            terminate_pending_ = true;
        }
    }
    const QString onoma = xrhstes.active() ? xrhstes.as_string(QStringLiteral("Onoma")) : QString();
    // The login line names the ERP user who came in, not the one before.
    log(onoma + QStringLiteral("||Είσοδος|") + QString::number(static_cast<int>(LogCode::login)));
}

void DataModule::read_colours()
{
    const QString user_ini = tempcur + QStringLiteral("settings.ini");
    const QString section = QStringLiteral("general_colors");
    const std::pair<const char*, const char*> window_colours[] = {
        {"color_0", "$00DFF2D0"}, {"color_2", "$007DC8FF"}, {"color_3", "$00BEE6A2"},
        {"color_5", "$00E7E4CF"}, {"color_8", "$008080FF"}, {"color_9", "$0000E800"},
        {"color_r", "$005155FF"}, {"color_l", "$0055FF55"}, {"color_y", "$0035FFFF"}};
    const int entries[] = {0, 2, 3, 5, 8, 9, 10, 11, 12};
    for (int i = 0; i < 9; ++i)
        look_.colours[entries[i]] = colour_value(ini_value(user_ini, section, QLatin1String(window_colours[i].first),
                                                  QLatin1String(window_colours[i].second), IniMode::read), 0);
    const char* keyboard_defaults[] = {"$00AEFFFD", "$00CCEDC9", "$00E8CAF4", "$00DFF2D0"};
    for (int i = 0; i < 4; ++i)
        virtual_keyboard_colors[i] = colour_value(ini_value(user_ini, section, QStringLiteral("kbd_color_%1").arg(i),
                                                         QLatin1String(keyboard_defaults[i]), IniMode::read), 0);
    // Without a style the fixed colours apply (a style sheet's colours are the
    // windows' business); then the file shows the colours in use.
    if (!theme_enabled_) {
        virtual_keyboard_colors = {0x00AEFFFD, 0x00CCEDC9, 0x00E8CAF4, 0x00DFF2D0};
        look_.colours[0] = 0x00DFF2D0;
        look_.colours[1] = 0x00F0F0F0;  // button face
        look_.colours[4] = 0x00000000;  // window text
        look_.colours[6] = 0x00D77800;  // highlight
        look_.colours[7] = 0x00000000;  // window text
    }
    for (int i = 0; i < 4; ++i)
        ini_value(user_ini, section, QStringLiteral("kbd_color_%1").arg(i), QString::number(virtual_keyboard_colors[i]), IniMode::write);
    ini_value(user_ini, section, QStringLiteral("color_0"), QString::number(look_.colours[0]), IniMode::write);
}

// ---- shutdown ----------------------------------------------------------------

void DataModule::shut_down()
{
    if (!database_.connected() && !log_active_)
        return;
    if (!fileini && database_.connected()) {
        // What cannot be stored is lost with this run: the operator hears of it.
        try {
            apply_settings();
        } catch (const std::exception& e) {
            log_failure(e, LogCode::settings_not_stored, QStringLiteral("the settings changed in this run could not be stored: "));
            notifier().warning(QCoreApplication::translate("DataModule", "Οι ρυθμίσεις που άλλαξαν δεν αποθηκεύτηκαν στη βάση δεδομένων.\n")
                               + QCoreApplication::translate("DataModule", "Μήνυμα συστήματος: ") + QString::fromUtf8(e.what()));
        }
    }
    if (log_active_) {
        RunningInstanceCount(true);
        log_active_ = false;
    }
    database_.disconnect();
}

// ---- error handling ----------------------------------------------------------

void DataModule::database_error(const fb::Error& error, const QString& component, const QString& sql)
{
    const QString message = error.message();
    const QString l = message.toLower();
    log_event(class_name, message, LogCode::database_error);

    if (!component.isEmpty() && !sql.isEmpty()) {
        // The failing statement as it was sent: placeholders, never values.
        const QString folder = cur + QStringLiteral("logs/");
        MakePrivatePath(folder);
        QFile copy(folder + FormatDateTime(QStringLiteral("yyyymmdd_hhnn"), QDateTime::currentDateTime()) + QStringLiteral(".sql"));
        if (copy.open(QIODevice::WriteOnly | QIODevice::Truncate))
            copy.write(sql.toUtf8());
        else
            log_event(QStringLiteral("SQL copy"), copy.fileName() + ' ' + copy.errorString(), LogCode::statement_copy);
    }

    // Decided by the error's Firebird codes and SQLSTATE, never by words of its text.
    // A lock conflict is not here: the unit of work waits for the other
    // transaction and runs again.
    const QString system_message = QCoreApplication::translate("DataModule", "Μήνυμα συστήματος") + QStringLiteral(": ") + message;
    const QString closing = QStringLiteral("\r\r") + closing_sentence();
    if (error.lock_folder_refused() && !started_) {
        notifier_->information(
            QCoreApplication::translate("DataModule", "Η βάση δεδομένων δεν ανοίγει: η μηχανή της δεν μπορεί να γράψει στον φάκελο κλειδωμάτων.\r"
                           "Ορίστε στη μεταβλητή FIREBIRD_LOCK έναν φάκελο όπου γράφει ο χρήστης %1, "
                           "ή προσθέστε τον χρήστη στην ομάδα firebird.\r\r")
                .arg(user_name_)
            + system_message + closing);
        request_end(exit_startup_failed);
        return;
    }
    if (error.unreachable() && setting(key::db_force) == QLatin1String("2")) {
        // The next start opens the central database instead.
        IniValue(settings_file(), QLatin1String(key::db_force.key.section), QLatin1String(key::db_force.key.name),
                 QStringLiteral("1"), IniMode::write);
        request_end(started_ ? exit_connection_lost : exit_startup_failed);
        return;
    }
    if (!started_)
        database_not_opened_ = true;
    if (!started_) {
        // At start: the cause by its code, what to do, and the Firebird text beneath.
        if (const std::optional<StartupCause> cause =
                startup_cause(error, location, database_.params().user, user_name_)) {
            start_up_cause_ = cause->log_text;
            log_event(QStringLiteral("start-up"), cause->log_text, LogCode::start_up_failed);
            notifier_->information(cause->headline + QStringLiteral("\r") + cause->advice + QStringLiteral("\r\r")
                                   + system_message + closing);
            request_end(exit_startup_failed);
            return;
        }
    }
    if (error.unreachable()) {
        const int code = started_ ? exit_connection_lost : exit_startup_failed;
        notifier_->information(QCoreApplication::translate("DataModule", "Χάθηκε η σύνδεση με τη βάση δεδομένων!\r\r") + system_message + closing);
        request_end(code);
        return;
    }
    if (error.login_refused()) {
        notifier_->information(
            QCoreApplication::translate("DataModule", "Ο χρήστης ή και ο κωδικός της βάσης δεδομένων δεν έχουν συμπληρωθεί ή είναι λάθος.\r\r")
            + system_message + closing);
        request_end(exit_startup_failed);
        return;
    }
    if (error.unknown_object() && first_argument() != QLatin1String("u")) {
        notifier_->warning(QCoreApplication::translate("DataModule", "Προσοχή! Πρέπει να γίνει αναβάθμιση στη βάση δεδομένων στις ρυθμίσεις.\r\r") + l);
        request_end(started_ ? exit_failed : exit_startup_failed);
        return;
    }
    if (error.unique_violation())
        notifier_->information(QCoreApplication::translate("DataModule", "Προσοχή! Το πεδίο δέχεται μοναδικές τιμές. Ξαναπροσπάθησε.\r\r") + system_message);
    // The error travels on to the caller; after an end request the caller's work stops there.
}

QString DataModule::closing_sentence()
{
    return QCoreApplication::translate("DataModule", "Η εφαρμογή θα κλείσει.");
}

void DataModule::request_end(int code)
{
    log_event(class_name, QStringLiteral("the program ends (status %1)").arg(code), LogCode::program_ends);
    end_requested_ = code;
    notifier_->end_process(code);
}

void DataModule::report_failure(const QString& classname_, const QString& message_)
{
    const QString l = message_.toLower();
    log_event(classname_, message_, LogCode::unexpected_error);
    if (l.contains(QLatin1String("not found")) || l.contains(QLatin1String("closed dataset"))) {
        notifier_->warning(QCoreApplication::translate("DataModule", "Προσοχή! Πρέπει να γίνει αναβάθμιση στη βάση δεδομένων στις ρυθμίσεις.\r\r") + message_);
        request_end(started_ ? exit_failed : exit_startup_failed);
        return;
    }
    if (l.contains(QLatin1String("failed"))) {
        notifier_->warning(QCoreApplication::translate("DataModule", "Χάθηκε η σύνδεση με τη βάση δεδομένων!\r\rΜήνυμα συστήματος: ") + message_
                           + QStringLiteral("\r\r") + closing_sentence());
        request_end(started_ ? exit_connection_lost : exit_startup_failed);
        return;
    }
    notifier_->information(QCoreApplication::translate("DataModule", "Μήνυμα συστήματος: ") + message_);
}

}  // namespace qb
