// The schema document (docs/schema.md), generated from the table definitions.
#include "db/Dialect.h"
#include "db/Schema.h"

namespace db::schema {

namespace {

struct KindText {
    ColumnKind kind;
    const char *name;
    const char *holds;
};

const KindText kKinds[] = {
    {ColumnKind::Text, "text", "names and other texts; compared, made unique and sorted without regard to letter case"},
    {ColumnKind::PlainText, "plain text", "texts compared exactly: password hashes, folders, footers, a scanner's count date"},
    {ColumnKind::Date, "date", "a calendar date"},
    {ColumnKind::DateTime, "date and time", "a date with its time of day, to the second"},
    {ColumnKind::Amount, "amount", "money, percentages and quantities, exact (read back as Money)"},
    {ColumnKind::Measure, "measure", "weights, cubes and dimensions"},
    {ColumnKind::Whole, "whole", "a whole number (32 bits)"},
    {ColumnKind::BigWhole, "big whole", "a whole number (64 bits): a server's transaction id"},
    {ColumnKind::Flag, "flag", "yes/no: 1 or 0, 0 when not written"},
    {ColumnKind::Blob, "bytes", "a picture's bytes"},
    {ColumnKind::AutoKey, "autonumber", "the row's number, assigned by the database and never given out again"},
};

const char *kindName(ColumnKind k)
{
    for (const KindText &t : kKinds)
        if (t.kind == k)
            return t.name;
    return "";
}

// Dates that stay text: what the user types or another program writes, in its own format.
const char *const kDatesKeptAsText[][2] = {
    {"Orders", "ShipDate"},
    {"Orders", "RequestedShipDate"},
    {"Orders", "RequestedDeliveryDate"},
    {"Orders", "ETA"},
    {"OrderReqs", "ReqDelDate"},
    {"PurchaseOrder", "ETA"},
    {"OrderItemBC", "OrderDate"},
    {"ShipmentItemsBC", "ShipDate"},
    {"InventoryCountBC", "CountDate"},
};

QString columnsOfKind(ColumnKind kind)
{
    QStringList out;
    for (const TableDef &t : tableDefs())
        for (const ColumnDef &c : t.columns)
            if (c.kind == kind)
                out << QStringLiteral("`%1.%2`").arg(t.name, c.name);
    return out.join(QStringLiteral(", "));
}

QString columnNote(const TableDef &t, const ColumnDef &c)
{
    QStringList notes;
    if (c.notNull)
        notes << QStringLiteral("required");
    if (!c.defaultValue.isEmpty())
        notes << QStringLiteral("default %1").arg(c.defaultValue);
    if (const int width = textWidth(t.name, c.name))
        notes << QStringLiteral("up to %1 characters").arg(width);
    return notes.join(QStringLiteral(", "));
}

} // namespace

QStringList datesKeptAsText()
{
    QStringList out;
    for (const auto &d : kDatesKeptAsText)
        out << QStringLiteral("%1.%2").arg(QLatin1String(d[0]), QLatin1String(d[1]));
    return out;
}

QString document()
{
    QStringList serverOnly;
    for (const TableDef &t : tableDefs())
        if (t.serverOnly)
            serverOnly << QLatin1Char('`') + t.name + QLatin1Char('`');
    QString out = QStringLiteral(
        "# Database schema\n\n"
        "Generated from the table definitions in `src/db` by `db::schema::document()`; do not edit by hand.\n"
        "The schema test fails when this file is out of date and rewrites it when run with\n"
        "`VARNOCK_WRITE_SCHEMA_DOC=1`.\n\n"
        "Schema version %1, %2 tables. The same tables live in an SQLite file or in a PostgreSQL database%3;\n"
        "each column has a kind, which each engine writes as its own type:\n\n"
        "| Kind | Holds | SQLite | PostgreSQL |\n|---|---|---|---|\n")
                      .arg(latestVersion())
                      .arg(tableDefs().size())
                      .arg(serverOnly.isEmpty()
                               ? QString()
                               : QStringLiteral(" (%1 only in the latter)").arg(serverOnly.join(QStringLiteral(", "))));
    for (const KindText &k : kKinds) {
        ColumnDef c;
        c.kind = k.kind;
        out += QStringLiteral("| %1 | %2 | `%3` | `%4` |\n")
                   .arg(QLatin1String(k.name), QLatin1String(k.holds), columnType(c, Engine::SQLite),
                       columnType(c, Engine::PostgreSQL));
    }
    QStringList textDates;
    for (const QString &d : datesKeptAsText())
        textDates << QLatin1Char('`') + d + QLatin1Char('`');
    out += QStringLiteral(
        "\nText of the text kind sorts by its characters' codes with the letters A to Z taken as a to z\n"
        "(SQLite's NOCASE; on the server `citext`, whose order is the byte order of the lower-cased text\n"
        "under the `C` collation, so both engines give the same order; the server also takes letters\n"
        "beyond ASCII as equal to their lower case). `LIKE` ignores letter case on both.\n"
        "Where a text column gives a width, its boxes stop there and the saves refuse a longer text.\n\n"
        "Dates: SQLite keeps them as ISO text (`yyyy-MM-dd`, and `yyyy-MM-dd HH:mm:ss` with a time of day);\n"
        "on the server they are `date` columns: %1; and with a time of day `timestamp` columns: %2.\n"
        "Dates that stay text on both engines, in the format their writer gives them: %3.\n\n"
        "Yes/no columns hold 1 or 0; money and percentages are exact numbers, never formatted text.\n"
        "No foreign keys are declared.\n\n"
        "On the server: autonumbers are identity columns, and a trigger keeps the next number above\n"
        "every number stored (as SQLite's AUTOINCREMENT does), so a row written with its own number by\n"
        "another program never meets a later autonumber; an INSERT gives back its number (`RETURNING`).\n"
        "A table without an autonumber has a `rowid` column (SQLite's own row number) that keeps the\n"
        "order rows were added in; on SQLite the numbers of the newest rows deleted go to the next rows\n"
        "stored, except in the scanner tables, whose rowid is an AUTOINCREMENT key from step 12 on: a save\n"
        "that takes scanner rows it loaded knows them by a number never given again, and by the values\n"
        "loaded. The work tables of the reports (`tmp...`) are temporary tables of\n"
        "each connection, so two workstations running the same report never see each other's rows.\n"
        "The schema's step is kept in the one-row table `SchemaVersion` (SQLite: the file's `user_version`).\n")
               .arg(columnsOfKind(ColumnKind::Date), columnsOfKind(ColumnKind::DateTime), textDates.join(QStringLiteral(", ")));
    for (const TableDef &t : tableDefs()) {
        out += QStringLiteral("\n## %1\n\nSince version %2.").arg(t.name).arg(t.since);
        if (!t.writers.isEmpty())
            out += QStringLiteral(" Written by: %1.").arg(t.writers);
        if (t.workTable)
            out += QStringLiteral(" A work table (on the server, each connection's own temporary table).");
        if (t.serverOnly)
            out += QStringLiteral(" On a server only, without a `rowid`.");
        out += QStringLiteral("\n\n| Column | Kind | |\n|---|---|---|\n");
        for (const ColumnDef &c : t.columns)
            out += QStringLiteral("| `%1` | %2 | %3 |\n").arg(c.name, QLatin1String(kindName(c.kind)), columnNote(t, c));
        for (const QString &c : t.constraints)
            out += QStringLiteral("\nKey: `%1`\n").arg(c);
        for (const QString &ix : db::indexStatements(t, Engine::SQLite))
            out += QStringLiteral("\nIndex: `%1`\n").arg(ix);
        if (!t.seed.isEmpty()) {
            out += QStringLiteral("\nFixed rows (%1):\n\n").arg(t.seed.size());
            for (const QString &row : t.seed)
                out += QStringLiteral("- `%1`\n").arg(row);
        }
    }
    for (const SchemaStep &s : schemaSteps()) {
        out += QStringLiteral("\n## Step to version %1\n\n").arg(s.version);
        for (const QString &sql : s.statements)
            out += QStringLiteral("- `%1`\n").arg(sql);
        if (!s.postgres.isEmpty()) {
            out += QStringLiteral("\nOn PostgreSQL in their place:\n\n");
            for (const QString &sql : s.postgres)
                out += QStringLiteral("- `%1`\n").arg(sql);
        }
        if (!s.fillNote.isEmpty()) {
            const bool statements = !s.statements.isEmpty() || !s.postgres.isEmpty();
            out += QStringLiteral("%1Then: %2\n").arg(statements ? QStringLiteral("\n") : QString(), s.fillNote);
        }
    }
    return out;
}

} // namespace db::schema
