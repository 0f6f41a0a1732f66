/*
 * Writes many rows of one table either one statement per row or in batched multi-row statements,
 * chosen once from the engine when the writer is built. The static makers fix the kind, table,
 * columns and key, and build the one-row statement that add() runs at once where rows are not
 * kept. Where they are kept, add() appends each row's values flat to m_rows and flush() hands them
 * to send(). send() cuts the values into statements within kServerValueLimit bound values, writes
 * each statement's text around the marker that serverStatement() leaves, and runs it through
 * libpq. Every row holds its column values first and then its key, except update and lock rows,
 * which are the key alone.
 */
#include "db/RowsWriter.h"
#include "db/Database.h"
#include "db/LibPq.h"
#include "db/RoundTrips.h"
#include "db/Schema.h"

#include <QSqlDriver>
#include <algorithm>
#include <optional>
#include <vector>

namespace db {

namespace {

// Fills `pattern` once for each part, putting the part for %c and its index for %i, then joins the
// results; parts {Item, Location} with "%c = ?" and " AND " give "Item = ? AND Location = ?", and
// an empty list gives an empty string.
QString joined(const QStringList &parts, const QString &pattern, const QString &separator)
{
    QStringList out;
    out.reserve(parts.size());
    for (qsizetype i = 0; i < parts.size(); ++i)
        out << QString(pattern).replace(QLatin1String("%c"), parts.at(i)).replace(QLatin1String("%i"), QString::number(i));
    return out.join(separator);
}

// Where the rows' list goes in a statement's text.
const QChar kRowsMark(0x1);

// n of 3 gives "?, ?, ?"; n of 0 gives an empty string.
QString questionMarks(qsizetype n)
{
    QStringList marks;
    for (qsizetype i = 0; i < n; ++i)
        marks << QStringLiteral("?");
    return marks.join(QStringLiteral(", "));
}
} // namespace

// m_server is fixed here for the writer's whole life, so add() and flush() never switch paths
// later.
RowsWriter::RowsWriter(Kind kind, const QString &table, const QStringList &columns, const QStringList &key)
    : m_kind(kind), m_table(table), m_columns(columns), m_key(key), m_server(engine() == Engine::PostgreSQL)
{
}

RowsWriter RowsWriter::insert(const QString &table, const QStringList &columns, bool skipStored)
{
    RowsWriter w(skipStored ? Kind::InsertSkippingStored : Kind::Insert, table, columns, {});
    w.m_rowSql = w.rowStatement();
    return w;
}

RowsWriter RowsWriter::addTo(
    const QString &table, const QStringList &columns, const QStringList &key, bool createMissing, const QList<ColumnDef> &added)
{
    RowsWriter w(Kind::AddTo, table, columns, key);
    w.m_createMissing = createMissing;
    w.m_added = added;
    w.m_rowSql = w.rowStatement();
    // Binds only the key's values, which is the tail of each row; any row already stored by then
    // is left as it is.
    if (createMissing)
        w.m_missingSql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3) ON CONFLICT DO NOTHING")
                             .arg(table, key.join(QStringLiteral(", ")), questionMarks(key.size()));
    return w;
}

RowsWriter RowsWriter::set(const QString &table, const QStringList &columns, const QStringList &key, const QList<ColumnDef> &added)
{
    RowsWriter w(Kind::Set, table, columns, key);
    w.m_added = added;
    w.m_rowSql = w.rowStatement();
    return w;
}

RowsWriter RowsWriter::update(
    const QString &table, const QString &assignments, const QVariantList &assignmentValues, const QStringList &key)
{
    RowsWriter w(Kind::Update, table, {}, key);
    w.m_assignments = assignments;
    w.m_assignmentValues = assignmentValues;
    w.m_rowSql = w.rowStatement();
    return w;
}

// No row statement is built, since add() does nothing for a lock where rows are not kept.
RowsWriter RowsWriter::lock(const QString &table, const QStringList &key)
{
    return RowsWriter(Kind::Lock, table, {}, key);
}

QString RowsWriter::rowStatement() const
{
    const QString where = joined(m_key, QStringLiteral("%c = ?"), QStringLiteral(" AND "));
    switch (m_kind) {
    case Kind::Insert:
    case Kind::InsertSkippingStored:
        return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)%4")
            .arg(m_table, m_columns.join(QStringLiteral(", ")), questionMarks(m_columns.size()),
                m_kind == Kind::InsertSkippingStored ? QStringLiteral(" ON CONFLICT DO NOTHING") : QString());
    case Kind::AddTo:
        // Columns {Qty} and key {Item} give "UPDATE T SET Qty = COALESCE(Qty, 0) + ? WHERE Item =
        // ?", so the values bind before the key, in the row's own order.
        return QStringLiteral("UPDATE %1 SET %2 WHERE %3")
            .arg(m_table, joined(m_columns, QStringLiteral("%c = COALESCE(%c, 0) + ?"), QStringLiteral(", ")), where);
    case Kind::Set:
        return QStringLiteral("UPDATE %1 SET %2 WHERE %3")
            .arg(m_table, joined(m_columns, QStringLiteral("%c = ?"), QStringLiteral(", ")), where);
    case Kind::Update: return QStringLiteral("UPDATE %1 SET %2 WHERE %3").arg(m_table, m_assignments, where);
    case Kind::Lock: break;
    }
    // Reached only by Lock, whose row statement is empty.
    return {};
}

