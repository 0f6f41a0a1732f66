#pragma once
// The schema as data: one definition per table, each with the version it came in.
// A database made by an older build is brought up to date, step by step, at start-up.

#include "platform/core/Refusal.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <stdexcept>
#include <vector>

struct sqlite3;

namespace db {

// What a column holds. Each engine writes each kind as its own column type (db/Dialect.cpp,
// columnType), so that both compare, sort and read back the same.
enum class ColumnKind {
    Text,      // a name or other text, compared and sorted without regard to letter case
    PlainText, // text compared exactly: password hashes, folders, footers, a scanner's count date
    Date,      // a calendar date (ISO yyyy-MM-dd)
    DateTime,  // a date and time of day (ISO yyyy-MM-dd HH:mm:ss)
    Amount,    // money, percentages and quantities kept exact
    Measure,   // weights, cubes and dimensions
    Whole,     // a whole number
    BigWhole,  // a whole number of 64 bits (a server's transaction id)
    Flag,      // yes/no, 1 or 0, 0 when not written
    Blob,      // bytes (a picture)
    AutoKey,   // a number the database assigns and never gives out again
};

struct ColumnDef {
    QString name;
    ColumnKind kind = ColumnKind::Text;
    bool notNull = false;
    QString defaultValue; // an SQL literal ('' or 0); empty: none
    ColumnDef &required()
    {
        notNull = true;
        return *this;
    }
    ColumnDef &byDefault(const QString &literal)
    {
        defaultValue = literal;
        return *this;
    }
};
using Columns = QList<ColumnDef>;

struct IndexDef {
    QStringList columns;
    bool unique = false;
    QString name; // empty: "ix" (or "ux") + table + columns
};

struct TableDef {
    QString name;
    int since = 1;             // schema version that added the table
    Columns columns;           // in order
    QStringList constraints;   // table constraints (PRIMARY KEY (...), UNIQUE (...)), the same on both engines
    QList<IndexDef> indexes;
    QStringList seed;          // fixed rows, "INSERT ..." statements, the same on both engines
    QString writers;           // who writes it, for the schema document
    bool workTable = false;    // filled and read by one report run (on a server: each connection's own)
    bool serverOnly = false;   // made on a server alone; never listed, so it has no rowid there either
    const ColumnDef *column(const QString &name) const;
    const ColumnDef *autoKey() const; // the column the database numbers, or null
};

// A change to existing tables (for example a column added later). The statements run on
// both engines; where an engine needs other text, `postgres` holds that engine's own. `fill`,
// when given, runs after them in the step's transaction: what a new column takes from the rows
// already stored (`fillNote` says what, for the schema document).
struct SchemaStep {
    int version;
    QStringList statements;
    QStringList postgres = {};
    void (*fill)() = nullptr;
    QString fillNote = {};
};

const std::vector<TableDef> &tableDefs();
const TableDef *findTable(const QString &name);

// The longest text a text column takes, in characters, or 0 when it sets no limit. The
// boxes that edit a column stop at this width and the saves refuse a longer text, so
// both come from here.
int textWidth(const QString &table, const QString &column);

// A text longer than its column takes, refused under the title "Text Too Long". Thrown
// before anything is written.
class TextTooLong : public Refusal {
public:
    TextTooLong(const QString &table, const QString &column, int width, qsizetype length);
    QString message() const { return text(); }
};

// Throws TextTooLong when the text is longer than the column's width.
void checkWidth(const QString &table, const QString &column, const QString &text);

namespace schema {
int latestVersion();
// The step the open database is at (0 for an empty one).
int currentVersion();
// True when the open database holds no tables at all (of this program or any other).
bool isEmpty();
// The tables and views the open database holds, by name: those of a file, or those of the
// schema a server connection makes its tables in (the first of its search path).
QStringList tablesHeld();
// Refuses a database that holds tables but records no step of this program's schema: another
// program's, named by mistake. Called before anything is written; throws db::Error naming
// `database` and a few of its tables.
void refuseForeign(const QString &database);
// Refuses a database whose schema step is above the newest this build knows: a newer build
// may keep rules this one would break. Called with the step the engine stores, before
// anything is written; throws db::Error naming `database`.
void refuseNewer(int storedVersion, const QString &database);
// Creates or upgrades the open database to latestVersion(), all steps in one transaction. On a
// server it first holds every table the steps may rewrite against writes (EXCLUSIVE: the saves'
// tables, not those the scanner stations and the web application write), so that no save of an
// older workstation lands between a step's read and its write; it waits at most the lock
// timeout for each table a save under way holds, and runs again when the server breaks a
// deadlock. A database a newer build brought past this build's step since the start read it
// (its update ran as this start began, or while it waited for the update's lock) is refused as
// refuseBroughtPast refuses it, and nothing is written.
void upgrade();
// The server's lock every build's update takes, one for the whole database (an advisory lock of
// this key), so that two starts never run the steps side by side.
inline constexpr int kUpdateLock = 7306;
// A step's work on the rows of the tables the scanner stations and the web application write, on
// a server: run once every step is made, last before the update commits, so that the update
// waits for nothing while it holds a row of theirs (a later step's change of a table waits for
// that table's readers). Outside an update it runs at once.
void lastInTheUpdate(std::function<void()> work);
// For the tests: called in the upgrade's transaction before each step (its number) is made,
// once the tables are held, so that a test can stop the process there.
void setStepHookForTests(std::function<void(int step)> hook);
// What a workstation whose build knows an older step than the database is told when it writes:
// by the database's guard (db/Dialect.h), and on a file by this build itself at the start of each
// write transaction, should a later build bring the database past its step (db::Transaction).
QString olderBuildWords();
// Refuses a database at a later step than this build knows, found once this build's work began
// (its start's update, its transaction): in the words above, with both steps. Throws db::Error.
void refuseBroughtPast(int storedVersion);
// What a connection of this build tells the database of its step, for the guard: on the server
// the statement every connection that writes runs as it connects (the program's, a benchmark's
// or a test's own); on a file what its handle is given as it opens: the
// step asked by the guard's triggers, and no triggers fired (they are for older builds, and a
// trigger costs about as much as the row it guards), the step then checked once a save
// (db::Transaction).
QString tellStepStatement();
void tellStep(sqlite3 *handle);
// A server connection's own work tables (temporary tables); nothing on SQLite, whose work
// tables are part of the schema.
void createWorkTables();
// The schema document (markdown), generated from the definitions.
QString document();
// "Table.Column" of the dates that stay text on both engines (their writer's own format).
QStringList datesKeptAsText();
} // namespace schema

// The tables a version-1 database holds (the definitions live in src/db/tables, one file
// per subsystem).
std::vector<TableDef> tablesV1();
std::vector<SchemaStep> schemaSteps();

} // namespace db
