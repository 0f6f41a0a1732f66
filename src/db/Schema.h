#pragma once
// The schema as data: one definition per table, each with the version it came in.
// A database made by an older build is brought up to date, step by step, at start-up.

#include "platform/core/Refusal.h"

#include <QString>
#include <QStringList>
#include <stdexcept>
#include <vector>

namespace db {

struct TableDef {
    QString name;
    int since = 1;           // schema version that added the table
    QStringList columns;     // column definitions, in order ("Name TEXT COLLATE NOCASE", ...)
    QStringList constraints; // table constraints (PRIMARY KEY (...), UNIQUE (...))
    QStringList indexes;     // "CREATE INDEX ..." statements
    QStringList seed;        // fixed rows, "INSERT ..." statements
    QString writers;         // who writes it, for the schema document
};

// A change to an existing table (for example a column added later).
struct SchemaStep {
    int version;
    QStringList statements;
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
int currentVersion();
// Refuses a database whose schema step is above the newest this build knows: a newer build
// may keep rules this one would break. Called with the step the engine stores, before
// anything is written; throws db::Error naming `database`.
void refuseNewer(int storedVersion, const QString &database);
// Creates or upgrades the open database to latestVersion(), one transaction per step.
void upgrade();
QString createStatement(const TableDef &t);
// The schema document (markdown), generated from the definitions.
QString document();
} // namespace schema

// The tables a version-1 database holds (the definitions live in src/db/tables, one file
// per subsystem).
std::vector<TableDef> tablesV1();
std::vector<SchemaStep> schemaSteps();

} // namespace db
