#include "customers/core/Customers.h"
#include "db/ChangeNumbers.h"
#include "db/UniqueNames.h"
#include "db/ColumnValues.h"
#include "db/Database.h"
#include "db/RowLocks.h"
#include "db/Schema.h"
#include "platform/core/Clock.h"
#include "platform/core/Format.h"
#include "platform/core/StoredRecord.h"

#include <QSqlRecord>

namespace Customers {

namespace {

// Where the customer keeps each block and its contact.
struct BlockColumns {
    db::AddressColumns address;
    QString contact;
};
const BlockColumns &mainColumns()
{
    static const BlockColumns c{db::AddressColumns::plain(), QStringLiteral("Contact")};
    return c;
}
const BlockColumns &billColumns()
{
    static const BlockColumns c{
        db::AddressColumns::prefixed(QStringLiteral("BillTo"), QStringLiteral("Bill")), QStringLiteral("BillContact")};
    return c;
}
const BlockColumns &shipColumns()
{
    static const BlockColumns c{
        db::AddressColumns::prefixed(QStringLiteral("ShipTo"), QStringLiteral("Ship")), QStringLiteral("ShipContact")};
    return c;
}

QString text(const QSqlRecord &r, const char *column)
{
    const QVariant v = r.value(QLatin1String(column));
    return v.isNull() ? QString() : v.toString();
}

std::optional<double> number(const QSqlRecord &r, const char *column)
{
    const QVariant v = r.value(QLatin1String(column));
    if (v.isNull() || v.toString().trimmed().isEmpty())
        return std::nullopt;
    bool ok = false;
    const double d = v.toDouble(&ok);
    return ok ? std::optional<double>(d) : std::optional<double>(leadingNumber(v.toString()));
}

Block readBlock(const QSqlRecord &r, const BlockColumns &c)
{
    return {db::readAddress(r, c.address), r.value(c.contact).toString()};
}

// The address lines, zip, contact, phone and fax of a block, each only when not empty.
void writeLines(db::ColumnValues &v, const BlockColumns &c, const Block &from)
{
    db::AddressColumns lines = c.address.withoutName();
    lines.state.clear();
    db::writeAddress(v, from.address, lines, db::AddressWrite::NonEmpty);
    v.setIfNotEmpty(c.contact, from.contact);
}

void writeOtherBlock(
    db::ColumnValues &v, const BlockColumns &c, const CustomerInput &in, const Block &own, bool sameAsMain, const QString &name)
{
    if (sameAsMain) {
        v.set(c.address.name, name);
        writeLines(v, c, in.main);
        v.set(c.address.state, in.main.address.state);
        return;
    }
    v.setIfNotEmpty(c.address.name, db::uniquenames::asSaved(own.address.name));
    writeLines(v, c, own);
    v.setIfNotEmpty(c.address.state, own.address.state);
}

} // namespace

QStringList names()
{
    return db::column(QStringLiteral("SELECT Name FROM Customer ORDER BY Name"));
}

QStringList activeNames()
{
    return db::column(QStringLiteral("SELECT Name FROM Customer WHERE Inactive IS NULL OR Inactive <> 1 ORDER BY Name"));
}

namespace {
const QString &customerSelect()
{
    static const QString sql = QStringLiteral("SELECT c.*, u.Name AS repName FROM Customer c LEFT JOIN %1 u ON c.SalesRep = u.ID")
                                   .arg(db::ident(QStringLiteral("User")));
    return sql;
}

std::optional<Customer> readCustomer(const QSqlRecord &r)
{
    if (r.isEmpty())
        return std::nullopt;
    Customer c;
    c.id = r.value(QStringLiteral("ID")).toInt();
    c.main = readBlock(r, mainColumns());
    c.name = c.main.address.name;
    c.bill = readBlock(r, billColumns());
    c.ship = readBlock(r, shipColumns());
    c.taxId = text(r, "TaxID");
    c.taxRate = number(r, "TaxRate");
    c.discounts = number(r, "Discounts");
    c.terms = text(r, "Terms");
    c.zone = text(r, "Zone");
    const QVariant rep = r.value(QStringLiteral("SalesRep"));
    if (!rep.isNull() && !rep.toString().isEmpty())
        c.salesRep = rep.toInt();
    c.repName = text(r, "repName");
    c.inactive = r.value(QStringLiteral("Inactive")).toInt() == 1;
    c.retainItemPrice = r.value(QStringLiteral("RetainItemPrice")).toInt() != 0;
    return c;
}

// The customer of that number, as find() reads one.
std::optional<Customer> stored(qint32 id)
{
    return readCustomer(db::firstRow(customerSelect() + QStringLiteral(" WHERE c.ID = ?"), {id}));
}
} // namespace

std::optional<Customer> find(const QString &name)
{
    return readCustomer(db::uniquenames::findRow(db::uniquenames::Kind::Customer, name, customerSelect(), QStringLiteral("c")));
}

bool exists(const QString &name)
{
    return db::uniquenames::find(db::uniquenames::Kind::Customer, name).isValid();
}

qint32 save(const CustomerInput &in, const std::optional<Customer> &loaded)
{
    const QString name = db::uniquenames::asSaved(in.name);
    db::Transaction tx;
    // The rep's name is shown beside the number the save keeps: a user renamed is no change.
    // No rep is stored as 0 and read from older data as empty: the same to the window.
    auto comparable = [](std::optional<Customer> c) {
        if (c) {
            c->repName.clear();
            if (c->salesRep == 0)
                c->salesRep.reset();
        }
        return c;
    };
    const std::optional<Customer> found = storedAsLoaded(
        {db::uniquenames::Kind::Customer, QStringLiteral("Customer"), QStringLiteral("Name"), in.name, QStringLiteral("ID"),
            loaded ? QVariant(loaded->id) : QVariant()},
        [&] { return loaded ? stored(loaded->id) : find(name); }, loaded, QStringLiteral("customer"),
        QLatin1String(kChangedTitle),
        [&](const std::optional<Customer> &a, const std::optional<Customer> &b) { return comparable(a) == comparable(b); });

    db::ColumnValues v;
    writeLines(v, mainColumns(), in.main);
    v.setIfNotEmpty(QStringLiteral("TaxID"), in.taxId);
    v.setIfGiven(QStringLiteral("TaxRate"), in.taxRate);
    v.setIfGiven(QStringLiteral("Discounts"), in.discounts);
    v.set(QStringLiteral("State"), in.main.address.state);
    v.set(QStringLiteral("Terms"), in.terms);
    v.set(QStringLiteral("Zone"), in.zone);
    v.set(QStringLiteral("SalesRep"), in.salesRep);
    v.set(QStringLiteral("Inactive"), in.inactive ? 1 : 0);
    v.set(QStringLiteral("EnteredBy"), in.enteredBy);
    v.set(QStringLiteral("RetainItemPrice"), in.retainItemPrice ? -1 : 0);
    writeOtherBlock(v, billColumns(), in, in.bill, in.billSameAsMain, name);
    writeOtherBlock(v, shipColumns(), in, in.ship, in.shipSameAsMain, name);

    qint32 id = 0;
    if (found) {
        id = found->id;
        v.update(QStringLiteral("Customer"), QStringLiteral("ID"), id);
    } else {
        v.set(QStringLiteral("Name"), name);
        v.set(QStringLiteral("DateEntered"), isoDateTime(Clock::now()));
        try {
            id = qint32(v.insert(QStringLiteral("Customer")));
        } catch (const db::Error &e) {
            // Added at another workstation meanwhile.
            if (db::isDuplicateKey(e))
                throw nameStored(QStringLiteral("customer"));
            throw;
        }
    }
    tx.commit();
    return id;
}

std::optional<Refusal> checkRename(const QString &oldName, const QString &newName)
{
    const QString name = db::uniquenames::asSaved(newName);
    const QString invalid = QStringLiteral("Invalid Input");
    if (name.isEmpty())
        return Refusal(QStringLiteral("New Name is a required field."), QStringLiteral("Required Field"));
    if (name.contains(QLatin1Char('\'')))
        return Refusal(QStringLiteral("You cannot use apostrophe in customer names"), invalid);
    const int width = db::textWidth(QStringLiteral("Customer"), QStringLiteral("Name"));
    if (width > 0 && name.size() > width)
        return Refusal(QStringLiteral("Customer names can be at most %1 characters.").arg(width), invalid);
    if (!exists(oldName))
        return Refusal(QStringLiteral("There is no customer with this name."), QStringLiteral("Customer Not Found"));
    return std::nullopt;
}

namespace {
void renameOnce(const QString &oldName, const QString &newName)
{
    const QString name = db::uniquenames::asSaved(newName);
    const Refusal notFound(QStringLiteral("There is no customer with this name."), QStringLiteral("Customer Not Found"));
    db::Transaction tx;
    // The customer the old name finds, and its row for this rename alone: the saves that store
    // rows under the name hold it (HeldNames), so the rename waits for those under way and later
    // ones for the rename, and a rename of it at another workstation is over before this one
    // reads its name again.
    const QVariant id = db::uniquenames::find(db::uniquenames::Kind::Customer, oldName);
    if (!id.isValid())
        throw notFound;
    db::lockDocument(QStringLiteral("Customer"), QStringLiteral("ID"), id);
    if (db::uniquenames::find(db::uniquenames::Kind::Customer, oldName) != id)
        throw notFound;
    if (auto refusal = checkRename(oldName, newName))
        throw *refusal;
    const Refusal taken{QLatin1String(kNameTaken), QLatin1String(kNameTakenTitle)};
    // Taken by another customer, or by this one in another letter case or with other blanks.
    if (exists(name))
        throw taken;
    // Its rows hold the name as it is stored.
    const QString from = db::scalar(QStringLiteral("SELECT Name FROM Customer WHERE ID = ?"), {id}).toString();
    // Then its documents, by their numbers, as a save and the maintenance batches lock them.
    db::lockRowsUnder(QStringLiteral("Orders"), QStringLiteral("ID"), QStringLiteral("Customer"), from);
    db::lockRowsUnder(QStringLiteral("Shipment"), QStringLiteral("ID"), QStringLiteral("Customer"), from);
    try {
        // The customer first: its unique name index refuses a name taken meanwhile before
        // anything moves.
        db::exec(QStringLiteral("UPDATE Customer SET Name = ? WHERE ID = ?"), {name, id});
    } catch (const db::Error &e) {
        // Another customer took the name at another workstation meanwhile.
        if (db::isDuplicateKey(e))
            throw taken;
        throw;
    }
    // The customer is what the order and shipment windows show and write: the documents renamed
    // take a change number as they move, so that their open windows refuse instead of writing it back.
    const qint64 change = db::nextChangeNumber();
    db::uniquenames::carryAlong(db::uniquenames::Kind::Customer, from, name,
        {{QStringLiteral("Orders"), {QStringLiteral("ChangeNumber"), QStringLiteral("EditNumber")}, change},
            {QStringLiteral("Shipment"), {QStringLiteral("ChangeNumber")}, change}});
    tx.commit();
}
} // namespace

void rename(const QString &oldName, const QString &newName)
{
    db::retryOnce([&] { renameOnce(oldName, newName); });
}

} // namespace Customers
