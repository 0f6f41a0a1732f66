#pragma once
// Purchase order entry's small shared pieces: status texts, line cells and box readers.

#include "platform/FormKit.h"
#include "platform/Grid.h"
#include "platform/MessageBox.h"
#include "platform/MoneyEdit.h"
#include "platform/Ui.h"
#include "platform/core/Clock.h"
#include "platform/core/Format.h"
#include "platform/core/NumberText.h"
#include "platform/TypeAhead.h"
#include "platform/core/AppState.h"
#include "purchasing/core/ContainerOrder.h"
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include "purchasing/core/PurchaseOrderLines.h"
#include "purchasing/core/PurchaseOrders.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>

namespace PurchaseOrderEntryKit {

inline const QString kOpen = QString::fromLatin1(PurchaseOrders::kOpen);
inline const QString kClosed = QString::fromLatin1(PurchaseOrders::kClosed);
inline const QString kVoid = QString::fromLatin1(PurchaseOrders::kVoid);
// The line grid: only "Received" takes typing; the item number stays hidden.
inline const QList<GridColumn> &lineColumns()
{
    static const QList<GridColumn> columns = {
        {.caption = QStringLiteral("#")},
        {.caption = QStringLiteral("Item")},
        {.caption = QStringLiteral("Part No.")},
        {.caption = QStringLiteral("Qty")},
        {.caption = QStringLiteral("Received"), .editable = true},
        {.caption = QStringLiteral("Price Each"), .format = QStringLiteral("$#,###.##")},
        {.caption = QStringLiteral("Price Ext."), .format = QStringLiteral("$#,###.##")},
        {.caption = QStringLiteral("Cubes Each")},
        {.caption = QStringLiteral("Cubes Ext.")},
        {.caption = QStringLiteral("Weight Each")},
        {.caption = QStringLiteral("Weight Ext.")},
        {.caption = QStringLiteral("ID"), .hidden = true},
    };
    return columns;
}

inline void setWhite(QWidget *w)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Base, QColor(255, 255, 255));
    w->setPalette(p);
}

inline constexpr int kMemoMax = 200;

// A stored text longer than the box takes (written by another program) is shown whole, so an
// unchanged save does not cut it; the box takes no more than that.
inline void showStored(QLineEdit *box, const QString &text, int limit)
{
    box->setMaxLength(std::max(limit, int(text.size())));
    box->setText(text);
}

// Chooses the entry of that text without raising change events; a text the list lacks is added.
inline void chooseQuietly(QComboBox *box, const QString &text)
{
    const QSignalBlocker block(box);
    if (text.isEmpty())
        box->setCurrentIndex(-1);
    else
        chooseStoredEntry(box, text);
}

inline QStringList cells(const PurchaseOrderLine &l)
{
    return {QString::number(l.number), l.itemName, l.vendorPartNumber, QString::number(l.quantity), QString::number(l.received),
        l.priceEach.toPlainText(), l.priceExt().toPlainText(), plainNumber(l.cubesEach), plainNumber(l.cubesExt()),
        plainNumber(l.weightEach), plainNumber(l.weightExt()), QString::number(l.itemId)};
}

} // namespace PurchaseOrderEntryKit
