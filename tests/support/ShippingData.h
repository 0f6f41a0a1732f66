#pragma once
// Test support: a small order ready to ship (customer, locations, items, terms, stock) and
// readers of what a shipment save leaves behind.

#include <QDate>
#include <QString>
#include <QVariant>

namespace shipping {

// The order's own row, as addOrder writes it; its lines come with addLine.
struct OrderRow {
    QString customer = QStringLiteral("Acme");
    QString reference = QStringLiteral("PO-7");
    QString location = QStringLiteral("A");
    QString terms = QStringLiteral("Net 30");
    QString status = QStringLiteral("Open");
    QDate orderDate = QDate(2026, 12, 1);
    double freight = 0, misc = 0, discount = 0, tax = 0;
    QString memo;
    qint64 id = 0; // 0: the database gives the number
};

// Customers Acme (active), Zed's (active, an apostrophe) and Gone (inactive); locations A
// and B; terms "Net 30" (30/10/2) and "Net 10" (10/0/0); items Chair and Desk with stock
// 100 at A and B.
void addBasics();
qint64 itemId(const QString &name);
qint64 addOrder(const OrderRow &row = {});
// A line: item by name, ordered quantity, unit price; cost 1, cubes 2, weight 3 each.
void addLine(qint64 order, int lineNumber, const QString &item, int quantity, double price, int shipped = 0);
void addDownPayment(
    qint64 order, double amount, const QString &method = QStringLiteral("Check"), const QString &checkNo = QStringLiteral("101"));
void addScanRow(qint64 order, const QString &customer, const QVariant &shipDate, const QVariant &line, const QVariant &qty);

QVariant value(const QString &sql, const QVariantList &binds = {});
qint64 count(const QString &table, const QString &where = QStringLiteral("1 = 1"), const QVariantList &binds = {});
qint64 quantity(const QString &item, const QString &location);
qint64 spokenFor(const QString &item, const QString &location);
qint64 shipped(qint64 order, int line);

// The open database as the upgrade of an older build left it: before step 11 (no layers, and
// nothing refuses a line without its price or a write of an older build), and before step 10
// as well for `step` 9 (no line stores a price). Opening it again upgrades it.
void billedAsBeforeStep(int step);

} // namespace shipping
