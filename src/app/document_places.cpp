#include "app/document_places.h"

#include <vector>

#include "common/setting.h"
#include "data/data_module.h"

namespace qb {
namespace {

using Key = Setting<DocumentPlaces>;

// In the order they are read: a first read writes the key into the file.
const Key landplace_key{{SettingFile::user, "pvlhseis", "landplace", "ΕΔΡΑ ΤΟΥΣ"}, &DocumentPlaces::landplace};
const Key loadplace_key{{SettingFile::user, "pvlhseis", "loadplace", "ΕΔΡΑ ΜΑΣ"}, &DocumentPlaces::loadplace};

}  // namespace

void DocumentPlaces::load(DataModule& dbs, bool with_landplace)
{
    // The place of delivery only where documents carry it.
    std::vector<Key> keys;
    if (with_landplace)
        keys.push_back(landplace_key);
    keys.push_back(loadplace_key);
    read_settings<DocumentPlaces>(*this, keys, dbs.settings_reader());
    landplace_read = with_landplace;
}

}  // namespace qb
