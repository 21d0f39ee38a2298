<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>DataModule</name>
    <message>
        <source>Η εφαρμογή θα κλείσει.</source>
        <translation>The program will close.</translation>
    </message>
    <message>
        <source>Ο φάκελος του προγράμματος %1 χρησιμοποιείται ήδη από τη διεργασία %2.<byte value="xd"/>Κάθε φάκελος εξυπηρετείται από ένα αντίγραφο του προγράμματος.</source>
        <translation>The program folder %1 is already in use by process %2.<byte value="xd"/>Each folder is served by one copy of the program.</translation>
    </message>
    <message>
        <source>Ο προσωπικός φάκελος %1 δεν είναι ασφαλής: %2.<byte value="xd"/>Κάντε τον δικό σας και μόνο (chmod 700) ή διαγράψτε τον, και ξεκινήστε πάλι.</source>
        <translation>The personal folder %1 is not safe: %2.<byte value="xd"/>Make it yours alone (chmod 700) or delete it, and start again.</translation>
    </message>
    <message>
        <source>Η επιλεγμένη χρήση/εταιρία δεν υπάρχει.<byte value="xd"/>Θα ανοίξει η κεντρική βάση.</source>
        <translation>The selected year/company does not exist.<byte value="xd"/>The central database will open.</translation>
    </message>
    <message>
        <source>Δεν βρέθηκε το αρχείο της βάσης δεδομένων:<byte value="xd"/>%1<byte value="xd"/><byte value="xd"/>Ορίστε τη θέση του στο settings.ini, [DB] path.</source>
        <translation>The database file was not found:<byte value="xd"/>%1<byte value="xd"/><byte value="xd"/>Set its location in settings.ini, [DB] path.</translation>
    </message>
    <message>
        <source>Η θέση της βάσης δεδομένων %1 δεν είναι σωστή: %2.<byte value="xd"/><byte value="xd"/>Διορθώστε τη στο settings.ini, [DB] path.</source>
        <translation>The database location %1 is not right: %2.<byte value="xd"/><byte value="xd"/>Correct it in settings.ini, [DB] path.</translation>
    </message>
    <message>
        <source>Οι ρυθμίσεις που άλλαξαν δεν αποθηκεύτηκαν στη βάση δεδομένων.
</source>
        <translation>The settings that changed were not stored in the database.
