#pragma once
// The receivables and sales analyses: each statement returns its layout's fields in order,
// under the fields' names, with every chosen value bound. A range includes both days, also
// for stored values that carry a time of day.

#include <QDate>
#include <QList>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <optional>

namespace SalesReportQueries {

// Refills the statement work tables (over all customers) and returns the statement rows,
// of one customer when `customer` is given. Run it inside the caller's transaction.
QSqlQuery statement(const std::optional<QString> &customer, const QDate &begin, const QDate &end);
// Every invoice dated up to the day with what was paid on it up to the day.
QSqlQuery openInvoices(const QDate &day);
// Invoices dated in the range; with `detail` one row per line the invoice's shipment shipped.
QSqlQuery salesByCustomer(const std::optional<QString> &customer, const std::optional<QString> &location, const QDate &begin,
    const QDate &end, bool detail);
// The same statement and its values, for a long read through db::RowReader.
struct Statement {
    QString sql;
    QVariantList binds;
};
Statement salesByCustomerStatement(const std::optional<QString> &customer, const std::optional<QString> &location,
    const QDate &begin, const QDate &end, bool detail);
QSqlQuery salesByCustomerLocation(const std::optional<QString> &customer, const QDate &begin, const QDate &end);
// Rep 0: every invoice. Cash basis: invoices of any date paid (not 0 in cents) in the range.
// After the layout's 14 fields the rep's number (RepID), which tells apart reps of one name.
QSqlQuery salesByRep(qint32 rep, const QDate &begin, const QDate &end, bool cash);
QSqlQuery salesByItem(
    const std::optional<qint32> &item, const std::optional<QString> &location, const QDate &begin, const QDate &end);
QSqlQuery salesOrderSummary(bool openOnly, const QDate &begin, const QDate &end, bool detail);

// Quantities shipped per item and month: the months present, ascending, and per item (by
// name) its quantity in each of them.
struct ItemMonths {
    QStringList months; // "2024-03"
    struct Row {
        qint32 id = 0;
        QString name;
        QList<qint64> quantities; // one per month
    };
    QList<Row> rows;
};
ItemMonths itemMonths(const QList<qint32> &items, const QString &location, const QDate &begin, const QDate &end);

// The choices of the windows.
QStringList customerNames();
struct Named {
    qint32 id = 0;
    QString name;
};
QList<Named> items();
QList<Named> salesReps(); // inactive too

} // namespace SalesReportQueries
