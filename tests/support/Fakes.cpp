#include "Fakes.h"

namespace fx {

void FakeOrderEntry::OpenOrder(qint32 orderId)
{
    calls << QStringLiteral("OpenOrder(%1)").arg(orderId);
    openedOrders << orderId;
}

void FakeOrderEntry::BindItems()
{
    calls << QStringLiteral("BindItems()");
}

void FakeOrderEntry::setItemText(const QString &name)
{
    calls << QStringLiteral("setItemText(%1)").arg(name);
    itemText = name;
}

void FakePurchaseOrderEntry::OpenPurchaseOrder(qint32 po)
{
    calls << QStringLiteral("OpenPurchaseOrder(%1)").arg(po);
    openedPurchaseOrders << po;
}

void FakePurchaseOrderEntry::BindItems()
{
    calls << QStringLiteral("BindItems()");
}

void FakePurchaseOrderEntry::setItemText(const QString &name)
{
    calls << QStringLiteral("setItemText(%1)").arg(name);
    itemText = name;
}

void FakeReports::PrintItemSalesOrders(qint32 itemId, const QString &itemName)
{
    calls << QStringLiteral("PrintItemSalesOrders(%1, %2)").arg(itemId).arg(itemName);
    itemSalesOrders << qMakePair(itemId, itemName);
}

FakeNeighbours::FakeNeighbours()
{
    Neighbours::setOrderEntry([this]() -> IOrderEntry * {
        ++orderEntryOpened;
        orderEntryOpen = true;
        return &orderEntry;
    });
    Neighbours::setPurchaseOrderEntry([this]() -> IPurchaseOrderEntry * {
        ++purchaseOrderEntryOpened;
        purchaseOrderEntryOpen = true;
        return &purchaseOrderEntry;
    });
    Neighbours::setReports([this]() -> IReports * { return &reports; });
    Neighbours::openOrderEntryIfOpen = [this]() -> IOrderEntry * { return orderEntryOpen ? &orderEntry : nullptr; };
    Neighbours::openPurchaseOrderEntryIfOpen = [this]() -> IPurchaseOrderEntry * {
        return purchaseOrderEntryOpen ? &purchaseOrderEntry : nullptr;
    };
}

FakeNeighbours::~FakeNeighbours()
{
    Neighbours::setOrderEntry({});
    Neighbours::setPurchaseOrderEntry({});
    Neighbours::setReports({});
    Neighbours::openOrderEntryIfOpen = {};
    Neighbours::openPurchaseOrderEntryIfOpen = {};
}

} // namespace fx