</translation>
    </message>
    <message>
        <source>Μήνυμα συστήματος: </source>
        <translation>System message: </translation>
    </message>
    <message>
        <source>Μήνυμα συστήματος</source>
        <translation>System message</translation>
    </message>
    <message>
        <source>Η βάση δεδομένων δεν ανοίγει: η μηχανή της δεν μπορεί να γράψει στον φάκελο κλειδωμάτων.<byte value="xd"/>Ορίστε στη μεταβλητή FIREBIRD_LOCK έναν φάκελο όπου γράφει ο χρήστης %1, ή προσθέστε τον χρήστη στην ομάδα firebird.<byte value="xd"/><byte value="xd"/></source>
        <translation>The database does not open: its engine cannot write in the lock folder.<byte value="xd"/>Set FIREBIRD_LOCK to a folder that user %1 can write in, or add the user to the firebird group.<byte value="xd"/><byte value="xd"/></translation>
    </message>
    <message>
        <source>Χάθηκε η σύνδεση με τη βάση δεδομένων!<byte value="xd"/><byte value="xd"/></source>
        <translation>The connection to the database was lost!<byte value="xd"/><byte value="xd"/></translation>
    </message>
    <message>
        <source>Ο χρήστης ή και ο κωδικός της βάσης δεδομένων δεν έχουν συμπληρωθεί ή είναι λάθος.<byte value="xd"/><byte value="xd"/></source>
        <translation>The database user or password is missing or wrong.<byte value="xd"/><byte value="xd"/></translation>
    </message>
    <message>
        <source>Προσοχή! Πρέπει να γίνει αναβάθμιση στη βάση δεδομένων στις ρυθμίσεις.<byte value="xd"/><byte value="xd"/></source>
        <translation>Attention! The database must be upgraded in the settings.<byte value="xd"/><byte value="xd"/></translation>
    </message>
    <message>
        <source>Προσοχή! Το πεδίο δέχεται μοναδικές τιμές. Ξαναπροσπάθησε.<byte value="xd"/><byte value="xd"/></source>
        <translation>Attention! The field takes unique values. Try again.<byte value="xd"/><byte value="xd"/></translation>
    </message>
    <message>
        <source>Χάθηκε η σύνδεση με τη βάση δεδομένων!<byte value="xd"/><byte value="xd"/>Μήνυμα συστήματος: </source>
        <translation>The connection to the database was lost!<byte value="xd"/><byte value="xd"/>System message: </translation>
    </message>
    <message>
        <source>Η κρυπτογράφηση της σύνδεσης δεν ταιριάζει με του διακομιστή %1.</source>
        <translation>The connection&apos;s encryption does not match that of the server %1.</translation>
    </message>
    <message>
        <source>Ορίστε την ίδια τιμή WireCrypt (Enabled) στο firebird.conf του διακομιστή και αυτού του υπολογιστή, και ξεκινήστε πάλι τον διακομιστή.</source>
        <translation>Set the same WireCrypt value (Enabled) in firebird.conf on the server and on this computer, and restart the server.</translation>
    </message>
    <message>
        <source>Η βάση δεδομένων δεν δέχτηκε τον χρήστη %1 ή τον κωδικό του.</source>
        <translation>The database refused the user %1 or the password.</translation>
    </message>
    <message>
        <source>Διορθώστε τα username και password στο settings.ini, [DB].</source>
        <translation>Correct username and password in settings.ini, [DB].</translation>
    </message>
    <message>
        <source>Δεν βρέθηκε υπολογιστής με το όνομα %1.</source>
        <translation>No computer named %1 was found.</translation>
    </message>
    <message>
        <source>Διορθώστε το όνομα του διακομιστή στο settings.ini, [DB] path ή host.</source>
        <translation>Correct the server&apos;s name in settings.ini, [DB] path or host.</translation>
    </message>
    <message>
        <source>Ο διακομιστής %1 δεν απαντά στη θύρα %2.</source>
        <translation>The server %1 does not answer on port %2.</translation>
    </message>
    <message>
        <source>Ελέγξτε ότι ο Firebird τρέχει εκεί, ότι η θύρα είναι σωστή ([DB] port ή /θύρα στη θέση) και ότι το τείχος προστασίας την αφήνει ανοιχτή.</source>
        <translation>Check that Firebird runs there, that the port is right ([DB] port or /port in the location) and that the firewall leaves it open.</translation>
    </message>
    <message>
        <source>Ο διακομιστής δεν επιτρέπει το άνοιγμα του %1.</source>
        <translation>The server does not allow opening %1.</translation>
    </message>
    <message>
        <source>Προσθέστε τον φάκελό του στο DatabaseAccess του firebird.conf ή ορίστε ψευδώνυμο στο databases.conf.</source>
        <translation>Add its folder to DatabaseAccess in firebird.conf, or set an alias in databases.conf.</translation>
    </message>
    <message>
        <source>Η βάση δεδομένων %1 είναι κλειστή (shutdown).</source>
        <translation>The database %1 is shut down.</translation>
    </message>
    <message>
        <source>Ανοίξτε τη ξανά (gfix -online) και ξεκινήστε πάλι το πρόγραμμα.</source>
        <translation>Bring it online again (gfix -online) and start the program again.</translation>
    </message>
    <message>
        <source>Η βάση δεδομένων %1 είναι άλλης έκδοσης του Firebird.</source>
        <translation>The database %1 is of another Firebird version.</translation>
    </message>
    <message>
        <source>Το αρχείο %1 δεν είναι βάση δεδομένων Firebird.</source>
        <translation>The file %1 is not a Firebird database.</translation>
    </message>
    <message>
        <source>Ελέγξτε τη θέση στο settings.ini, [DB] path, ή μετατρέψτε τη βάση (gbak) για αυτή την έκδοση.</source>
        <translation>Check the location in settings.ini, [DB] path, or convert the database (gbak) for this version.</translation>
    </message>
    <message>
        <source>Το αρχείο της βάσης δεδομένων %1 δεν μπορεί να γραφτεί.</source>
        <translation>The database file %1 cannot be written.</translation>
    </message>
    <message>
        <source>Δώστε δικαίωμα ανάγνωσης και εγγραφής στο αρχείο και τον φάκελό του στον χρήστη %1.</source>
        <translation>Give the user %1 the right to read and write the file and its folder.</translation>
    </message>
    <message>
        <source>Δώστε δικαίωμα ανάγνωσης και εγγραφής στο αρχείο στον χρήστη του διακομιστή (firebird).</source>
        <translation>Give the server&apos;s user (firebird) the right to read and write the file.</translation>
    </message>
    <message>
        <source>Δεν υπάρχει βάση δεδομένων με το ψευδώνυμο %1.</source>
        <translation>There is no database with the alias %1.</translation>
    </message>
    <message>
        <source>Ο διακομιστής %1 δεν γνωρίζει βάση με το ψευδώνυμο %2.</source>
        <translation>The server %1 knows no database with the alias %2.</translation>
    </message>
    <message>
        <source>Ορίστε το ψευδώνυμο στο databases.conf του %1, ή γράψτε ολόκληρη τη διαδρομή του αρχείου στο settings.ini, [DB] path.</source>
        <translation>Set the alias in databases.conf of %1, or write the file&apos;s whole path in settings.ini, [DB] path.</translation>
    </message>
    <message>
        <source>διακομιστή</source>
        <translation>the server</translation>
    </message>
    <message>
        <source>Δεν βρέθηκε το αρχείο της βάσης δεδομένων %1%2.</source>
        <translation>The database file %1%2 was not found.</translation>
    </message>
    <message>
        <source> στον διακομιστή </source>
        <translation> on the server </translation>
    </message>
    <message>
        <source>Ορίστε τη θέση του στο settings.ini, [DB] path.</source>
        <translation>Set its location in settings.ini, [DB] path.</translation>
    </message>
    <message>
        <source>Διορθώστε τη στο settings.ini, [DB] path.</source>
        <translation>Correct it in settings.ini, [DB] path.</translation>
    </message>
    <message>
        <source>στο settings.ini, [DB] path.</source>
        <translation>in settings.ini, [DB] path.</translation>
    </message>
</context>
<context>
    <name>QCoreApplication</name>
    <message>
        <source>στη «Θέση» παρακάτω.</source>
        <translation>in “Location” below.</translation>
    </message>
</context>
<context>
    <name>QFileDialog</name>
    <message>
        <source>Look in:</source>
        <translation>Look in:</translation>
    </message>
    <message>
        <source>File &amp;name:</source>
        <translation>File &amp;name:</translation>
    </message>
    <message>
        <source>Files of type:</source>
        <translation>Files of type:</translation>
    </message>
    <message>
        <source>&amp;Open</source>
        <translation>&amp;Open</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>Open</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>Back</translation>
    </message>
    <message>
        <source>Forward</source>
        <translation>Forward</translation>
    </message>
    <message>
        <source>Parent Directory</source>
        <translation>Parent Directory</translation>
    </message>
    <message>
        <source>Create New Folder</source>
        <translation>Create New Folder</translation>
    </message>
    <message>
        <source>List View</source>
        <translation>List View</translation>
    </message>
    <message>
        <source>Detail View</source>
        <translation>Detail View</translation>
    </message>
    <message>
        <source>My Computer</source>
        <translation>My Computer</translation>
    </message>
    <message>
        <source>Recent Places</source>
        <translation>Recent Places</translation>
    </message>
