#include "db/Schema.h"
#include "db/Database.h"
#include "db/tables/Tables.h"

#include <QHash>
#include <algorithm>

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

namespace schema {

int latestVersion()
{
    int v = 1;
    for (const TableDef &t : tableDefs())
        v = std::max(v, t.since);
    for (const SchemaStep &s : schemaSteps())
        v = std::max(v, s.version);
    return v;
}

int currentVersion()
{
    return scalar(QStringLiteral("PRAGMA user_version")).toInt();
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

QString createStatement(const TableDef &t)
{
    QStringList parts = t.columns;
    parts += t.constraints;
    return QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (\n  %2\n)").arg(ident(t.name), parts.join(QStringLiteral(",\n  ")));
}

void upgrade()
{
    const int target = latestVersion();
    const int from = currentVersion();
    for (int v = from + 1; v <= target; ++v) {
        Transaction tx;
        for (const TableDef &t : tableDefs()) {
            if (t.since != v)
                continue;
            exec(createStatement(t));
            for (const QString &ix : t.indexes)
                exec(ix);
            for (const QString &row : t.seed)
                exec(row);
        }
        for (const SchemaStep &s : schemaSteps())
            if (s.version == v)
                for (const QString &sql : s.statements)
                    exec(sql);
        exec(QStringLiteral("PRAGMA user_version = %1").arg(v));
        tx.commit();
    }
    // New tables and indexes: the planner is told what they hold.
    if (from < target)
        updateStatistics(Statistics::Full);
}

QString document()
{
    QString out = QStringLiteral(
        "# Database schema\n\n"
        "Generated from the table definitions in `src/db` by `db::schema::document()`; do not edit by hand.\n"
        "The schema test fails when this file is out of date and rewrites it when run with\n"
        "`VARNOCK_WRITE_SCHEMA_DOC=1`.\n\n"
        "Schema version %1, %2 tables. Text columns are `COLLATE NOCASE`, so lookups and sorting ignore\n"
        "letter case. Where a text column gives a width, its boxes stop there and the saves refuse a longer text.\n"
        "Dates are ISO text (`yyyy-MM-dd`, with `THH:mm:ss` where a time of day is kept);\n"
        "yes/no columns hold 1 or 0; money and percentages are numbers. No foreign keys are declared.\n")
                      .arg(latestVersion())
                      .arg(tableDefs().size());
    for (const TableDef &t : tableDefs()) {
        out += QStringLiteral("\n## %1\n\nSince version %2.").arg(t.name).arg(t.since);
        if (!t.writers.isEmpty())
            out += QStringLiteral(" Written by: %1.").arg(t.writers);
        out += QStringLiteral("\n\n| Column | Definition |\n|---|---|\n");
        for (const QString &c : t.columns) {
            const qsizetype blank = c.indexOf(QLatin1Char(' '));
            const QString name = c.left(blank);
            QString definition = blank < 0 ? QString() : c.mid(blank + 1);
            if (const int width = textWidth(t.name, name))
                definition += QStringLiteral(", up to %1 characters").arg(width);
            out += QStringLiteral("| `%1` | %2 |\n").arg(name, definition);
        }
        for (const QString &c : t.constraints)
            out += QStringLiteral("\nKey: `%1`\n").arg(c);
        for (const QString &ix : t.indexes)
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
    }
    return out;
}

} // namespace schema
} // namespace db
