#include "app/document_places.h"

#include "data/data_module.h"

namespace qb {
namespace {

struct Key {
    QString DocumentPlaces::*member;
    const char* name;
    const char* fallback;
};

// In the order they are read: a first read writes the key into the file.
const Key keys[] = {
    {&DocumentPlaces::landplace, "landplace", "ΕΔΡΑ ΤΟΥΣ"},
    {&DocumentPlaces::loadplace, "loadplace", "ΕΔΡΑ ΜΑΣ"},
};

}  // namespace

void DocumentPlaces::load(DataModule& dbs, bool with_landplace)
{
    const QString file = dbs.tempcur + QStringLiteral("settings.ini");
    for (const Key& key : keys) {
        if (key.member == &DocumentPlaces::landplace && !with_landplace)
            continue;
        this->*key.member = dbs.ini_value(file, QStringLiteral("pvlhseis"), QLatin1String(key.name),
                                       QString::fromUtf8(key.fallback), IniMode::read);
    }
    landplace_read = with_landplace;
}

}  // namespace qb