</context>
<context>
    <name>QFileSystemModel</name>
    <message>
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>Size</translation>
    </message>
    <message>
        <source>Type</source>
        <translation>Type</translation>
    </message>
    <message>
        <source>Date Modified</source>
        <translation>Date Modified</translation>
    </message>
</context>
<context>
    <name>QGnomeTheme</name>
    <message>
        <source>&amp;OK</source>
        <translation>&amp;OK</translation>
    </message>
</context>
<context>
    <name>QPlatformTheme</name>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>&amp;Yes</source>
        <translation>&amp;Yes</translation>
    </message>
    <message>
        <source>&amp;No</source>
        <translation>&amp;No</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>Open</translation>
    </message>
</context>
<context>
    <name>QPrintPreviewDialog</name>
    <message>
        <source>Print Preview</source>
        <translation>Print Preview</translation>
    </message>
    <message>
        <source>Next page</source>
        <translation>Next page</translation>
    </message>
    <message>
        <source>Previous page</source>
        <translation>Previous page</translation>
    </message>
    <message>
        <source>First page</source>
        <translation>First page</translation>
    </message>
    <message>
        <source>Last page</source>
        <translation>Last page</translation>
    </message>
    <message>
        <source>Fit width</source>
        <translation>Fit width</translation>
    </message>
    <message>
        <source>Fit page</source>
        <translation>Fit page</translation>
    </message>
    <message>
        <source>Zoom in</source>
        <translation>Zoom in</translation>
    </message>
    <message>
        <source>Zoom out</source>
        <translation>Zoom out</translation>
    </message>
    <message>
        <source>Portrait</source>
        <translation>Portrait</translation>
    </message>
    <message>
        <source>Landscape</source>
        <translation>Landscape</translation>
    </message>
    <message>
        <source>Show single page</source>
        <translation>Show single page</translation>
    </message>
    <message>
        <source>Show facing pages</source>
        <translation>Show facing pages</translation>
    </message>
    <message>
        <source>Show overview of all pages</source>
        <translation>Show overview of all pages</translation>
    </message>
    <message>
        <source>Print</source>
        <translation>Print</translation>
    </message>
    <message>
        <source>Page setup</source>
        <translation>Page setup</translation>
    </message>
