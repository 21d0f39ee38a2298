/*
 * Drives DataModule start-up and its everyday services against a real Firebird database built in a
 * temporary program folder. The DataModuleStart fixture sets APPDATA to a temporary folder,
 * creates dbs/main.fdb, and builds each DataModule from StartOptions with a ScriptedNotifier that
 * records the messages shown and any end of the program asked for. After each action the tests
 * read settings.ini, the personal folder, the disk log and the notifier. prepare_connection
 * settles the database location and login from settings.ini and the user's login file, start
 * connects and opens the start-up datasets, and shut_down stores cached settings and closes the
 * connection. Only one DataModule may hold a program folder at a time, so a test releases one
 * before making the next.
 */
#include "data/data_module.h"
#include "support/scripted_notifier.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <cerrno>
#include <ibase.h>
#include <optional>
#include <sys/wait.h>
#include <unistd.h>

#include "common/errors.h"
#include "common/ini_file.h"
#include "common/regional_format.h"
#include "common/text_tools.h"
#include "data/schema.h"
#include "data/startup_cause.h"

namespace qb {
namespace {

using test::ScriptedNotifier;

// A program folder with its central database in dbs/main.fdb, as a new
// installation has it, and the log going to a folder of its own.
class DataModuleStart : public ::testing::Test {
protected:
    // The program folder, created empty for each test and removed with the fixture.
    QTemporaryDir home;
    // Set as APPDATA in SetUp, so the disk log is written under this temporary folder.
    QTemporaryDir appdata;
    // Keeps each message the module shows as "kind: text" in shown, and the exit status it asks
    // for in ended. Tests clear both between cases.
    ScriptedNotifier notifier;
    // The login name, which names the personal folder personal/<user>/ and the login file
    // <user>.prv.
    QString user = QStringLiteral("john");

    void SetUp() override
    {
        // Set before any DataModule exists, so the log location is taken from this folder.
        qputenv("APPDATA", appdata.path().toUtf8());
        QDir().mkpath(home.filePath("dbs"));
        fb::ConnectParams params;
        params.path = home.filePath("dbs/main.fdb");
        // Builds the central database at dbs/main.fdb before each test. The value returned is
        // detached rather than kept.
        create_erp_database(params, true).detach();
    }

