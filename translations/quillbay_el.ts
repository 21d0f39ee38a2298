<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="el_GR">
<context>
    <name>DataModule</name>
    <message>
        <source>Η εφαρμογή θα κλείσει.</source>
        <translation>Η εφαρμογή θα κλείσει.</translation>
    </message>
    <message>
        <source>Ο φάκελος του προγράμματος %1 χρησιμοποιείται ήδη από τη διεργασία %2.<byte value="xd"/>Κάθε φάκελος εξυπηρετείται από ένα αντίγραφο του προγράμματος.</source>
        <translation>Ο φάκελος του προγράμματος %1 χρησιμοποιείται ήδη από τη διεργασία %2.<byte value="xd"/>Κάθε φάκελος εξυπηρετείται από ένα αντίγραφο του προγράμματος.</translation>
    </message>
    <message>
        <source>Ο προσωπικός φάκελος %1 δεν είναι ασφαλής: %2.<byte value="xd"/>Κάντε τον δικό σας και μόνο (chmod 700) ή διαγράψτε τον, και ξεκινήστε πάλι.</source>
        <translation>Ο προσωπικός φάκελος %1 δεν είναι ασφαλής: %2.<byte value="xd"/>Κάντε τον δικό σας και μόνο (chmod 700) ή διαγράψτε τον, και ξεκινήστε πάλι.</translation>
    </message>
    <message>
        <source>Η επιλεγμένη χρήση/εταιρία δεν υπάρχει.<byte value="xd"/>Θα ανοίξει η κεντρική βάση.</source>
        <translation>Η επιλεγμένη χρήση/εταιρία δεν υπάρχει.<byte value="xd"/>Θα ανοίξει η κεντρική βάση.</translation>
    </message>
    <message>
        <source>Δεν βρέθηκε το αρχείο της βάσης δεδομένων:<byte value="xd"/>%1<byte value="xd"/><byte value="xd"/>Ορίστε τη θέση του στο settings.ini, [DB] path.</source>
        <translation>Δεν βρέθηκε το αρχείο της βάσης δεδομένων:<byte value="xd"/>%1<byte value="xd"/><byte value="xd"/>Ορίστε τη θέση του στο settings.ini, [DB] path.</translation>
    </message>
    <message>
        <source>Η θέση της βάσης δεδομένων %1 δεν είναι σωστή: %2.<byte value="xd"/><byte value="xd"/>Διορθώστε τη στο settings.ini, [DB] path.</source>
        <translation>Η θέση της βάσης δεδομένων %1 δεν είναι σωστή: %2.<byte value="xd"/><byte value="xd"/>Διορθώστε τη στο settings.ini, [DB] path.</translation>
    </message>
    <message>
        <source>Οι ρυθμίσεις που άλλαξαν δεν αποθηκεύτηκαν στη βάση δεδομένων.
</source>
        <translation>Οι ρυθμίσεις που άλλαξαν δεν αποθηκεύτηκαν στη βάση δεδομένων.