</context>
<context>
    <name>qb::ConnectionDialog</name>
    <message>
        <source>Σύνδεση</source>
        <translation>Connection</translation>
    </message>
    <message>
        <source>Βάση δεδομένων</source>
        <translation>Database</translation>
    </message>
    <message>
        <source>/srv/erp/main.fdb, διακομιστής:/διαδρομή ή διακομιστής/θύρα:ψευδώνυμο</source>
        <translation>/srv/erp/main.fdb, server:/path or server/port:alias</translation>
    </message>
    <message>
        <source>&amp;Θέση:</source>
        <translation>&amp;Location:</translation>
    </message>
    <message>
        <source>&amp;Χρήστης:</source>
        <translation>&amp;User:</translation>
    </message>
    <message>
        <source>&amp;Κωδικός:</source>
        <translation>&amp;Password:</translation>
    </message>
    <message>
        <source>&amp;Δοκιμή</source>
        <translation>&amp;Test</translation>
    </message>
    <message>
        <source>Κατάστημα</source>
        <translation>Shop</translation>
    </message>
    <message>
        <source>Σ&amp;υμπλήρωση σελίδων</source>
        <translation>&amp;Fill in pages</translation>
    </message>
    <message>
        <source>Δ&amp;ιεύθυνση:</source>
        <translation>&amp;Address:</translation>
    </message>
    <message>
        <source>Κ&amp;λειδί:</source>
        <translation>&amp;Key:</translation>
    </message>
    <message>
        <source>Λίστα παραγγελιών:</source>
        <translation>Order list:</translation>
    </message>
    <message>
        <source>Γραμμές παραγγελίας:</source>
        <translation>Order lines:</translation>
    </message>
    <message>
        <source>Επιβεβαίωση:</source>
        <translation>Confirmation:</translation>
    </message>
    <message>
        <source>Απόθεμα:</source>
        <translation>Stock:</translation>
    </message>
    <message>
        <source>Πελάτες:</source>
        <translation>Customers:</translation>
    </message>
    <message>
        <source>Είδη:</source>
        <translation>Products:</translation>
    </message>
    <message>
        <source>&amp;Αποθήκευση</source>
        <translation>&amp;Save</translation>
    </message>
    <message>
        <source>Γράψτε πρώτα τη διεύθυνση του καταστήματος.</source>
        <translation>Enter the shop&apos;s address first.</translation>
    </message>
    <message>
        <source>Γράψτε τη θέση της βάσης δεδομένων.</source>
        <translation>Enter the database location.</translation>
    </message>
    <message>
        <source>Η θέση δεν είναι σωστή: %1.</source>
        <translation>The location is not valid: %1.</translation>
    </message>
    <message>
        <source>Σύνδεση…</source>
        <translation>Connecting…</translation>
    </message>
    <message>
        <source>Η σύνδεση πέτυχε: %1.</source>
        <translation>Connected: %1.</translation>
    </message>
    <message>
        <source>Η σύνδεση απέτυχε: %1</source>
        <translation>The connection failed: %1</translation>
    </message>
    <message>
        <source>Γράψτε τη σελίδα της λίστας παραγγελιών (ή τη διεύθυνση και «Συμπλήρωση»).</source>
        <translation>Enter the order list page (or the address and “Fill in pages”).</translation>
    </message>
    <message>
        <source>Φόρτωση…</source>
        <translation>Loading…</translation>
    </message>
    <message>
        <source>Το κατάστημα δεν απάντησε σε %1 δευτερόλεπτα (%2).</source>
        <translation>The shop did not answer within %1 seconds (%2).</translation>
    </message>
    <message>
        <source>Το κατάστημα απάντησε με σφάλμα HTTP %1 (%2).</source>
        <translation>The shop answered with HTTP error %1 (%2).</translation>
    </message>
    <message>
        <source>Το κατάστημα δεν βρέθηκε: %1 (%2).</source>
        <translation>The shop was not found: %1 (%2).</translation>
    </message>
    <message>
        <source>Οι ρυθμίσεις δεν αποθηκεύτηκαν: %1</source>
        <translation>The settings were not saved: %1</translation>
    </message>
    <message>
        <source>Παραστατικά, πληρωμές και αποστολές</source>
        <translation>Documents, payments and shipping</translation>
    </message>
    <message>
        <source>Η λέξη στο σχόλιο της παραγγελίας διαλέγει τι θα γίνει η παραγγελία στη βάση δεδομένων.</source>
        <translation>The word in an order&apos;s comment chooses what the order becomes in the database.</translation>
    </message>
    <message>
        <source>λέξη</source>
        <translation>word</translation>
    </message>
    <message>
        <source>Παραστατικό %1:</source>
        <translation>Document %1:</translation>
    </message>
    <message>
        <source>Πληρωμή %1:</source>
        <translation>Payment %1:</translation>
    </message>
    <message>
        <source>Αποστολή %1:</source>
        <translation>Shipping %1:</translation>
    </message>
    <message>
        <source>αρ. %1</source>
        <translation>no. %1</translation>
    </message>
    <message>
        <source>%1 (χωρίς αξίες)</source>
        <translation>%1 (without values)</translation>
    </message>
    <message>
        <source>αρ. %1 (δεν υπάρχει στη βάση δεδομένων)</source>
        <translation>no. %1 (not in the database)</translation>
    </message>
    <message>
        <source>%1, σειρά %2</source>
        <translation>%1, series %2</translation>
    </message>
    <message>
        <source>Οι κατάλογοι της βάσης δεδομένων δεν διαβάστηκαν: %1</source>
        <translation>The database&apos;s lists could not be read: %1</translation>
    </message>
    <message>
        <source>Από τη βάση δεδομένων: %1 παραστατικά, %2 τρόποι πληρωμής, %3 τρόποι αποστολής.</source>
        <translation>From the database: %1 document types, %2 payment methods, %3 shipping methods.</translation>
    </message>
    <message>
        <source>Το παραστατικό «%1» δεν έχει αξίες: οι παραγγελίες θα καταχωρούνται με αξία 0,00. Να μείνει;</source>
        <translation>The document type “%1” carries no values: orders will be stored worth 0.00. Keep it?</translation>
    </message>
    <message>
        <source>Γράψτε τη θέση του στη «Θέση» παρακάτω ή διαλέξτε το με το «…», και πατήστε «Δοκιμή».</source>
        <translation>Write its location in “Location” below or choose the file with “…”, and press “Test”.</translation>
    </message>
    <message>
        <source>Διορθώστε τη στη «Θέση» παρακάτω και πατήστε «Δοκιμή».</source>
        <translation>Correct it in “Location” below and press “Test”.</translation>
    </message>
    <message>
        <source>Διορθώστε τον «Χρήστη» και τον «Κωδικό» παρακάτω και πατήστε «Δοκιμή».</source>
        <translation>Correct the “User” and the “Password” below and press “Test”.</translation>
    </message>
    <message>
        <source>Διορθώστε το όνομα του διακομιστή στη «Θέση» παρακάτω.</source>
        <translation>Correct the server&apos;s name in “Location” below.</translation>
    </message>
    <message>
        <source>Ελέγξτε τη «Θέση» παρακάτω, ή μετατρέψτε τη βάση (gbak) για αυτή την έκδοση.</source>
        <translation>Check “Location” below, or convert the database (gbak) for this version.</translation>
    </message>
    <message>
        <source>Διαλέξτε το αρχείο της βάσης δεδομένων</source>
        <translation>Choose the database file</translation>
    </message>
    <message>
        <source>Αρχείο βάσης δεδομένων</source>
        <translation>Database file</translation>
    </message>
    <message>
        <source>Βάσεις δεδομένων Firebird (*.fdb *.gdb);;Όλα τα αρχεία (*)</source>
        <translation>Firebird databases (*.fdb *.gdb);;All files (*)</translation>
    </message>
    <message numerus="yes">
        <source>Η σύνδεση πέτυχε: %n παραγγελίες στη λίστα.</source>
        <translation>
            <numerusform>Connected: %n order in the list.</numerusform>
            <numerusform>Connected: %n orders in the list.</numerusform>
        </translation>
    </message>
    <message>
        <source>Δοκι&amp;μή</source>
        <translation>T&amp;est</translation>
    </message>
    <message>
        <source>Άκυ&amp;ρο</source>
        <translation>&amp;Cancel</translation>
    </message>
    <message>
        <source>Λεπτομέρειες: %1</source>
        <translation>Details: %1</translation>
    </message>
    <message>
        <source>%1 (%2)</source>
        <translation>%1 (%2)</translation>
    </message>
    <message>
        <source>Αν το κατάστημα δεν έχει πιστοποιητικό, γράψτε τη διεύθυνσή του με http://.</source>
        <translation>If the shop has no certificate, write its address with http://.</translation>
    </message>
