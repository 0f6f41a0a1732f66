/*
 * Builds the SQL text that differs between SQLite and the PostgreSQL server: quoted names,
 * comparisons, dates, rounding and sums, column types, tables, indexes and guard triggers. Most
 * helpers read engine() each time they are called and return the SQLite form otherwise. The schema
 * builders take the Engine as an argument, so one definition yields either engine's statements. On
 * SQLite the number and sum helpers name functions that openOnce registers on each connection
 * through addFunctions, and the guard triggers call the one schema::tellStep registers. The
 * dialect part converts bound values for the server and rewrites statement text with lower-cased
 * quoted names, numbered placeholders and SQLite's order for empty values.
 */
#include "db/Dialect.h"
#include "db/Database.h"
#include "db/RoundTrips.h"
#include "db/Schema.h"

#include <QLocale>

namespace db {

// Quotes a name for any place in a statement. Embedded double quotes are doubled, and on the
// server the name is lower-cased first to match the names createTableStatement makes there: Ca"t
// becomes "ca""t" on the server and "Ca""t" on SQLite.
QString ident(const QString &name)
{
    QString n = engine() == Engine::PostgreSQL ? name.toLower() : name;
    n.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + n + QLatin1Char('"');
}

// Appended after the whole text, so it limits the outermost select; both engines take the same
// words.
QString limitOne(const QString &selectSql)
{
    return selectSql + QStringLiteral(" LIMIT 1");
}

// Opens a WITH clause whose query both engines are told to compute once rather than fold into the
// main statement. The trailing space lets the caller append the main SELECT directly.
QString withComputedOnce(const QString &name, const QString &selectSql)
{
    return QStringLiteral("WITH %1 AS MATERIALIZED (%2) ").arg(ident(name), selectSql);
}

// A closed range test with two placeholders, low bound first. On SQLite the test is put in a
// subquery over the table alone, and rows are matched to it by rowid; on the server it is a plain
// BETWEEN on the alias. The alias goes in unquoted, while table and column go through ident.
QString withinByIndex(const QString &table, const QString &alias, const QString &column)
{
    if (engine() == Engine::PostgreSQL)
        return QStringLiteral("%1.%2 BETWEEN ? AND ?").arg(alias, ident(column));
    return QStringLiteral("%1.rowid IN (SELECT rowid FROM %2 WHERE %3 BETWEEN ? AND ?)").arg(alias, ident(table), ident(column));
}

// Makes text match itself literally in a LIKE pattern whose escape character is the backslash:
// each %, _ and backslash gets a backslash before it, so 5%_a becomes 5\%\_a.
QString likeEscaped(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        if (c == QLatin1Char('%') || c == QLatin1Char('_') || c == QLatin1Char('\\'))
            out += QLatin1Char('\\');
        out += c;
    }
    return out;
}

// Compares by exact characters. On SQLite, BINARY overrides the NOCASE collation that columnType
// gives Text columns; on the server, the cast turns citext into plain text, which compares
// case-sensitively.
QString exactText(const QString &expression)
{
    if (engine() == Engine::PostgreSQL)
        return QStringLiteral("CAST(%1 AS text)").arg(expression);
    return expression + QStringLiteral(" COLLATE BINARY");
}

// On the server the cast and the default collation replace citext and its COLLATE "C" before
// lower() runs, so both engines compare lower-cased text.
QString comparedText(const QString &expression)
{
    if (engine() == Engine::PostgreSQL)
        return QStringLiteral("lower(CAST(%1 AS text) COLLATE \"default\")").arg(expression);
    return QStringLiteral("lower(%1)").arg(expression);
}

QString asSavedName(const QString &expression, Engine e)
{
    // The characters QString::trimmed() takes off (QChar::isSpace), each engine's trim given
    // them all: SQLite's and the server's take off blanks alone by default.
    static const QList<char16_t> spaces = [] {
        QList<char16_t> out;
        // Built once, on the first call: every code point up to 0xFFFF that QChar::isSpace
        // accepts. Characters above that range are never trimmed.
        for (char32_t c = 0; c <= 0xFFFF; ++c)
            if (QChar::isSpace(c))
                out << char16_t(c);
        return out;
    }();
    QStringList codes;
    // The server gets a Unicode-escaped literal with four hex digits per character, so U+00A0
    // becomes \00a0. The result is cast to citext so that it compares case-blind.
    if (e == Engine::PostgreSQL) {
        for (const char16_t c : spaces)
            codes << QStringLiteral("\\%1").arg(uint(c), 4, 16, QLatin1Char('0'));
        return QStringLiteral("CAST(btrim(CAST(%1 AS text), U&'%2') AS citext)").arg(expression, codes.join(QString()));
    }
    // SQLite gets each character's decimal code as an argument of char(), 160 for U+00A0, with
    // NOCASE as the collation.
    for (const char16_t c : spaces)
        codes << QString::number(uint(c));
    return QStringLiteral("trim(%1, char(%2)) COLLATE NOCASE").arg(expression, codes.join(QLatin1Char(',')));
}