void RowsWriter::add(const QVariantList &row)
{
    // Nothing reaches the database until flush(), and m_rows grows by the row's full width each
    // time.
    if (m_server) {
        m_rows.append(row);
        return;
    }
    switch (m_kind) {
    case Kind::Lock: return;
    case Kind::Update: execWrite(m_rowSql, m_assignmentValues + row); return;
    case Kind::AddTo:
        // Find or add: the row is reached even where it is missing.
        if (execWrite(m_rowSql, row) > 0 || !m_createMissing)
            return;
        // Passes the key part alone, which is everything after the column values.
        execWrite(m_missingSql, row.mid(m_columns.size()));
        // Runs the update again, so the values are added to the row just made, its empty figures
        // counting as 0.
        execWrite(m_rowSql, row);
        return;
    default: execWrite(m_rowSql, row); return;
    }
}

// The statement of `rows` rows of `width` values each. The values list names each value's type
// in its first row where the statement reads it outside a plain INSERT (which takes its columns'
// types): the rows list alone would give texts, and a text compares with letter case.
QString RowsWriter::firstRow(Kind kind, int width) const
{
    // A plain INSERT takes its columns' types, so no casts are needed.
    if (kind == Kind::Insert)
        return questionMarks(width);
    // Rows made where missing are sorted before the insert takes them (serverStatement).
    const QStringList &inserted = !m_createMissing && !m_columns.isEmpty() ? m_columns : m_key;
    const TableDef *table = findTable(m_table);
    QStringList casts;
    // Casts follow the values' order within the statement: the inserted columns, or the columns
    // and then the key for AddTo and Set, or the key alone for Update and Lock.
    for (const QString &column : kind == Kind::InsertSkippingStored    ? inserted
                                 : kind == Kind::AddTo || kind == Kind::Set ? m_columns + m_key
                                                                            : m_key) {
        const ColumnDef *c = table ? table->column(column) : nullptr;
        for (const ColumnDef &a : m_added)
            if (!c && a.name.compare(column, Qt::CaseInsensitive) == 0)
                c = &a;
        // An unknown column throws before anything is sent.
        if (!c)
            throw Error(QStringLiteral("The table %1 has no column %2.").arg(m_table, column));
        casts << QStringLiteral("CAST(? AS %1)").arg(dialect::serverValueType(*c));
    }
    return casts.join(QStringLiteral(", "));
}

