#pragma once
// Many rows of one table written by one save: its lines, their stock postings and movement rows.
// On a server every statement is a round trip over the network, so the rows kept go as few
// statements as the server's limit of 65,535 values a statement allows (one for a save of a
// few thousand lines), each a single round trip with its values bound: a multi-row INSERT, an
// UPDATE from a list of rows, a lock of the rows a list names. On SQLite, in the process, a
// prepared statement run once a row is the fastest way: each row runs as it is added
// (db::execWrite).
//
// Rows are added inside the save's transaction and sent by flush(), which the save calls before
// it reads what they write. A writer that goes without flush() sends nothing (the save failed
// and its transaction rolls back).

#include "db/Schema.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

namespace db {

class RowsWriter {
public:
    // INSERT INTO table (columns) VALUES (?, ...), one row each. With `skipStored`, a row whose
    // unique key is stored already is left as it is (ON CONFLICT DO NOTHING).
    static RowsWriter insert(const QString &table, const QStringList &columns, bool skipStored = false);
    // Adds each row's values to `columns` of the stored row its key names (an empty figure counts
    // as 0): the values first in each row, then the key. Rows naming the same stored row all add.
    // With `createMissing`, a row missing is made first with its key alone, so nothing is lost.
    // `added` as for set().
    static RowsWriter addTo(const QString &table, const QStringList &columns, const QStringList &key, bool createMissing,
        const QList<ColumnDef> &added = {});
    // Sets `columns` of the stored row its key names to each row's values: the values first in
    // each row, then the key. No two rows may name the same stored row. `added` gives the kinds
    // of columns a schema step added, which the table's definition does not hold, by name.
    static RowsWriter set(
        const QString &table, const QStringList &columns, const QStringList &key, const QList<ColumnDef> &added = {});
    // UPDATE table SET `assignments` WHERE key = row: the same assignments (and their values,
    // `?` in them) for every row; each row is a key.
    static RowsWriter update(const QString &table, const QString &assignments, const QVariantList &assignmentValues,
        const QStringList &key);
    // Locks the stored rows each key names until the transaction ends, in the order of their
    // keys (SELECT ... FOR UPDATE). Nothing on SQLite, whose write transaction holds the file.
    static RowsWriter lock(const QString &table, const QStringList &key);

    void add(const QVariantList &row);
    // Sends the rows kept (on a server); throws db::Error.
    void flush();
    // True where rows are kept and sent together by flush() (a server); false where each runs
    // as it is added, so a writer of one row at a time does as well there.
    bool batched() const { return m_server; }
    // The number of values a statement may bind on the server.
    static constexpr int kServerValueLimit = 65535;

private:
    enum class Kind { Insert, InsertSkippingStored, AddTo, Set, Update, Lock };
    RowsWriter(Kind kind, const QString &table, const QStringList &columns, const QStringList &key);
    QString rowStatement() const;
    // The statement of `rows` rows of `width` values, with "?" for each value (as logged), or
    // only its text before and after the rows' list (`rows` 0).
    QString serverStatement(Kind kind, int rows, int width) const;
    QString firstRow(Kind kind, int width) const; // "?, ..." or "CAST(? AS type), ..."

    void send(Kind kind, int width, int from);

    Kind m_kind;
    QString m_table;
    QStringList m_columns, m_key;
    QList<ColumnDef> m_added;
    QString m_assignments;
    QVariantList m_assignmentValues;
    bool m_createMissing = false;
    bool m_server = false;
    QString m_rowSql, m_missingSql; // SQLite's statements of one row
    QVariantList m_rows;            // a server's rows kept, one after another
};

} // namespace db