QString asSavedName(const QString &expression)
{
    return asSavedName(expression, engine());
}

QString asSavedNameIndex(const QString &table, const QString &column, Engine e)
{
    // The server takes an expression that is not a function call in parentheses; SQLite takes
    // the collation of the index's column after its expression.
    const QString name = QStringLiteral("ix%1%2AsSaved").arg(table, column);
    // The index is named from ix, the table, the column and AsSaved, so column Name of table Item
    // gives ixItemNameAsSaved. IF NOT EXISTS keeps an index already under that name, whatever its
    // expression.
    const QString expression = asSavedName(column, e);
    return QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON \"%2\" (%3)")
        .arg(name, table, e == Engine::PostgreSQL ? QLatin1Char('(') + expression + QLatin1Char(')') : expression);
}

// Null-safe equality with one placeholder: it holds when both sides are NULL, where = would give
// NULL.
QString sameAsBound(const QString &expression)
{
    if (engine() == Engine::PostgreSQL)
        return expression + QStringLiteral(" IS NOT DISTINCT FROM ?");
    return expression + QStringLiteral(" IS ?");
}

// SQLite keeps dates as TEXT (see columnType), so the first ten characters are the YYYY-MM-DD day.
// The server formats its date or timestamp the same way.
QString dayText(const QString &expression)
{
    if (engine() == Engine::PostgreSQL)
        return QStringLiteral("to_char(%1, 'YYYY-MM-DD')").arg(expression);
    return QStringLiteral("substr(%1, 1, 10)").arg(expression);
}

// Both engines give YYYY-MM. SQLite's strftime gives NULL for stored text it cannot read as a
// date.
QString monthText(const QString &expression)
{
    if (engine() == Engine::PostgreSQL)
        return QStringLiteral("to_char(%1, 'YYYY-MM')").arg(expression);
    return QStringLiteral("strftime('%Y-%m', %1)").arg(expression);
}

// On the server the expression is cast to numeric first, so a double precision value can be
// rounded to places as well.
QString rounded(const QString &expression, int decimals)
{
    // The server rounds only exact numbers to a number of places.
    if (engine() == Engine::PostgreSQL)
        return QStringLiteral("ROUND(CAST(%1 AS numeric), %2)").arg(expression).arg(decimals);
    return QStringLiteral("ROUND(%1, %2)").arg(expression).arg(decimals);
}

// The server's numeric comes back as text, so its digits reach the program unchanged; SQLite's
// value passes as it is.
QString exactNumber(const QString &expression)
{
    if (engine() == Engine::PostgreSQL)
        return QStringLiteral("CAST(%1 AS text)").arg(expression);
    return expression;
}

// On SQLite this calls storedNumberOf, registered by addFunctions, which passes numbers through
// and reads text as storedNumber does. On the server the expression is left as it is.
QString storedNumberOf(const QString &expression)
{
    if (engine() == Engine::PostgreSQL)
        return expression;
    return QStringLiteral("%1(%2)").arg(QLatin1String(kStoredNumberFunction), expression);
}

// On SQLite, storedUnitsOf passes NULL and integers through and converts reals and text with
// storedUnits.
QString storedUnitsOf(const QString &expression)
{
    if (engine() == Engine::PostgreSQL)
        return expression;
    return QStringLiteral("%1(%2)").arg(QLatin1String(kStoredUnitsFunction), expression);
}

// Both forms give the sum as decimal text, and NULL where no row had a number. On SQLite this runs
// through exactSumStep and exactSumFinal, which give kExactSumBeyond once the total overflows an
// ExactSum; the server casts its SUM to text.
QString exactSum(const QString &expression)
{
    if (engine() == Engine::PostgreSQL)
        return QStringLiteral("CAST(SUM(%1) AS text)").arg(expression);
    return QStringLiteral("%1(%2)").arg(QLatin1String(kExactSumFunction), expression);
}

