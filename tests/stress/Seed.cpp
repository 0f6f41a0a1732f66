// The engine the processes share and the data every run starts from.
#include "Stress.h"
#include "StressDocuments.h"

#include "db/Database.h"
#include "inventory/core/StockLedger.h"

namespace stress {

void openDatabase(const QString &target)
{
    // SQLite: the target is the file. Another engine takes its connection text here.
    db::open(target);
}

QString engineCheck()
{
    const QString result = db::scalar(QStringLiteral("PRAGMA integrity_check")).toString();
    return result == QLatin1String("ok") ? QString() : QStringLiteral("integrity check: ") + result;
}

void seed()
{
    db::Transaction tx;
    for (const QString &l : kLocations)
        db::exec(QStringLiteral("INSERT INTO Location (Name) VALUES (?)"), {l});
    db::exec(QStringLiteral("INSERT INTO Term (Name, DueDays, DiscountDays, Discount) VALUES ('Net 30', 30, 10, 2)"));
    db::exec(QStringLiteral("INSERT INTO PaymentType (PaymentType) VALUES ('Cash')"));
    db::exec(QStringLiteral("INSERT INTO Vendor (Name) VALUES ('Vend')"));
    for (const QString &c : kCustomers)
        db::exec(QStringLiteral("INSERT INTO Customer (Name, Terms, Inactive) VALUES (?, 'Net 30', 0)"), {c});
    for (int i = 1; i <= kItems; ++i) {
        const qint32 id = qint32(db::lastInsertId(
            db::exec(QStringLiteral("INSERT INTO Item (Name, Description, WarehousePrice, FOBPrice, LandedCost, FactoryCost, "
                                    "Cubes, Weight, Vendor, Category, Inactive) VALUES (?, ?, ?, ?, 5, 3, 1, 2, 'Vend', 'Stock', 0)"),
                {QStringLiteral("Item %1").arg(i), QStringLiteral("Item %1").arg(i), 10 + i, 8 + i})));
        for (const QString &l : kLocations)
            StockLedger::post(id, l, StockFigure::Quantity, 100000, QStringLiteral("Stress seed"));
    }
    tx.commit();

    Worker w{QRandomGenerator(7)};
    for (int i = 0; i < 16; ++i)
        saveNewOrder(w, false);
    for (int i = 0; i < 6; ++i)
        saveNewPurchaseOrder(w);
}

} // namespace stress