</context>
<context>
    <name>qb::ExchangeView</name>
    <message>
        <source>confirmation</source>
        <translation>confirmation</translation>
    </message>
    <message>
        <source>stock figure</source>
        <translation>stock figure</translation>
    </message>
    <message>
        <source>Παρακαλώ περιμένετε</source>
        <translation>Please wait</translation>
    </message>
    <message>
        <source>Ολοκλήρωση παραγγελίας</source>
        <translation>Completing the order</translation>
    </message>
    <message>
        <source>Ακύρωση παραγγελίας</source>
        <translation>Cancelling the order</translation>
    </message>
    <message>
        <source>Επαναφορά παραγγελιών</source>
        <translation>Resetting the orders</translation>
    </message>
    <message>
        <source>Λήψη πελατών από το διαδίκτυο</source>
        <translation>Downloading customers from the internet</translation>
    </message>
    <message>
        <source>Επιβεβαίωση λήψης πελατών</source>
        <translation>Confirming the customers received</translation>
    </message>
    <message>
        <source>Λήψη ειδών από το διαδίκτυο</source>
        <translation>Downloading products from the internet</translation>
    </message>
    <message>
        <source>Επιβεβαίωση λήψης ειδών</source>
        <translation>Confirming the products received</translation>
    </message>
    <message>
        <source>Λήψη παραγγελιών από το διαδίκτυο</source>
        <translation>Downloading orders from the internet</translation>
    </message>
    <message>
        <source>Λήψη παραγγελίας από το διαδίκτυο</source>
        <translation>Downloading the order from the internet</translation>
    </message>
</context>
<context>
    <name>qb::FindDialog</name>
    <message>
        <source>Αναζήτηση</source>
        <translation>Search</translation>
    </message>
    <message>
        <source>Εύρεση:</source>
        <translation>Find:</translation>
    </message>
    <message>
        <source>Εύρεση επόμενου</source>
        <translation>Find next</translation>
    </message>
    <message>
        <source>Κλείσιμο</source>
        <translation>Close</translation>
    </message>
</context>
<context>
    <name>qb::HistoryWindow</name>
    <message>
        <source>Καταχωρήθηκε</source>
        <translation>Imported</translation>
    </message>
    <message>
        <source>Καταχωρήθηκε ξανά</source>
        <translation>Imported again</translation>
    </message>
    <message>
        <source>Παραλείφθηκε</source>
        <translation>Skipped</translation>
    </message>
    <message>
        <source>Σε αναμονή</source>
        <translation>Waiting</translation>
    </message>
    <message>
        <source>Απέτυχε</source>
        <translation>Failed</translation>
    </message>
    <message>
        <source>Παραδόθηκε</source>
        <translation>Delivered</translation>
    </message>
    <message>
        <source>Σε αναμονή: %1</source>
        <translation>Waiting: %1</translation>
    </message>
    <message>
        <source>confirmation</source>
        <translation>confirmation</translation>
    </message>
    <message>
        <source>stock figure</source>
        <translation>stock figure</translation>
    </message>
    <message>
        <source>μία φορά (--once)</source>
        <translation>once (--once)</translation>
    </message>
    <message>
        <source>υπηρεσία (--headless)</source>
        <translation>service (--headless)</translation>
    </message>
    <message>
        <source>πρόγραμμα</source>
        <translation>program</translation>
    </message>
    <message>
        <source>Ιστορικό</source>
        <translation>History</translation>
    </message>
    <message>
        <source>Αναζήτηση: αριθμός παραγγελίας ή κείμενο</source>
        <translation>Search: order number or text</translation>
    </message>
    <message>
        <source>Φάκελος &amp;καταγραφής</source>
        <translation>&amp;Log folder</translation>
    </message>
    <message>
        <source>&amp;Ανανέωση</source>
        <translation>&amp;Reload</translation>
    </message>
    <message>
        <source>Πότε</source>
        <translation>When</translation>
    </message>
    <message>
        <source>Τι</source>
        <translation>What</translation>
    </message>
    <message>
        <source>Αποτέλεσμα</source>
        <translation>Result</translation>
    </message>
    <message>
        <source>Παραστατικό</source>
        <translation>Document</translation>
    </message>
    <message>
        <source>Αιτία</source>
        <translation>Reason</translation>
    </message>
    <message>
        <source>Επιβεβαίωση</source>
        <translation>Confirmation</translation>
    </message>
    <message>
        <source>Το ιστορικό δεν διαβάζεται: %1</source>
        <translation>The history cannot be read: %1</translation>
    </message>
    <message>
        <source>%1 καταχωρήθηκαν, %2 σε αναμονή, %3 απέτυχαν</source>
        <translation>%1 imported, %2 waiting, %3 failed</translation>
    </message>
    <message>
        <source>Παραγγελία %1</source>
        <translation>Order %1</translation>
    </message>
    <message>
        <source> (πεδίο %1: &apos;%2&apos;)</source>
        <translation> (field %1: &apos;%2&apos;)</translation>
    </message>
    <message>
        <source>Παραγγελία %1: %2
%3%4%5</source>
        <translation>Order %1: %2
%3%4%5</translation>
    </message>
    <message>
        <source>Παραστατικό: %1
</source>
        <translation>Document: %1
</translation>
    </message>
    <message>
        <source>Αιτία: %1
</source>
        <translation>Reason: %1
</translation>
    </message>
    <message>
        <source>Επιβεβαίωση: %1
</source>
        <translation>Confirmation: %1
</translation>
    </message>
    <message>
        <source>Πελάτης %1</source>
        <translation>Customer %1</translation>
    </message>
    <message>
        <source>Είδος %1</source>
        <translation>Product %1</translation>
    </message>
    <message>
        <source>Απορρίφθηκε</source>
        <translation>Refused</translation>
    </message>
    <message>
        <source>%1: απορρίφθηκε
%2</source>
        <translation>%1: refused
%2</translation>
    </message>
    <message>
        <source>Προς το κατάστημα: %1 %2</source>
        <translation>To the shop: %1 %2</translation>
    </message>
    <message>
        <source>%1 %2 περιμένει να σταλεί
Αιτία: %3</source>
        <translation>%1 %2 waits to be sent
Reason: %3</translation>
    </message>
    <message>
        <source>
Γραμμές της καταγραφής (%1):
</source>
        <translation>
Log lines (%1):
</translation>
    </message>
    <message>
        <source>καμία</source>
        <translation>none</translation>
    </message>
    <message numerus="yes">
        <source>%n κύκλοι στο %1</source>
        <translation>
            <numerusform>%n cycle in %1</numerusform>
            <numerusform>%n cycles in %1</numerusform>
        </translation>
    </message>
    <message>
        <source>Λεπτομέρειες: %1
