#include "db/Schema.h"

namespace db {

// Tables of the subsystems beyond the shell's own.
std::vector<TableDef> tablesV2()
{
    return {};
}

std::vector<SchemaStep> schemaSteps()
{
    return {};
}

} // namespace db