// On SQLite, heldFigure fails the statement with kFigureBeyondText when a number lies outside
// kLeastStockFigure to kLargestStockFigure; on the server the expression is left as it is.
// figureBeyond recognises either engine's failure.
QString heldFigure(const QString &expression)
{
    if (engine() == Engine::PostgreSQL)
        return expression;
    return QStringLiteral("%1(%2)").arg(QLatin1String(kHeldFigureFunction), expression);
}

// Tells whether an error came from a figure out of range: by SQLSTATE on the server, and on SQLite
// by the text that heldFigure writes.
bool figureBeyond(const Error &e)
{
    // numeric_value_out_of_range: a stock statement's only number that can go beyond its column.
    if (engine() == Engine::PostgreSQL)
        return e.code() == QLatin1String("22003");
    return e.message().contains(QLatin1String(kFigureBeyondText));
}

// Maps a column kind to each engine's type text, then appends NOT NULL and DEFAULT. AutoKey
// returns at once with its key clause, so it never takes either. A Flag with no default gets
// DEFAULT 0, so a not-null Flag on SQLite is INTEGER NOT NULL DEFAULT 0. The default text goes in
// exactly as the definition writes it.
QString columnType(const ColumnDef &c, Engine e)
{
    const bool pg = e == Engine::PostgreSQL;
    QString type;
    switch (c.kind) {
    case ColumnKind::Text:
        // Compared, sorted and made unique without regard to letter case, ordered by the
        // characters' codes: SQLite's NOCASE; on the server a case-insensitive text
        // (citext) whose order is the byte order of its lower-cased text.
        type = pg ? QStringLiteral("citext COLLATE \"C\"") : QStringLiteral("TEXT COLLATE NOCASE");
        break;
    case ColumnKind::PlainText: type = pg ? QStringLiteral("text") : QStringLiteral("TEXT"); break;
    case ColumnKind::Date: type = pg ? QStringLiteral("date") : QStringLiteral("TEXT"); break;
    case ColumnKind::DateTime: type = pg ? QStringLiteral("timestamp(0) without time zone") : QStringLiteral("TEXT"); break;
    case ColumnKind::Amount: type = pg ? QStringLiteral("numeric") : QStringLiteral("NUMERIC"); break;
    case ColumnKind::Measure: type = pg ? QStringLiteral("double precision") : QStringLiteral("REAL"); break;
    case ColumnKind::Whole:
    case ColumnKind::Flag: type = pg ? QStringLiteral("integer") : QStringLiteral("INTEGER"); break;
    case ColumnKind::BigWhole: type = pg ? QStringLiteral("bigint") : QStringLiteral("INTEGER"); break;
    case ColumnKind::Blob: type = pg ? QStringLiteral("bytea") : QStringLiteral("BLOB"); break;
    case ColumnKind::AutoKey:
        return pg ? QStringLiteral("integer GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY")
                  : QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT");
    }
    if (c.notNull)
        type += QStringLiteral(" NOT NULL");
    QString defaultValue = c.defaultValue;
    if (defaultValue.isEmpty() && c.kind == ColumnKind::Flag)
        defaultValue = QStringLiteral("0");
    if (!defaultValue.isEmpty())
        type += QStringLiteral(" DEFAULT ") + defaultValue;
    return type;
}

namespace {
// Names for the schema statements. On SQLite they are bare, except User, which is quoted; on the
// server they are quoted and lower-cased, so Item becomes "item".
QString name(const QString &identifier, Engine e)
{
    // Made without quotes on SQLite (as always); on the server in lower case, as an
    // unquoted name folds to.
    if (e == Engine::SQLite)
        return identifier == QLatin1String("User") ? QStringLiteral("\"User\"") : identifier;
    return QLatin1Char('"') + identifier.toLower() + QLatin1Char('"');
}
} // namespace

// Each column is written as name and type, then the table's constraints follow as written, one
// part per line.
QString createTableStatement(const TableDef &t, Engine e)
{
    QStringList parts;
    for (const ColumnDef &c : t.columns)
        parts << name(c.name, e) + QLatin1Char(' ') + columnType(c, e);
    // SQLite keeps every row's order of insertion (rowid), and lists read in that order; the
    // server keeps it only where a table has a column for it.
    if (e == Engine::PostgreSQL && !t.autoKey() && !t.serverOnly)
        parts << QStringLiteral("rowid bigint GENERATED ALWAYS AS IDENTITY");
    parts += t.constraints;
    // A table of that name already there is never taken for ours: the schema step fails and
    // rolls back. A connection's own work tables are made once per connection.
    QString kind = QStringLiteral("TABLE");
    // On the server a work table is TEMPORARY, so it belongs to the connection, and IF NOT EXISTS
    // lets a repeated call on the same connection pass. On SQLite it is made as an ordinary table.
    if (t.workTable && e == Engine::PostgreSQL)
        kind = QStringLiteral("TEMPORARY TABLE IF NOT EXISTS");
    // On SQLite the table name keeps its case inside quotes, while the columns stay bare through
    // name().
    const QString table = e == Engine::SQLite ? QLatin1Char('"') + t.name + QLatin1Char('"') : name(t.name, e);
    return QStringLiteral("CREATE %1 %2 (\n  %3\n)").arg(kind, table, parts.join(QStringLiteral(",\n  ")));
}