    // Builds a module over the fixture's folder, user and notifier. args become the ERP
    // command-line arguments; the tests read the first as first_argument and the seventh as the
    // profile suffix.
    std::unique_ptr<DataModule> make(QStringList args = {})
    {
        StartOptions options;
        options.erp_arguments = args;
        options.home = home.path();
        options.user = user;
        options.notifier = &notifier;
        return std::make_unique<DataModule>(options);
    }
    QString ini(const QString& name) const { return home.filePath(name); }
    QString read(const QString& path) const
    {
        QFile f(path);
        // Gives "<missing>" instead of empty text when the file cannot be opened, so a failed
        // contains check shows why.
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QStringLiteral("<missing>");
    }
    // Writes a company record to the user's login file, section Login, key xrhshetairia. name
    // picks another login file, such as a profile's.
    void write_prv(const QString& record, const QString& name = {})
    {
        QDir().mkpath(home.filePath("personal/john"));
        IniValue(home.filePath("personal/john/" + (name.isEmpty() ? user + ".prv" : name)), "Login", "xrhshetairia",
                 record, IniMode::write);
    }
};

TEST_F(DataModuleStart, FirstStartWritesTheDefaultsAndOpensTheCentralDatabase)
{
    auto dbs = make();
    // No message at all on a clean first start.
    dbs->start();
    EXPECT_TRUE(notifier.shown.isEmpty()) << notifier.shown.join('\n').toStdString();
    EXPECT_EQ(dbs->location.path, home.filePath("dbs/main.fdb"));
    EXPECT_EQ(dbs->database().params().user, "SYSDBA");
    EXPECT_TRUE(dbs->database().connected());
    // cur is the program folder and tempcur the user's personal folder, each ending with a slash.
    EXPECT_EQ(dbs->cur, home.path() + '/');
    EXPECT_EQ(dbs->tempcur, home.path() + "/personal/john/");
    EXPECT_TRUE(QDir(dbs->tempcur).exists());

    const QString settings = read(ini("settings.ini"));
    // Each default is written as key=value ending in CR LF, empty host and library included.
    for (const char* line : {"fileini=1", "Logs=1", "language=el", "username=SYSDBA", "port=3050", "force=0",
                             "sqlmonitor=0", "host=", "library=", "Dekadika_m=2", "record_history=1"})
        EXPECT_TRUE(settings.contains(QString::fromUtf8(line) + "\r\n")) << line;
    EXPECT_TRUE(settings.contains("path=" + home.filePath("dbs/main.fdb")));

    // The start-up datasets are open, the yes/no words are not (no language folder here).
    EXPECT_TRUE((*dbs)["eidhpar"].active());
    EXPECT_GT((*dbs)["eidhpar"].record_count(), 0);
    // The user number is still -1 after start.
    EXPECT_EQ(dbs->user_aa, -1);

    // The log of the day, numbered for this running copy, has the login line.
    const QString log = dbs->disk_log.log_file_name();
    // The log sits under the APPDATA folder set in SetUp.
    EXPECT_TRUE(log.startsWith(appdata.path() + "/Tarnell systems/Logs/Velmoor/quillbay/")) << log.toStdString();
    EXPECT_TRUE(read(log).contains("||Είσοδος|2307"));
}

TEST_F(DataModuleStart, CompanyRecordAndForceChooseTheDatabase)
{
    const QString central = home.filePath("dbs/main.fdb");
    QFile(home.filePath("dbs/main2019.fdb")).open(QIODevice::WriteOnly);  // the year's database exists
    // One record case: a name, the login-file record as year|location|user|password, the force
    // setting, and the host, port, path, database user and missing-company warning expected.
    struct Case {
        const char* name;
        const char* record;
        const char* force;
        const char* host;
        int port;
        QString path;
        const char* user;
        bool warned;
    };
    // A year picks main<year>.fdb beside the central file when that file exists. A location is
    // host[/port]:path, with port 3050 when none is given. A path without a host is taken against
    // the program folder. An empty user keeps SYSDBA. A year or path that leads nowhere falls back
    // to the central file with the warning.
    const Case cases[] = {
        {"year suffix", "2019|||", "0", "", 3050, home.filePath("dbs/main2019.fdb"), "SYSDBA", false},
        {"a year without its database", "2018|||", "0", "", 3050, central, "SYSDBA", true},
        {"a server location with its login", "|srv/3051:D:\\db\\x.fdb|erp|secret", "0", "srv", 3051, "D:\\db\\x.fdb",
         "erp", false},
        {"a Linux server path", "|dbhost:/srv/erp/x.fdb||", "0", "dbhost", 3050, "/srv/erp/x.fdb", "SYSDBA", false},
        {"an alias on a server", "|srv:qbgreek||", "0", "srv", 3050, "qbgreek", "SYSDBA", false},
        {"an alias on a server and port", "|srv/3197:qbgreek||", "0", "srv", 3197, "qbgreek", "SYSDBA", false},
        // A relative path is the program folder's, whatever folder the process started in.
        {"a relative path", "|dbs/main2019.fdb||", "0", "", 3050, home.filePath("dbs/main2019.fdb"), "SYSDBA", false},
        {"a relative path to no file", "|dbs/none.fdb||", "0", "", 3050, central, "SYSDBA", true},
        // The record's login stays: only the location goes back to the central database.
        {"force ignores the record's location", "|srv/3051:D:\\db\\x.fdb|erp|secret", "1", "", 3050, central, "erp",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        notifier.shown.clear();
        write_prv(QString::fromUtf8(c.record));
        // force is rewritten on each pass, since a previous case may have left it at 1.
        IniValue(ini("settings.ini"), "DB", "force", c.force, IniMode::write);
        auto dbs = make();
        // Only prepare_connection runs: settling location and login needs no start.
        dbs->prepare_connection();
        EXPECT_EQ(dbs->location.host, QString::fromUtf8(c.host));
        EXPECT_EQ(dbs->location.port, c.port);
        EXPECT_EQ(dbs->location.path, c.path);
        EXPECT_EQ(dbs->database().params().user, QString::fromUtf8(c.user));
        EXPECT_EQ(!notifier.shown.isEmpty(), c.warned) << notifier.shown.join('\n').toStdString();
        if (c.warned) {
            // The kind and the text are joined by ": ", and the two sentences by a carriage
            // return.
            EXPECT_EQ(notifier.shown.value(0),
                      QStringLiteral("warning: Η επιλεγμένη χρήση/εταιρία δεν υπάρχει.\rΘα ανοίξει η κεντρική βάση."));
        }
    }
}

// A company database on a server or behind an alias is known only when it
// opens: one that does not gives the same warning as a missing file, and the
// central database opens.
TEST_F(DataModuleStart, ACompanyDatabaseThatCannotBeOpenedOpensTheCentralOne)
{
    for (const char* record : {"|127.0.0.1:qbalias||", "|qbalias||"}) {
        SCOPED_TRACE(record);
        notifier.shown.clear();
        write_prv(QString::fromUtf8(record));
        auto dbs = make();
        dbs->start();
        EXPECT_TRUE(dbs->database().connected());
        // After the fallback the location is the central file, with no host left over from the
        // record.
        EXPECT_EQ(dbs->location.host, "");
        EXPECT_EQ(dbs->location.path, home.filePath("dbs/main.fdb"));
        EXPECT_EQ(dbs->database().params().user, "SYSDBA");
        EXPECT_EQ(notifier.shown, QStringList{"warning: Η επιλεγμένη χρήση/εταιρία δεν υπάρχει.\rΘα ανοίξει η κεντρική βάση."});
        // section('|', 1, 1) takes the record's location field, so the search finds the one log
        // line naming that exact location.
        const QStringList said = dbs->disk_log.lines().filter(QString("the company database %1 ").arg(QString(record).section('|', 1, 1)));
        ASSERT_EQ(said.size(), 1) << dbs->disk_log.lines().join('\n').toStdString();
        EXPECT_TRUE(said[0].contains("qbalias cannot be opened")) << said[0].toStdString();
    }
}

TEST_F(DataModuleStart, ProfileSuffixPicksItsOwnLoginFile)
{
    write_prv("|other:/x.fdb||", "john_shop2.prv");
    // The seventh argument is the profile suffix, so the login file read is <user>_shop2.prv. The
    // first argument stays readable on its own.
    auto dbs = make({"u", "2", "3", "4", "5", "6", "shop2"});
    dbs->prepare_connection();
    EXPECT_EQ(dbs->profile_suffix(), "shop2");
    EXPECT_EQ(dbs->location.host, "other");
    EXPECT_EQ(dbs->first_argument(), "u");
}

// The central database file itself is missing: one message names it, and
// nothing speaks of a company or of a lost connection.
TEST_F(DataModuleStart, AMissingDatabaseFileIsSaidOnceByName)
{
    const QString missing = home.filePath("dbs/missing.fdb");
    IniValue(ini("settings.ini"), "DB", "path", missing, IniMode::write);
    for (const char* record : {"", "2|||"}) {  // no company chosen; a company whose file is missing too
        SCOPED_TRACE(record);
        write_prv(QString::fromUtf8(record));
        notifier.shown.clear();
        notifier.ended.reset();
        auto dbs = make();
        // Start throws and, as the next check shows, asks for the start-up failure status.
        EXPECT_THROW(dbs->start(), std::runtime_error);
        EXPECT_EQ(dbs->end_requested(), std::optional<int>(exit_startup_failed));
        const QStringList about_file = notifier.shown.filter("Δεν βρέθηκε το αρχείο της βάσης δεδομένων");
        ASSERT_EQ(about_file.size(), 1) << notifier.shown.join('\n').toStdString();
        EXPECT_TRUE(about_file[0].contains(missing)) << about_file[0].toStdString();
        // A missing file is never reported as a lost connection.
        EXPECT_EQ(notifier.shown.filter("Χάθηκε η σύνδεση").size(), 0);
        // Only a company that was chosen and is not there is spoken of.
        EXPECT_EQ(notifier.shown.filter("εταιρία δεν υπάρχει").size(), QString(record).isEmpty() ? 0 : 1);
    }
}

TEST_F(DataModuleStart, AnUnusableDatabaseIsReportedAndEndsTheProgram)
{
    // A Windows-style location is taken as it is, and here it cannot be opened.
    IniValue(ini("settings.ini"), "DB", "path", home.filePath("dbs\\missing.fdb"), IniMode::write);
    auto dbs = make();
    // The error travels on (start-up stops there); the program is asked to end.
    EXPECT_THROW(dbs->start(), fb::Error);
    EXPECT_EQ(notifier.ended, std::optional<int>(exit_startup_failed));
    EXPECT_EQ(dbs->end_requested(), std::optional<int>(exit_startup_failed));
    ASSERT_FALSE(notifier.shown.isEmpty());
    EXPECT_TRUE(notifier.shown.last().contains("Η εφαρμογή θα κλείσει.")) << notifier.shown.last().toStdString();
    EXPECT_FALSE(notifier.shown.last().contains("bluehorse"));  // the password is never shown

    // force = 2: silent end, and the next start takes the central database.
    notifier.shown.clear();
    notifier.ended.reset();
    // force=2 makes the failure silent and rewrites force to 1, as the last check shows, so the
    // next start opens the central database.
    IniValue(ini("settings.ini"), "DB", "force", "2", IniMode::write);
    dbs.reset();  // one process per program folder: this one lets go first
    auto again = make();
    EXPECT_THROW(again->start(), fb::Error);
    EXPECT_TRUE(notifier.shown.isEmpty());
    EXPECT_EQ(notifier.ended, std::optional<int>(exit_startup_failed));
    EXPECT_EQ(IniValue(ini("settings.ini"), "DB", "force", "", IniMode::read), "1");
}

TEST_F(DataModuleStart, TheSqlMonitorLogsStatementTextsNeverValues)
{
    IniValue(ini("settings.ini"), "DB", "sqlmonitor", "1", IniMode::write);
    auto dbs = make();
    dbs->start();
    // Values are bound to the ? marks, so only the statement text can reach the log.
    dbs->database().exec("update \"pelates\" set \"Email\" = ? where \"Aa\" = ?", {"secret@example.gr", 1});
    const QString log = read(dbs->disk_log.log_file_name());
    // The logged line is the statement followed by a bracketed part, and the bound address must
    // not appear in it.
    EXPECT_TRUE(log.contains("|SQL|update \"pelates\" set \"Email\" = ? where \"Aa\" = ? [")) << log.toStdString();
    EXPECT_FALSE(log.contains("secret@example.gr"));
    EXPECT_FALSE(log.contains("bluehorse"));
}

TEST_F(DataModuleStart, AServiceEchoesEveryLogLineToStandardErrorEvenWithTheDiskLogOff)
{
    // All four combinations: the disk log on or off through Logs in settings.ini, and
    // log_to_stderr on or off.
    for (const bool disk_log : {true, false}) {
        for (const bool echo : {true, false}) {
            SCOPED_TRACE(QStringLiteral("disk log %1, echo %2").arg(disk_log).arg(echo).toStdString());
            IniValue(ini("settings.ini"), "General", "Logs", disk_log ? "1" : "0", IniMode::write);
            // Built directly rather than through make, so that log_to_stderr can be set.
            StartOptions options;
            options.home = home.path();
            options.user = user;
            options.notifier = &notifier;
            options.log_to_stderr = echo;
            DataModule dbs(options);
            dbs.prepare_connection();
            const qsizetype before = dbs.disk_log.lines().size();
            testing::internal::CaptureStderr();
            // The embedded newline becomes a space in the echo, which ends with a single newline,
            // so each log line is one stderr line.
            dbs.log(QStringLiteral("john|Σφάλμα\nδεύτερη γραμμή|42"));
            const std::string err = testing::internal::GetCapturedStderr();
            EXPECT_EQ(err, echo ? "john|Σφάλμα δεύτερη γραμμή|42\n" : "");
            // The disk log gains a line only when Logs=1, while the echo does not depend on it.
            EXPECT_EQ(dbs.disk_log.lines().size() - before, disk_log ? 1 : 0);
        }
    }
}

// At start the headline names the cause by the error's codes, with what to do;
// the Firebird text stays beneath.
TEST(StartupCause, TheHeadlineNamesTheCauseByItsCode)
{
    // Host, port and path; a local location has no host and port 0, and an alias is a path with no
    // folder in it.
    const DatabaseLocation server{"db.example.gr", 3197, "/srv/erp/main.fdb", {}};
    const DatabaseLocation alias{"db.example.gr", 3197, "qbgreek", {}};
    const DatabaseLocation local{"", 0, "/srv/erp/main.fdb", {}};
    struct Case {
        const char* name;
        // Built from the message, the main code, the SQLSTATE and, where given, the status vector
        // and the system errno.
        fb::Error error;
        DatabaseLocation where;
        const char* headline;  // part of it; empty: no known cause
        const char* log;
    };
    // The same I/O error reads as a missing file locally, a missing file on the named server, or
    // an unknown alias. errno EACCES or EROFS turns it into a file that cannot be written. A
    // wire-encryption code in the status vector wins over isc_login as the main code.
    const Case cases[] = {
        {"file missing", fb::Error("I/O error during open", isc_io_error, "08001", {isc_io_error, isc_io_open_err}, ENOENT),
         local, "Δεν βρέθηκε το αρχείο της βάσης δεδομένων /srv/erp/main.fdb", "does not exist"},
        {"file missing on a server", fb::Error("I/O error", isc_io_error, "08001", {isc_io_error, isc_io_open_err}, ENOENT),
         server, "στον διακομιστή db.example.gr", "on the server db.example.gr:3197"},
        {"unknown alias", fb::Error("I/O error", isc_io_error, "08001", {isc_io_error, isc_io_open_err}, ENOENT), alias,
         "δεν γνωρίζει βάση με το ψευδώνυμο qbgreek", "no database alias qbgreek"},
        {"server unreachable", fb::Error("Unable to complete network request", isc_network_error, "08006",
                                         {isc_network_error, isc_net_connect_err}),
         server, "Ο διακομιστής db.example.gr δεν απαντά στη θύρα 3197", "db.example.gr:3197 does not answer"},
        {"unknown host", fb::Error("Unable to complete network request", isc_network_error, "08006",
                                   {isc_network_error, isc_net_lookup_err}),
         server, "Δεν βρέθηκε υπολογιστής με το όνομα db.example.gr", "unknown"},
        {"wrong login", fb::Error("Your user name and password are not defined", isc_login, "28000"), server,
         "δεν δέχτηκε τον χρήστη SYSDBA", "refused the user SYSDBA"},
        {"wire encryption", fb::Error("Incompatible wire encryption levels", isc_wirecrypt_incompatible, "HY000"),
         server, "κρυπτογράφηση της σύνδεσης", "WireCrypt"},
        {"a login error beside a wire-encryption one",
         fb::Error("Incompatible wire encryption levels", isc_login, "28000", {isc_login, isc_miss_wirecrypt}), server,
         "κρυπτογράφηση της σύνδεσης", "WireCrypt"},
        {"read-only file", fb::Error("I/O error", isc_io_error, "08001", {isc_io_error, isc_io_open_err}, EACCES),
         local, "δεν μπορεί να γραφτεί", "cannot be written"},
        {"read-only file system", fb::Error("I/O error", isc_io_error, "08001", {isc_io_error}, EROFS), local,
         "δεν μπορεί να γραφτεί", "cannot be written"},
        {"not allowed by the server", fb::Error("Access denied", isc_io_error, "08001", {isc_io_error, isc_conf_access_denied}),
         server, "δεν επιτρέπει", "DatabaseAccess"},
        {"shut down", fb::Error("database shutdown", isc_shutdown, "HY000"), server, "shutdown", "gfix -online"},
        {"not a database", fb::Error("file is not a valid database", isc_bad_db_format, "HY000"), local,
         "δεν είναι βάση δεδομένων Firebird", "not a Firebird database"},
        {"another on-disk version", fb::Error("unsupported on-disk structure", isc_wrong_ods, "HY000"), local,
         "άλλης έκδοσης", "another on-disk version"},
        {"anything else", fb::Error("Something odd", isc_dsql_error, "42000"), server, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<StartupCause> cause = startup_cause(c.error, c.where, "SYSDBA", "john");
        // An empty headline marks an error with no known cause, for which startup_cause gives no
        // value.
        if (*c.headline == 0) {
            EXPECT_FALSE(cause.has_value());
            continue;
        }
        ASSERT_TRUE(cause.has_value());
        EXPECT_TRUE(cause->headline.contains(QString::fromUtf8(c.headline))) << cause->headline.toStdString();
        // Each known cause also carries advice.
        EXPECT_FALSE(cause->advice.isEmpty());
        EXPECT_TRUE(cause->log_text.contains(QString::fromUtf8(c.log))) << cause->log_text.toStdString();
    }
}

// A database file the engine cannot open at start: the cause, the file's name,
// the Firebird text beneath, and the end of the program.
TEST_F(DataModuleStart, AFileThatIsNoDatabaseIsExplainedAtStart)
{
    QFile junk(home.filePath("dbs/junk.fdb"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    // 8192 bytes of 'x', a file the engine refuses as not a database.
    junk.write(QByteArray(8192, 'x'));
    junk.close();
    IniValue(ini("settings.ini"), "DB", "path", home.filePath("dbs/junk.fdb"), IniMode::write);
    auto dbs = make();
    EXPECT_ANY_THROW(dbs->start());
    EXPECT_EQ(dbs->end_requested(), std::optional<int>(exit_startup_failed));
    ASSERT_FALSE(notifier.shown.isEmpty());
    EXPECT_TRUE(notifier.shown.last().contains("δεν είναι βάση δεδομένων Firebird")) << notifier.shown.last().toStdString();
    EXPECT_TRUE(notifier.shown.last().contains("junk.fdb")) << notifier.shown.last().toStdString();
    EXPECT_TRUE(notifier.shown.last().contains("Μήνυμα συστήματος")) << notifier.shown.last().toStdString();
    // start_up_cause keeps the log text of the cause found.
    EXPECT_TRUE(dbs->start_up_cause().contains("not a Firebird database")) << dbs->start_up_cause().toStdString();
}

TEST_F(DataModuleStart, DatabaseErrorsAreClassifiedByTheirCodes)
{
    auto dbs = make({"x"});
    dbs->start();  // started: a lost database now means lost during the work
    struct Case {
        const char* what;
        fb::Error error;
        const char* box;         // start of what the operator sees, "" for nothing
        std::optional<int> ends; // the exit status asked for
    };
    // After start, network, read and shutdown errors mean a lost connection. A login error ends
    // with the start-up status. A missing column asks for an upgrade and ends with exit_failed. A
    // unique-key violation only informs. A lock conflict, an overflow or an error without a code
    // shows nothing and ends nothing.
    const Case cases[] = {
        {"network", fb::Error("Unable to complete network request to host \"srv\".", isc_network_error, "08006"),
         "info: Χάθηκε η σύνδεση", exit_connection_lost},
        {"read", fb::Error("Error reading data from the connection.", isc_net_read_err, "08006"),
         "info: Χάθηκε η σύνδεση", exit_connection_lost},
        {"shut down", fb::Error("database /srv/main.fdb shutdown", isc_shutdown, "HY000"), "info: Χάθηκε η σύνδεση",
         exit_connection_lost},
        {"login", fb::Error("Your user name and password are not defined.", isc_login, "28000"),
         "info: Ο χρήστης ή και ο κωδικός", exit_startup_failed},
        {"unknown column", fb::Error("Dynamic SQL Error Column unknown X", isc_dsql_error, "42S22",
                                     {isc_dsql_error, isc_sqlerr, isc_dsql_field_err}),
         "warning: Προσοχή! Πρέπει να γίνει αναβάθμιση", exit_failed},
        {"unique", fb::Error("violation of PRIMARY or UNIQUE KEY constraint", isc_unique_key_violation, "23000"),
         "info: Προσοχή! Το πεδίο δέχεται μοναδικές τιμές", std::nullopt},
        // Retried by the unit of work, never the end of the program.
        {"lock conflict", fb::Error("lock conflict on no wait transaction", isc_lock_conflict, "40001"), "", std::nullopt},
        // The words the message happens to hold decide nothing.
        {"words without a code", fb::Error("unable to read: not found, unknown, unsupported, unavailable, failed"), "",
         std::nullopt},
        {"overflow", fb::Error("arithmetic exception, numeric overflow", isc_arith_except, "22003"), "", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        notifier.shown.clear();
        notifier.ended.reset();
        // The end request is cleared for each case, since the previous one may have set it.
        dbs->clear_end_request();
        // database_error reports and logs without throwing.
        EXPECT_NO_THROW(dbs->database_error(c.error, "pelates", "select * from \"pelates\""));
        EXPECT_EQ(notifier.ended, c.ends);
        EXPECT_EQ(dbs->end_requested(), c.ends);
        if (*c.box) {
            ASSERT_EQ(notifier.shown.size(), 1);
            EXPECT_TRUE(notifier.shown[0].startsWith(QString::fromUtf8(c.box))) << notifier.shown[0].toStdString();
        } else {
            EXPECT_TRUE(notifier.shown.isEmpty()) << notifier.shown.join('\n').toStdString();
        }
    }
    // The failing statement is kept, with its placeholders only.
    const QStringList copies = QDir(home.filePath("logs")).entryList({"*.sql"});
    ASSERT_FALSE(copies.empty());
    EXPECT_EQ(read(home.filePath("logs/" + copies[0])), "select * from \"pelates\"");

    // The codes the server really sends, through a statement.
    struct Live {
        const char* sql;
        const char* box;
        std::optional<int> ends;
    };
    // A missing column and a missing table reach the same upgrade warning. The update gives the
    // row with the lowest Aa the highest Aa, a key already taken, which brings the unique-key
    // message.
    const Live live[] = {
        {"select \"NoSuchColumn\" from \"pelates\"", "warning: Προσοχή! Πρέπει να γίνει αναβάθμιση", exit_failed},
        {"select 1 from \"no_such_table\"", "warning: Προσοχή! Πρέπει να γίνει αναβάθμιση", exit_failed},
        {"update \"pelates\" set \"Aa\" = (select max(\"Aa\") from \"pelates\") where \"Aa\" = (select min(\"Aa\") from \"pelates\")",
         "info: Προσοχή! Το πεδίο δέχεται μοναδικές τιμές", std::nullopt},
    };
    for (const Live& c : live) {
        SCOPED_TRACE(c.sql);
        notifier.shown.clear();
        notifier.ended.reset();
        dbs->clear_end_request();
        // exec shows the message through the module and still throws the engine error.
        EXPECT_THROW(dbs->database().exec(QString::fromUtf8(c.sql)), fb::Error);
        EXPECT_EQ(notifier.ended, c.ends);
        ASSERT_EQ(notifier.shown.size(), 1);
        EXPECT_TRUE(notifier.shown[0].startsWith(QString::fromUtf8(c.box))) << notifier.shown[0].toStdString();
    }

    // With "u" first on the command line a missing column does not end the program.
    dbs.reset();  // one process per program folder: this one lets go first
    auto upgrade = make({"u"});
    upgrade->prepare_connection();
    notifier.shown.clear();
    notifier.ended.reset();
    upgrade->database_error(fb::Error("Column unknown", isc_dsql_error, "42S22"), {}, {});
    EXPECT_FALSE(notifier.ended.has_value());
}

TEST_F(DataModuleStart, SettingsInIniFiles)
{
    auto dbs = make();
    dbs->start();
    const QString user_ini = dbs->tempcur + "settings.ini";
    // "#" names the user's settings.ini in the personal folder, and section and key match without
    // regard to case.
    EXPECT_EQ(dbs->ini_value("#", "General", "width", "640", IniMode::read), "640");
    EXPECT_EQ(dbs->ini_value(user_ini, "general", "WIDTH", "1", IniMode::read), "640");  // "#" is the user's file
    // Line breaks are stored as \+ so the value keeps to one line. Reading it back gives CR for
    // each break, CR LF included.
    dbs->ini_value("#", "General", "note", "line 1\r\nline 2\rline 3", IniMode::write);
    EXPECT_TRUE(read(user_ini).contains("note=line 1\\+line 2\\+line 3\r\n"));
    EXPECT_EQ(dbs->ini_value("#", "General", "note", "", IniMode::read), "line 1\rline 2\rline 3");
}

TEST_F(DataModuleStart, ProfileFilesInIniMode)
{
    struct Case {
        const char* suffix;
        const char* file;      // relative to the program folder
        const char* becomes;   // relative to the program folder
    };
    // A suffix starting with an underscore is appended to the file name, as in settings.ini_nw.
    // shop2 moves the personal settings.ini to personal/shop2/, and puts bridge.ini there as
    // shop2bridge.ini.
    const Case cases[] = {
        {"_nw", "settings.ini", "settings.ini_nw"},
        {"shop2", "personal/john/settings.ini", "personal/shop2/settings.ini"},
        {"shop2", "bridge.ini", "personal/shop2/shop2bridge.ini"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.suffix) + " " + c.file);
        auto dbs = make({"", "", "", "", "", "", c.suffix});
        dbs->prepare_connection();
        dbs->ini_value(ini(c.file), "S", "k", "v", IniMode::write);
        EXPECT_TRUE(read(ini(c.becomes)).contains("k=v")) << c.becomes;
    }
}

TEST_F(DataModuleStart, SettingsInTheTableAreCachedUntilTheEnd)
{
    // fileini=0 keeps settings in the database table settings instead of in files.
    IniValue(ini("settings.ini"), "General", "fileini", "0", IniMode::write);
    {
        auto dbs = make();
        dbs->start();
        EXPECT_EQ(dbs->ini_value("#", "General", "width", "640", IniMode::read), "640");  // no row is created
        dbs->ini_value("#", "General", "Width", "800", IniMode::write);
        // Section and key match without regard to case and are stored lowercase, so this write
        // replaces the 800 of the line before.
        dbs->ini_value("#", "GENERAL", "WIDTH", "1024", IniMode::write);  // same row, other case
        // The user's settings.ini named by its path is a different row from "#", so the read below
        // still gives 1024.
        dbs->ini_value(dbs->tempcur + "settings.ini", "General", "width", "1", IniMode::write);
        dbs->ini_value(dbs->cur + "bridge.ini", "Bridge", "url", "http://shop/?a='1'", IniMode::write);
        EXPECT_EQ(dbs->ini_value("#", "general", "width", "", IniMode::read), "1024");
        // The writes wait in the dataset until the module is destroyed at the end of this block.
        EXPECT_TRUE((*dbs)["settings"].updates_pending());
    }
    // A separate attachment reads what the destroyed module stored.
    fb::ConnectParams params;
    params.path = home.filePath("dbs/main.fdb");
    fb::Attachment db(params);
    fb::Transaction tr(db);
    const auto rows = fb::query_rows(tr, "select \"pc\", \"root\", \"key\", cast(\"initext\" as varchar(100)) from "
                                         "\"settings\" where \"key\" in ('width', 'url') order by 1");
    // Three rows sorted on pc: bridge.ini's url, the "#" width with pc "<user>." and root general,
    // and the width written through the settings.ini path with pc "<user>.settings.ini".
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0][0].toString(), "bridge.ini");
    EXPECT_EQ(rows[0][3].toString(), "http://shop/?a='1'");
    EXPECT_EQ(rows[1][0].toString(), "john.");
    EXPECT_EQ(rows[1][1].toString(), "general");
    EXPECT_EQ(rows[1][3].toString(), "1024");
    EXPECT_EQ(rows[2][0].toString(), "john.settings.ini");
}

// The database refuses the cached settings at the end of the run (twice: the
// second try after collapsing duplicates): the log has the database's text and
// the operator is told; the connection still closes.
TEST_F(DataModuleStart, SettingsTheDatabaseRefusesAtTheEndAreLoggedAndSaid)
{
    IniValue(ini("settings.ini"), "General", "fileini", "0", IniMode::write);
    auto dbs = make();
    dbs->start();
    // The exception and the trigger make every insert or update of settings fail, so the cached
    // write below cannot be stored.
    dbs->database().exec("create exception settings_locked 'the settings are locked by the administrator'");
    dbs->database().exec("create trigger settings_lock for \"settings\" before insert or update as "
                         "begin exception settings_locked; end");
    dbs->ini_value("#", "General", "width", "800", IniMode::write);
    // Only log lines written after this mark are checked.
    const qsizetype mark = dbs->disk_log.lines().size();
    notifier.shown.clear();

    dbs->shut_down();

    EXPECT_FALSE(dbs->database().connected());
    const QStringList lines = dbs->disk_log.lines().mid(mark);
    // Code 4418 tags the refusal, and a single line carries the database's message although two
    // attempts were made.
    const QStringList refused = lines.filter("|4418");
    ASSERT_EQ(refused.size(), 1) << lines.join('\n').toStdString();
    EXPECT_TRUE(refused[0].contains("could not be stored")) << refused[0].toStdString();
    EXPECT_TRUE(refused[0].contains("locked by the administrator")) << refused[0].toStdString();
    ASSERT_EQ(notifier.shown.size(), 1) << notifier.shown.join('\n').toStdString();
    EXPECT_TRUE(notifier.shown[0].startsWith("warning: Οι ρυθμίσεις που άλλαξαν δεν αποθηκεύτηκαν"));
    EXPECT_TRUE(notifier.shown[0].contains("locked by the administrator"));
}

// A copy killed while it wrote a settings or outbox file left its temporary
// file; the next start removes it, and leaves what another copy may be writing
// now and every other file alone.
// One process per program folder: a second data module on the same folder
// ends its start-up with status 2 and names the process that holds it.
TEST_F(DataModuleStart, OneProcessPerProgramFolder)
{
    auto first = make();
    first->prepare_connection();
    // The child builds its own module on the same folder and reports through its exit status: 0
    // when the error names the parent's process id and the start-up failure status is asked for, 2
    // for any other exception, 1 when nothing is thrown.
    const pid_t child = ::fork();
    if (child == 0) {
        ScriptedNotifier quiet;
        StartOptions options;
        options.home = home.path();
        options.user = user;
        options.notifier = &quiet;
        DataModule second(options);
        try {
            second.prepare_connection();
        } catch (const std::exception& e) {
            // getppid is the parent's id, and the parent holds the folder through first.
            const bool named = std::string(e.what()).find("in use by process " + std::to_string(::getppid()))
                               != std::string::npos;
            ::_exit(named && second.end_requested() == std::optional<int>(exit_startup_failed) ? 0 : 2);
        }
        ::_exit(1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // Once the first has gone, the folder is free again.
    first.reset();
    auto next = make();
    EXPECT_NO_THROW(next->prepare_connection());
}

TEST_F(DataModuleStart, TemporaryFilesOfADeadCopyAreRemovedAtStart)
{
    QDir().mkpath(home.filePath("personal/john"));
    // Files are backdated an hour; a file left fresh may still be being written and has to stay.
    const QDateTime long_ago = QDateTime::currentDateTime().addSecs(-3600);
    // Writes one byte and, for an old file, sets its modification time through the open handle.
    auto put = [](const QString& path, bool old, const QDateTime& when) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
        f.flush();
        if (old)
            f.setFileTime(when, QFileDevice::FileModificationTime);
    };
    // Removed when old: settings.ini, bridge.ini or outbox.json followed by a dot and six letters
    // or digits. Kept: a fresh one, another base name such as notes.txt, and a suffix of another
    // length.
    const std::pair<QString, bool> files[] = {
        {home.filePath("settings.ini.Ab3xQ9"), true},             {home.filePath("bridge.ini.zz00ZZ"), true},
        {home.filePath("personal/john/outbox.json.k2LmN0"), true}, {home.filePath("settings.ini.New123"), false},
        {home.filePath("notes.txt.Ab3xQ9"), true},                {home.filePath("settings.ini.toolong7"), true},
    };
    for (const auto& [path, old] : files)
        put(path, old, long_ago);
    auto dbs = make();
    dbs->prepare_connection();
    EXPECT_FALSE(QFile::exists(home.filePath("settings.ini.Ab3xQ9")));
    EXPECT_FALSE(QFile::exists(home.filePath("bridge.ini.zz00ZZ")));
    EXPECT_FALSE(QFile::exists(home.filePath("personal/john/outbox.json.k2LmN0")));
    EXPECT_TRUE(QFile::exists(home.filePath("settings.ini.New123")));  // being written now, perhaps
    EXPECT_TRUE(QFile::exists(home.filePath("notes.txt.Ab3xQ9")));
    EXPECT_TRUE(QFile::exists(home.filePath("settings.ini.toolong7")));
    // Each removal writes one log line with code 4420.
    EXPECT_EQ(dbs->disk_log.lines().filter("|4420").size(), 3) << dbs->disk_log.lines().join('\n').toStdString();
}

// The personal folder holds the outbox and the user's login file: made the
// user's alone, made private again (with a log line) when its user left it open,
// and refused, by name, when it is a link. The shared "personal" folder keeps
// each user's folder that user's (the sticky bit).
TEST_F(DataModuleStart, ThePersonalFolderIsPrivateOrRefused)
{
    // Gives the permission bits, setuid, setgid and sticky included, or 0 when stat fails.
    auto mode_of = [](const QString& path) {
        struct stat st {};
        return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0u;
    };
    {
        auto dbs = make();
        dbs->prepare_connection();
        // The user's folder is owner-only, 0700, and the shared personal folder is 1777, open to
        // all with the sticky bit set.
        EXPECT_EQ(mode_of(home.filePath("personal/john")), 0700u);
        EXPECT_EQ(mode_of(home.filePath("personal")), 01777u);
    }
    // Left open by its own user, or made by a copy that knew none of this.
    for (mode_t open : {0777, 0775}) {
        SCOPED_TRACE(open);
        ::chmod(QFile::encodeName(home.filePath("personal")).constData(), 0777);
        ::chmod(QFile::encodeName(home.filePath("personal/john")).constData(), open);
        auto dbs = make();
        dbs->prepare_connection();
        EXPECT_EQ(mode_of(home.filePath("personal/john")), 0700u);
        EXPECT_EQ(mode_of(home.filePath("personal")), 01777u);  // the shared folder mended
        // The log line gives the old mode as four octal digits, such as (mode 0775), under code
        // 4421.
        const QStringList said =
            dbs->disk_log.lines().filter(QString("(mode %1)").arg(open, 4, 8, QChar('0'))).filter("|4421");
        ASSERT_EQ(said.size(), 1) << dbs->disk_log.lines().join('\n').toStdString();
        EXPECT_TRUE(said[0].contains(home.filePath("personal/john"))) << said[0].toStdString();
        // Mending the mode is logged, not shown to the operator.
        EXPECT_TRUE(notifier.shown.isEmpty()) << notifier.shown.join('\n').toStdString();
    }
    // A link is never the user's folder, wherever it points.
    const QString elsewhere = home.filePath("elsewhere");
    QDir().rename(home.filePath("personal/john"), elsewhere);
    // The user's folder is replaced by a symbolic link to a real folder elsewhere.
    QFile::link(elsewhere, home.filePath("personal/john"));
    auto dbs = make();
    try {
        dbs->prepare_connection();
        ADD_FAILURE() << "a link was used as the personal folder";
    } catch (const FileError& e) {
        const QString why = QString::fromUtf8(e.what());
        EXPECT_TRUE(why.contains(home.filePath("personal/john"))) << e.what();
        EXPECT_TRUE(why.contains("symbolic link")) << e.what();
    }
    EXPECT_EQ(dbs->end_requested(), std::optional<int>(exit_startup_failed));
    ASSERT_FALSE(notifier.shown.isEmpty());
    EXPECT_TRUE(notifier.shown.last().contains(home.filePath("personal/john"))) << notifier.shown.last().toStdString();
    // The refusal comes before anything is written through the link.
    EXPECT_FALSE(QFile::exists(elsewhere + "/outbox.json"));
}

TEST_F(DataModuleStart, DuplicateSettingsCollapseEvenWithApostrophes)
{
    auto dbs = make();
    dbs->start();
    // Three rows with the same pc, section and key, all holding apostrophes, two of them
    // identical.
    for (const char* value : {"A", "A", "B"})
        dbs->database().exec("insert into \"settings\" (\"pc\", \"root\", \"key\", \"initext\") values (?, ?, ?, ?)",
                              {"settings.ini", "gen'eral", "k'ey", value});
    dbs->delete_settings_doubles();
    std::vector<std::vector<QVariant>> rows;
    dbs->database().with_transaction([&](fb::Transaction& tr) {
        rows = fb::query_rows(tr, "select cast(\"initext\" as varchar(10)) from \"settings\" where \"key\" = 'k''ey'");
    });
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][0].toString(), "B");  // the group with the fewest identical rows is processed last
}

TEST_F(DataModuleStart, NumberingStampsAndLocating)
{
    auto dbs = make();
    dbs->start();
    Dataset& pelates = (*dbs)["pelates"];
    pelates.open();
    // Taking a value here advances the generator, so the append below gets the next one and post
    // takes none of its own.
    const qint64 before = dbs->database().next_sequence_value("gen_pelates_id");
    pelates.append();
    EXPECT_EQ(pelates.as_integer("Aa"), before + 1);  // numbered before any field is typed
    pelates.set_value("Kvdikos", "AB'C");
    pelates.set_value("Email", "ABC");
    // An old stamp is set by hand, and post replaces it with the time of posting.
    pelates.set_value("modified", QDateTime(QDate(2000, 1, 1), QTime(0, 0)));
    const QDateTime posting = QDateTime::currentDateTime().addSecs(-1);
    pelates.post();
    EXPECT_GE(pelates.as_datetime("modified"), posting);  // stamped at the post
    EXPECT_EQ(dbs->database().next_sequence_value("gen_pelates_id"), before + 2);

    // For Kvdikos the match ignores letter case and surrounding quotes, so "'ab'c'" finds AB'C.
    EXPECT_TRUE(dbs->locate_text(pelates, "Kvdikos", "'ab'c'"));
    EXPECT_EQ(pelates.as_string("Kvdikos"), "AB'C");
    EXPECT_TRUE(dbs->locate_text(pelates, "Kvdikos", "ab'C"));
    EXPECT_FALSE(dbs->locate_text(pelates, "Email", "abc"));  // exact match for other keys
    // A failed locate leaves the dataset holding no rows.
    EXPECT_EQ(pelates.record_count(), 0);
    EXPECT_TRUE(dbs->locate_text(pelates, "Email", "ABC"));
    EXPECT_FALSE(dbs->locate_text(pelates, "Email", "  "));
    EXPECT_EQ(pelates.record_count(), 1);  // a blank value leaves the rows alone

    // No dated documents: a year ago.
    const QDateTime first = dbs->first_document_time();
    EXPECT_LT(std::abs(first.secsTo(QDateTime::currentDateTime().addMonths(-12))), 5);
    // The name is held to 31 characters and begins with the Latin form of the first ten, cleaned
    // of punctuation.
    EXPECT_LE(dbs->db_view_name("Πελάτες-όλοι").size(), 31);
    EXPECT_TRUE(dbs->db_view_name("Πελάτες-όλοι").startsWith("PELATESOL"));  // ten characters, then cleaned
}

TEST_F(DataModuleStart, HistoryRecordsChangedFieldsByPosition)
{
    auto dbs = make();
    dbs->start();
    // The user number stamped on each history row.
    dbs->user_aa = 3;
    Dataset& pelates = (*dbs)["pelates"];
    pelates.open();
    pelates.append();
    pelates.set_value("Kvdikos", "C001");
    pelates.set_value("Email", "a@b.gr");
    pelates.set_value("Orio", 1500.5);
    pelates.set_value("Shmeivseis", "first\r\nsecond");
    // Called before post, while the new values are still pending.
    dbs->save_change_history(pelates);
    pelates.post();
    const int id = pelates.as_integer("Aa");

    auto history_texts = [&] {
        QStringList out;
        dbs->database().with_transaction([&](fb::Transaction& tr) {
            for (const auto& row : fb::query_rows(tr, "select \"text\", \"user\" from \"history\" where \"id\" = ? "
                                                      "and \"type\" = 1 order by \"Aa\"", {id})) {
                out << row[0].toString();
                EXPECT_EQ(row[1].toInt(), 3);
            }
        });
        return out;
    };
    QStringList texts = history_texts();
    ASSERT_EQ(texts.size(), 1);
    // Each field is written as :<position>:<value> followed by CR, empty ones included. CR LF
    // inside a value becomes \+, and numbers get two decimals with the regional separator.
    EXPECT_TRUE(texts[0].startsWith(":1:C001\r:2:\r:3:\r")) << texts[0].toStdString();
    EXPECT_TRUE(texts[0].contains(":12:a@b.gr\r"));
    EXPECT_TRUE(texts[0].contains(":47:first\\+second\r"));
    EXPECT_TRUE(texts[0].contains(":58:" + QString::number(1500.5, 'f', 2).replace('.', RegionalFormat::current().decimal_separator) + "\r"));
    EXPECT_FALSE(texts[0].contains(":0:"));   // Aa is never recorded
    EXPECT_FALSE(texts[0].contains(":17:"));  // hidden

    pelates.edit();
    dbs->save_change_history(pelates);  // unchanged: nothing new
    pelates.set_value("Email", "new@b.gr");
    dbs->save_change_history(pelates);
    pelates.post();
    texts = history_texts();
    ASSERT_EQ(texts.size(), 2);
    // The second time only the changed field is recorded.
    EXPECT_EQ(texts[1], ":12:new@b.gr\r");

    dbs->record_history = false;
    pelates.edit();
    pelates.set_value("Email", "third@b.gr");
    dbs->save_change_history(pelates);
    // With record_history off nothing is written.
    EXPECT_EQ(history_texts().size(), 2);
    dbs->record_history = true;
    dbs->save_change_history((*dbs)["doy"]);  // not a recorded kind of record
    EXPECT_EQ(history_texts().size(), 2);
}

TEST_F(DataModuleStart, YearTablesAndFormPaths)
{
    auto dbs = make();
    dbs->prepare_connection();
    // base is the year added to the names of the year tables.
    dbs->base = "2026";
    // Each of the five listed tables gets the suffix.
    EXPECT_EQ(dbs->change_base("select * from metafores, metafores_grammes, entoles, ergasies, shmeivseis"),
              "select * from metafores2026, metafores_grammes2026, entoles2026, ergasies2026, shmeivseis2026");

    // The same rules for the ERP's forms and for this program's HTML templates.
    QDir().mkpath(home.filePath("forms/templates"));
    for (const QString extension : {".fr3", ".html"}) {
        SCOPED_TRACE(extension.toStdString());
        const QString file = "sales_eshop_orders_list" + extension;
        const QString el = "sales_eshop_orders_list_el" + extension;
        // Only the Greek-language copy exists under forms/templates, and it is picked for a
        // request of the plain name.
        QFile(home.filePath("forms/templates/" + el)).open(QIODevice::WriteOnly);
        DataModule::FormPath form = dbs->print_assignments(file, "Παραγγελίες");
        EXPECT_EQ(form.path, home.filePath("forms/templates/" + el));
        EXPECT_TRUE(form.from_templates);
        // The caption "edit" copies the template to forms/ and gives that path.
        form = dbs->print_assignments(file, "edit");
        EXPECT_EQ(form.path, home.filePath("forms/" + el));
        EXPECT_TRUE(QFile::exists(form.path));  // the private copy to edit
        // Once the private copy exists, it is used instead of the template.
        form = dbs->print_assignments(file, "Παραγγελίες");
        EXPECT_FALSE(form.from_templates);
    }
}

}  // namespace
}  // namespace qb
