#include "app/document_places.h"

#include "data/tdbs.h"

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

void DocumentPlaces::load(Tdbs& dbs, bool with_landplace)
{
    const QString file = dbs.tempcur + QStringLiteral("settings.ini");
    for (const Key& key : keys) {
        if (key.member == &DocumentPlaces::landplace && !with_landplace)
            continue;
        this->*key.member = dbs.newINI(file, QStringLiteral("pvlhseis"), QLatin1String(key.name),
                                       QString::fromUtf8(key.fallback), restore);
    }
    landplace_read = with_landplace;
}

}  // namespace qb