QStringList indexStatements(const TableDef &t, Engine e)
{
    QStringList out;
    for (const IndexDef &ix : t.indexes) {
        // An index without a name gets ux or ix, then the table name and its columns run together:
        // a unique index on Item's Code and Shop is named uxItemCodeShop.
        const QString indexName = ix.name.isEmpty()
                                      ? (ix.unique ? QStringLiteral("ux") : QStringLiteral("ix")) + t.name + ix.columns.join(QString())
                                      : ix.name;
        // On the server in the order the statements sort in (empty values first).
        QStringList columns;
        // Server columns are quoted, lower-cased and marked NULLS FIRST, matching the order
        // serverStatement gives ascending ORDER BY items. SQLite columns stay as written.
        for (const QString &c : ix.columns)
            columns << (e == Engine::PostgreSQL ? name(c, e) + QStringLiteral(" NULLS FIRST") : c);
        out << QStringLiteral("CREATE %1INDEX IF NOT EXISTS %2 ON %3 (%4)")
                   .arg(ix.unique ? QStringLiteral("UNIQUE ") : QString(), e == Engine::PostgreSQL ? name(indexName, e) : indexName,
                       name(t.name, e), columns.join(QStringLiteral(", ")));
    }
    return out;
}

// Adds a column unless the table already has one of that name, so a schema step can be run again.
// The server lookup searches the current schema by lower-cased names; the SQLite lookup compares
// with NOCASE.
void addColumnOnce(const QString &table, const ColumnDef &c)
{
    const Engine e = engine();
    const QVariant held =
        e == Engine::PostgreSQL
            ? scalar(QStringLiteral("SELECT COUNT(*) FROM information_schema.columns WHERE table_schema = current_schema() "
                                    "AND table_name = ? AND column_name = ?"),
                  {table.toLower(), c.name.toLower()})
            : scalar(QStringLiteral("SELECT COUNT(*) FROM pragma_table_info(?) WHERE name = ? COLLATE NOCASE"), {table, c.name});
    if (held.toLongLong() > 0)
        return;
    // Table and column go in unquoted, so the server folds them to lower case, which is the form
    // the lookup above searched for.
    exec(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3").arg(table, c.name, columnType(c, e)));
}

// On SQLite, gives a table a declared rowid INTEGER PRIMARY KEY AUTOINCREMENT column, copying
// every row with its old rowid. Row numbers then stay fixed: without a declared key SQLite may
// renumber rows (as VACUUM can), and AUTOINCREMENT never hands out a number below one already
// used. Does nothing on the server, or where any column is already part of a primary key.
void keepRowidsForGood(const QString &table)
{
    if (engine() != Engine::SQLite)
        return;
    // A key of its own (the rowid declared INTEGER PRIMARY KEY): made so already.
    if (scalar(QStringLiteral("SELECT COUNT(*) FROM pragma_table_info(?) WHERE pk > 0"), {table}).toLongLong() > 0)
        return;
    // The columns as the table holds them (also any another program added), each of a column
    // the definition names written as the definition writes it.
    const TableDef *def = findTable(table);
    // Columns are taken in their stored order. A column the definition knows gets the definition's
    // type text; any other keeps the type the table declares.
    QStringList columns, parts;
    for (const QSqlRecord &r : rows(QStringLiteral("SELECT name, type FROM pragma_table_info(?) ORDER BY cid"), {table})) {
        const QString held = r.value(0).toString();
        const ColumnDef *c = def ? def->column(held) : nullptr;
        columns << name(held, Engine::SQLite);
        parts << name(held, Engine::SQLite) + QLatin1Char(' ') + (c ? columnType(*c, Engine::SQLite) : r.value(1).toString());
    }
    // Index statements are read before the drop, which removes the indexes. Indexes that SQLite
    // makes itself have no sql and are skipped.
    const QStringList indexes = column(
        QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'index' AND tbl_name = ? AND sql IS NOT NULL"), {table});
    const QString keyed = table + QStringLiteral("Keyed");
    exec(QStringLiteral("CREATE TABLE \"%1\" (\n  %2,\n  rowid INTEGER PRIMARY KEY AUTOINCREMENT\n)")
             .arg(keyed, parts.join(QStringLiteral(",\n  "))));
    // The explicit rowids keep each row's number, and AUTOINCREMENT then goes on above the largest
    // one copied.
    exec(QStringLiteral("INSERT INTO \"%1\" (rowid, %2) SELECT rowid, %2 FROM \"%3\"")
             .arg(keyed, columns.join(QStringLiteral(", ")), table));
    // The old table is dropped and the copy takes its name; the saved index statements are then
    // run again on it.
    exec(QStringLiteral("DROP TABLE \"%1\"").arg(table));
    exec(QStringLiteral("ALTER TABLE \"%1\" RENAME TO \"%2\"").arg(keyed, table));
    for (const QString &ix : indexes)
        exec(ix);
}

// Server only: a table with an auto key gets a row trigger that calls varnock_autonumber_above
// with the key's lower-cased name. The trigger is dropped first, so running the statements again
// replaces it. SQLite, or a table without an auto key, gives no statements.
QStringList autoKeyStatements(const TableDef &t, Engine e)
{
    const ColumnDef *key = t.autoKey();
    if (e != Engine::PostgreSQL || !key)
        return {};
    const QString trigger = name(t.name + QStringLiteral("_autonumber"), e);
    return {QStringLiteral("DROP TRIGGER IF EXISTS %1 ON %2").arg(trigger, name(t.name, e)),
        QStringLiteral("CREATE TRIGGER %1 BEFORE INSERT ON %2 FOR EACH ROW EXECUTE FUNCTION varnock_autonumber_above('%3')")
            .arg(trigger, name(t.name, e), key->name.toLower())};
}

namespace {
// A text as an SQL literal.
QString literal(const QString &text)
{
    // Single quotes are doubled, so it's becomes 'it''s'.
    QString t = text;
    t.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + t + QLatin1Char('\'');
}
} // namespace

// Triggers that refuse any change from a program whose schema step is below the database's. On the
// server, one function compares the session's kSchemaSetting (0 when unset or empty) with
// MAX(Version) of SchemaVersion. On SQLite, each table gets one trigger per INSERT, UPDATE and
// DELETE that compares kSchemaFunction() with user_version. schema::tellStep turns triggers off on
// this program's own SQLite connection.
QStringList schemaGuardStatements(const QStringList &tables, const QString &message, Engine e)
{
    QStringList out;
    if (e == Engine::PostgreSQL) {
        // RAISE fills the two % signs in the appended text with mine and stored, in that order.
        out << QStringLiteral("CREATE OR REPLACE FUNCTION varnock_schema_guard() RETURNS trigger LANGUAGE plpgsql AS $$ "
                              "DECLARE mine integer := COALESCE(NULLIF(current_setting('")
                   + QLatin1String(kSchemaSetting)
                   + QStringLiteral("', true), '')::integer, 0); stored integer; "
                                    "BEGIN SELECT MAX(Version) INTO stored FROM SchemaVersion; "
                                    "IF mine < stored THEN RAISE EXCEPTION ")
                   + literal(message + QStringLiteral(" (This workstation: schema %; the database: schema %.)"))
                   + QStringLiteral(", mine, stored; END IF; RETURN NULL; END $$");
        // For n tables the server list holds 1 + 2n statements: the function, then a drop and a
        // create for each table, so running it again replaces every trigger.
        for (const QString &table : tables) {
            const QString trigger = table.toLower() + QStringLiteral("_schemaguard");
            out << QStringLiteral("DROP TRIGGER IF EXISTS ") + trigger + QStringLiteral(" ON ") + name(table, e)
                << QStringLiteral("CREATE TRIGGER ") + trigger + QStringLiteral(" BEFORE INSERT OR UPDATE OR DELETE ON ")
                       + name(table, e) + QStringLiteral(" FOR EACH STATEMENT EXECUTE FUNCTION varnock_schema_guard()");
        }
        return out;
    }
    // SQLite gets 3n statements. IF NOT EXISTS keeps a trigger already under its name, such as
    // ItemSchemaGuardUpdate, along with the message it was made with.
    for (const QString &table : tables)
        for (const char *op : {"INSERT", "UPDATE", "DELETE"}) {
            const QString verb = QString::fromLatin1(op);
            out << QStringLiteral("CREATE TRIGGER IF NOT EXISTS \"") + table + QStringLiteral("SchemaGuard") + verb.at(0)
                       + verb.mid(1).toLower() + QStringLiteral("\" BEFORE ") + verb + QStringLiteral(" ON \"") + table
                       + QStringLiteral("\" WHEN ") + QLatin1String(kSchemaFunction)
                       + QStringLiteral("() < (SELECT user_version FROM pragma_user_version) BEGIN SELECT RAISE(ABORT, ")
                       + literal(message) + QStringLiteral("); END");
        }
    return out;
}

// Refuses an insert or update that leaves any listed column NULL. For columns A and B the
// condition is NEW.A IS NULL OR NEW.B IS NULL.
QStringList requiredColumnsStatements(const QString &table, const QStringList &columns, const QString &message, Engine e)
{
    QStringList empty;
    for (const QString &c : columns)
        empty << QStringLiteral("NEW.") + c + QStringLiteral(" IS NULL");
    const QString when = empty.join(QStringLiteral(" OR "));
    // On the server: one function per table, returning NEW so that a complete row goes through,
    // plus a row trigger that is dropped and made again.
    if (e == Engine::PostgreSQL) {
        const QString function = QStringLiteral("varnock_") + table.toLower() + QStringLiteral("_required");
        const QString trigger = table.toLower() + QStringLiteral("_required");
        return {QStringLiteral("CREATE OR REPLACE FUNCTION ") + function
                    + QStringLiteral("() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN IF ") + when
                    + QStringLiteral(" THEN RAISE EXCEPTION ") + literal(message)
                    + QStringLiteral("; END IF; RETURN NEW; END $$"),
            QStringLiteral("DROP TRIGGER IF EXISTS ") + trigger + QStringLiteral(" ON ") + table,
            QStringLiteral("CREATE TRIGGER ") + trigger + QStringLiteral(" BEFORE INSERT OR UPDATE ON ") + table
                + QStringLiteral(" FOR EACH ROW EXECUTE FUNCTION ") + function + QStringLiteral("()")};
    }
    QStringList out;
    // On SQLite: two triggers, such as ItemRequiredInsert and ItemRequiredUpdate, each kept as it
    // is when already there.
    for (const char *op : {"INSERT", "UPDATE"}) {
        const QString verb = QString::fromLatin1(op);
        out << QStringLiteral("CREATE TRIGGER IF NOT EXISTS \"") + table + QStringLiteral("Required") + verb.at(0)
                   + verb.mid(1).toLower() + QStringLiteral("\" BEFORE ") + verb + QStringLiteral(" ON \"") + table
                   + QStringLiteral("\" WHEN ") + when + QStringLiteral(" BEGIN SELECT RAISE(ABORT, ") + literal(message)
                   + QStringLiteral("); END");
    }
    return out;
}

namespace dialect {

// A bool goes to the server as 1 or 0, matching the integer type that Flag columns have there. A
// null bool and every other value pass unchanged.
QVariant bindable(const QVariant &v)
{
    if (engine() == Engine::PostgreSQL && v.typeId() == QMetaType::Bool && !v.isNull())
        return QVariant(v.toBool() ? 1 : 0);
    return v;
}

// The server type of a value, without NOT NULL or DEFAULT. Text is citext without its collation,
// and AutoKey is plain integer, since columnType gives their full clauses. Every other kind gets
// the default text NULL, so columnType always appends DEFAULT and the cut below removes it: Amount
// gives numeric DEFAULT NULL, which is cut to numeric.
QString serverValueType(const ColumnDef &c)
{
    switch (c.kind) {
    case ColumnKind::Text: return QStringLiteral("citext");
    case ColumnKind::AutoKey: return QStringLiteral("integer");
    default: break;
    }
    ColumnDef plain = c;
    plain.notNull = false;
    plain.defaultValue = QStringLiteral("NULL");
    QString type = columnType(plain, Engine::PostgreSQL);
    type.truncate(type.indexOf(QLatin1String(" DEFAULT ")));
    return type;
}

// The text of a value as the server reads it, or nullopt for SQL NULL: a null variant, an invalid
// date or a null string. An empty non-null string gives empty text, not NULL.
std::optional<QByteArray> serverText(const QVariant &v)
{
    if (v.isNull())
        return std::nullopt;
    switch (v.typeId()) {
    case QMetaType::Bool: return v.toBool() ? QByteArrayLiteral("1") : QByteArrayLiteral("0");
    case QMetaType::Double:
    // The shortest text that reads back as the same number, as Qt's driver writes it: an exact
    // column keeps the digits it is given.
    case QMetaType::Float: return QByteArray::number(v.toDouble(), 'g', QLocale::FloatingPointShortest);
    // A valid date is sent as YYYY-MM-DD.
    case QMetaType::QDate: {
        const QDate d = v.toDate();
        if (!d.isValid())
            return std::nullopt;
        return d.toString(Qt::ISODate).toUtf8();
    }
    case QMetaType::QString: {
        const QString *t = static_cast<const QString *>(v.constData());
        if (t->isNull())
            return std::nullopt;
        return t->toUtf8();
    }
    // Any other type goes through QVariant::toString and is sent as UTF-8.
    default: return v.toString().toUtf8();
    }
}

// On the server, an insert into a table with an auto key returns the new key; otherwise the text
// is empty.
QString returningKey(const TableDef &t)
{
    const ColumnDef *key = t.autoKey();
    if (engine() != Engine::PostgreSQL || !key)
        return {};
    return QStringLiteral(" RETURNING ") + ident(key->name);
}

// On the server, a plain BEGIN lets each statement read the newest committed data, while the
// REPEATABLE READ forms keep one snapshot.
QString beginStatement(Begin kind)
{
    if (engine() == Engine::PostgreSQL) {
        // Readers see one snapshot throughout, as an SQLite read transaction does; writers
        // take row locks where they need them.
        switch (kind) {
        case Begin::Write: return QStringLiteral("BEGIN");
        case Begin::Read: return QStringLiteral("BEGIN ISOLATION LEVEL REPEATABLE READ");
        case Begin::WorkTables: return QStringLiteral("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY");
        }
    }
    // The write lock at the start, so the transaction reads and writes the newest data.
    return kind == Begin::Read ? QStringLiteral("BEGIN") : QStringLiteral("BEGIN IMMEDIATE");
}

// Rewrites each ? outside quoted text as $1, $2 and so on, in order: a = ? AND b = '?' AND c = ?
// becomes a = $1 AND b = '?' AND c = $2. A doubled quote closes and then reopens the quoted text,
// so the text stays quoted.
QString numberedPlaceholders(const QString &sql)
{
    QString out;
    out.reserve(sql.size() + 16);
    QChar quote;
    int n = 0;
    for (QChar c : sql) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            out += c;
        } else if (c == QLatin1Char('?')) {
            out += QLatin1Char('$') + QString::number(++n);
        } else {
            if (c == QLatin1Char('\'') || c == QLatin1Char('"'))
                quote = c;
            out += c;
        }
    }
    return out;
}

namespace {
// True where word stands at i, in any case, with no letter, digit or underscore on either side.
// For example, ORDER at the start of ORDERS does not count.
bool wordAt(const QString &sql, qsizetype i, QLatin1StringView word)
{
    if (i + word.size() > sql.size() || QStringView(sql).mid(i, word.size()).compare(word, Qt::CaseInsensitive) != 0)
        return false;
    auto isNamePart = [](QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); };
    return (i == 0 || !isNamePart(sql.at(i - 1))) && (i + word.size() == sql.size() || !isNamePart(sql.at(i + word.size())));
}

// Where " NULLS FIRST" or " NULLS LAST" goes after each item of every ORDER BY list, so that
// empty values sort first ascending and last descending, as SQLite sorts them (the server
// sorts them the other way round).
QList<std::pair<qsizetype, QLatin1StringView>> nullOrderInsertions(const QString &sql)
{
    // Each open ORDER BY list records its parenthesis depth and where its current item starts. A
    // comma at that depth ends one item and starts the next, a closing parenthesis ends every list
    // at its depth, and a clause word such as LIMIT ends the innermost list.
    QList<std::pair<qsizetype, QLatin1StringView>> out;
    struct List {
        int depth;
        qsizetype itemStart;
    };
    QList<List> open;
    int depth = 0;
    QChar quote;
    // Ends the innermost list's current item at end. An item that already names NULLS is left
    // alone. One ending in a space and DESC gets NULLS LAST, and any other gets NULLS FIRST,
    // placed after the item's last non-space character.
    auto finish = [&](qsizetype end) {
        const List l = open.takeLast();
        const QString item = sql.mid(l.itemStart, end - l.itemStart).trimmed();
        if (item.isEmpty() || item.contains(QLatin1String("NULLS"), Qt::CaseInsensitive))
            return;
        const bool desc = item.size() > 4 && item.endsWith(QLatin1String("DESC"), Qt::CaseInsensitive)
                          && item.at(item.size() - 5).isSpace();
        qsizetype at = end;
        while (at > l.itemStart && sql.at(at - 1).isSpace())
            --at;
        out << std::pair{at, desc ? QLatin1StringView(" NULLS LAST") : QLatin1StringView(" NULLS FIRST")};
    };
    // ORDER BY a, b DESC LIMIT 5 yields two insertions: NULLS FIRST straight after a, before the
    // comma, and NULLS LAST after DESC, before the space and LIMIT.
    static const char *const kEnds[] = {"LIMIT", "OFFSET", "FETCH", "FOR", "UNION", "EXCEPT", "INTERSECT", "ROWS", "RANGE"};
    for (qsizetype i = 0; i < sql.size(); ++i) {
        const QChar c = sql.at(i);
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
        } else if (c == QLatin1Char('(')) {
            ++depth;
        } else if (c == QLatin1Char(')')) {
            while (!open.isEmpty() && open.last().depth == depth)
                finish(i);
            --depth;
        } else if (c == QLatin1Char(',') && !open.isEmpty() && open.last().depth == depth) {
            finish(i);
            open << List{depth, i + 1};
        } else if (wordAt(sql, i, QLatin1StringView("ORDER"))) {
            qsizetype j = i + 5;
            while (j < sql.size() && sql.at(j).isSpace())
                ++j;
            if (wordAt(sql, j, QLatin1StringView("BY"))) {
                // The first item starts just after BY, and the loop resumes past it.
                open << List{depth, j + 2};
                i = j + 1;
            }
        } else if (!open.isEmpty() && open.last().depth == depth) {
            for (const char *end : kEnds)
                if (wordAt(sql, i, QLatin1StringView(end))) {
                    finish(i);
                    break;
                }
        }
    }
    // Any lists still open at the end of the text end there.
    while (!open.isEmpty())
        finish(sql.size());
    return out;
}
} // namespace

