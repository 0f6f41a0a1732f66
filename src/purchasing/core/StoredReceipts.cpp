#include "purchasing/core/StoredReceipts.h"
#include "db/Database.h"

#include <QSqlQuery>

namespace StoredReceipts {

QList<Receipt> all()
{
    // A day written with a time of day is still one receipt of that day.
    QSqlQuery q = db::exec(QStringLiteral("SELECT DISTINCT PO, %1 AS Day, PODateCount FROM PurchaseOrderReceiptHistory "
                                          "ORDER BY PO, Day, PODateCount")
                               .arg(db::dayText(QStringLiteral("ReceiptDate"))));
    QList<Receipt> list;
    while (q.next())
        list.push_back({q.value(0).toInt(), QDate::fromString(q.value(1).toString(), Qt::ISODate), q.value(2).toInt()});
    return list;
}

} // namespace StoredReceipts