</source>
        <translation>Details: %1
</translation>
    </message>
</context>
<context>
    <name>qb::MainWindow</name>
    <message>
        <source>Δεν έχει οριστεί σελίδα του καταστήματος</source>
        <translation>No shop page has been set</translation>
    </message>
    <message>
        <source>Customers type ID</source>
        <translation>Customers type ID</translation>
    </message>
    <message>
        <source>Αποθήκευση</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>Payment text / ID</source>
        <translation>Payment text / ID</translation>
    </message>
    <message>
        <source>Document / ID</source>
        <translation>Document / ID</translation>
    </message>
    <message>
        <source>Shipping / ID</source>
        <translation>Shipping / ID</translation>
    </message>
    <message>
        <source>Sync every</source>
        <translation>Sync every</translation>
    </message>
    <message>
        <source>seconds</source>
        <translation>seconds</translation>
    </message>
    <message>
        <source>Empty shipping address</source>
        <translation>Empty shipping address</translation>
    </message>
    <message>
        <source>Modify old documents</source>
        <translation>Modify old documents</translation>
    </message>
    <message>
        <source>&amp;Sync now</source>
        <translation>&amp;Sync now</translation>
    </message>
    <message>
        <source>&amp;Παραγγελίες</source>
        <translation>&amp;Orders</translation>
    </message>
    <message>
        <source>Παραγγελίες e-shop</source>
        <translation>E-shop orders</translation>
    </message>
    <message>
        <source>&amp;Ιστορικό</source>
        <translation>&amp;History</translation>
    </message>
    <message>
        <source>Τι έκανε κάθε συγχρονισμός</source>
        <translation>What each synchronisation did</translation>
    </message>
    <message>
        <source>Σύ&amp;νδεση</source>
        <translation>Co&amp;nnection</translation>
    </message>
    <message>
        <source>Η βάση δεδομένων και το κατάστημα</source>
        <translation>The database and the shop</translation>
    </message>
    <message>
        <source>&amp;Παραγγελίες e-shop</source>
        <translation>&amp;E-shop orders</translation>
    </message>
    <message>
        <source>&amp;Maximize</source>
        <translation>&amp;Maximize</translation>
    </message>
    <message>
        <source>&amp;Σύνδεση…</source>
        <translation>&amp;Connection…</translation>
    </message>
    <message>
        <source>E&amp;xit</source>
        <translation>E&amp;xit</translation>
    </message>
    <message>
        <source>Δεν έχει οριστεί καμία σελίδα του καταστήματος (bridge.ini): γράψτε τη διεύθυνσή του και πατήστε «Συμπλήρωση σελίδων», ή τις σελίδες μία μία.</source>
        <translation>No shop page has been set (bridge.ini): enter the shop&apos;s address and press “Fill in pages”, or enter the pages one by one.</translation>
    </message>
    <message>
        <source>Η νέα θέση της βάσης δεδομένων ισχύει από την επόμενη εκκίνηση του προγράμματος.</source>
        <translation>The new database location takes effect the next time the program starts.</translation>
    </message>
    <message>
        <source>Δεν έχει οριστεί η σελίδα της λίστας παραγγελιών του καταστήματος.</source>
        <translation>The shop&apos;s order list page has not been set.</translation>
    </message>
    <message>
        <source>Οι αλλαγές στις ρυθμίσεις δεν έχουν αποθηκευτεί.<byte value="xd"/>Να αποθηκευτούν;</source>
        <translation>The changes to the settings have not been saved.<byte value="xd"/>Save them?</translation>
    </message>
    <message>
        <source>Last sync %1: %2 imported</source>
        <translation>Last sync %1: %2 imported</translation>
    </message>
    <message>
        <source>, %1 failed</source>
        <translation>, %1 failed</translation>
    </message>
    <message>
        <source>, %1 waiting for their lines</source>
        <translation>, %1 waiting for their lines</translation>
    </message>
    <message>
        <source>, shop not reached</source>
        <translation>, shop not reached</translation>
    </message>
    <message>
        <source>, ended early</source>
        <translation>, ended early</translation>
    </message>
    <message>
        <source>Χάθηκε η σύνδεση με τη βάση δεδομένων</source>
        <translation>The connection to the database was lost</translation>
    </message>
    <message>
        <source>Οι παραγγελίες περιμένουν: %1</source>
        <translation>Orders are waiting: %1</translation>
    </message>
    <message>
        <source>Το κατάστημα δεν απάντησε</source>
        <translation>The shop did not answer</translation>
    </message>
    <message>
        <source>Το κατάστημα δεν απάντησε: %1</source>
        <translation>The shop did not answer: %1</translation>
    </message>
    <message>
        <source>Συγχρονισμός %1: καταχωρήθηκαν %2, αναμονή %3, απέτυχαν %4</source>
        <translation>Sync %1: %2 imported, %3 waiting, %4 failed</translation>
    </message>
    <message>
        <source>Not imported: order %1 (%2)</source>
        <translation>Not imported: order %1 (%2)</translation>
    </message>
    <message>
        <source>The synchronisation ended early: %1</source>
        <translation>The synchronisation ended early: %1</translation>
    </message>
    <message>
        <source>The shop could not be reached; see the log.</source>
        <translation>The shop could not be reached; see the log.</translation>
    </message>
    <message>
        <source>Οι παραγγελίες περιμένουν: δεν έχει οριστεί παραστατικό. Διαλέξτε τα παραστατικά στη «Σύνδεση» και πατήστε Αποθήκευση.</source>
        <translation>The orders wait: no document type is chosen. Choose the document types in “Connection” and press Save.</translation>
    </message>
    <message>
        <source>Seconds (30 to 1800); 0: no automatic synchronisation</source>
        <translation>Seconds (30 to 1800); 0: no automatic synchronisation</translation>
    </message>
    <message>
        <source>Έτοιμο. Πατήστε «%1» για τον πρώτο συγχρονισμό, ή ορίστε κάθε πόσα δευτερόλεπτα θα γίνεται.</source>
        <translation>Ready. Press “%1” for the first synchronisation, or set how many seconds apart they run.</translation>
    </message>
    <message>
        <source>Έτοιμο. Συγχρονισμός κάθε %1 δευτερόλεπτα· «%2» τον κάνει τώρα.</source>
        <translation>Ready. Synchronising every %1 seconds; “%2” does it now.</translation>
    </message>
    <message>
        <source>Sync:</source>
        <translation>Sync:</translation>
    </message>
    <message>
        <source>Λεπτομέρειες: %1</source>
        <translation>Details: %1</translation>
    </message>
    <message>
        <source>%1 από %2</source>
        <translation>%1 of %2</translation>
    </message>