QString RowsWriter::serverStatement(Kind kind, int rows, int width) const
{
    const QString first = firstRow(kind, width);
    QString list;
    // Zero rows leave only the marker, so send() can split the text into the part before the list
    // and the part after it.
    if (rows == 0) {
        list = QString(kRowsMark);
    } else {
        // Three rows of width 2 with first "?, ?" give "(?, ?), (?, ?), (?, ?)"; only the first
        // row carries casts.
        const QString other = QStringLiteral(", (") + questionMarks(width) + QLatin1Char(')');
        list.reserve(other.size() * rows + first.size() + 2);
        list += QLatin1Char('(') + first + QLatin1Char(')');
        for (int r = 1; r < rows; ++r)
            list += other;
    }

    const QString keyList = m_key.join(QStringLiteral(", "));
    switch (kind) {
    case Kind::Insert:
    case Kind::InsertSkippingStored: {
        // For addTo's missing rows, only the key is inserted.
        const QStringList &columns = kind == Kind::Insert || !m_createMissing ? m_columns : m_key;
        const QStringList &named = columns.isEmpty() ? m_key : columns;
        if (kind == Kind::Insert)
            return QStringLiteral("INSERT INTO %1 (%2) VALUES %3").arg(m_table, named.join(QStringLiteral(", ")), list);
        // Rows that may be stored already (stock rows made to exist) are made in the order the
        // database compares them, as every writer locks them: two writers making "B", "a" and
        // "A", "b" (one pair of rows to the database) wait in turn, never for each other.
        QStringList byEach;
        // Positions such as "1, 2" make ORDER BY sort on every inserted column in turn.
        for (qsizetype i = 1; i <= named.size(); ++i)
            byEach << QString::number(i);
        return QStringLiteral("INSERT INTO %1 (%2) (SELECT * FROM (VALUES %3) AS v ORDER BY %4) ON CONFLICT DO NOTHING")
            .arg(m_table, named.join(QStringLiteral(", ")), list, byEach.join(QStringLiteral(", ")));
    }
    case Kind::AddTo: {
        // Summed by key first: the server changes a row once in one UPDATE, whatever number of
        // listed rows name it.
        const QString values = joined(m_columns, QStringLiteral("c%i"), QStringLiteral(", "));
        const QString keys = joined(m_key, QStringLiteral("k%i"), QStringLiteral(", "));
        // Columns {Qty}, key {Item} give "UPDATE T SET Qty = COALESCE(T.Qty, 0) + v.c0 FROM
        // (SELECT k0, SUM(c0) AS c0 FROM (VALUES ...) AS r (c0, k0) GROUP BY k0) AS v WHERE T.Item
        // = v.k0", so rows (2, A) and (3, A) add 5 once.
        return QStringLiteral("UPDATE %1 SET %2 FROM (SELECT %3, %4 FROM (VALUES %5) AS r (%6, %3) GROUP BY %3) AS v WHERE %7")
            .arg(m_table, joined(m_columns, QStringLiteral("%c = COALESCE(%1.%c, 0) + v.c%i"), QStringLiteral(", ")).arg(m_table),
                keys, joined(m_columns, QStringLiteral("SUM(c%i) AS c%i"), QStringLiteral(", ")), list, values,
                joined(m_key, QStringLiteral("%1.%c = v.k%i"), QStringLiteral(" AND ")).arg(m_table));
    }
    case Kind::Set: {
        const QString values = joined(m_columns, QStringLiteral("c%i"), QStringLiteral(", "));
        const QString keys = joined(m_key, QStringLiteral("k%i"), QStringLiteral(", "));
        // The alias list names the values first and the key last, matching the row layout; no
        // grouping is done here.
        return QStringLiteral("UPDATE %1 SET %2 FROM (VALUES %3) AS v (%4, %5) WHERE %6")
            .arg(m_table, joined(m_columns, QStringLiteral("%c = v.c%i"), QStringLiteral(", ")), list, values, keys,
                joined(m_key, QStringLiteral("%1.%c = v.k%i"), QStringLiteral(" AND ")).arg(m_table));
    }
    case Kind::Update:
        // The assignments' values are bound before the key list, so send() numbers the rows after
        // them.
        return QStringLiteral("UPDATE %1 SET %2 WHERE (%3) IN (VALUES %4)").arg(m_table, m_assignments, keyList, list);
    case Kind::Lock:
        // ORDER BY takes the locks in key order; the rows the query selects are not read.
        return QStringLiteral("SELECT %2 FROM %1 WHERE (%2) IN (VALUES %3) ORDER BY %2 FOR UPDATE").arg(m_table, keyList, list);
    }
    return {};
}

namespace {
// The rows' list of a statement as the server takes it, its values numbered from `first`: the
// types named in the first row as serverStatement() names them.
QByteArray numberedRows(const QString &firstRow, int rows, int width, int first)
{
    QByteArray out;
    out.reserve(qsizetype(rows) * width * 8 + firstRow.size() + 16);
    int n = first;
    // Writes "$" and n's digits, then advances n; the digits are gathered last-first and written
    // in reverse, so 12 gives "$12". Callers start at 1 or above.
    auto number = [&out, &n] {
        char digits[16];
        int len = 0;
        for (int v = n++; v > 0; v /= 10)
            digits[len++] = char('0' + v % 10);
        out += '$';
        while (len > 0)
            out += digits[--len];
    };
    out += '(';
    for (const QChar c : firstRow) {
        if (c == QLatin1Char('?'))
            number();
        else
            out += char(c.unicode());
    }
    out += ')';
    // Three rows of width 2 starting at 3 give "($3, $4), ($5, $6), ($7, $8)".
    for (int r = 1; r < rows; ++r) {
        out += ", (";
        for (int c = 0; c < width; ++c) {
            if (c)
                out += ", ";
            number();
        }
        out += ')';
    }
    return out;
}
} // namespace

