#include "inventory/core/Items.h"
#include "db/ColumnValues.h"
#include "db/Database.h"
#include "platform/core/Clock.h"
#include "platform/core/Format.h"


namespace Items {

namespace {

// The text a list cell shows for a stored value: numbers as plain decimals, nothing for null.
QString cellText(const QVariant &v)
{
    if (v.isNull())
        return {};
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return plainNumber(v.toDouble());
    default: {
        QString s = v.toString();
        // A tab would push the rest of the row into the wrong columns.
        if (s.contains(QLatin1Char('\t')))
            s.replace(QLatin1Char('\t'), QLatin1Char(' '));
        if (s.contains(QLatin1Char('\n')) || s.contains(QLatin1Char('\r'))) {
            s.replace(QLatin1Char('\r'), QLatin1Char(' '));
            s.replace(QLatin1Char('\n'), QLatin1Char(' '));
        }
        return s;
    }
    }
}

// Money shows exactly as stored (NUMERIC may hold 12.5 as a binary double).
QString amountText(const QVariant &v)
{
    if (v.isNull())
        return {};
    return Money::fromVariant(v).toPlainText();
}

const char *kListColumnsSql =
    "ID, Name, Description, Inactive, Category, Vendor, VendorPartNumber, FactoryCost, LandedCost, "
    "LandedCostPrev, FOBPrice, WarehousePrice, Weight, Cubes, ReorderPoint";

} // namespace

qint32 save(const ItemFields &f, const std::function<void(qint32)> &beforeCommit)
{
    db::ColumnValues v;
    v.set(QStringLiteral("Name"), f.name);
    v.set(QStringLiteral("Category"), f.category);
    v.set(QStringLiteral("Vendor"), f.vendor);
    v.set(QStringLiteral("Inactive"), f.inactive ? 1 : 0);
    v.set(QStringLiteral("BinLocation"), f.binLocation);
    v.set(QStringLiteral("EnteredBy"), f.enteredBy);
    auto setMoney = [&](const char *column, const std::optional<Money> &m) {
        if (m)
            v.set(QLatin1String(column), m->toVariant());
    };
    v.setIfGiven(QStringLiteral("VendorPartNumber"), f.vendorPartNumber);
    v.setIfGiven(QStringLiteral("Image"), f.image);
    v.setIfGiven(QStringLiteral("Description"), f.description);
    setMoney("FactoryCost", f.factoryCost);
    setMoney("LandedCost", f.landedCost);
    setMoney("LandedCostPrev", f.landedCostPrev);
    setMoney("FOBPrice", f.fobPrice);
    setMoney("WarehousePrice", f.warehousePrice);
    v.setIfGiven(QStringLiteral("Weight"), f.weight);
    v.setIfGiven(QStringLiteral("Cubes"), f.cubes);
    v.setIfGiven(QStringLiteral("ReorderPoint"), f.reorderPoint);
    v.setIfGiven(QStringLiteral("Height"), f.height);
    v.setIfGiven(QStringLiteral("Width"), f.width);
    v.setIfGiven(QStringLiteral("Depth"), f.depth);

    db::Transaction tx;
    qint32 id = f.id;
    const bool exists = id > 0 && db::scalar(QStringLiteral("SELECT 1 FROM Item WHERE ID = ?"), {id}).isValid();
    if (exists) {
        v.update(QStringLiteral("Item"), QStringLiteral("ID"), id);
    } else {
        v.set(QStringLiteral("DateEntered"), isoDate(Clock::today()));
        id = qint32(v.insert(QStringLiteral("Item")));
    }
    // The thumbnail belongs to the picture written with it.
    if (f.imageBlob)
        db::exec(QStringLiteral("UPDATE Item SET ImageBlob = ? WHERE ID = ?"), {*f.imageBlob, id});
    if (beforeCommit)
        beforeCommit(id);
    tx.commit();
    return id;
}

QSqlRecord find(qint32 id)
{
    return db::firstRow(QStringLiteral("SELECT * FROM Item WHERE ID = ?"), {id});
}

bool nameExists(const QString &name, qint32 exceptId)
{
    return db::scalar(db::limitOne(QStringLiteral("SELECT 1 FROM Item WHERE Name = ? AND ID <> ?")), {name, exceptId})
        .isValid();
}

bool isUsed(qint32 id)
{
    return db::scalar(db::limitOne(QStringLiteral("SELECT Item FROM OrderItems WHERE Item = ?")), {id}).isValid()
        || db::scalar(db::limitOne(QStringLiteral("SELECT Item FROM ItemLocation WHERE Item = ?")), {id}).isValid();
}

void remove(qint32 id)
{
    db::exec(QStringLiteral("DELETE FROM Item WHERE ID = ?"), {id});
}

ListRows list(ListMode mode, const QString &vendor)
{
    const QString select = QStringLiteral("SELECT %1 FROM Item").arg(QLatin1String(kListColumnsSql));
    QSqlQuery q;
    switch (mode) {
    case ListMode::Vendor:
        q = db::exec(select + QStringLiteral(" WHERE Vendor = ? AND Inactive <> 1 ORDER BY Name"), {vendor});
        break;
    case ListMode::All:
        q = db::exec(select);
        break;
    case ListMode::Active:
        q = db::exec(select + QStringLiteral(" WHERE Inactive <> 1 ORDER BY Name"));
        break;
    }
    ListRows out;
    const QString tab(QLatin1Char('\t'));
    QString line;
    while (q.next()) {
        const bool inactive = !q.value(3).isNull() && q.value(3).toInt() == 1;
        line.clear();
        line += cellText(q.value(0));
        line += tab + cellText(q.value(1));
        line += tab + cellText(q.value(2));
        line += tab + (inactive ? QStringLiteral("Inactive") : QStringLiteral("Active"));
        line += tab + cellText(q.value(4));
        line += tab + cellText(q.value(5));
        line += tab + cellText(q.value(6));
        for (int c = 7; c <= 11; ++c)
            line += tab + amountText(q.value(c));
        line += tab + cellText(q.value(12));
        line += tab + cellText(q.value(13));
        line += tab + cellText(q.value(14));
        if (inactive)
            out.inactiveRows.push_back(int(out.rows.size()));
        out.rows << line;
    }
    return out;
}

std::vector<StockRow> stockRows(qint32 id)
{
    std::vector<StockRow> out;
    QSqlQuery q = db::exec(QStringLiteral("SELECT Location, Quantity, SpokenFor, OnOrder FROM ItemLocation WHERE Item = ?"),
                           {id});
    while (q.next())
        out.push_back({q.value(0).toString(), q.value(1), q.value(2), q.value(3)});
    return out;
}

} // namespace Items