</context>
<context>
    <name>qb::OrderColumns</name>
    <message>
        <source>Αρ.παραγγελίας</source>
        <translation>Order no.</translation>
    </message>
    <message>
        <source>Ημερομηνία</source>
        <translation>Date</translation>
    </message>
    <message>
        <source>Επωνυμία πελάτη</source>
        <translation>Customer name</translation>
    </message>
    <message>
        <source>Κωδ.πελάτη</source>
        <translation>Customer code</translation>
    </message>
    <message>
        <source>Έκπτωση</source>
        <translation>Discount</translation>
    </message>
    <message>
        <source>Μεταφορικά</source>
        <translation>Shipping</translation>
    </message>
    <message>
        <source>Κόστος τρόπου πληρωμής</source>
        <translation>Payment method cost</translation>
    </message>
    <message>
        <source>Σχόλιο</source>
        <translation>Comment</translation>
    </message>
    <message>
        <source>Χρήστης</source>
        <translation>User</translation>
    </message>
    <message>
        <source>Voucher</source>
        <translation>Voucher</translation>
    </message>
    <message>
        <source>Κατάσταση</source>
        <translation>Status</translation>
    </message>
    <message>
        <source>Επωνυμία πελάτη αποστολής</source>
        <translation>Shipping customer name</translation>
    </message>
    <message>
        <source>Κωδ.πελάτη αποστολής</source>
        <translation>Shipping customer code</translation>
    </message>
    <message>
        <source>Κωδικός</source>
        <translation>Code</translation>
    </message>
    <message>
        <source>Περιγραφή 1</source>
        <translation>Description 1</translation>
    </message>
    <message>
        <source>Περιγραφή 2</source>
        <translation>Description 2</translation>
    </message>
    <message>
        <source>Περιγραφή 3</source>
        <translation>Description 3</translation>
    </message>
    <message>
        <source>Ποσότητα</source>
        <translation>Quantity</translation>
    </message>
    <message>
        <source>Μονάδα μέτρησης</source>
        <translation>Unit</translation>
    </message>
    <message>
        <source>Τιμή</source>
        <translation>Price</translation>
    </message>
    <message>
        <source>ΦΠΑ</source>
        <translation>VAT</translation>
    </message>
    <message>
        <source>Έναρξη</source>
        <translation>Start</translation>
    </message>
    <message>
        <source>Λήξη</source>
        <translation>End</translation>
    </message>
    <message>
        <source>Θέση</source>
        <translation>Position</translation>
    </message>
</context>
<context>
    <name>qb::OrderReviewWindow</name>
    <message>
        <source>Velmoor - Εισαγωγή γραμμών ειδών από το διαδίκτυο</source>
        <translation>Velmoor - Import item lines from the internet</translation>
    </message>
    <message>
        <source>χωρίς απάντηση</source>
        <translation>no answer</translation>
    </message>
    <message>
        <source>Το κατάστημα δεν δέχτηκε την εντολή «%1»:</source>
        <translation>The shop did not accept the command “%1”:</translation>
    </message>
    <message>
        <source>Επαναφορά</source>
        <translation>Reset</translation>
    </message>
    <message>
        <source>Ακύρωση</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Ολοκλήρωση</source>
        <translation>Complete</translation>
    </message>
    <message>
        <source>Εισαγωγή</source>
        <translation>Import</translation>
    </message>
    <message>
        <source>Εκτύπωση</source>
        <translation>Print</translation>
    </message>
    <message>
        <source>Παρακαλώ περιμένετε</source>
        <translation>Please wait</translation>
    </message>
    <message>
        <source>Αναζήτηση στις γραμμές</source>
        <translation>Search the lines</translation>
    </message>
    <message>
        <source>%1
Οι παραγγελίες αυτές μένουν στη λίστα.</source>
        <translation>%1
