#include "db/Schema.h"
#include "db/Database.h"
#include "db/Dialect.h"
#include "db/RowLocks.h"
#include "db/tables/Tables.h"

#include <QHash>
#include <QScopeGuard>
#include <algorithm>
#include <functional>

namespace db {

namespace {

struct Width {
    const char *table;
    const char *column;
    int width;
};

// The widths of the text columns that the windows write. The image directory takes one
// separator more than its box, which the save adds.
const Width kWidths[] = {
    {"User", "Name", 50},
    {"User", "Address1", 50},
    {"User", "Address2", 50},
    {"User", "City", 50},
    {"User", "State", 2},
    {"User", "Zip", 50},
    {"User", "Phone", 50},
    {"User", "Fax", 50},
    {"User", "Email", 50},
    {"User", "Type", 50},
    {"User", "Territory", 50},
    {"User", "Username", 50},
    {"Permission", "Name", 50},
    {"Company", "Name", 50},
    {"Company", "Address1", 50},
    {"Company", "Address2", 50},
    {"Company", "City", 50},
    {"Company", "State", 50},
    {"Company", "Zip", 50},
    {"Company", "Phone", 50},
    {"Company", "Fax", 50},
    {"Company", "Email", 50},
    {"Company", "Website", 50},
    {"Company", "TaxID", 50},
    {"Company", "Logo", 50},
    {"Company", "ImageDirectory", 251},
    {"Company", "SalesOrderFooter", 250},
    {"Company", "InvoiceFooter", 250},
    {"Company", "PackingSlipFooter", 250},
    {"Company", "AcknowledgementFooter", 250},
    {"Company", "ReqEmailAddress", 250},
    {"Term", "Name", 50},
    {"Term", "Description", 255},
    {"Location", "Name", 50},
    {"Location", "Description", 255},
    {"Location", "Address1", 50},
    {"Location", "Address2", 50},
    {"Location", "City", 50},
    {"Location", "State", 50},
    {"Location", "Zip", 50},
    {"Vendor", "Name", 50},
    {"Vendor", "Address1", 50},
    {"Vendor", "Address2", 50},
    {"Vendor", "City", 50},
    {"Vendor", "State", 50},
    {"Vendor", "Zip", 50},
    {"Vendor", "Country", 50},
    {"Vendor", "Phone", 50},
    {"Vendor", "Fax", 50},
    {"Vendor", "Email", 50},
    {"Vendor", "Website", 50},
    {"ShipMethod", "Name", 50},
    {"Category", "Name", 50},
    {"Zone", "Name", 50},
    {"Territory", "Name", 50},
    {"PaymentType", "PaymentType", 50},
    {"ProductCategoryForContainer", "ProductCategory", 50},
    {"State", "State", 20},
    {"ItemLocation", "Location", 50},
    {"Adjustments", "Item", 50},
    {"Adjustments", "Location", 50},
    {"Adjustments", "Notes", 255},
    {"Adjustments", "AdjBy", 50},
    {"Item", "Name", 50},
    {"Item", "Category", 50},
    {"Item", "Description", 255},
    {"Item", "Image", 50},
    {"Item", "Vendor", 50},
    {"Item", "VendorPartNumber", 50},
    {"Item", "Height", 50},
    {"Item", "Width", 50},
    {"Item", "Depth", 50},
    {"Item", "EnteredBy", 50},
    {"Item", "BinLocation", 100},
    {"PurchaseOrder", "Vendor", 50},
    {"PurchaseOrder", "Status", 50},
    {"PurchaseOrder", "ETA", 50},
    {"PurchaseOrder", "EnteredBy", 50},
    {"PurchaseOrder", "ShipToLocation", 50},
    {"PurchaseOrder", "ShipToAddress1", 50},
    {"PurchaseOrder", "ShipToAddress2", 50},
    {"PurchaseOrder", "ShipToCity", 50},
    {"PurchaseOrder", "ShipToState", 50},
    {"PurchaseOrder", "ShipToZip", 50},
    {"PurchaseOrder", "TrackNumber", 250},
    {"PurchaseOrder", "Memo", 250},
    {"PurchaseOrderItems", "ItemName", 50},
    {"PurchaseOrderItems", "VendorPartNumber", 50},
    {"PurchaseOrderReceiptHistory", "ItemName", 50},
    {"PurchaseOrderReceiptHistory", "VendorPartNumber", 50},
    {"Shipment", "Location", 50},
    {"Shipment", "FOB", 50},
    {"Shipment", "ShipMethod", 50},
    {"Shipment", "TrackNumber", 50},
    {"Shipment", "Memo", 255},
    {"Shipment", "ShipTo", 50},
    {"Shipment", "ShipToAddress1", 50},
    {"Shipment", "ShipToAddress2", 50},
    {"Shipment", "ShipToCity", 50},
    {"Shipment", "ShipToState", 2},
    {"Shipment", "ShipToZip", 50},
    {"Shipment", "BillTo", 50},
    {"Shipment", "BillToAddress1", 50},
    {"Shipment", "BillToAddress2", 50},
    {"Shipment", "BillToCity", 50},
    {"Shipment", "BillToState", 50},
    {"Shipment", "BillToZip", 50},
    {"ShipmentItems", "ItemName", 50},
    {"Invoice", "TermName", 50},
    {"Invoice", "MemoField", 255},
    // A payment type name, or what payment receipt's type box took.
    {"Payments", "Method", 50},
    {"Payments", "CheckNum", 50},
    // The other tables that hold a customer's name take it whole.
    {"Customer", "Name", 75},
    {"Customer", "Address1", 50},
    {"Customer", "Address2", 50},
    {"Customer", "City", 50},
    {"Customer", "State", 2},
    {"Customer", "Zip", 50},
    {"Customer", "Contact", 50},
    {"Customer", "Phone", 50},
    {"Customer", "Fax", 50},
    {"Customer", "TaxID", 50},
    {"Customer", "Terms", 50},
    {"Customer", "Zone", 50},
    {"Customer", "EnteredBy", 50},
    {"Customer", "BillTo", 50},
    {"Customer", "BillAddress1", 50},
    {"Customer", "BillAddress2", 50},
    {"Customer", "BillCity", 50},
    {"Customer", "BillState", 2},
    {"Customer", "BillZip", 50},
    {"Customer", "BillContact", 50},
    {"Customer", "BillPhone", 50},
    {"Customer", "BillFax", 50},
    {"Customer", "ShipTo", 50},
    {"Customer", "ShipAddress1", 50},
    {"Customer", "ShipAddress2", 50},
    {"Customer", "ShipCity", 50},
    {"Customer", "ShipState", 2},
    {"Customer", "ShipZip", 50},
    {"Customer", "ShipContact", 50},
    {"Customer", "ShipPhone", 50},
    {"Customer", "ShipFax", 50},
    // Orders.Customer has no limit: a customer's name may be longer and the save must not fail.
    {"Orders", "Status", 50},
    {"Orders", "OrderNumber", 50},
    {"Orders", "ShipDate", 50},
    {"Orders", "RequestedShipDate", 50},
    {"Orders", "RequestedDeliveryDate", 50},
    {"Orders", "ETA", 50},
    {"Orders", "EnteredBy", 50},
    {"Orders", "Location", 50},
    {"Orders", "SalesType", 50},
    {"Orders", "ProductCategory", 50},
    {"Orders", "Terms", 50},
    {"Orders", "FOB", 50},
    {"Orders", "ShipMethod", 50},
    {"Orders", "ShipTo", 50},
    {"Orders", "ShipToAddress1", 50},
    {"Orders", "ShipToAddress2", 50},
    {"Orders", "ShipToCity", 50},
    {"Orders", "ShipToState", 2},
    {"Orders", "ShipToZip", 50},
    {"Orders", "ShipToContact", 50},
    {"Orders", "ShipToPhone", 50},
    {"Orders", "ShipToFax", 50},
    {"Orders", "BillTo", 50},
    {"Orders", "BillToAddress1", 50},
    {"Orders", "BillToAddress2", 50},
    {"Orders", "BillToCity", 50},
    {"Orders", "BillToState", 2},
    {"Orders", "BillToZip", 50},
    {"Orders", "BillToContact", 50},
    {"Orders", "BillToPhone", 50},
    {"Orders", "BillToFax", 50},
    {"Orders", "Memo", 255},
    {"OrderItems", "ItemName", 50},
    {"OrderItems", "VendorPartNumber", 50},
    {"OrderItems", "ItemDescription", 250},
    {"OrderItems", "Category", 50},
    {"SODownPayment", "PaymentMethod", 50},
    {"SODownPayment", "CheckNo", 50},
    {"SalesType", "Name", 50},
    {"SalesType", "Description", 255},
};

QString widthKey(const QString &table, const QString &column)
{
    return table.toLower() + QLatin1Char('.') + column.toLower();
}

} // namespace

int textWidth(const QString &table, const QString &column)
{
    static const QHash<QString, int> widths = [] {
        QHash<QString, int> h;
        for (const Width &w : kWidths)
            h.insert(widthKey(QLatin1String(w.table), QLatin1String(w.column)), w.width);
        return h;
    }();
    return widths.value(widthKey(table, column), 0);
}

TextTooLong::TextTooLong(const QString &table, const QString &column, int width, qsizetype length)
    : Refusal(QStringLiteral("%1 %2 takes at most %3 characters; this one has %4. Nothing was saved.")
                  .arg(table, column)
                  .arg(width)
                  .arg(length),
        QStringLiteral("Text Too Long"))
{
}

void checkWidth(const QString &table, const QString &column, const QString &text)
{
    const int width = textWidth(table, column);
    if (width > 0 && text.size() > width)
        throw TextTooLong(table, column, width, text.size());
}

const std::vector<TableDef> &tableDefs()
{
    static const std::vector<TableDef> all = [] {
        std::vector<TableDef> v;
        tables::admin(v);
        tables::shell(v);
        tables::referenceLists(v);
        tables::inventory(v);
        tables::customers(v);
        tables::orders(v);
        tables::shipping(v);
        tables::purchasing(v);
        tables::reports(v);
        return v;
    }();
    return all;
}

std::vector<TableDef> tablesV1()
{
    std::vector<TableDef> v;
    for (const TableDef &t : tableDefs())
        if (t.since == 1)
            v.push_back(t);
    return v;
}

std::vector<SchemaStep> schemaSteps()
{
    return tables::steps();
}

const TableDef *findTable(const QString &name)
{
    for (const TableDef &t : tableDefs())
        if (t.name.compare(name, Qt::CaseInsensitive) == 0)
            return &t;
    return nullptr;
}

const ColumnDef *TableDef::column(const QString &columnName) const
{
    for (const ColumnDef &c : columns)
        if (c.name.compare(columnName, Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

const ColumnDef *TableDef::autoKey() const
{
    for (const ColumnDef &c : columns)
        if (c.kind == ColumnKind::AutoKey)
            return &c;
    return nullptr;
}

namespace schema {

namespace {
// The server keeps the step its schema is at in a table of one row; SQLite in the file's
// header (user_version).
const char *kVersionTable = "SchemaVersion";

// In the schema new tables go to (the first of the search path), as tablesHeld() looks.
bool serverHasVersionTable()
{
    return scalar(QStringLiteral("SELECT to_regclass(quote_ident(current_schema()) || '.' || ?) IS NOT NULL"),
        {QString::fromLatin1(kVersionTable).toLower()})
        .toBool();
}

void setVersion(int v)
{
    if (engine() == Engine::PostgreSQL)
        exec(QStringLiteral("UPDATE %1 SET Version = ?").arg(ident(QLatin1String(kVersionTable))), {v});
    else
        exec(QStringLiteral("PRAGMA user_version = %1").arg(v));
}

// What a server database needs before the first table: the case-insensitive text type, the
// function that keeps autonumbers above every stored number, and the version table. Run
// inside the first step's transaction.
void prepareServer()
{
    // The extension is the whole database's: made under the update's lock, which is the whole
    // database's too, so two schemas' first updates make it one at a time.
    if (scalar(QStringLiteral("SELECT to_regtype('citext') IS NULL")).toBool())
        exec(QStringLiteral("CREATE EXTENSION IF NOT EXISTS citext"));
    exec(QStringLiteral(
        "CREATE OR REPLACE FUNCTION varnock_autonumber_above() RETURNS trigger LANGUAGE plpgsql AS $$\n"
        "DECLARE\n"
        "  seq regclass := pg_get_serial_sequence(quote_ident(TG_TABLE_SCHEMA) || '.' || quote_ident(TG_TABLE_NAME), "
        "TG_ARGV[0]);\n"
        "  k bigint := (to_jsonb(NEW) ->> TG_ARGV[0])::bigint;\n"
        "BEGIN\n"
        // A row added with no number (NULL) gets the next one, as in SQLite.
        "  IF k IS NULL THEN\n"
        "    NEW := jsonb_populate_record(NEW, jsonb_build_object(TG_ARGV[0], nextval(seq)));\n"
        "  ELSIF k > COALESCE(pg_sequence_last_value(seq), 0) THEN\n"
        "    PERFORM setval(seq, k);\n"
        "  END IF;\n"
        "  RETURN NEW;\n"
        "END $$"));
    exec(QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (Version integer NOT NULL)").arg(ident(QLatin1String(kVersionTable))));
    if (scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(ident(QLatin1String(kVersionTable)))).toLongLong() == 0)
        exec(QStringLiteral("INSERT INTO %1 (Version) VALUES (0)").arg(ident(QLatin1String(kVersionTable))));
}

// On a server, every table the steps may rewrite, held against writes and row locks (EXCLUSIVE:
// reads go on) until the upgrade commits, before any step reads: a save of a workstation started
// before the upgrade either ends before the steps read, or waits and then meets the guard of the
// step it does not know (db/Dialect.h). Those are the tables the guard covers, the saves' own; the
// tables other programs write (the scanner stations', the web application's) and the fixed rows are
// never locked, so an open write of those programs never holds the upgrade up (a step that moves a
// name into their rows does so last, each row locked without waiting: lastInTheUpdate); nor
// the marks' tables, which every save writes before it locks anything (held, a save begun before the
// update would hold them while waiting for a table the update holds). In the saves' lock order
// first (the names, the documents, the stock: db/RowLocks.h), then by name, one statement; a save
// that waits on the upgrade crosswise is broken by the server and the upgrade runs again. SQLite's
// write transaction holds the whole file already.
void holdWhatTheStepsRewrite()
{
    static const QStringList savesOrder{QStringLiteral("customer"), QStringLiteral("vendor"), QStringLiteral("orders"),
        QStringLiteral("shipment"), QStringLiteral("purchaseorder"), QStringLiteral("itemlocation")};
    QStringList held = column(QStringLiteral("SELECT c.relname FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
                                             "WHERE n.nspname = current_schema() AND c.relkind IN ('r', 'p') ORDER BY c.relname"));
    QStringList ours;
    for (const TableDef &t : tableDefs())
        if (!tables::writtenOutsideTheSaves(t) && !tables::isMarksTable(t) && held.contains(t.name.toLower()))
            ours << t.name.toLower();
    if (ours.isEmpty())
        return;
    std::stable_sort(ours.begin(), ours.end(), [](const QString &a, const QString &b) {
        const auto rank = [](const QString &t) {
            const qsizetype i = savesOrder.indexOf(t);
            return i < 0 ? savesOrder.size() : i;
        };
        return std::pair(rank(a), a) < std::pair(rank(b), b);
    });
    exec(lockTablesStatement(ours));
}

std::function<void(int)> &stepHook()
{
    static std::function<void(int)> hook;
    return hook;
}

// The work kept for the end of the update under way (lastInTheUpdate); null outside one.
std::vector<std::function<void()>> *g_lastWork = nullptr;
} // namespace

void lastInTheUpdate(std::function<void()> work)
{
    if (g_lastWork)
        g_lastWork->push_back(std::move(work));
    else
        work();
}

void setStepHookForTests(std::function<void(int step)> hook)
{
    stepHook() = std::move(hook);
}

int latestVersion()
{
    // Once: opening the file asks it while the file's marks are held (db/FileWatch.h).
    static const int latest = [] {
        int v = 1;
        for (const TableDef &t : tableDefs())
            v = std::max(v, t.since);
        for (const SchemaStep &s : schemaSteps())
            v = std::max(v, s.version);
        return v;
    }();
    return latest;
}

QString olderBuildWords()
{
    return QStringLiteral("This workstation runs an older Varnock than the one that brought the database up to date, so "
                          "nothing was saved. Close Varnock here and start the newer one.");
}

void refuseBroughtPast(int storedVersion)
{
    if (storedVersion > latestVersion())
        throw Error(
            olderBuildWords()
            + QStringLiteral(" (This workstation: schema %1; the database: schema %2.)").arg(latestVersion()).arg(storedVersion));
}

QString tellStepStatement()
{
    return QStringLiteral("SET %1 TO '%2'").arg(QLatin1String(kSchemaSetting)).arg(latestVersion());
}

int currentVersion()
{
    if (engine() == Engine::PostgreSQL) {
        if (!serverHasVersionTable())
            return 0;
        return scalar(QStringLiteral("SELECT MAX(Version) FROM %1").arg(ident(QLatin1String(kVersionTable)))).toInt();
    }
    return scalar(QStringLiteral("PRAGMA user_version")).toInt();
}

QStringList tablesHeld()
{
    if (engine() == Engine::PostgreSQL)
        return column(QStringLiteral("SELECT c.relname FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
                                     "WHERE n.nspname = current_schema() AND c.relkind IN ('r', 'p', 'v', 'm', 'f') "
                                     "ORDER BY c.relname"));
    return column(QStringLiteral("SELECT name FROM sqlite_master WHERE type IN ('table', 'view') "
                                 "AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY name"));
}

bool isEmpty()
{
    return currentVersion() == 0 && tablesHeld().isEmpty();
}

void refuseForeign(const QString &database)
{
    // A Varnock database records its schema step from the first one on; tables without it
    // belong to another program, and nothing of ours is added to them.
    if (currentVersion() > 0)
        return;
    const QStringList tables = tablesHeld();
    if (tables.isEmpty())
        return;
    const int shown = 5;
    QString names = tables.mid(0, shown).join(QStringLiteral(", "));
    if (tables.size() > shown)
        names += QStringLiteral(" and %1 more").arg(tables.size() - shown);
    throw Error(QStringLiteral("The database \"%1\" holds tables of another program (%2) and none of Varnock's. Varnock "
                               "leaves it as it is and adds nothing to it: check the third value of config.txt, or give "
                               "Varnock an empty database of its own.")
                    .arg(database, names));
}

void refuseNewer(int storedVersion, const QString &database)
{
    const int latest = latestVersion();
    if (storedVersion <= latest)
        return;
    throw Error(QStringLiteral("The database \"%1\" was made by a newer Varnock (schema %2); this one knows up to %3. "
                               "Nothing was changed.")
                    .arg(database)
                    .arg(storedVersion)
                    .arg(latest));
}

void upgrade()
{
    const int target = latestVersion();
    const Engine e = engine();
    int from = currentVersion();
    refuseBroughtPast(from);
    if (from >= target)
        return;
    // Every step in one transaction (both engines make tables transactionally): a step that
    // fails leaves the database as it was, a new one empty.
    retryOnce([&] {
        Transaction tx;
        std::vector<std::function<void()>> last;
        g_lastWork = &last;
        const auto forget = qScopeGuard([] { g_lastWork = nullptr; });
        // Two workstations starting at once: the second waits, then finds the steps made. One
        // key for the whole database, the one every earlier build takes, so that an older
        // build's update and this one's wait for each other too.
        if (e == Engine::PostgreSQL)
            exec(QStringLiteral("SELECT pg_advisory_xact_lock(%1)").arg(kUpdateLock));
        // Read again under the lock: a newer build's update may have ended while this one waited.
        from = currentVersion();
        refuseBroughtPast(from);
        if (from < target && e == Engine::PostgreSQL) {
            holdWhatTheStepsRewrite();
            prepareServer();
        }
        for (int v = from + 1; v <= target; ++v) {
            if (stepHook())
                stepHook()(v);
            for (const TableDef &t : tableDefs()) {
                // A server's work tables are each connection's own, made when it connects.
                if (t.since != v || (t.workTable && e == Engine::PostgreSQL) || (t.serverOnly && e != Engine::PostgreSQL))
                    continue;
                exec(createTableStatement(t, e));
                for (const QString &ix : db::indexStatements(t, e))
                    exec(ix);
                for (const QString &sql : autoKeyStatements(t, e))
                    exec(sql);
                for (const QString &row : t.seed)
                    exec(row);
            }
            for (const SchemaStep &s : schemaSteps()) {
                if (s.version != v)
                    continue;
                for (const QString &sql : (e == Engine::PostgreSQL && !s.postgres.isEmpty() ? s.postgres : s.statements))
                    exec(sql);
                if (s.fill)
                    s.fill();
            }
        }
        g_lastWork = nullptr;
        for (const std::function<void()> &work : last)
            work();
        if (from < target)
            setVersion(target);
        tx.commit();
    });
    // New tables and indexes: the planner is told what they hold.
    if (from < target)
        updateStatistics(Statistics::Full);
}

void createWorkTables()
{
    if (engine() != Engine::PostgreSQL)
        return;
    // In one round trip: every connection makes them.
    QStringList statements;
    for (const TableDef &t : tableDefs())
        if (t.workTable)
            statements << createTableStatement(t, Engine::PostgreSQL);
    exec(statements.join(QStringLiteral(";\n")));
}

} // namespace schema
} // namespace db
