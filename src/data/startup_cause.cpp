/*
 * Maps a Firebird error raised while opening the database to a StartupCause by testing its status
 * codes, its SQLSTATE and its operating-system error in a fixed order, where the first match wins.
 * Each cause carries a headline and advice translated in the "DataModule" context, plus an
 * untranslated English line for the log. An error that matches none of the tests yields no cause.
 */
#include "data/startup_cause.h"

#include <cerrno>

#include <ibase.h>

#include <QCoreApplication>

#include "data/fb/fb.h"

namespace qb {

std::optional<StartupCause> startup_cause(const fb::Error& e, const DatabaseLocation& where, const QString& db_user,
                                          const QString& os_user)
{
    // Empty when no host is given; for example, host db1 with port 3050 gives "db1:3050".
    const QString server = where.host.isEmpty() ? QString() : QStringLiteral("%1:%2").arg(where.host).arg(where.port);
    const QString file = where.path;
    if (e.has_code(isc_wirecrypt_incompatible) || e.has_code(isc_miss_wirecrypt))
        return StartupCause{
            QCoreApplication::translate("DataModule", "Η κρυπτογράφηση της σύνδεσης δεν ταιριάζει με του διακομιστή %1.").arg(where.host),
            QCoreApplication::translate("DataModule", "Ορίστε την ίδια τιμή WireCrypt (Enabled) στο firebird.conf του διακομιστή και αυτού του "
                           "υπολογιστή, και ξεκινήστε πάλι τον διακομιστή."),
            QStringLiteral("the wire encryption (WireCrypt) of this client and of the server %1 do not match; set "
                           "WireCrypt = Enabled in firebird.conf on both")
                .arg(server)};
    // A refused login is recognised either by its code or by SQLSTATE 28000, the standard class
    // for invalid authorization, and both lead to the same advice about the [DB] user and
    // password.
    if (e.has_code(isc_login) || e.sqlstate() == QLatin1String("28000"))
        return StartupCause{
            QCoreApplication::translate("DataModule", "Η βάση δεδομένων δεν δέχτηκε τον χρήστη %1 ή τον κωδικό του.").arg(db_user),
            QCoreApplication::translate("DataModule", "Διορθώστε τα username και password στο settings.ini, [DB]."),
            QStringLiteral("the database refused the user %1 or the password; set [DB] username and password in "
                           "settings.ini")
                .arg(db_user)};
    // A host name that cannot be resolved is told apart from a host that is found but does not
    // answer on its port, which is tested next.
    if (e.has_code(isc_net_lookup_err))
        return StartupCause{QCoreApplication::translate("DataModule", "Δεν βρέθηκε υπολογιστής με το όνομα %1.").arg(where.host),
                            QCoreApplication::translate("DataModule", "Διορθώστε το όνομα του διακομιστή στο settings.ini, [DB] path ή host."),
                            QStringLiteral("the host name %1 is unknown; correct it in [DB] path or host")
                                .arg(where.host)};
    if (e.has_code(isc_network_error) || e.has_code(isc_net_connect_err))
        return StartupCause{
            QCoreApplication::translate("DataModule", "Ο διακομιστής %1 δεν απαντά στη θύρα %2.").arg(where.host).arg(where.port),
            QCoreApplication::translate("DataModule", "Ελέγξτε ότι ο Firebird τρέχει εκεί, ότι η θύρα είναι σωστή ([DB] port ή /θύρα στη θέση) "
                           "και ότι το τείχος προστασίας την αφήνει ανοιχτή."),
            QStringLiteral("the server %1 does not answer; check that Firebird runs there, the port ([DB] port or "
                           "host/port: in the location) and the firewall")
                .arg(server)};
    if (e.has_code(isc_conf_access_denied))
        return StartupCause{
            QCoreApplication::translate("DataModule", "Ο διακομιστής δεν επιτρέπει το άνοιγμα του %1.").arg(file),
            QCoreApplication::translate("DataModule", "Προσθέστε τον φάκελό του στο DatabaseAccess του firebird.conf ή ορίστε ψευδώνυμο στο "
                           "databases.conf."),
            QStringLiteral("the server does not allow opening %1 (DatabaseAccess in firebird.conf)").arg(file)};
    if (e.has_code(isc_shutdown))
        return StartupCause{QCoreApplication::translate("DataModule", "Η βάση δεδομένων %1 είναι κλειστή (shutdown).").arg(file),
                            QCoreApplication::translate("DataModule", "Ανοίξτε τη ξανά (gfix -online) και ξεκινήστε πάλι το πρόγραμμα."),
                            QStringLiteral("the database %1 is shut down; bring it online (gfix -online)").arg(file)};
    // Both codes share one cause, and the headline and the bracketed reason in the log line tell
    // an on-disk structure of another Firebird version apart from a file that is no database at
    // all.
    if (e.has_code(isc_bad_db_format) || e.has_code(isc_wrong_ods))
        return StartupCause{
            e.has_code(isc_wrong_ods)
                ? QCoreApplication::translate("DataModule", "Η βάση δεδομένων %1 είναι άλλης έκδοσης του Firebird.").arg(file)
                : QCoreApplication::translate("DataModule", "Το αρχείο %1 δεν είναι βάση δεδομένων Firebird.").arg(file),
            QCoreApplication::translate("DataModule", "Ελέγξτε τη θέση στο settings.ini, [DB] path, ή μετατρέψτε τη βάση (gbak) για αυτή την έκδοση."),
            QStringLiteral("%1 is not a database this Firebird can open (%2); check [DB] path")
                .arg(file, e.has_code(isc_wrong_ods) ? QStringLiteral("another on-disk version")
                                                     : QStringLiteral("not a Firebird database"))};
    const int os_error = e.system_error();
    // EACCES, EROFS and EPERM are the operating system's permission-denied, read-only file system
    // and not-permitted errors; they do not decide alone, because the next test also needs an I/O
    // error or the read-only database code.
    const bool read_only =
        e.has_code(isc_read_only_database) || os_error == EACCES || os_error == EROFS || os_error == EPERM;
    if (read_only && (e.has_code(isc_io_error) || e.has_code(isc_read_only_database)))
        return StartupCause{
            // Without a host, the local OS user needs rights on the file and its folder; with a
            // host, the server's own user needs them on the file.
            QCoreApplication::translate("DataModule", "Το αρχείο της βάσης δεδομένων %1 δεν μπορεί να γραφτεί.").arg(file),
            where.host.isEmpty()
                ? QCoreApplication::translate("DataModule", "Δώστε δικαίωμα ανάγνωσης και εγγραφής στο αρχείο και τον φάκελό του στον χρήστη %1.")
                      .arg(os_user)
                : QCoreApplication::translate("DataModule", "Δώστε δικαίωμα ανάγνωσης και εγγραφής στο αρχείο στον χρήστη του διακομιστή (firebird)."),
            QStringLiteral("the database file %1 cannot be written (read-only, or no permission for %2)")
                .arg(file, where.host.isEmpty() ? os_user : QStringLiteral("the server's user"))};
    // Tested before the missing-file case: an I/O error with ENOENT or with an OS error of 0, on a
    // name that LooksLikeAlias accepts, is reported as an unknown alias, so such a name never
    // reaches the "file does not exist" message.
    if (e.has_code(isc_io_error) && (os_error == ENOENT || os_error == 0) && LooksLikeAlias(file))
        return StartupCause{
            where.host.isEmpty() ? QCoreApplication::translate("DataModule", "Δεν υπάρχει βάση δεδομένων με το ψευδώνυμο %1.").arg(file)
                                 : QCoreApplication::translate("DataModule", "Ο διακομιστής %1 δεν γνωρίζει βάση με το ψευδώνυμο %2.")
                                       .arg(where.host, file),
            QCoreApplication::translate("DataModule", "Ορίστε το ψευδώνυμο στο databases.conf του %1, ή γράψτε ολόκληρη τη διαδρομή του αρχείου "
                           "στο settings.ini, [DB] path.")
                .arg(where.host.isEmpty() ? QStringLiteral("Firebird") : QCoreApplication::translate("DataModule", "διακομιστή")),
            QStringLiteral("%1 knows no database alias %2; define it in databases.conf or give the file's path")
                .arg(where.host.isEmpty() ? QStringLiteral("the embedded engine") : QStringLiteral("the server ") + server,
                     file)};
    // Any other I/O error with ENOENT is a missing file; when there is a host, it is appended to
    // the headline, and as host:port to the log line.
    if (e.has_code(isc_io_error) && os_error == ENOENT)
        return StartupCause{
            QCoreApplication::translate("DataModule", "Δεν βρέθηκε το αρχείο της βάσης δεδομένων %1%2.")
                .arg(file, where.host.isEmpty() ? QString() : QCoreApplication::translate("DataModule", " στον διακομιστή ") + where.host),
            QCoreApplication::translate("DataModule", "Ορίστε τη θέση του στο settings.ini, [DB] path."),
            QStringLiteral("the database file %1 does not exist%2; set [DB] path in settings.ini")
                .arg(file, where.host.isEmpty() ? QString() : QStringLiteral(" on the server ") + server)};
    // Any other error, such as an I/O error with an OS error not tested above, yields no cause.
    return std::nullopt;
}

}  // namespace qb