</translation>
    </message>
    <message>
        <source>Μήνυμα συστήματος: </source>
        <translation>Μήνυμα συστήματος: </translation>
    </message>
    <message>
        <source>Μήνυμα συστήματος</source>
        <translation>Μήνυμα συστήματος</translation>
    </message>
    <message>
        <source>Η βάση δεδομένων δεν ανοίγει: η μηχανή της δεν μπορεί να γράψει στον φάκελο κλειδωμάτων.<byte value="xd"/>Ορίστε στη μεταβλητή FIREBIRD_LOCK έναν φάκελο όπου γράφει ο χρήστης %1, ή προσθέστε τον χρήστη στην ομάδα firebird.<byte value="xd"/><byte value="xd"/></source>
        <translation>Η βάση δεδομένων δεν ανοίγει: η μηχανή της δεν μπορεί να γράψει στον φάκελο κλειδωμάτων.<byte value="xd"/>Ορίστε στη μεταβλητή FIREBIRD_LOCK έναν φάκελο όπου γράφει ο χρήστης %1, ή προσθέστε τον χρήστη στην ομάδα firebird.<byte value="xd"/><byte value="xd"/></translation>
    </message>
    <message>
        <source>Χάθηκε η σύνδεση με τη βάση δεδομένων!<byte value="xd"/><byte value="xd"/></source>
        <translation>Χάθηκε η σύνδεση με τη βάση δεδομένων!<byte value="xd"/><byte value="xd"/></translation>
    </message>
    <message>
        <source>Ο χρήστης ή και ο κωδικός της βάσης δεδομένων δεν έχουν συμπληρωθεί ή είναι λάθος.<byte value="xd"/><byte value="xd"/></source>
        <translation>Ο χρήστης ή και ο κωδικός της βάσης δεδομένων δεν έχουν συμπληρωθεί ή είναι λάθος.<byte value="xd"/><byte value="xd"/></translation>
    </message>
    <message>
        <source>Προσοχή! Πρέπει να γίνει αναβάθμιση στη βάση δεδομένων στις ρυθμίσεις.<byte value="xd"/><byte value="xd"/></source>
        <translation>Προσοχή! Πρέπει να γίνει αναβάθμιση στη βάση δεδομένων στις ρυθμίσεις.<byte value="xd"/><byte value="xd"/></translation>
    </message>
    <message>
        <source>Προσοχή! Το πεδίο δέχεται μοναδικές τιμές. Ξαναπροσπάθησε.<byte value="xd"/><byte value="xd"/></source>
        <translation>Προσοχή! Το πεδίο δέχεται μοναδικές τιμές. Ξαναπροσπάθησε.<byte value="xd"/><byte value="xd"/></translation>
    </message>
    <message>
        <source>Χάθηκε η σύνδεση με τη βάση δεδομένων!<byte value="xd"/><byte value="xd"/>Μήνυμα συστήματος: </source>
        <translation>Χάθηκε η σύνδεση με τη βάση δεδομένων!<byte value="xd"/><byte value="xd"/>Μήνυμα συστήματος: </translation>
    </message>
    <message>
        <source>Η κρυπτογράφηση της σύνδεσης δεν ταιριάζει με του διακομιστή %1.</source>
        <translation>Η κρυπτογράφηση της σύνδεσης δεν ταιριάζει με του διακομιστή %1.</translation>
    </message>
    <message>
        <source>Ορίστε την ίδια τιμή WireCrypt (Enabled) στο firebird.conf του διακομιστή και αυτού του υπολογιστή, και ξεκινήστε πάλι τον διακομιστή.</source>
        <translation>Ορίστε την ίδια τιμή WireCrypt (Enabled) στο firebird.conf του διακομιστή και αυτού του υπολογιστή, και ξεκινήστε πάλι τον διακομιστή.</translation>
    </message>
    <message>
        <source>Η βάση δεδομένων δεν δέχτηκε τον χρήστη %1 ή τον κωδικό του.</source>
        <translation>Η βάση δεδομένων δεν δέχτηκε τον χρήστη %1 ή τον κωδικό του.</translation>
    </message>
    <message>
        <source>Διορθώστε τα username και password στο settings.ini, [DB].</source>
        <translation>Διορθώστε τα username και password στο settings.ini, [DB].</translation>
    </message>
    <message>
        <source>Δεν βρέθηκε υπολογιστής με το όνομα %1.</source>
        <translation>Δεν βρέθηκε υπολογιστής με το όνομα %1.</translation>
    </message>
    <message>
        <source>Διορθώστε το όνομα του διακομιστή στο settings.ini, [DB] path ή host.</source>
        <translation>Διορθώστε το όνομα του διακομιστή στο settings.ini, [DB] path ή host.</translation>
    </message>
    <message>
        <source>Ο διακομιστής %1 δεν απαντά στη θύρα %2.</source>
        <translation>Ο διακομιστής %1 δεν απαντά στη θύρα %2.</translation>
    </message>
    <message>
        <source>Ελέγξτε ότι ο Firebird τρέχει εκεί, ότι η θύρα είναι σωστή ([DB] port ή /θύρα στη θέση) και ότι το τείχος προστασίας την αφήνει ανοιχτή.</source>
        <translation>Ελέγξτε ότι ο Firebird τρέχει εκεί, ότι η θύρα είναι σωστή ([DB] port ή /θύρα στη θέση) και ότι το τείχος προστασίας την αφήνει ανοιχτή.</translation>
    </message>
    <message>
        <source>Ο διακομιστής δεν επιτρέπει το άνοιγμα του %1.</source>
        <translation>Ο διακομιστής δεν επιτρέπει το άνοιγμα του %1.</translation>
    </message>
    <message>
        <source>Προσθέστε τον φάκελό του στο DatabaseAccess του firebird.conf ή ορίστε ψευδώνυμο στο databases.conf.</source>
        <translation>Προσθέστε τον φάκελό του στο DatabaseAccess του firebird.conf ή ορίστε ψευδώνυμο στο databases.conf.</translation>
    </message>
    <message>
        <source>Η βάση δεδομένων %1 είναι κλειστή (shutdown).</source>
        <translation>Η βάση δεδομένων %1 είναι κλειστή (shutdown).</translation>
    </message>
    <message>
        <source>Ανοίξτε τη ξανά (gfix -online) και ξεκινήστε πάλι το πρόγραμμα.</source>
        <translation>Ανοίξτε τη ξανά (gfix -online) και ξεκινήστε πάλι το πρόγραμμα.</translation>
    </message>
    <message>
        <source>Η βάση δεδομένων %1 είναι άλλης έκδοσης του Firebird.</source>
        <translation>Η βάση δεδομένων %1 είναι άλλης έκδοσης του Firebird.</translation>
    </message>
    <message>
        <source>Το αρχείο %1 δεν είναι βάση δεδομένων Firebird.</source>
        <translation>Το αρχείο %1 δεν είναι βάση δεδομένων Firebird.</translation>
    </message>
    <message>
        <source>Ελέγξτε τη θέση στο settings.ini, [DB] path, ή μετατρέψτε τη βάση (gbak) για αυτή την έκδοση.</source>
        <translation>Ελέγξτε τη θέση στο settings.ini, [DB] path, ή μετατρέψτε τη βάση (gbak) για αυτή την έκδοση.</translation>
    </message>
    <message>
        <source>Το αρχείο της βάσης δεδομένων %1 δεν μπορεί να γραφτεί.</source>
        <translation>Το αρχείο της βάσης δεδομένων %1 δεν μπορεί να γραφτεί.</translation>
    </message>
    <message>
        <source>Δώστε δικαίωμα ανάγνωσης και εγγραφής στο αρχείο και τον φάκελό του στον χρήστη %1.</source>
        <translation>Δώστε δικαίωμα ανάγνωσης και εγγραφής στο αρχείο και τον φάκελό του στον χρήστη %1.</translation>
    </message>
    <message>
        <source>Δώστε δικαίωμα ανάγνωσης και εγγραφής στο αρχείο στον χρήστη του διακομιστή (firebird).</source>
        <translation>Δώστε δικαίωμα ανάγνωσης και εγγραφής στο αρχείο στον χρήστη του διακομιστή (firebird).</translation>
    </message>
    <message>
        <source>Δεν υπάρχει βάση δεδομένων με το ψευδώνυμο %1.</source>
        <translation>Δεν υπάρχει βάση δεδομένων με το ψευδώνυμο %1.</translation>
    </message>
    <message>
        <source>Ο διακομιστής %1 δεν γνωρίζει βάση με το ψευδώνυμο %2.</source>
        <translation>Ο διακομιστής %1 δεν γνωρίζει βάση με το ψευδώνυμο %2.</translation>
    </message>
    <message>
        <source>Ορίστε το ψευδώνυμο στο databases.conf του %1, ή γράψτε ολόκληρη τη διαδρομή του αρχείου στο settings.ini, [DB] path.</source>
        <translation>Ορίστε το ψευδώνυμο στο databases.conf του %1, ή γράψτε ολόκληρη τη διαδρομή του αρχείου στο settings.ini, [DB] path.</translation>
    </message>
    <message>
        <source>διακομιστή</source>
        <translation>διακομιστή</translation>
    </message>
    <message>
        <source>Δεν βρέθηκε το αρχείο της βάσης δεδομένων %1%2.</source>
        <translation>Δεν βρέθηκε το αρχείο της βάσης δεδομένων %1%2.</translation>
    </message>
    <message>
        <source> στον διακομιστή </source>
        <translation> στον διακομιστή </translation>
    </message>
    <message>
        <source>Ορίστε τη θέση του στο settings.ini, [DB] path.</source>
        <translation>Ορίστε τη θέση του στο settings.ini, [DB] path.</translation>
    </message>
    <message>
        <source>Διορθώστε τη στο settings.ini, [DB] path.</source>
        <translation>Διορθώστε τη στο settings.ini, [DB] path.</translation>
    </message>
    <message>
        <source>στο settings.ini, [DB] path.</source>
        <translation>στο settings.ini, [DB] path.</translation>
    </message>
</context>
<context>
    <name>QCoreApplication</name>
    <message>
        <source>στη «Θέση» παρακάτω.</source>
        <translation>στη «Θέση» παρακάτω.</translation>
    </message>
</context>
<context>
    <name>QFileDialog</name>
    <message>
        <source>Look in:</source>
        <translation>Αναζήτηση σε:</translation>
    </message>
    <message>
        <source>File &amp;name:</source>
        <translation>Όνομα &amp;αρχείου:</translation>
    </message>
    <message>
        <source>Files of type:</source>
        <translation>Αρχεία τύπου:</translation>
    </message>
    <message>
        <source>&amp;Open</source>
        <translation>Ά&amp;νοιγμα</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>Άνοιγμα</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>Πίσω</translation>
    </message>
    <message>
        <source>Forward</source>
        <translation>Εμπρός</translation>
    </message>
    <message>
        <source>Parent Directory</source>
        <translation>Γονικός φάκελος</translation>
    </message>
    <message>
        <source>Create New Folder</source>
        <translation>Νέος φάκελος</translation>
    </message>
    <message>
        <source>List View</source>
        <translation>Λίστα</translation>
    </message>
    <message>
        <source>Detail View</source>
        <translation>Λεπτομέρειες</translation>
    </message>
    <message>
        <source>My Computer</source>
        <translation>Ο υπολογιστής μου</translation>
    </message>
    <message>
        <source>Recent Places</source>
        <translation>Πρόσφατα</translation>
    </message>
