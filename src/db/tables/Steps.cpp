// Changes to existing tables (a column added later, say), each with its version.
#include "db/tables/Tables.h"

namespace db::tables {

std::vector<SchemaStep> steps()
{
    return {};
}

} // namespace db::tables