// Server statements are rewritten by serverStatement, and SQLite's pass as written. Placeholders
// are not renumbered here.
QString statementText(const QString &sql)
{
    return engine() == Engine::PostgreSQL ? serverStatement(sql) : sql;
}

// Makes two passes over a server statement. The first lower-cases names in double quotes, matching
// the lower-case names of the server's tables, and copies single-quoted text, $$ function bodies
// and a collation's quoted name untouched. The second adds NULLS FIRST or NULLS LAST to each ORDER
// BY item, and is skipped for any text that holds $$.
QString serverStatement(const QString &sql)
{
    QString out = sql;
    // Names in double quotes in lower case.
    if (out.contains(QLatin1Char('"'))) {
        bool inText = false, inName = false, inBody = false;
        for (qsizetype i = 0; i < out.size(); ++i) {
            const QChar c = out.at(i);
            if (inBody) {
                if (c == QLatin1Char('$') && i + 1 < out.size() && out.at(i + 1) == QLatin1Char('$')) {
                    inBody = false;
                    ++i;
                }
            } else if (inText) {
                // A quote ends the text; a doubled quote ends it and opens it again at once.
                inText = c != QLatin1Char('\'');
            } else if (inName) {
                if (c == QLatin1Char('"'))
                    inName = false;
                else
                    out[i] = c.toLower();
            } else if (c == QLatin1Char('\'')) {
                inText = true;
            } else if (c == QLatin1Char('"')) {
                // A collation's name ("C") is kept as written.
                const QString before = QStringView(out).left(i).trimmed().right(7).toString();
                // Where the seven characters before the quote, spaces trimmed, spell COLLATE in
                // any case, the whole quoted collation name is skipped: "Item" COLLATE "C" becomes
                // "item" COLLATE "C".
                if (before.compare(QLatin1String("COLLATE"), Qt::CaseInsensitive) == 0) {
                    const qsizetype close = out.indexOf(QLatin1Char('"'), i + 1);
                    i = close < 0 ? out.size() : close;
                    continue;
                }
                inName = true;
            } else if (c == QLatin1Char('$') && i + 1 < out.size() && out.at(i + 1) == QLatin1Char('$')) {
                inBody = true;
                ++i;
            }
        }
    }
    // Empty values first when sorting up, last when sorting down.
    if (out.contains(QLatin1String("ORDER"), Qt::CaseInsensitive) && !out.contains(QLatin1String("$$"))) {
        const auto insertions = nullOrderInsertions(out);
        // Inserted from the last position back, so the earlier positions still point where they
        // were found.
        for (auto it = insertions.crbegin(); it != insertions.crend(); ++it)
            out.insert(it->first, it->second);
    }
    return out;
}

} // namespace dialect
} // namespace db
