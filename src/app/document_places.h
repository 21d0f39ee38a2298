#pragma once
// Where an imported document's goods are loaded and delivered: two texts the
// operator keeps in the user's "settings.ini" (section "pvlhseis"), with their
// defaults. The cycle reads them once, when its first order needs them, and
// uses the same values for every order of that cycle.

#include <QString>

namespace qb {

class DataModule;

struct DocumentPlaces {
    QString landplace;  // place of delivery, "Apostolh"
    QString loadplace;  // place of loading, "Fortvsh"
    bool landplace_read = false;

    // Reading a key that is missing writes its default into the file, so the
    // place of delivery is read only when documents get one (empty_shipping off).
    void load(DataModule& dbs, bool with_landplace);
};

}  // namespace qb