</context>
<context>
    <name>QFileSystemModel</name>
    <message>
        <source>Name</source>
        <translation>Όνομα</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>Μέγεθος</translation>
    </message>
    <message>
        <source>Type</source>
        <translation>Τύπος</translation>
    </message>
    <message>
        <source>Date Modified</source>
        <translation>Τροποποίηση</translation>
    </message>
</context>
<context>
    <name>QGnomeTheme</name>
    <message>
        <source>&amp;OK</source>
        <translation>&amp;Εντάξει</translation>
    </message>
</context>
<context>
    <name>QPlatformTheme</name>
    <message>
        <source>OK</source>
        <translation>Εντάξει</translation>
    </message>
    <message>
        <source>&amp;Yes</source>
        <translation>&amp;Ναι</translation>
    </message>
    <message>
        <source>&amp;No</source>
        <translation>&amp;Όχι</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Άκυρο</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>Άνοιγμα</translation>
    </message>
</context>
<context>
    <name>QPrintPreviewDialog</name>
    <message>
        <source>Print Preview</source>
        <translation>Προεπισκόπηση εκτύπωσης</translation>
    </message>
    <message>
        <source>Next page</source>
        <translation>Επόμενη σελίδα</translation>
    </message>
    <message>
        <source>Previous page</source>
        <translation>Προηγούμενη σελίδα</translation>
    </message>
    <message>
        <source>First page</source>
        <translation>Πρώτη σελίδα</translation>
    </message>
    <message>
        <source>Last page</source>
        <translation>Τελευταία σελίδα</translation>
    </message>
    <message>
        <source>Fit width</source>
        <translation>Προσαρμογή στο πλάτος</translation>
    </message>
    <message>
        <source>Fit page</source>
        <translation>Προσαρμογή στη σελίδα</translation>
    </message>
    <message>
        <source>Zoom in</source>
        <translation>Μεγέθυνση</translation>
    </message>
    <message>
        <source>Zoom out</source>
        <translation>Σμίκρυνση</translation>
    </message>
    <message>
        <source>Portrait</source>
        <translation>Κατακόρυφα</translation>
    </message>
    <message>
        <source>Landscape</source>
        <translation>Οριζόντια</translation>
    </message>
    <message>
        <source>Show single page</source>
        <translation>Μία σελίδα</translation>
    </message>
    <message>
        <source>Show facing pages</source>
        <translation>Αντικριστές σελίδες</translation>
    </message>
    <message>
        <source>Show overview of all pages</source>
        <translation>Όλες οι σελίδες</translation>
    </message>
    <message>
        <source>Print</source>
        <translation>Εκτύπωση</translation>
    </message>
    <message>
        <source>Page setup</source>
        <translation>Διάταξη σελίδας</translation>
    </message>
