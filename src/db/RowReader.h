#pragma once
// Long read-only lists straight from the engine (SQLite itself, or libpq on a server): the rows
// of one statement read cell by cell as the type each cell holds, without the value objects
// QtSql makes of every cell.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QVariant>
#include <QVariantList>

struct sqlite3_stmt;
struct pg_result;

namespace db {

class RowReader {
public:
    // Prepares and binds the statement on the process-wide connection; throws db::Error.
    explicit RowReader(const QString &sql, const QVariantList &binds = {});
    ~RowReader();
    RowReader(const RowReader &) = delete;
    RowReader &operator=(const RowReader &) = delete;

    // Steps to the next row; false after the last. Throws db::Error when the step fails.
    bool next();
    int columnCount() const;
    QString columnName(int col) const; // as the result names it

    // What a cell holds.
    enum class Type { Integer = 1, Real, Text, Blob, Null };
    Type type(int col) const;
    bool isNull(int col) const;
    qint64 integer(int col) const; // 0 for null; text and reals as SQLite converts them
    double real(int col) const;
    QString text(int col) const; // empty for null
    // The cell's text as UTF-8, valid until the next step: long lists compare it with the
    // text of the row before instead of making a new string each row.
    QByteArrayView utf8(int col) const;
    QByteArray blob(int col) const; // the stored bytes; empty for null
    // The same without a copy, valid until the next step (or, on a server, the next call).
    QByteArrayView bytes(int col) const;
    QVariant value(int col) const;  // as stored: null, integer (qint64), real, text (a date as ISO text) or bytes

private:
    Type serverType(int col) const;
    qint64 serverInteger(int col) const;
    double serverReal(int col) const;
    QByteArrayView serverUtf8(int col) const;

    QString m_sql;
    sqlite3_stmt *m_stmt = nullptr;
    // On a server: the whole result, read row by row.
    pg_result *m_result = nullptr;
    int m_row = -1;
    int m_rows = 0;
    mutable QByteArray m_decoded; // a server's bytes, decoded for bytes()
};

} // namespace db