These orders stay in the list.</translation>
    </message>
    <message>
        <source>Δεν υπάρχουν άλλα αντίγραφα της λέξης &quot;%1&quot;</source>
        <translation>No more occurrences of the word &quot;%1&quot;</translation>
    </message>
    <message>
        <source>Δεν βρέθηκε η λέξη &quot;%1&quot;</source>
        <translation>The word &quot;%1&quot; was not found</translation>
    </message>
    <message>
        <source>Το κατάστημα δεν έχει παραγγελίες αυτή τη στιγμή.</source>
        <translation>The shop lists no orders at the moment.</translation>
    </message>
    <message>
        <source>%1 και άλλες %2</source>
        <translation>%1 and %2 more</translation>
    </message>
    <message>
        <source>Ολοκλήρωση της παραγγελίας %1;</source>
        <translation>Complete order %1?</translation>
    </message>
    <message>
        <source>Ολοκλήρωση των παραγγελιών %1;</source>
        <translation>Complete orders %1?</translation>
    </message>
    <message>
        <source>Η παραγγελία %1 δεν έχει εισαχθεί: δεν υπάρχει παραστατικό της. Μετά την ολοκλήρωση φεύγει από τη λίστα του καταστήματος χωρίς να εισαχθεί.</source>
        <translation>Order %1 has not been imported: there is no document for it. Once completed it leaves the shop&apos;s list without being imported.</translation>
    </message>
    <message>
        <source>Οι παραγγελίες %1 δεν έχουν εισαχθεί: δεν υπάρχουν παραστατικά τους. Μετά την ολοκλήρωση φεύγουν από τη λίστα του καταστήματος χωρίς να εισαχθούν.</source>
        <translation>Orders %1 have not been imported: there are no documents for them. Once completed they leave the shop&apos;s list without being imported.</translation>
    </message>
    <message>
        <source>Ακύρωση της παραγγελίας %1;</source>
        <translation>Cancel order %1?</translation>
    </message>
    <message>
        <source>Ακύρωση των παραγγελιών %1;</source>
        <translation>Cancel orders %1?</translation>
    </message>
    <message>
        <source>Επαναφορά των παραγγελιών στο κατάστημα; Η σήμανση καταστήματος σβήνεται από όλα τα είδη.</source>
        <translation>Reset the orders on the shop? The shop flag is cleared from every item.</translation>
    </message>
    <message>
        <source>Επαναφορά των παραγγελιών στο κατάστημα (τώρα στη λίστα: %1); Η σήμανση καταστήματος σβήνεται από όλα τα είδη.</source>
        <translation>Reset the orders on the shop (now listed: %1)? The shop flag is cleared from every item.</translation>
    </message>
    <message>
        <source>Οι γραμμές της παραγγελίας %1 δεν διαβάστηκαν: %2</source>
        <translation>The lines of order %1 could not be read: %2</translation>
    </message>
    <message>
        <source>Μια γραμμή της παραγγελίας %2 δεν διαβάζεται (γραμμή %1 της σελίδας): %3 Η παραγγελία δεν εισάγεται ώσπου να διορθωθεί στο κατάστημα.</source>
        <translation>A line of order %2 cannot be read (line %1 of the page): %3 The order is not imported until it is corrected on the shop.</translation>
    </message>
    <message>
        <source>Λεπτομέρειες: %1</source>
        <translation>Details: %1</translation>
    </message>
    <message>
        <source>Η παραγγελία %1 του πελάτη %2 γράφτηκε για εισαγωγή.</source>
        <translation>Order %1 of customer %2 was written for import.</translation>
    </message>
    <message>
        <source>Οι παραγγελίες %1 γράφτηκαν για εισαγωγή.</source>
        <translation>Orders %1 were written for import.</translation>
    </message>
</context>
<context>
    <name>qb::OrdersPrintPreview</name>
    <message>
        <source>Export PDF</source>
        <translation>Export PDF</translation>
    </message>
    <message>
        <source>Το αρχείο δεν γράφτηκε: %1</source>
        <translation>The file was not written: %1</translation>
    </message>
</context>
<context>
    <name>qb::PlainReason</name>
    <message>
        <source>%1 (%2)</source>
        <translation>%1 (%2)</translation>
    </message>
    <message>
        <source>Το πεδίο %1 έχει «%2», που δεν είναι αριθμός.</source>
        <translation>Field %1 holds “%2”, which is not a number.</translation>
    </message>
    <message>
        <source>Το πεδίο %1 έχει «%2», που δεν είναι ημερομηνία.</source>
        <translation>Field %1 holds “%2”, which is not a date.</translation>
    </message>
    <message>
        <source>Δεν βρέθηκε ο υπολογιστής του καταστήματος: η διεύθυνση είναι λάθος ή δεν υπάρχει σύνδεση στο διαδίκτυο.</source>
        <translation>The shop&apos;s computer was not found: the address is wrong or there is no internet connection.</translation>
    </message>
    <message>
        <source>Το κατάστημα δεν δέχεται συνδέσεις: είναι σβηστό ή η διεύθυνση είναι λάθος.</source>
        <translation>The shop does not accept connections: it is down or the address is wrong.</translation>
    </message>
    <message>
        <source>Η ασφαλής σύνδεση (https) με το κατάστημα απέτυχε: το πιστοποιητικό του δεν έγινε δεκτό.</source>
        <translation>The secure connection (https) to the shop failed: its certificate was not accepted.</translation>
    </message>
    <message>
        <source>Το κατάστημα δεν απάντησε εγκαίρως.</source>
        <translation>The shop did not answer in time.</translation>
    </message>
    <message>
        <source>Η σελίδα του καταστήματος κόπηκε πριν τελειώσει.</source>
        <translation>The shop&apos;s page was cut off before its end.</translation>
    </message>
    <message>
        <source>Το κατάστημα έστειλε σε άλλη σελίδα αντί να απαντήσει.</source>
        <translation>The shop sent to another page instead of answering.</translation>
    </message>
    <message>
        <source>Το κατάστημα αρνήθηκε την πρόσβαση (HTTP %1): ελέγξτε το κλειδί.</source>
        <translation>The shop refused access (HTTP %1): check the key.</translation>
    </message>
    <message>
        <source>Η σελίδα δεν υπάρχει στο κατάστημα (HTTP 404).</source>
        <translation>The page does not exist on the shop (HTTP 404).</translation>
    </message>
    <message>
        <source>Το κατάστημα απάντησε με σφάλμα (HTTP %1).</source>
        <translation>The shop answered with an error (HTTP %1).</translation>
    </message>
    <message>
        <source> (πεδίο %1: «%2»)</source>
        <translation> (field %1: “%2”)</translation>
    </message>
</context>
<context>
    <name>qb::SpinEdit</name>
    <message>
        <source>ανενεργός</source>
        <translation>off</translation>
    </message>
</context>
<context>
    <name>qb::Splash</name>
    <message>
        <source>Παρακαλώ περιμένετε</source>
        <translation>Please wait</translation>
    </message>
    <message>
        <source>Αναμονή για άνοιγμα βάσης δεδομένων</source>
        <translation>Waiting to open the database</translation>
    </message>
</context>
</TS>