</context>
<context>
    <name>qb::ConnectionDialog</name>
    <message>
        <source>Σύνδεση</source>
        <translation>Σύνδεση</translation>
    </message>
    <message>
        <source>Βάση δεδομένων</source>
        <translation>Βάση δεδομένων</translation>
    </message>
    <message>
        <source>/srv/erp/main.fdb, διακομιστής:/διαδρομή ή διακομιστής/θύρα:ψευδώνυμο</source>
        <translation>/srv/erp/main.fdb, διακομιστής:/διαδρομή ή διακομιστής/θύρα:ψευδώνυμο</translation>
    </message>
    <message>
        <source>&amp;Θέση:</source>
        <translation>&amp;Θέση:</translation>
    </message>
    <message>
        <source>&amp;Χρήστης:</source>
        <translation>&amp;Χρήστης:</translation>
    </message>
    <message>
        <source>&amp;Κωδικός:</source>
        <translation>&amp;Κωδικός:</translation>
    </message>
    <message>
        <source>&amp;Δοκιμή</source>
        <translation>&amp;Δοκιμή</translation>
    </message>
    <message>
        <source>Κατάστημα</source>
        <translation>Κατάστημα</translation>
    </message>
    <message>
        <source>Σ&amp;υμπλήρωση σελίδων</source>
        <translation>Σ&amp;υμπλήρωση σελίδων</translation>
    </message>
    <message>
        <source>Δ&amp;ιεύθυνση:</source>
        <translation>Δ&amp;ιεύθυνση:</translation>
    </message>
    <message>
        <source>Κ&amp;λειδί:</source>
        <translation>Κ&amp;λειδί:</translation>
    </message>
    <message>
        <source>Λίστα παραγγελιών:</source>
        <translation>Λίστα παραγγελιών:</translation>
    </message>
    <message>
        <source>Γραμμές παραγγελίας:</source>
        <translation>Γραμμές παραγγελίας:</translation>
    </message>
    <message>
        <source>Επιβεβαίωση:</source>
        <translation>Επιβεβαίωση:</translation>
    </message>
    <message>
        <source>Απόθεμα:</source>
        <translation>Απόθεμα:</translation>
    </message>
    <message>
        <source>Πελάτες:</source>
        <translation>Πελάτες:</translation>
    </message>
    <message>
        <source>Είδη:</source>
        <translation>Είδη:</translation>
    </message>
    <message>
        <source>&amp;Αποθήκευση</source>
        <translation>&amp;Αποθήκευση</translation>
    </message>
    <message>
        <source>Γράψτε πρώτα τη διεύθυνση του καταστήματος.</source>
        <translation>Γράψτε πρώτα τη διεύθυνση του καταστήματος.</translation>
    </message>
    <message>
        <source>Γράψτε τη θέση της βάσης δεδομένων.</source>
        <translation>Γράψτε τη θέση της βάσης δεδομένων.</translation>
    </message>
    <message>
        <source>Η θέση δεν είναι σωστή: %1.</source>
        <translation>Η θέση δεν είναι σωστή: %1.</translation>
    </message>
    <message>
        <source>Σύνδεση…</source>
        <translation>Σύνδεση…</translation>
    </message>
    <message>
        <source>Η σύνδεση πέτυχε: %1.</source>
        <translation>Η σύνδεση πέτυχε: %1.</translation>
    </message>
    <message>
        <source>Η σύνδεση απέτυχε: %1</source>
        <translation>Η σύνδεση απέτυχε: %1</translation>
    </message>
    <message>
        <source>Γράψτε τη σελίδα της λίστας παραγγελιών (ή τη διεύθυνση και «Συμπλήρωση»).</source>
        <translation>Γράψτε τη σελίδα της λίστας παραγγελιών (ή τη διεύθυνση και «Συμπλήρωση»).</translation>
    </message>
    <message>
        <source>Φόρτωση…</source>
        <translation>Φόρτωση…</translation>
    </message>
    <message>
        <source>Το κατάστημα δεν απάντησε σε %1 δευτερόλεπτα (%2).</source>
        <translation>Το κατάστημα δεν απάντησε σε %1 δευτερόλεπτα (%2).</translation>
    </message>
    <message>
        <source>Το κατάστημα απάντησε με σφάλμα HTTP %1 (%2).</source>
        <translation>Το κατάστημα απάντησε με σφάλμα HTTP %1 (%2).</translation>
    </message>
    <message>
        <source>Το κατάστημα δεν βρέθηκε: %1 (%2).</source>
        <translation>Το κατάστημα δεν βρέθηκε: %1 (%2).</translation>
    </message>
    <message>
        <source>Οι ρυθμίσεις δεν αποθηκεύτηκαν: %1</source>
        <translation>Οι ρυθμίσεις δεν αποθηκεύτηκαν: %1</translation>
    </message>
    <message>
        <source>Παραστατικά, πληρωμές και αποστολές</source>
        <translation>Παραστατικά, πληρωμές και αποστολές</translation>
    </message>
    <message>
        <source>Η λέξη στο σχόλιο της παραγγελίας διαλέγει τι θα γίνει η παραγγελία στη βάση δεδομένων.</source>
        <translation>Η λέξη στο σχόλιο της παραγγελίας διαλέγει τι θα γίνει η παραγγελία στη βάση δεδομένων.</translation>
    </message>
    <message>
        <source>λέξη</source>
        <translation>λέξη</translation>
    </message>
    <message>
        <source>Παραστατικό %1:</source>
        <translation>Παραστατικό %1:</translation>
    </message>
    <message>
        <source>Πληρωμή %1:</source>
        <translation>Πληρωμή %1:</translation>
    </message>
    <message>
        <source>Αποστολή %1:</source>
        <translation>Αποστολή %1:</translation>
    </message>
    <message>
        <source>αρ. %1</source>
        <translation>αρ. %1</translation>
    </message>
    <message>
        <source>%1 (χωρίς αξίες)</source>
        <translation>%1 (χωρίς αξίες)</translation>
    </message>
    <message>
        <source>αρ. %1 (δεν υπάρχει στη βάση δεδομένων)</source>
        <translation>αρ. %1 (δεν υπάρχει στη βάση δεδομένων)</translation>
    </message>
    <message>
        <source>%1, σειρά %2</source>
        <translation>%1, σειρά %2</translation>
    </message>
    <message>
        <source>Οι κατάλογοι της βάσης δεδομένων δεν διαβάστηκαν: %1</source>
        <translation>Οι κατάλογοι της βάσης δεδομένων δεν διαβάστηκαν: %1</translation>
    </message>
    <message>
        <source>Από τη βάση δεδομένων: %1 παραστατικά, %2 τρόποι πληρωμής, %3 τρόποι αποστολής.</source>
        <translation>Από τη βάση δεδομένων: %1 παραστατικά, %2 τρόποι πληρωμής, %3 τρόποι αποστολής.</translation>
    </message>
    <message>
        <source>Το παραστατικό «%1» δεν έχει αξίες: οι παραγγελίες θα καταχωρούνται με αξία 0,00. Να μείνει;</source>
        <translation>Το παραστατικό «%1» δεν έχει αξίες: οι παραγγελίες θα καταχωρούνται με αξία 0,00. Να μείνει;</translation>
    </message>
    <message>
        <source>Γράψτε τη θέση του στη «Θέση» παρακάτω ή διαλέξτε το με το «…», και πατήστε «Δοκιμή».</source>
        <translation>Γράψτε τη θέση του στη «Θέση» παρακάτω ή διαλέξτε το με το «…», και πατήστε «Δοκιμή».</translation>
    </message>
    <message>
        <source>Διορθώστε τη στη «Θέση» παρακάτω και πατήστε «Δοκιμή».</source>
        <translation>Διορθώστε τη στη «Θέση» παρακάτω και πατήστε «Δοκιμή».</translation>
    </message>
    <message>
        <source>Διορθώστε τον «Χρήστη» και τον «Κωδικό» παρακάτω και πατήστε «Δοκιμή».</source>
        <translation>Διορθώστε τον «Χρήστη» και τον «Κωδικό» παρακάτω και πατήστε «Δοκιμή».</translation>
    </message>
    <message>
        <source>Διορθώστε το όνομα του διακομιστή στη «Θέση» παρακάτω.</source>
        <translation>Διορθώστε το όνομα του διακομιστή στη «Θέση» παρακάτω.</translation>
    </message>
    <message>
        <source>Ελέγξτε τη «Θέση» παρακάτω, ή μετατρέψτε τη βάση (gbak) για αυτή την έκδοση.</source>
        <translation>Ελέγξτε τη «Θέση» παρακάτω, ή μετατρέψτε τη βάση (gbak) για αυτή την έκδοση.</translation>
    </message>
    <message>
        <source>Διαλέξτε το αρχείο της βάσης δεδομένων</source>
        <translation>Διαλέξτε το αρχείο της βάσης δεδομένων</translation>
    </message>
    <message>
        <source>Αρχείο βάσης δεδομένων</source>
        <translation>Αρχείο βάσης δεδομένων</translation>
    </message>
    <message>
        <source>Βάσεις δεδομένων Firebird (*.fdb *.gdb);;Όλα τα αρχεία (*)</source>
        <translation>Βάσεις δεδομένων Firebird (*.fdb *.gdb);;Όλα τα αρχεία (*)</translation>
    </message>
    <message numerus="yes">
        <source>Η σύνδεση πέτυχε: %n παραγγελίες στη λίστα.</source>
        <translation>
            <numerusform>Η σύνδεση πέτυχε: %n παραγγελία στη λίστα.</numerusform>
            <numerusform>Η σύνδεση πέτυχε: %n παραγγελίες στη λίστα.</numerusform>
        </translation>
    </message>
    <message>
        <source>Δοκι&amp;μή</source>
        <translation>Δοκι&amp;μή</translation>
    </message>
    <message>
        <source>Άκυ&amp;ρο</source>
        <translation>Άκυ&amp;ρο</translation>
    </message>
    <message>
        <source>Λεπτομέρειες: %1</source>
        <translation>Λεπτομέρειες: %1</translation>
    </message>
    <message>
        <source>%1 (%2)</source>
        <translation>%1 (%2)</translation>
    </message>
    <message>
        <source>Αν το κατάστημα δεν έχει πιστοποιητικό, γράψτε τη διεύθυνσή του με http://.</source>
        <translation>Αν το κατάστημα δεν έχει πιστοποιητικό, γράψτε τη διεύθυνσή του με http://.</translation>
    </message>
