#include "orders/core/Requisitions.h"

#include "db/Database.h"

namespace Requisitions {

namespace {
QString textOf(const QSqlRecord &r, const char *column)
{
    return r.value(QLatin1String(column)).toString();
}
// A number column as the line boxes take it: a null one (0 on the server, nothing on the file
// when read as text) is an empty box on both engines.
QString numberTextOf(const QVariant &v)
{
    return v.isNull() ? QString() : v.toString();
}
} // namespace

std::optional<Requisition> find(qint32 id)
{
    const QSqlRecord h = db::firstRow(QStringLiteral("SELECT * FROM OrderReqs WHERE ID = ?"), {id});
    if (h.isEmpty())
        return std::nullopt;
    Requisition r;
    r.id = id;
    r.customer = textOf(h, "Customer");
    r.orderNumber = textOf(h, "OrderNumber");
    r.salesType = textOf(h, "SalesType");
    r.reqDelDate = textOf(h, "ReqDelDate");
    r.terms = textOf(h, "Terms");
    r.memo = textOf(h, "Memo");
    r.shipTo = db::readAddress(h, db::AddressColumns::prefixed(QStringLiteral("ShipTo"), QStringLiteral("ShipTo")));
    r.billTo = db::readAddress(h, db::AddressColumns::prefixed(QStringLiteral("BillTo"), QStringLiteral("BillTo")));
    r.shipToContact = textOf(h, "ShipToContact");
    r.billToContact = textOf(h, "BillToContact");
    const QVariant rep = h.value(QStringLiteral("SalesRep"));
    if (!rep.isNull() && !rep.toString().isEmpty())
        r.salesRep = qint32(rep.toLongLong());
    for (const QSqlRecord &l : db::rows(QStringLiteral("SELECT ItemName, PriceEach, Quantity FROM OrderReqItems "
                                                       "WHERE ReqID = ? ORDER BY ItemNumber"),
             {id}))
        r.lines.push_back({l.value(0).toString(), numberTextOf(l.value(1)), numberTextOf(l.value(2))});
    return r;
}

} // namespace Requisitions
