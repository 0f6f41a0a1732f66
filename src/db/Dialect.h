#pragma once
// Where SQLite and PostgreSQL differ. Every statement of the program is written once; each
// construct that the two engines spell differently is written here, in one place, for the
// engine of the open connection.

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

namespace db {

struct ColumnDef;
struct TableDef;
class Error;

enum class Engine { SQLite, PostgreSQL };

// The engine of the open connection (SQLite when none is open).
Engine engine();

// --- names ---
// A quoted identifier, e.g. "User". PostgreSQL folds unquoted names to lower case, and the
// tables are made with unquoted names, so there a quoted name is written in lower case.
QString ident(const QString &name);

// --- statements ---
QString limitOne(const QString &selectSql); // appends the engine's "first row only"
QString likeEscaped(const QString &text);   // text with LIKE wildcards escaped by '\'
inline const char *likeEscapeClause()
{
    return " ESCAPE '\\'";
}
// "WITH name AS (select) " whose rows are worked out once, before the statement that reads
// them (never folded into it, so a correlated figure is computed once per row of `select`).
QString withComputedOnce(const QString &name, const QString &selectSql);
// The text of a column or expression compared with letter case (the text kind ignores it).
QString exactText(const QString &expression);
// The text a text column (ColumnKind::Text) compares its values by, as the database itself makes
// it: two values are one (a stock row's location, a name) exactly where these are equal. On the
// file NOCASE folds the 26 ASCII letters alone, as SQLite's lower() does; on the server citext
// lowers both sides in the database's own default collation, whatever the column's. Rows are
// grouped by it, never by a fold of the program's own, which would join what the database holds
// apart ("Ärhus" and "ärhus" on the file, "ΟΔΟΣ" and "οδος" on the server).
QString comparedText(const QString &expression);
// A name column's text as a save would store it now, without the white space around it
// (db::uniquenames::asSaved), compared as a name column compares (letter case aside): names
// that differ only by blanks around them are one name by it.
QString asSavedName(const QString &expression);
QString asSavedName(const QString &expression, Engine e);
// The index that finds a table's rows by a name column's asSavedName, so that a look-up by a name
// (db::uniquenames::findRow) reads the few rows of that name and no others.
QString asSavedNameIndex(const QString &table, const QString &column, Engine e);
// "expression equals the bound value", where an empty value (NULL) equals an empty one.
QString sameAsBound(const QString &expression);
// The calendar day of a stored date, as comparable "yyyy-MM-dd" text (an older row may hold
// a time of day after it).
QString dayText(const QString &expression);
// "yyyy-MM" of a stored date.
QString monthText(const QString &expression);
// Rounds a number (of any numeric kind) to `decimals` places.
QString rounded(const QString &expression, int decimals);
// A number as stored, read exactly: on the server its decimal text (every digit the column
// holds, which a double would lose), on SQLite the number the file holds. ExactSum::fromVariant
// reads either.
QString exactNumber(const QString &expression);
// A stored quantity as a number within a statement, read as storedNumber reads it (text as its
// leading number): on the server the numeric column itself; on the file the function
// kStoredNumberFunction (DatabaseFile.cpp), where SQLite's own reading of text would differ.
QString storedNumberOf(const QString &expression);
// A whole-number column that may hold an older build's text (an order line's Shipped) within a
// statement, as storedUnits reads it: on the server the integer column itself; on the file the
// function kStoredUnitsFunction, where SQLite's own reading of text ("1 000" as 1) would differ.
QString storedUnitsOf(const QString &expression);
// The sum of a column of amounts, exactly, as decimal text (ExactSum::fromText): on the server
// its numeric sum; on SQLite the file's own aggregate (kExactSumFunction), which adds each
// stored number as the decimal it stands for rather than in binary.
QString exactSum(const QString &expression);
// "the row of `table` (named `alias` in the statement) has `column` between two bound values,
// both included", for a column with an index of its own, where the rows found are many: on
// SQLite they are then read in the order they are stored, not in the index's, which lays them
// all over the file (several times slower); the server reads them so itself.
QString withinByIndex(const QString &table, const QString &alias, const QString &column);

// --- schema ---
QString columnType(const ColumnDef &c, Engine e);
QString createTableStatement(const TableDef &t, Engine e);
QStringList indexStatements(const TableDef &t, Engine e);
// Statements that make the autonumbers of the table's key behave as SQLite's AUTOINCREMENT
// does: a number never given out again, above every number stored (also one written by
// another program). Empty on SQLite, which does so itself.
QStringList autoKeyStatements(const TableDef &t, Engine e);
// Adds the column to a stored table of the open database unless it holds one of that name
// already: a schema step that adds columns leaves them as they are when it runs again.
void addColumnOnce(const QString &table, const ColumnDef &c);
// Makes the rowid of a table without a key of its own a number never given out again: on
// SQLite (which gives the numbers of the newest rows deleted to the next rows stored) the table
// is made again with its rowid as an AUTOINCREMENT key, its rows, their rowids, its columns and
// indexes kept; on the server its rowid is an identity column already. A table made so already
// is left as it is.
void keepRowidsForGood(const QString &table);

// --- what the database itself refuses ---
// Every connection tells the database the schema step its build knows (on SQLite the function
// below, DatabaseFile.cpp; on a server the setting, Database.cpp), so that the guard below can
// refuse a build older than the database's schema; an older build tells nothing and is refused
// too.
inline constexpr const char *kSchemaFunction = "varnock_schema";
inline constexpr const char *kSchemaSetting = "varnock.schema";
// The aggregate db::exactSum() names on SQLite, made on every connection the program opens
// (DatabaseFile.cpp).
inline constexpr const char *kExactSumFunction = "varnock_exact_sum";
// The function db::storedNumberOf() names on SQLite, made on every connection (DatabaseFile.cpp).
inline constexpr const char *kStoredNumberFunction = "varnock_stored_number";
// The function db::storedUnitsOf() names on SQLite, made on every connection (DatabaseFile.cpp).
inline constexpr const char *kStoredUnitsFunction = "varnock_stored_units";
// What it gives for a sum beyond what an ExactSum holds: a number beyond it too, which
// ExactSum::fromText refuses as it does the server's sum of such lines.
inline constexpr const char *kExactSumBeyond = "1e999";
// The largest stock figure (ItemLocation's Quantity, SpokenFor, OnOrder), either way: the
// server's columns hold 32 bits.
inline constexpr qint64 kLargestStockFigure = 2'147'483'647;
// The least, as the server's 32-bit columns hold it.
inline constexpr qint64 kLeastStockFigure = -kLargestStockFigure - 1;
// A stock figure as a statement sets it (`expression`, its new value), refused where it goes
// beyond kLargestStockFigure or below kLeastStockFigure: the server's columns refuse it themselves; on the file, whose
// integers hold 64 bits, the function kHeldFigureFunction (DatabaseFile.cpp) fails the statement
// with kFigureBeyondText. figureBeyond() tells either failure from any other.
QString heldFigure(const QString &expression);
inline constexpr const char *kHeldFigureFunction = "varnock_held_figure";
inline constexpr const char *kFigureBeyondText = "A stock figure would go beyond what it holds.";
bool figureBeyond(const Error &e);
// Triggers that refuse every write to the tables from a connection whose build knows an older
// schema step than the database is at, with `message` (the server adds both steps to it).
// Made again, they stay as they are.
QStringList schemaGuardStatements(const QStringList &tables, const QString &message, Engine e);
// Triggers that refuse a row of `table` stored, or changed, with any of `columns` empty, with
// `message`. Made again, they stay as they are.
QStringList requiredColumnsStatements(const QString &table, const QStringList &columns, const QString &message, Engine e);

namespace dialect {
// The value as the engine takes it bound (a yes/no as 1 or 0 on the server).
QVariant bindable(const QVariant &v);
// Appends what makes an INSERT give back the key it assigned ("" on SQLite).
QString returningKey(const TableDef &t);
// What a transaction may do: write, only read, or write only the connection's work tables.
enum class Begin { Write, Read, WorkTables };
// Begins a transaction of that kind. Work tables are the file's on SQLite, so their transaction
// takes the write lock as a save's does; on the server they are the connection's own temporary
// tables, which a read-only transaction may write (the server then refuses any other write).
QString beginStatement(Begin kind);
// "?" placeholders as the server's numbered ones ($1, $2, ...), outside quotes.
QString numberedPlaceholders(const QString &sql);
// A statement as the engine takes it. On the server: a name written in double quotes ("User")
// in lower case, as the server folds unquoted names and made the tables; and every ORDER BY
// item sorting empty values as SQLite does, first going up and last going down.
QString statementText(const QString &sql);
QString serverStatement(const QString &sql); // the same, for the server whatever is open
} // namespace dialect

} // namespace db