</context>
<context>
    <name>qb::ExchangeView</name>
    <message>
        <source>confirmation</source>
        <translation>Επιβεβαίωση παραγγελίας</translation>
    </message>
    <message>
        <source>stock figure</source>
        <translation>Ενημέρωση αποθέματος</translation>
    </message>
    <message>
        <source>Παρακαλώ περιμένετε</source>
        <translation>Παρακαλώ περιμένετε</translation>
    </message>
    <message>
        <source>Ολοκλήρωση παραγγελίας</source>
        <translation>Ολοκλήρωση παραγγελίας</translation>
    </message>
    <message>
        <source>Ακύρωση παραγγελίας</source>
        <translation>Ακύρωση παραγγελίας</translation>
    </message>
    <message>
        <source>Επαναφορά παραγγελιών</source>
        <translation>Επαναφορά παραγγελιών</translation>
    </message>
    <message>
        <source>Λήψη πελατών από το διαδίκτυο</source>
        <translation>Λήψη πελατών από το διαδίκτυο</translation>
    </message>
    <message>
        <source>Επιβεβαίωση λήψης πελατών</source>
        <translation>Επιβεβαίωση λήψης πελατών</translation>
    </message>
    <message>
        <source>Λήψη ειδών από το διαδίκτυο</source>
        <translation>Λήψη ειδών από το διαδίκτυο</translation>
    </message>
    <message>
        <source>Επιβεβαίωση λήψης ειδών</source>
        <translation>Επιβεβαίωση λήψης ειδών</translation>
    </message>
    <message>
        <source>Λήψη παραγγελιών από το διαδίκτυο</source>
        <translation>Λήψη παραγγελιών από το διαδίκτυο</translation>
    </message>
    <message>
        <source>Λήψη παραγγελίας από το διαδίκτυο</source>
        <translation>Λήψη παραγγελίας από το διαδίκτυο</translation>
    </message>
</context>
<context>
    <name>qb::FindDialog</name>
    <message>
        <source>Αναζήτηση</source>
        <translation>Αναζήτηση</translation>
    </message>
    <message>
        <source>Εύρεση:</source>
        <translation>Εύρεση:</translation>
    </message>
    <message>
        <source>Εύρεση επόμενου</source>
        <translation>Εύρεση επόμενου</translation>
    </message>
    <message>
        <source>Κλείσιμο</source>
        <translation>Κλείσιμο</translation>
    </message>
</context>
<context>
    <name>qb::HistoryWindow</name>
    <message>
        <source>Καταχωρήθηκε</source>
        <translation>Καταχωρήθηκε</translation>
    </message>
    <message>
        <source>Καταχωρήθηκε ξανά</source>
        <translation>Καταχωρήθηκε ξανά</translation>
    </message>
    <message>
        <source>Παραλείφθηκε</source>
        <translation>Παραλείφθηκε</translation>
    </message>
    <message>
        <source>Σε αναμονή</source>
        <translation>Σε αναμονή</translation>
    </message>
    <message>
        <source>Απέτυχε</source>
        <translation>Απέτυχε</translation>
    </message>
    <message>
        <source>Παραδόθηκε</source>
        <translation>Παραδόθηκε</translation>
    </message>
    <message>
        <source>Σε αναμονή: %1</source>
        <translation>Σε αναμονή: %1</translation>
    </message>
    <message>
        <source>confirmation</source>
        <translation>επιβεβαίωση</translation>
    </message>
    <message>
        <source>stock figure</source>
        <translation>απόθεμα</translation>
    </message>
    <message>
        <source>μία φορά (--once)</source>
        <translation>μία φορά (--once)</translation>
    </message>
    <message>
        <source>υπηρεσία (--headless)</source>
        <translation>υπηρεσία (--headless)</translation>
    </message>
    <message>
        <source>πρόγραμμα</source>
        <translation>πρόγραμμα</translation>
    </message>
    <message>
        <source>Ιστορικό</source>
        <translation>Ιστορικό</translation>
    </message>
    <message>
        <source>Αναζήτηση: αριθμός παραγγελίας ή κείμενο</source>
        <translation>Αναζήτηση: αριθμός παραγγελίας ή κείμενο</translation>
    </message>
    <message>
        <source>Φάκελος &amp;καταγραφής</source>
        <translation>Φάκελος &amp;καταγραφής</translation>
    </message>
    <message>
        <source>&amp;Ανανέωση</source>
        <translation>&amp;Ανανέωση</translation>
    </message>
    <message>
        <source>Πότε</source>
        <translation>Πότε</translation>
    </message>
    <message>
        <source>Τι</source>
        <translation>Τι</translation>
    </message>
    <message>
        <source>Αποτέλεσμα</source>
        <translation>Αποτέλεσμα</translation>
    </message>
    <message>
        <source>Παραστατικό</source>
        <translation>Παραστατικό</translation>
    </message>
    <message>
        <source>Αιτία</source>
        <translation>Αιτία</translation>
    </message>
    <message>
        <source>Επιβεβαίωση</source>
        <translation>Επιβεβαίωση</translation>
    </message>
    <message>
        <source>Το ιστορικό δεν διαβάζεται: %1</source>
        <translation>Το ιστορικό δεν διαβάζεται: %1</translation>
    </message>
    <message>
        <source>%1 καταχωρήθηκαν, %2 σε αναμονή, %3 απέτυχαν</source>
        <translation>%1 καταχωρήθηκαν, %2 σε αναμονή, %3 απέτυχαν</translation>
    </message>
    <message>
        <source>Παραγγελία %1</source>
        <translation>Παραγγελία %1</translation>
    </message>
    <message>
        <source> (πεδίο %1: &apos;%2&apos;)</source>
        <translation> (πεδίο %1: &apos;%2&apos;)</translation>
    </message>
    <message>
        <source>Παραγγελία %1: %2
%3%4%5</source>
        <translation>Παραγγελία %1: %2
%3%4%5</translation>
    </message>
    <message>
        <source>Παραστατικό: %1
</source>
        <translation>Παραστατικό: %1
</translation>
    </message>
    <message>
        <source>Αιτία: %1
</source>
        <translation>Αιτία: %1
</translation>
    </message>
    <message>
        <source>Επιβεβαίωση: %1
</source>
        <translation>Επιβεβαίωση: %1
</translation>
    </message>
    <message>
        <source>Πελάτης %1</source>
        <translation>Πελάτης %1</translation>
    </message>
    <message>
        <source>Είδος %1</source>
        <translation>Είδος %1</translation>
    </message>
    <message>
        <source>Απορρίφθηκε</source>
        <translation>Απορρίφθηκε</translation>
    </message>
    <message>
        <source>%1: απορρίφθηκε
%2</source>
        <translation>%1: απορρίφθηκε
%2</translation>
    </message>
    <message>
        <source>Προς το κατάστημα: %1 %2</source>
        <translation>Προς το κατάστημα: %1 %2</translation>
    </message>
    <message>
        <source>%1 %2 περιμένει να σταλεί
Αιτία: %3</source>
        <translation>%1 %2 περιμένει να σταλεί
Αιτία: %3</translation>
    </message>
    <message>
        <source>
Γραμμές της καταγραφής (%1):
</source>
        <translation>
Γραμμές της καταγραφής (%1):
</translation>
    </message>
    <message>
        <source>καμία</source>
        <translation>καμία</translation>
    </message>
    <message numerus="yes">
        <source>%n κύκλοι στο %1</source>
        <translation>
            <numerusform>%n κύκλος στο %1</numerusform>
            <numerusform>%n κύκλοι στο %1</numerusform>
        </translation>
    </message>
    <message>
        <source>Λεπτομέρειες: %1
