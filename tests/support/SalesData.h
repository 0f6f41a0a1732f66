#pragma once
// Test support: small sales orders, shipments, invoices and payments written straight
// into the tables, for the rules that read them.

#include <QDate>
#include <QString>
#include <QVariant>

namespace sales {

qint64 addItem(const QString &name, double factoryCost = 0, double landedCost = 0);
qint64 addOrder(const QVariant &total, const QString &status = QStringLiteral("Open"),
    const QString &location = QStringLiteral("Main"), const QString &salesType = QStringLiteral("Regular"),
    const QDate &orderDate = QDate(2026, 12, 1));
void addLine(qint64 order, int itemNumber, double quantity, qint64 item = 0, int shipped = 0, const QString &itemName = QString());
qint64 addShipment(qint64 order);
// As the shipment save writes it: the order line's item and name unless given, billed at its price and cost.
void addShipmentLine(qint64 shipment, qint64 order, int orderLine, int qty, qint64 item = 0, const QString &itemName = QString());
qint64 addInvoice(qint64 order, qint64 shipment = 0);
// Amount and Adjustment as given (an invalid QVariant stores an empty value).
void addPayment(qint64 invoice, const QVariant &amount, const QVariant &adjustment = 0);
QString statusOf(qint64 order);

} // namespace sales
