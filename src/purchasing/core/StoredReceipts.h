#pragma once
// The receipts stored with purchase orders, one entry per receipt however many lines it took in.

#include <QDate>
#include <QList>

namespace StoredReceipts {

struct Receipt {
    qint32 po = 0;
    QDate date;     // the receipt's day
    int number = 0; // its number of that day
};

// Ordered by purchase order, day and number of the day.
QList<Receipt> all();

} // namespace StoredReceipts