</source>
        <translation>Λεπτομέρειες: %1
</translation>
    </message>
</context>
<context>
    <name>qb::MainWindow</name>
    <message>
        <source>Δεν έχει οριστεί σελίδα του καταστήματος</source>
        <translation>Δεν έχει οριστεί σελίδα του καταστήματος</translation>
    </message>
    <message>
        <source>Customers type ID</source>
        <translation>Κωδ. τύπου πελατών</translation>
    </message>
    <message>
        <source>Αποθήκευση</source>
        <translation>Αποθήκευση</translation>
    </message>
    <message>
        <source>Payment text / ID</source>
        <translation>Τρόπος πληρωμής / Κωδ.</translation>
    </message>
    <message>
        <source>Document / ID</source>
        <translation>Παραστατικό / Κωδ.</translation>
    </message>
    <message>
        <source>Shipping / ID</source>
        <translation>Τρόπος αποστολής / Κωδ.</translation>
    </message>
    <message>
        <source>Sync every</source>
        <translation>Συγχρονισμός κάθε</translation>
    </message>
    <message>
        <source>seconds</source>
        <translation>δευτερόλεπτα</translation>
    </message>
    <message>
        <source>Empty shipping address</source>
        <translation>Κενή διεύθ. αποστολής</translation>
    </message>
    <message>
        <source>Modify old documents</source>
        <translation>Αλλαγή παλιών παραστ.</translation>
    </message>
    <message>
        <source>&amp;Sync now</source>
        <translation>&amp;Συγχρονισμός</translation>
    </message>
    <message>
        <source>&amp;Παραγγελίες</source>
        <translation>&amp;Παραγγελίες</translation>
    </message>
    <message>
        <source>Παραγγελίες e-shop</source>
        <translation>Παραγγελίες e-shop</translation>
    </message>
    <message>
        <source>&amp;Ιστορικό</source>
        <translation>&amp;Ιστορικό</translation>
    </message>
    <message>
        <source>Τι έκανε κάθε συγχρονισμός</source>
        <translation>Τι έκανε κάθε συγχρονισμός</translation>
    </message>
    <message>
        <source>Σύ&amp;νδεση</source>
        <translation>Σύ&amp;νδεση</translation>
    </message>
    <message>
        <source>Η βάση δεδομένων και το κατάστημα</source>
        <translation>Η βάση δεδομένων και το κατάστημα</translation>
    </message>
    <message>
        <source>&amp;Παραγγελίες e-shop</source>
        <translation>&amp;Παραγγελίες e-shop</translation>
    </message>
    <message>
        <source>&amp;Maximize</source>
        <translation>&amp;Μεγιστοποίηση</translation>
    </message>
    <message>
        <source>&amp;Σύνδεση…</source>
        <translation>&amp;Σύνδεση…</translation>
    </message>
    <message>
        <source>E&amp;xit</source>
        <translation>Έ&amp;ξοδος</translation>
    </message>
    <message>
        <source>Δεν έχει οριστεί καμία σελίδα του καταστήματος (bridge.ini): γράψτε τη διεύθυνσή του και πατήστε «Συμπλήρωση σελίδων», ή τις σελίδες μία μία.</source>
        <translation>Δεν έχει οριστεί καμία σελίδα του καταστήματος (bridge.ini): γράψτε τη διεύθυνσή του και πατήστε «Συμπλήρωση σελίδων», ή τις σελίδες μία μία.</translation>
    </message>
    <message>
        <source>Η νέα θέση της βάσης δεδομένων ισχύει από την επόμενη εκκίνηση του προγράμματος.</source>
        <translation>Η νέα θέση της βάσης δεδομένων ισχύει από την επόμενη εκκίνηση του προγράμματος.</translation>
    </message>
    <message>
        <source>Δεν έχει οριστεί η σελίδα της λίστας παραγγελιών του καταστήματος.</source>
        <translation>Δεν έχει οριστεί η σελίδα της λίστας παραγγελιών του καταστήματος.</translation>
    </message>
    <message>
        <source>Οι αλλαγές στις ρυθμίσεις δεν έχουν αποθηκευτεί.<byte value="xd"/>Να αποθηκευτούν;</source>
        <translation>Οι αλλαγές στις ρυθμίσεις δεν έχουν αποθηκευτεί.<byte value="xd"/>Να αποθηκευτούν;</translation>
    </message>
    <message>
        <source>Last sync %1: %2 imported</source>
        <translation>Τελευταίος συγχρονισμός %1: καταχωρήθηκαν %2</translation>
    </message>
    <message>
        <source>, %1 failed</source>
        <translation>, απέτυχαν %1</translation>
    </message>
    <message>
        <source>, %1 waiting for their lines</source>
        <translation>, %1 περιμένουν τις γραμμές τους</translation>
    </message>
    <message>
        <source>, shop not reached</source>
        <translation>, το κατάστημα δεν απάντησε</translation>
    </message>
    <message>
        <source>, ended early</source>
        <translation>, τερματίστηκε πρόωρα</translation>
    </message>
    <message>
        <source>Χάθηκε η σύνδεση με τη βάση δεδομένων</source>
        <translation>Χάθηκε η σύνδεση με τη βάση δεδομένων</translation>
    </message>
    <message>
        <source>Οι παραγγελίες περιμένουν: %1</source>
        <translation>Οι παραγγελίες περιμένουν: %1</translation>
    </message>
    <message>
        <source>Το κατάστημα δεν απάντησε</source>
        <translation>Το κατάστημα δεν απάντησε</translation>
    </message>
    <message>
        <source>Το κατάστημα δεν απάντησε: %1</source>
        <translation>Το κατάστημα δεν απάντησε: %1</translation>
    </message>
    <message>
        <source>Συγχρονισμός %1: καταχωρήθηκαν %2, αναμονή %3, απέτυχαν %4</source>
        <translation>Συγχρονισμός %1: καταχωρήθηκαν %2, αναμονή %3, απέτυχαν %4</translation>
    </message>
    <message>
        <source>Not imported: order %1 (%2)</source>
        <translation>Δεν καταχωρήθηκε: παραγγελία %1 (%2)</translation>
    </message>
    <message>
        <source>The synchronisation ended early: %1</source>
        <translation>Ο συγχρονισμός τερματίστηκε πρόωρα: %1</translation>
    </message>
    <message>
        <source>The shop could not be reached; see the log.</source>
        <translation>Το κατάστημα δεν απάντησε· δείτε την καταγραφή.</translation>
    </message>
    <message>
        <source>Οι παραγγελίες περιμένουν: δεν έχει οριστεί παραστατικό. Διαλέξτε τα παραστατικά στη «Σύνδεση» και πατήστε Αποθήκευση.</source>
        <translation>Οι παραγγελίες περιμένουν: δεν έχει οριστεί παραστατικό. Διαλέξτε τα παραστατικά στη «Σύνδεση» και πατήστε Αποθήκευση.</translation>
    </message>
    <message>
        <source>Seconds (30 to 1800); 0: no automatic synchronisation</source>
        <translation>Δευτερόλεπτα (30 έως 1800)· 0: χωρίς αυτόματο συγχρονισμό</translation>
    </message>
    <message>
        <source>Έτοιμο. Πατήστε «%1» για τον πρώτο συγχρονισμό, ή ορίστε κάθε πόσα δευτερόλεπτα θα γίνεται.</source>
        <translation>Έτοιμο. Πατήστε «%1» για τον πρώτο συγχρονισμό, ή ορίστε κάθε πόσα δευτερόλεπτα θα γίνεται.</translation>
    </message>
    <message>
        <source>Έτοιμο. Συγχρονισμός κάθε %1 δευτερόλεπτα· «%2» τον κάνει τώρα.</source>
        <translation>Έτοιμο. Συγχρονισμός κάθε %1 δευτερόλεπτα· «%2» τον κάνει τώρα.</translation>
    </message>
    <message>
        <source>Sync:</source>
        <translation>Συγχρονισμός:</translation>
    </message>
    <message>
        <source>Λεπτομέρειες: %1</source>
        <translation>Λεπτομέρειες: %1</translation>
    </message>
    <message>
        <source>%1 από %2</source>
        <translation>%1 από %2</translation>
    </message>
