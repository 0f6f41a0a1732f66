#pragma once
// The libpq functions the program calls itself, found in the library the first time a server
// connection needs them: on the file engine the program never loads libpq, nor the libraries
// it brings (TLS, Kerberos, LDAP), which would lengthen every start. On a server Qt's driver
// has loaded it already.

#include <libpq-fe.h>

namespace db {

struct LibPq {
    decltype(&::PQstatus) PQstatus;
    decltype(&::PQtransactionStatus) PQtransactionStatus;
    decltype(&::PQconsumeInput) PQconsumeInput;
    decltype(&::PQexec) PQexec;
    decltype(&::PQexecParams) PQexecParams;
    decltype(&::PQresultStatus) PQresultStatus;
    decltype(&::PQresultErrorMessage) PQresultErrorMessage;
    decltype(&::PQresultErrorField) PQresultErrorField;
    decltype(&::PQcmdTuples) PQcmdTuples;
    decltype(&::PQerrorMessage) PQerrorMessage;
    decltype(&::PQclear) PQclear;
    decltype(&::PQntuples) PQntuples;
    decltype(&::PQnfields) PQnfields;
    decltype(&::PQfname) PQfname;
    decltype(&::PQftype) PQftype;
    decltype(&::PQgetisnull) PQgetisnull;
    decltype(&::PQgetvalue) PQgetvalue;
    decltype(&::PQgetlength) PQgetlength;
    decltype(&::PQunescapeBytea) PQunescapeBytea;
    decltype(&::PQfreemem) PQfreemem;
};

// The functions, the library loaded on the first call; throws db::Error when it cannot be.
const LibPq &pq();

} // namespace db
