#include "purchasing/core/Vendors.h"
#include "db/Database.h"

namespace Vendors {

QStringList names()
{
    return db::column(QStringLiteral("SELECT Name FROM Vendor ORDER BY Name"));
}

} // namespace Vendors