</context>
<context>
    <name>qb::OrderColumns</name>
    <message>
        <source>Αρ.παραγγελίας</source>
        <translation>Αρ.παραγγελίας</translation>
    </message>
    <message>
        <source>Ημερομηνία</source>
        <translation>Ημερομηνία</translation>
    </message>
    <message>
        <source>Επωνυμία πελάτη</source>
        <translation>Επωνυμία πελάτη</translation>
    </message>
    <message>
        <source>Κωδ.πελάτη</source>
        <translation>Κωδ.πελάτη</translation>
    </message>
    <message>
        <source>Έκπτωση</source>
        <translation>Έκπτωση</translation>
    </message>
    <message>
        <source>Μεταφορικά</source>
        <translation>Μεταφορικά</translation>
    </message>
    <message>
        <source>Κόστος τρόπου πληρωμής</source>
        <translation>Κόστος τρόπου πληρωμής</translation>
    </message>
    <message>
        <source>Σχόλιο</source>
        <translation>Σχόλιο</translation>
    </message>
    <message>
        <source>Χρήστης</source>
        <translation>Χρήστης</translation>
    </message>
    <message>
        <source>Voucher</source>
        <translation>Κουπόνι</translation>
    </message>
    <message>
        <source>Κατάσταση</source>
        <translation>Κατάσταση</translation>
    </message>
    <message>
        <source>Επωνυμία πελάτη αποστολής</source>
        <translation>Επωνυμία πελάτη αποστολής</translation>
    </message>
    <message>
        <source>Κωδ.πελάτη αποστολής</source>
        <translation>Κωδ.πελάτη αποστολής</translation>
    </message>
    <message>
        <source>Κωδικός</source>
        <translation>Κωδικός</translation>
    </message>
    <message>
        <source>Περιγραφή 1</source>
        <translation>Περιγραφή 1</translation>
    </message>
    <message>
        <source>Περιγραφή 2</source>
        <translation>Περιγραφή 2</translation>
    </message>
    <message>
        <source>Περιγραφή 3</source>
        <translation>Περιγραφή 3</translation>
    </message>
    <message>
        <source>Ποσότητα</source>
        <translation>Ποσότητα</translation>
    </message>
    <message>
        <source>Μονάδα μέτρησης</source>
        <translation>Μονάδα μέτρησης</translation>
    </message>
    <message>
        <source>Τιμή</source>
        <translation>Τιμή</translation>
    </message>
    <message>
        <source>ΦΠΑ</source>
        <translation>ΦΠΑ</translation>
    </message>
    <message>
        <source>Έναρξη</source>
        <translation>Έναρξη</translation>
    </message>
    <message>
        <source>Λήξη</source>
        <translation>Λήξη</translation>
    </message>
    <message>
        <source>Θέση</source>
        <translation>Θέση</translation>
    </message>
</context>
<context>
    <name>qb::OrderReviewWindow</name>
    <message>
        <source>Velmoor - Εισαγωγή γραμμών ειδών από το διαδίκτυο</source>
        <translation>Velmoor - Εισαγωγή γραμμών ειδών από το διαδίκτυο</translation>
    </message>
    <message>
        <source>χωρίς απάντηση</source>
        <translation>χωρίς απάντηση</translation>
    </message>
    <message>
        <source>Το κατάστημα δεν δέχτηκε την εντολή «%1»:</source>
        <translation>Το κατάστημα δεν δέχτηκε την εντολή «%1»:</translation>
    </message>
    <message>
        <source>Επαναφορά</source>
        <translation>Επαναφορά</translation>
    </message>
    <message>
        <source>Ακύρωση</source>
        <translation>Ακύρωση</translation>
    </message>
    <message>
        <source>Ολοκλήρωση</source>
        <translation>Ολοκλήρωση</translation>
    </message>
    <message>
        <source>Εισαγωγή</source>
        <translation>Εισαγωγή</translation>
    </message>
    <message>
        <source>Εκτύπωση</source>
        <translation>Εκτύπωση</translation>
    </message>
    <message>
        <source>Παρακαλώ περιμένετε</source>
        <translation>Παρακαλώ περιμένετε</translation>
    </message>
    <message>
        <source>Αναζήτηση στις γραμμές</source>
        <translation>Αναζήτηση στις γραμμές</translation>
    </message>
    <message>
        <source>%1
Οι παραγγελίες αυτές μένουν στη λίστα.</source>
        <translation>%1