// Sends the kept rows' values from `from` on, `width` of them a row, as few statements as the
// server's limit allows.
void RowsWriter::send(Kind kind, int width, int from)
{
    // The stride of one kept row, which can differ from `width`: addTo with columns {Qty} and key
    // {Item, Location} has a stride of 3, and its missing-row pass with width 2 and from 1 reads
    // values r*3+1 and r*3+2.
    const int rowWidth = kind == Kind::Lock || kind == Kind::Update ? int(m_key.size()) : int(m_columns.size() + m_key.size());
    const qsizetype rows = m_rows.size() / std::max(rowWidth, 1);
    const QVariantList fixed = kind == Kind::Update ? m_assignmentValues : QVariantList();
    // Width 3 with no fixed values fits 21845 rows a statement; a row wider than the limit still
    // goes one row a statement.
    const int perStatement = std::max(1, int((kServerValueLimit - fixed.size()) / width));
    // The text around the rows' list as the server takes it, once; the list written straight
    // with numbered values (thousands of them).
    const QString around = dialect::statementText(serverStatement(kind, 0, width));
    const qsizetype mark = around.indexOf(kRowsMark);
    // Only the head holds values before the list, namely the assignments; the rows are numbered
    // separately by numberedRows().
    const QByteArray head = dialect::numberedPlaceholders(around.left(mark)).toUtf8();
    const QByteArray tail = around.mid(mark + 1).toUtf8();
    const QString first = firstRow(kind, width);
    // A value with no text becomes a null pointer. The pointers are taken only after every text is
    // pushed, so the vector's growth cannot move what they point to.
    std::vector<std::optional<QByteArray>> texts;
    std::vector<const char *> pointers;
    QByteArray fullText;
    for (qsizetype start = 0; start < rows; start += perStatement) {
        const int n = int(std::min<qsizetype>(perStatement, rows - start));
        texts.clear();
        pointers.clear();
        texts.reserve(size_t(fixed.size() + qsizetype(n) * width));
        for (const QVariant &v : fixed)
            texts.push_back(dialect::serverText(dialect::bindable(v)));
        for (qsizetype r = start; r < start + n; ++r)
            for (int c = 0; c < width; ++c)
                texts.push_back(dialect::serverText(dialect::bindable(m_rows.at(r * rowWidth + from + c))));
        for (const std::optional<QByteArray> &t : texts)
            pointers.push_back(t ? t->constData() : nullptr);
        // The logged form is built only when logging is on.
        if (detail::logging()) {
            QVariantList binds = fixed;
            for (qsizetype r = start; r < start + n; ++r)
                for (int c = 0; c < width; ++c)
                    binds.append(m_rows.at(r * rowWidth + from + c));
            detail::logStatement(serverStatement(kind, n, width), binds);
        }
        QByteArray text;
        // Every full statement has the same text, so the first one is kept and reused; 50000 rows
        // of stride 3 go as 21845, 21845 and 8310 rows, and the text is built twice.
        if (n == perStatement && !fullText.isEmpty()) {
            text = fullText;
        } else {
            text = head + numberedRows(first, n, width, int(fixed.size()) + 1) + tail;
            if (n == perStatement)
                fullText = text;
        }
        PGconn *h = detail::serverHandle();
        detail::countRoundTrips(1);
        // With no types given, the server infers each parameter's type, and the values go as text.
        PGresult *result = pq().PQexecParams(
            h, text.constData(), int(pointers.size()), nullptr, pointers.data(), nullptr, nullptr, 0);
        const ExecStatusType status = pq().PQresultStatus(result);
        // TUPLES_OK is the lock's SELECT.
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
            QString message = QString::fromUtf8(pq().PQresultErrorMessage(result)).trimmed();
            const char *state = pq().PQresultErrorField(result, PG_DIAG_SQLSTATE);
            const QString code = state ? QString::fromLatin1(state) : QString();
            // The message and code are copied before PQclear frees the result; the connection's
            // message is used when the result has none.
            pq().PQclear(result);
            if (message.isEmpty())
                message = QString::fromUtf8(pq().PQerrorMessage(h)).trimmed();
            throw detail::statementFailure(message, serverStatement(kind, 1, width), code);
        }
        pq().PQclear(result);
    }
}

void RowsWriter::flush()
{
    // Nothing is sent for writers that run each row as it is added, or for writers with no rows
    // kept.
    if (!m_server || m_rows.isEmpty())
        return;
    switch (m_kind) {
    case Kind::Insert:
    case Kind::InsertSkippingStored: send(m_kind, int(m_columns.size()), 0); break;
    case Kind::AddTo:
        // The missing rows are made first, from the key part of each row, so the update that
        // follows reaches every key.
        if (m_createMissing)
            send(Kind::InsertSkippingStored, int(m_key.size()), int(m_columns.size()));
        send(Kind::AddTo, int(m_columns.size() + m_key.size()), 0);
        break;
    case Kind::Set: send(m_kind, int(m_columns.size() + m_key.size()), 0); break;
    case Kind::Update:
    case Kind::Lock: send(m_kind, int(m_key.size()), 0); break;
    }
    // Cleared only after every send succeeds; a throw leaves the rows kept.
    m_rows.clear();
}

} // namespace db
