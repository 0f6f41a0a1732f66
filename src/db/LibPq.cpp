/*
 * Loads libpq with dlopen on the first call of pq() and fills a LibPq with its function pointers,
 * kept in a function-local static that every later call returns. A missing library or symbol
 * throws db::Error; the static is then left unset, so the next call tries the load again.
 */
#include "db/LibPq.h"
#include "db/Database.h"

#include <dlfcn.h>
#include <type_traits>

namespace db {

namespace {
LibPq load()
{
    // The library of the version the program was built against, as Qt's driver loads it.
    void *library = dlopen("libpq.so.5", RTLD_NOW | RTLD_LOCAL);
    if (!library)
        throw Error(QStringLiteral("The PostgreSQL client library cannot be loaded: %1").arg(QString::fromLocal8Bit(dlerror())));
    auto find = [library](auto &function, const char *name) {
        void *address = dlsym(library, name);
        if (!address)
            throw Error(QStringLiteral("The PostgreSQL client library has no %1.").arg(QLatin1String(name)));
        // decltype of the reference parameter is a reference type; stripping the reference gives
        // the member's pointer type to cast to.
        function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(address);
    };
    LibPq f{};
    find(f.PQstatus, "PQstatus");
    find(f.PQtransactionStatus, "PQtransactionStatus");
    find(f.PQconsumeInput, "PQconsumeInput");
    find(f.PQexec, "PQexec");
    find(f.PQexecParams, "PQexecParams");
    find(f.PQresultStatus, "PQresultStatus");
    find(f.PQresultErrorMessage, "PQresultErrorMessage");
    find(f.PQresultErrorField, "PQresultErrorField");
    find(f.PQcmdTuples, "PQcmdTuples");
    find(f.PQerrorMessage, "PQerrorMessage");
    find(f.PQclear, "PQclear");
    find(f.PQntuples, "PQntuples");
    find(f.PQnfields, "PQnfields");
    find(f.PQfname, "PQfname");
    find(f.PQftype, "PQftype");
    find(f.PQgetisnull, "PQgetisnull");
    find(f.PQgetvalue, "PQgetvalue");
    find(f.PQgetlength, "PQgetlength");
    find(f.PQunescapeBytea, "PQunescapeBytea");
    find(f.PQfreemem, "PQfreemem");
    return f; // the library stays loaded for the rest of the run
}
} // namespace

const LibPq &pq()
{
    static const LibPq functions = load();
    return functions;
}

} // namespace db