Οι παραγγελίες αυτές μένουν στη λίστα.</translation>
    </message>
    <message>
        <source>Δεν υπάρχουν άλλα αντίγραφα της λέξης &quot;%1&quot;</source>
        <translation>Δεν υπάρχουν άλλα αντίγραφα της λέξης &quot;%1&quot;</translation>
    </message>
    <message>
        <source>Δεν βρέθηκε η λέξη &quot;%1&quot;</source>
        <translation>Δεν βρέθηκε η λέξη &quot;%1&quot;</translation>
    </message>
    <message>
        <source>Το κατάστημα δεν έχει παραγγελίες αυτή τη στιγμή.</source>
        <translation>Το κατάστημα δεν έχει παραγγελίες αυτή τη στιγμή.</translation>
    </message>
    <message>
        <source>%1 και άλλες %2</source>
        <translation>%1 και άλλες %2</translation>
    </message>
    <message>
        <source>Ολοκλήρωση της παραγγελίας %1;</source>
        <translation>Ολοκλήρωση της παραγγελίας %1;</translation>
    </message>
    <message>
        <source>Ολοκλήρωση των παραγγελιών %1;</source>
        <translation>Ολοκλήρωση των παραγγελιών %1;</translation>
    </message>
    <message>
        <source>Η παραγγελία %1 δεν έχει εισαχθεί: δεν υπάρχει παραστατικό της. Μετά την ολοκλήρωση φεύγει από τη λίστα του καταστήματος χωρίς να εισαχθεί.</source>
        <translation>Η παραγγελία %1 δεν έχει εισαχθεί: δεν υπάρχει παραστατικό της. Μετά την ολοκλήρωση φεύγει από τη λίστα του καταστήματος χωρίς να εισαχθεί.</translation>
    </message>
    <message>
        <source>Οι παραγγελίες %1 δεν έχουν εισαχθεί: δεν υπάρχουν παραστατικά τους. Μετά την ολοκλήρωση φεύγουν από τη λίστα του καταστήματος χωρίς να εισαχθούν.</source>
        <translation>Οι παραγγελίες %1 δεν έχουν εισαχθεί: δεν υπάρχουν παραστατικά τους. Μετά την ολοκλήρωση φεύγουν από τη λίστα του καταστήματος χωρίς να εισαχθούν.</translation>
    </message>
    <message>
        <source>Ακύρωση της παραγγελίας %1;</source>
        <translation>Ακύρωση της παραγγελίας %1;</translation>
    </message>
    <message>
        <source>Ακύρωση των παραγγελιών %1;</source>
        <translation>Ακύρωση των παραγγελιών %1;</translation>
    </message>
    <message>
        <source>Επαναφορά των παραγγελιών στο κατάστημα; Η σήμανση καταστήματος σβήνεται από όλα τα είδη.</source>
        <translation>Επαναφορά των παραγγελιών στο κατάστημα; Η σήμανση καταστήματος σβήνεται από όλα τα είδη.</translation>
    </message>
    <message>
        <source>Επαναφορά των παραγγελιών στο κατάστημα (τώρα στη λίστα: %1); Η σήμανση καταστήματος σβήνεται από όλα τα είδη.</source>
        <translation>Επαναφορά των παραγγελιών στο κατάστημα (τώρα στη λίστα: %1); Η σήμανση καταστήματος σβήνεται από όλα τα είδη.</translation>
    </message>
    <message>
        <source>Οι γραμμές της παραγγελίας %1 δεν διαβάστηκαν: %2</source>
        <translation>Οι γραμμές της παραγγελίας %1 δεν διαβάστηκαν: %2</translation>
    </message>
    <message>
        <source>Μια γραμμή της παραγγελίας %2 δεν διαβάζεται (γραμμή %1 της σελίδας): %3 Η παραγγελία δεν εισάγεται ώσπου να διορθωθεί στο κατάστημα.</source>
        <translation>Μια γραμμή της παραγγελίας %2 δεν διαβάζεται (γραμμή %1 της σελίδας): %3 Η παραγγελία δεν εισάγεται ώσπου να διορθωθεί στο κατάστημα.</translation>
    </message>
    <message>
        <source>Λεπτομέρειες: %1</source>
        <translation>Λεπτομέρειες: %1</translation>
    </message>
    <message>
        <source>Η παραγγελία %1 του πελάτη %2 γράφτηκε για εισαγωγή.</source>
        <translation>Η παραγγελία %1 του πελάτη %2 γράφτηκε για εισαγωγή.</translation>
    </message>
    <message>
        <source>Οι παραγγελίες %1 γράφτηκαν για εισαγωγή.</source>
        <translation>Οι παραγγελίες %1 γράφτηκαν για εισαγωγή.</translation>
    </message>
</context>
<context>
    <name>qb::OrdersPrintPreview</name>
    <message>
        <source>Export PDF</source>
        <translation>Εξαγωγή PDF</translation>
    </message>
    <message>
        <source>Το αρχείο δεν γράφτηκε: %1</source>
        <translation>Το αρχείο δεν γράφτηκε: %1</translation>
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
        <translation>Το πεδίο %1 έχει «%2», που δεν είναι αριθμός.</translation>
    </message>
    <message>
        <source>Το πεδίο %1 έχει «%2», που δεν είναι ημερομηνία.</source>
        <translation>Το πεδίο %1 έχει «%2», που δεν είναι ημερομηνία.</translation>
    </message>
    <message>
        <source>Δεν βρέθηκε ο υπολογιστής του καταστήματος: η διεύθυνση είναι λάθος ή δεν υπάρχει σύνδεση στο διαδίκτυο.</source>
        <translation>Δεν βρέθηκε ο υπολογιστής του καταστήματος: η διεύθυνση είναι λάθος ή δεν υπάρχει σύνδεση στο διαδίκτυο.</translation>
    </message>
    <message>
        <source>Το κατάστημα δεν δέχεται συνδέσεις: είναι σβηστό ή η διεύθυνση είναι λάθος.</source>
        <translation>Το κατάστημα δεν δέχεται συνδέσεις: είναι σβηστό ή η διεύθυνση είναι λάθος.</translation>
    </message>
    <message>
        <source>Η ασφαλής σύνδεση (https) με το κατάστημα απέτυχε: το πιστοποιητικό του δεν έγινε δεκτό.</source>
        <translation>Η ασφαλής σύνδεση (https) με το κατάστημα απέτυχε: το πιστοποιητικό του δεν έγινε δεκτό.</translation>
    </message>
    <message>
        <source>Το κατάστημα δεν απάντησε εγκαίρως.</source>
        <translation>Το κατάστημα δεν απάντησε εγκαίρως.</translation>
    </message>
    <message>
        <source>Η σελίδα του καταστήματος κόπηκε πριν τελειώσει.</source>
        <translation>Η σελίδα του καταστήματος κόπηκε πριν τελειώσει.</translation>
    </message>
    <message>
        <source>Το κατάστημα έστειλε σε άλλη σελίδα αντί να απαντήσει.</source>
        <translation>Το κατάστημα έστειλε σε άλλη σελίδα αντί να απαντήσει.</translation>
    </message>
    <message>
        <source>Το κατάστημα αρνήθηκε την πρόσβαση (HTTP %1): ελέγξτε το κλειδί.</source>
        <translation>Το κατάστημα αρνήθηκε την πρόσβαση (HTTP %1): ελέγξτε το κλειδί.</translation>
    </message>
    <message>
        <source>Η σελίδα δεν υπάρχει στο κατάστημα (HTTP 404).</source>
        <translation>Η σελίδα δεν υπάρχει στο κατάστημα (HTTP 404).</translation>
    </message>
    <message>
        <source>Το κατάστημα απάντησε με σφάλμα (HTTP %1).</source>
        <translation>Το κατάστημα απάντησε με σφάλμα (HTTP %1).</translation>
    </message>
    <message>
        <source> (πεδίο %1: «%2»)</source>
        <translation> (πεδίο %1: «%2»)</translation>
    </message>
</context>
<context>
    <name>qb::SpinEdit</name>
    <message>
        <source>ανενεργός</source>
        <translation>ανενεργός</translation>
    </message>
</context>
<context>
    <name>qb::Splash</name>
    <message>
        <source>Παρακαλώ περιμένετε</source>
        <translation>Παρακαλώ περιμένετε</translation>
    </message>
    <message>
        <source>Αναμονή για άνοιγμα βάσης δεδομένων</source>
        <translation>Αναμονή για άνοιγμα βάσης δεδομένων</translation>
    </message>
</context>
</TS>
