// A name the windows find a record by is stored once: the same new user, term, location, item,
// customer, vendor, kit or list entry (or the first setup) added at two workstations at once is
// stored once and the second add refused in words. Names stored more than once before they were made unique are
// kept, reported by Database Maintenance, and cannot be added again; a user made inactive under
// one of its rows logs in under none. Names stored with blanks around them are stored without
// them by the upgrade where that leaves them unique, the rows that hold them carried along.
#include "ChildProcess.h"
#include "Fixture.h"

#include "admin/core/Locations.h"
#include "admin/core/ReferenceLists.h"
#include "admin/core/Terms.h"
#include "admin/core/Users.h"
#include "customers/core/Customers.h"
#include "customers/core/RetainedPrices.h"
#include "db/Database.h"
#include "db/Schema.h"
#include "db/UniqueNames.h"
#include "inventory/core/Items.h"
#include "inventory/core/Kits.h"
#include "platform/core/Money.h"
#include "platform/core/Passwords.h"
#include "platform/core/Refusal.h"
#include "platform/core/StoredRecord.h"
#include "purchasing/core/Vendors.h"
#include "shell/MDI.h"
#include "shell/core/Company.h"
#include "shell/core/MainMod.h"
#include "shell/frmDBMaint.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QJsonObject>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QThread>
#include <cstdio>
#include <exception>
#include <functional>
#include <iostream>
#include <memory>

namespace {

const char *kConnectVar = "VARNOCK_UNIQUENAMES_DB";
qint64 count(const QString &sql, const QVariantList &binds = {})
{
    return db::scalar(sql, binds).toLongLong();
}

// Workstation n's add of the new record of the kind, as its window saves it (nothing loaded:
// the name was new when the window showed it). False: a list that had the name already. A price
// is the customer `customer`'s.
bool add(const QString &kind, int n, const QString &customer = QStringLiteral("Newco"))
{
    if (kind == QLatin1String("user")) {
        Users::Save s;
        s.address.name = QStringLiteral("NEW1");
        s.address.state = QStringLiteral("CA");
        s.type = QStringLiteral("User");
        s.username = QStringLiteral("new1");
        s.email = QStringLiteral("by%1@firm").arg(n);
        s.webPermission = QStringLiteral("None");
        Users::save(s, std::nullopt);
    } else if (kind == QLatin1String("term")) {
        Terms::save({QStringLiteral("Net 45"), QStringLiteral("By %1").arg(n), 45, 0, 0}, std::nullopt);
    } else if (kind == QLatin1String("location")) {
        Locations::LocationRecord l;
        l.address.name = QStringLiteral("Yard");
        l.Description = QStringLiteral("By %1").arg(n);
        Locations::save(l, std::nullopt);
    } else if (kind == QLatin1String("item")) {
        Items::ItemFields f;
        f.name = QStringLiteral("Gadget");
        f.category = QStringLiteral("By %1").arg(n);
        Items::save(f, std::nullopt);
    } else if (kind == QLatin1String("customer")) {
        Customers::CustomerInput c;
        c.name = QStringLiteral("Newco");
        c.taxId = QStringLiteral("By %1").arg(n);
        c.billSameAsMain = c.shipSameAsMain = true;
        Customers::save(c, std::nullopt);
    } else if (kind == QLatin1String("vendor")) {
        Vendors::VendorRecord v;
        v.address.name = QStringLiteral("Newvend");
        v.Email = QStringLiteral("by%1@vend").arg(n);
        Vendors::save(v, std::nullopt);
    } else if (kind == QLatin1String("kit")) {
        Kits::save(QStringLiteral("Starter"), n == 2, {}, std::nullopt);
    } else if (kind == QLatin1String("price")) {
        // The order window's "set as the default price" for the customer and item.
        RetainedPrices::storePrice(customer, db::scalar(QStringLiteral("SELECT ID FROM Item WHERE Name = 'Gadget'")).toInt(),
            QStringLiteral("Regular"), Money::fromCents(100 * n));
    } else if (kind == QLatin1String("price list")) {
        // The customer's price list with the item added as a new row.
        RetainedPrices::save(customer, {},
            {{db::scalar(QStringLiteral("SELECT ID FROM Item WHERE Name = 'Gadget'")).toInt(), Money::fromCents(100 * n),
                std::nullopt}});
    } else if (kind == QLatin1String("setup")) {
        // The first setup of a database that has none: its one row.
        Company::CompanyTexts c;
        c.address.name = QStringLiteral("Firm");
        c.Email = QStringLiteral("by%1@firm").arg(n);
        c.KeyPressDelay = c.SalesOrderPrintQty = c.InvoicePrintQty = c.PackingSlipPrintQty = c.PickTicketPrintQty =
            QStringLiteral("1");
        Company::save(c, std::nullopt);
    } else {
        return ReferenceLists::add(ReferenceLists::List::Zone, QStringLiteral("North"));
    }
    return true;
}

// True once the server connection `backend` waits for a hold of a name (db::holdName); false as
// soon as `answered` is true (it went on), or after a far-off watchdog.
bool waitsAtAHold(qint64 backend, const std::function<bool()> &answered)
{
    const QDeadlineTimer deadline(60000);
    while (!deadline.hasExpired() && !answered())
        if (count(QStringLiteral("SELECT COUNT(*) FROM pg_locks WHERE NOT granted AND pid = ? AND locktype = 'advisory'"),
                {backend})
            > 0)
            return true;
    return false;
}

// Every row of the tables, each as its values in one line, sorted: what "nothing changed" compares.
// A user's permissions by what they grant (the server numbers each row it adds).
QStringList everyRow(const QStringList &tables)
{
    QStringList out;
    for (const QString &t : tables)
        for (const QSqlRecord &r :
            db::rows(QStringLiteral("SELECT %1 FROM %2")
                         .arg(t == QLatin1String("UserPermission") ? QStringLiteral("UserID, PermissionID") : QStringLiteral("*"),
                             db::ident(t)))) {
            QStringList values;
            for (int i = 0; i < r.count(); ++i)
                values << (r.isNull(i) ? QStringLiteral("NULL") : r.value(i).toString());
            out << t + QLatin1Char(':') + values.join(QLatin1Char('|'));
        }
    out.sort();
    return out;
}

// A kind of named record and its save as its window calls it: under `name`, with the record
// `loaded` names looked up first (empty: nothing loaded); `n` tells saves apart in what they
// write ("kit deleted": n > 0 deletes instead). The tables it writes, and its refusals' words.
struct KindSaves {
    QStringList tables;
    QString document;
    const char *title = nullptr;
    std::function<void(const QString &name, const QString &loaded, int n)> save;
};
KindSaves kindSaves(const QString &kind)
{
    if (kind == QLatin1String("term"))
        return {{QStringLiteral("Term")}, QStringLiteral("term"), Terms::kChangedTitle,
            [](const QString &name, const QString &loaded, int n) {
                Terms::save({name, QStringLiteral("By %1").arg(n), 30 + n, 0, 0}, Terms::find(loaded));
            }};
    if (kind == QLatin1String("location"))
        return {{QStringLiteral("Location")}, QStringLiteral("location"), Locations::kChangedTitle,
            [](const QString &name, const QString &loaded, int n) {
                Locations::LocationRecord l;
                l.address.name = name;
                l.Description = QStringLiteral("By %1").arg(n);
                Locations::save(l, Locations::find(loaded));
            }};
    if (kind == QLatin1String("vendor"))
        return {{QStringLiteral("Vendor")}, QStringLiteral("vendor"), Vendors::kChangedTitle,
            [](const QString &name, const QString &loaded, int n) {
                Vendors::VendorRecord v;
                v.address.name = name;
                v.Email = QStringLiteral("by%1@vend").arg(n);
                Vendors::save(v, Vendors::find(loaded));
            }};
    if (kind == QLatin1String("customer"))
        return {{QStringLiteral("Customer")}, QStringLiteral("customer"), Customers::kChangedTitle,
            [](const QString &name, const QString &loaded, int n) {
                Customers::CustomerInput c;
                c.name = name;
                c.taxId = QStringLiteral("By %1").arg(n);
                Customers::save(c, Customers::find(loaded));
            }};
    if (kind == QLatin1String("user"))
        return {{QStringLiteral("User"), QStringLiteral("UserPermission")}, QStringLiteral("user"), Users::kChangedTitle,
            [](const QString &name, const QString &loaded, int n) {
                Users::Save u;
                u.address.name = name;
                u.address.state = QStringLiteral("CA");
                u.type = n ? QStringLiteral("Sales Rep") : QStringLiteral("User");
                u.username = db::uniquenames::asSaved(name).toLower();
                u.email = QStringLiteral("by%1@firm").arg(n);
                u.webPermission = QStringLiteral("None");
                if (n)
                    u.permissionIds = {
                        db::scalar(db::limitOne(QStringLiteral("SELECT ID FROM Permission ORDER BY ID"))).toLongLong()};
                Users::save(u, Users::shown(loaded));
            }};
    const bool deleted = kind == QLatin1String("kit deleted");
    return {{QStringLiteral("Kit"), QStringLiteral("KitItems")}, QStringLiteral("kit"), Kits::kChangedTitle,
        [deleted](const QString &name, const QString &loaded, int n) {
            // The kits' one member, the item "Bolt", made by the first save.
            QVariant bolt = db::scalar(QStringLiteral("SELECT ID FROM Item WHERE Name = 'Bolt'"));
            if (!bolt.isValid())
                bolt = db::insert(QStringLiteral("Item"), QStringLiteral("INSERT INTO Item (Name) VALUES ('Bolt')"));
            if (deleted && n)
                Kits::remove(name, Kits::load(loaded));
            else
                Kits::save(name, n > 0, QList<qint32>(n + 1, bolt.toInt()), Kits::load(loaded));
        }};
}

// The add a workstation is told: "n kind", or "n kind@customer" for a price.
bool addAsTold(const QString &told)
{
    const QString what = told.section(QLatin1Char('@'), 0, 0);
    const QString customer = told.contains(QLatin1Char('@')) ? told.section(QLatin1Char('@'), 1) : QStringLiteral("Newco");
    return add(what.section(QLatin1Char(' '), 1), what.section(QLatin1Char(' '), 0, 0).toInt(), customer);
}

// Where the kind's new record is stored: its table, the condition its row meets, and a column
// whose value the two workstations' adds differ in (none for a list entry: its name alone).
struct Place {
    const char *table, *where, *value;
};
Place placeOf(const QString &kind)
{
    return kind == QLatin1String("user")       ? Place{"User", " WHERE Name = 'NEW1'", "Email"}
           : kind == QLatin1String("term")     ? Place{"Term", " WHERE Name = 'Net 45'", "Description"}
           : kind == QLatin1String("location") ? Place{"Location", " WHERE Name = 'Yard'", "Description"}
           : kind == QLatin1String("item")     ? Place{"Item", " WHERE Name = 'Gadget'", "Category"}
           : kind == QLatin1String("customer") ? Place{"Customer", " WHERE Name = 'Newco'", "TaxID"}
           : kind == QLatin1String("vendor")   ? Place{"Vendor", " WHERE Name = 'Newvend'", "Email"}
           : kind == QLatin1String("kit")      ? Place{"Kit", " WHERE KitName = 'Starter'", "Status"}
           : kind == QLatin1String("setup")    ? Place{"Company", "", "Email"}
                                               : Place{"Zone", " WHERE Name = 'North'", nullptr};
}

// How many rows hold the kind's new name.
qint64 stored(const QString &kind)
{
    const Place p = placeOf(kind);
    return count(QStringLiteral("SELECT COUNT(*) FROM %1%2").arg(db::ident(QLatin1String(p.table)), QLatin1String(p.where)));
}

// What the add stored that the other workstation's would not have: its e-mail, description...
QString storedBy(const QString &kind)
{
    const Place p = placeOf(kind);
    if (!p.value)
        return {};
    return db::scalar(QStringLiteral("SELECT %3 FROM %1%2")
                          .arg(db::ident(QLatin1String(p.table)), QLatin1String(p.where), QLatin1String(p.value)))
        .toString();
}
QString storedByFirst(const QString &kind)
{
    return kind == QLatin1String("user") || kind == QLatin1String("setup") ? QStringLiteral("by1@firm")
           : kind == QLatin1String("vendor")     ? QStringLiteral("by1@vend")
           : kind == QLatin1String("kit")        ? QStringLiteral("Active")
           : kind == QLatin1String("list entry") ? QString()
                                                 : QStringLiteral("By 1");
}

} // namespace

class tst_uniquenames : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { fx::initTestCase(); }

    // The first add is held inside its transaction until the second is under way: after its
    // write, or stopped where it found the name free, before it writes (where the second add
    // could otherwise store the name in between, and the first then change that row).
    void sameNewRecordAtTwoWorkstations_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("stoppedAtCheck");
        QTest::addColumn<QString>("text"); // the second add's refusal; empty: not added, no message
        QTest::addColumn<QString>("title");
        const auto taken = [](const char *document) {
            const Refusal r = nameStored(QLatin1String(document));
            return std::pair{r.text(), r.title()};
        };
        const Refusal setupChanged = changedElsewhere(QStringLiteral("company setup"), QLatin1String(Company::kChangedTitle));
        for (const auto &[kind, refusal] : {std::pair{"user", taken("user")}, std::pair{"term", taken("term")},
                 std::pair{"location", taken("location")},
                 std::pair{"item", std::pair{QString::fromLatin1(Items::kNameExists), QString::fromLatin1(Items::kNameExistsTitle)}},
                 std::pair{"customer", taken("customer")}, std::pair{"vendor", taken("vendor")}, std::pair{"kit", taken("kit")},
                 std::pair{"setup", std::pair{setupChanged.text(), setupChanged.title()}},
                 std::pair{"list entry", std::pair{QString(), QString()}}}) {
            QTest::newRow(kind) << QString::fromLatin1(kind) << false << refusal.first << refusal.second;
            // The kinds whose save finds its record as loaded first (storedAsLoaded).
            if (QByteArrayView(kind) != "item" && QByteArrayView(kind) != "list entry")
                QTest::addRow("%s stopped after its check", kind)
                    << QString::fromLatin1(kind) << true << refusal.first << refusal.second;
        }
    }
    void sameNewRecordAtTwoWorkstations()
    {
        QFETCH(QString, kind);
        QFETCH(bool, stoppedAtCheck);
        QFETCH(QString, text);
        QFETCH(QString, title);
        fx::TestDb testDb(false);

        QTemporaryDir scratch;
        QVERIFY(scratch.isValid());
        fx::Workstation a(QStringLiteral("the first workstation"), kConnectVar, testDb.connectText(), scratch.path());
        fx::Workstation b(QStringLiteral("the second workstation"), kConnectVar, testDb.connectText(), scratch.path());
        const qint64 backend = b.ask(QStringLiteral("backend")).value(QStringLiteral("backend")).toInteger();
        if (stoppedAtCheck)
            QVERIFY2(a.ask(QStringLiteral("stop"), QStringLiteral("1 ") + kind).value(QStringLiteral("checked")).toBool(),
                qPrintable(a.output()));
        else
            QVERIFY2(a.ask(QStringLiteral("hold"), QStringLiteral("1 ") + kind).value(QStringLiteral("added")).toBool(),
                qPrintable(a.output()));
        b.send(QStringLiteral("add"), QStringLiteral("2 ") + kind);
        // It waits for the first (on the file for the write lock, on the server for the name), or
        // goes on where nothing holds it: its answer below tells.
        const bool waited = fx::waitsToWrite(backend, testDb.file(), [&] { return b.answered(10); });
        QVERIFY2(waited || b.answered(0), qPrintable(b.output()));
        QVERIFY2(a.ask(stoppedAtCheck ? QStringLiteral("go") : QStringLiteral("commit")).value(QStringLiteral("added")).toBool(),
            qPrintable(a.output()));
        const QJsonObject second = b.answer();
        QVERIFY2(!second.value(QStringLiteral("added")).toBool(), qPrintable(b.output()));
        QCOMPARE(second.value(QStringLiteral("failed")).toString(), QString());
        QCOMPARE(second.value(QStringLiteral("refused")).toString(), text);
        QCOMPARE(second.value(QStringLiteral("title")).toString(), title);
        QVERIFY2(a.quit(), qPrintable(a.output()));
        QVERIFY2(b.quit(), qPrintable(b.output()));
        QCOMPARE(stored(kind), 1);
        QCOMPARE(storedBy(kind), storedByFirst(kind));
    }

    // A customer's price of an item set at two workstations at once, where none was stored, the
    // second while the first is held after its write: the second waits for the first, as on the
    // file, and then the order window's price changes the row the first added (the later price
    // stays), the price list is refused as changed since it loaded; never the server's own words.
    // On the server also with the customer named in two letter cases beyond ASCII, one name to
    // the name column (on the file, whose letter case aside is ASCII's, they are two customers).
    void samePriceSetAtTwoWorkstations_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<QString>("refused");
        QTest::addColumn<int>("cents"); // the price stored
        QTest::addColumn<QStringList>("customer"); // as stored, as the first names it, as the second does
        const QString changed =
            changedElsewhere(QStringLiteral("customer's price list"), QLatin1String(RetainedPrices::kChangedTitle)).text();
        const QStringList newco{"Newco", "Newco", "Newco"};
        QTest::newRow("order window, order window") << "price"
                                                    << "price" << QString() << 200 << newco;
        QTest::newRow("order window, price list") << "price"
                                                  << "price list" << changed << 100 << newco;
        QTest::newRow("price list, order window") << "price list"
                                                  << "price" << QString() << 200 << newco;
        QTest::newRow("price list, price list") << "price list"
                                                << "price list" << changed << 100 << newco;
        if (!fx::onServer())
            return;
        const QStringList cases{QStringLiteral("ÄC001"), QStringLiteral("ÄC001"), QStringLiteral("äC001")};
        QTest::newRow("order window, order window, Ä and ä") << "price"
                                                             << "price" << QString() << 200 << cases;
        QTest::newRow("price list, price list, Ä and ä") << "price list"
                                                         << "price list" << changed << 100 << cases;
    }
    void samePriceSetAtTwoWorkstations()
    {
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(QString, refused);
        QFETCH(int, cents);
        QFETCH(QStringList, customer);
        fx::TestDb testDb(false);
        Customers::CustomerInput c;
        c.name = customer.at(0);
        c.billSameAsMain = c.shipSameAsMain = true;
        Customers::save(c, std::nullopt);
        Items::ItemFields f;
        f.name = QStringLiteral("Gadget");
        Items::save(f, std::nullopt);

        QTemporaryDir scratch;
        QVERIFY(scratch.isValid());
        fx::Workstation a(QStringLiteral("the first workstation"), kConnectVar, testDb.connectText(), scratch.path());
        fx::Workstation b(QStringLiteral("the second workstation"), kConnectVar, testDb.connectText(), scratch.path());
        const qint64 backend = b.ask(QStringLiteral("backend")).value(QStringLiteral("backend")).toInteger();
        QVERIFY2(a.ask(QStringLiteral("hold"), QStringLiteral("1 %1@%2").arg(first, customer.at(1)))
                     .value(QStringLiteral("added"))
                     .toBool(),
            qPrintable(a.output()));
        b.send(QStringLiteral("add"), QStringLiteral("2 %1@%2").arg(second, customer.at(2)));
        // On the server it waits at the hold of the customer's row of the item, before it looks
        // for the row: the name held as the column compares it, whatever letter case it comes in.
        if (fx::onServer())
            QVERIFY2(waitsAtAHold(backend, [&] { return b.answered(10); }), qPrintable(b.output()));
        else
            QVERIFY2(fx::waitsToWrite(backend, testDb.file(), [&] { return b.answered(10); }), qPrintable(b.output()));
        QVERIFY2(a.ask(QStringLiteral("commit")).value(QStringLiteral("added")).toBool(), qPrintable(a.output()));
        const QJsonObject answer = b.answer();
        QCOMPARE(answer.value(QStringLiteral("failed")).toString(), QString());
        QCOMPARE(answer.value(QStringLiteral("refused")).toString(), refused);
        QCOMPARE(answer.value(QStringLiteral("added")).toBool(), refused.isEmpty());
        QVERIFY2(a.quit(), qPrintable(a.output()));
        QVERIFY2(b.quit(), qPrintable(b.output()));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM CustomerPriceHistory")), 1);
        QCOMPARE(Money::fromVariant(db::scalar(QStringLiteral("SELECT WarehousePrice FROM CustomerPriceHistory"))),
            Money::fromCents(cents));
    }

    // "Main " saved beside a stored "Main", as each kind's window hands its typed name to the save
    // (its record looked up by that text first): the stored one is found and changed, or the name
    // refused as taken, never a second "Main" that every list shows alike. Older rows that differ
    // only by blanks around the name stay as they are and Find Duplicate Names lists them.
    void nameWithBlanksBesideTheStoredName_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("refused"); // the second save's refusal; empty: it changes the stored one
        QTest::newRow("location") << "location" << QString();
        QTest::newRow("kit") << "kit" << QString();
        QTest::newRow("item") << "item" << QString::fromLatin1(Items::kNameExists);
        QTest::newRow("user") << "user" << QString();
    }
    void nameWithBlanksBesideTheStoredName()
    {
        QFETCH(QString, kind);
        QFETCH(QString, refused);
        fx::TestDb testDb;
        Items::ItemFields bolt;
        bolt.name = QStringLiteral("Bolt");
        const qint32 boltId = Items::save(bolt, std::nullopt).id;
        // The kind's save as its window calls it, the record looked up by the typed name first;
        // `n` tells the two saves apart in a column the second changes.
        const auto save = [&](const QString &typed, int n) {
            if (kind == QLatin1String("location")) {
                Locations::LocationRecord l;
                l.address.name = typed;
                l.Description = QStringLiteral("By %1").arg(n);
                Locations::save(l, Locations::find(typed));
            } else if (kind == QLatin1String("kit")) {
                Kits::save(typed, n == 2, {boltId}, Kits::load(typed));
            } else if (kind == QLatin1String("item")) {
                Items::ItemFields f;
                f.name = typed;
                f.category = QStringLiteral("By %1").arg(n);
                Items::save(f, std::nullopt);
            } else {
                Users::Save u;
                u.address.name = typed;
                u.address.state = QStringLiteral("CA");
                u.type = QStringLiteral("User");
                u.email = QStringLiteral("by%1@firm").arg(n);
                u.webPermission = QStringLiteral("None");
                Users::save(u, Users::shown(typed));
            }
        };
        const Place place = kind == QLatin1String("location") ? Place{"Location", "Name", "Description"}
                            : kind == QLatin1String("kit")    ? Place{"Kit", "KitName", "Status"}
                            : kind == QLatin1String("item")   ? Place{"Item", "Name", "Category"}
                                                              : Place{"User", "Name", "Email"};
        const QString table = db::ident(QLatin1String(place.table));
        const auto stored = [&] {
            return db::column(QStringLiteral("SELECT %2 || '|' || %3 FROM %1 WHERE %2 <> 'Bolt' ORDER BY %2")
                                  .arg(table, QLatin1String(place.where), QLatin1String(place.value)));
        };
        save(QStringLiteral("Main"), 1);
        const QStringList first = stored();
        QCOMPARE(first.size(), 1);
        QString said;
        try {
            save(QStringLiteral("Main "), 2);
        } catch (const Refusal &r) {
            said = r.text();
        }
        QCOMPARE(said, refused);
        const QStringList after = stored();
        QCOMPARE(after.size(), 1);
        QVERIFY2(after.first().startsWith(QStringLiteral("Main|")), qPrintable(after.first()));
        QCOMPARE(after == first, !refused.isEmpty());

        // Older data: "Yard" and "Yard " as two rows, listed with each name as stored.
        const QString column = QLatin1String(place.where);
        if (kind == QLatin1String("kit"))
            db::exec(QStringLiteral("INSERT INTO Kit (KitName, Status) VALUES ('Yard', 'Active'), ('Yard ', 'Active')"));
        else
            db::exec(QStringLiteral("INSERT INTO %1 (%2) VALUES ('Yard'), ('Yard ')").arg(table, column));
        QString rows = QStringLiteral("\"Yard\", \"Yard \"");
        if (kind != QLatin1String("kit")) {
            const QStringList ids = db::column(
                QStringLiteral("SELECT ID FROM %1 WHERE %2 LIKE 'Yard%' ORDER BY ID").arg(table, column));
            rows = QStringLiteral("\"Yard\" ID %1, \"Yard \" ID %2").arg(ids.value(0), ids.value(1));
        }
        // Each older item saves as itself: its own row among the name's holders is no clash.
        if (kind == QLatin1String("item")) {
            const QStringList ids = db::column(QStringLiteral("SELECT ID FROM Item WHERE Name LIKE 'Yard%' ORDER BY ID"));
            for (const QString &id : ids) {
                const std::optional<Items::Item> loaded = Items::find(id.toInt());
                QVERIFY(loaded);
                Items::ItemFields f;
                f.id = id.toInt();
                f.name = loaded->name;
                f.category = QStringLiteral("Saved ") + id;
                QVERIFY_THROWS_NO_EXCEPTION(Items::save(f, loaded));
                QCOMPARE(db::scalar(QStringLiteral("SELECT Category FROM Item WHERE ID = ?"), {id}).toString(), f.category);
            }
            db::exec(QStringLiteral("UPDATE Item SET Category = NULL WHERE Name LIKE 'Yard%'"));
        }
        fx::loginAs(QStringLiteral("Admin"));
        const QStringList before = stored();
        testDb.mdi()->runCommand(QStringLiteral("DBMaint"));
        fx::ScriptedMessages msgs;
        msgs.expect(Msg::Answer::OK, {}, QStringLiteral("Duplicate Names"));
        fx::find<QPushButton>(testDb.mdi()->findWindow(QStringLiteral("frmDBMaint")), QStringLiteral("btnDuplicateNames"))->click();
        QCOMPARE(msgs.seen().size(), 1);
        const QString line = QStringLiteral("%1.%2 %3").arg(QLatin1String(place.table), column, rows);
        QVERIFY2(
            msgs.seen().at(0).text.contains(line), qPrintable(msgs.seen().at(0).text + QStringLiteral("\n\nwanted: ") + line));
        QCOMPARE(stored(), before); // listed, not merged
    }

    // A window that loaded "Alpha" saves under the name "Beta" (its look-up of Beta failed, or
    // another workstation renamed Alpha): with Beta another stored record or no record's name,
    // the save, or Kit Entry's Delete, is refused in words and writes nothing, onto Alpha or Beta.
    // A delete with no kit loaded deletes none the name finds.
    void savedUnderAnotherNameThanTheLoadedRecords_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("betaStored");
        QTest::addColumn<bool>("alphaLoaded");
        for (const char *kind : {"term", "location", "vendor", "customer", "user", "kit", "kit deleted"})
            for (const bool beta : {true, false})
                QTest::addRow("%s, Beta %s", kind, beta ? "stored" : "new") << QString::fromLatin1(kind) << beta << true;
        QTest::newRow("kit deleted, none loaded") << "kit deleted" << true << false;
    }
    void savedUnderAnotherNameThanTheLoadedRecords()
    {
        QFETCH(QString, kind);
        QFETCH(bool, betaStored);
        QFETCH(bool, alphaLoaded);
        fx::TestDb testDb;
        const KindSaves k = kindSaves(kind);
        k.save(QStringLiteral("Alpha"), QString(), 0);
        if (betaStored)
            k.save(QStringLiteral("Beta"), QString(), 0);
        const QStringList before = everyRow(k.tables);

        QString said, saidTitle;
        try {
            k.save(QStringLiteral("Beta"), alphaLoaded ? QStringLiteral("Alpha") : QString(), 1);
        } catch (const Refusal &r) {
            said = r.text();
            saidTitle = r.title();
        }
        QCOMPARE(everyRow(k.tables), before);
        const Refusal refusal = notNamedBy(k.document, QStringLiteral("Beta"), QLatin1String(k.title));
        QCOMPARE(said, refusal.text());
        QCOMPARE(saidTitle, refusal.title());
    }

    // "LAGER" typed beside the stored "Lager", another record beside it: the save finds the
    // record it opened, letter case aside, and changes it under its stored spelling, without a
    // word; nothing else changes.
    void savedUnderItsNameInOtherLetterCase_data()
    {
        QTest::addColumn<QString>("kind");
        for (const char *kind : {"term", "location", "vendor", "customer", "user", "kit"})
            QTest::newRow(kind) << QString::fromLatin1(kind);
    }
    void savedUnderItsNameInOtherLetterCase()
    {
        QFETCH(QString, kind);
        fx::TestDb testDb;
        const KindSaves k = kindSaves(kind);
        k.save(QStringLiteral("Lager"), QString(), 0);
        k.save(QStringLiteral("Main"), QString(), 0);
        const QStringList before = everyRow(k.tables);
        QVERIFY_THROWS_NO_EXCEPTION(k.save(QStringLiteral("LAGER"), QStringLiteral("LAGER"), 1));
        const QStringList after = everyRow(k.tables);
        QVERIFY(after != before);
        // No record added under "LAGER"; the stored spelling kept.
        const QString all = after.join(QLatin1Char('\n'));
        QVERIFY2(all.contains(QLatin1String("Lager")) && !all.contains(QLatin1String("LAGER")), qPrintable(all));
        // It wrote what a save under the stored spelling writes: the same save again changes nothing.
        QVERIFY_THROWS_NO_EXCEPTION(k.save(QStringLiteral("Lager"), QStringLiteral("Lager"), 1));
        QCOMPARE(everyRow(k.tables), after);
    }

    // A database the last build wrote, with names stored with blanks around them: a location
    // with its stock row, movement, order, shipment and purchase order; a customer with its order,
    // shipment, invoice, payment and price; a kit with its member; a login; and "Acme Supply"
    // beside " Acme Supply", each with an order. The upgrade stores each name without its blanks
    // where that leaves it unique, the rows that hold it carried along; the pair stays as stored,
    // each with its order, and Find Duplicate Names lists it. Run again, it changes nothing.
    void olderNamesTrimmedByTheUpgrade()
    {
        fx::TestDb testDb;
        const auto insert = [](const QString &sql, const QVariantList &binds = {}) {
            return db::lastInsertId(db::exec(sql, binds));
        };
        const qint64 bolt = insert(QStringLiteral("INSERT INTO Item (Name) VALUES ('Bolt')"));
        const qint64 yard = insert(QStringLiteral("INSERT INTO Location (Name, Description) VALUES ('Yard ', 'Back yard')"));
        db::exec(QStringLiteral("INSERT INTO ItemLocation (Item, Location, Quantity) VALUES (?, 'Yard ', 5)"), {bolt});
        db::exec(QStringLiteral("INSERT INTO Adjustments (Item, Location, AdjQty) VALUES (?, 'Yard ', 5)"), {QString::number(bolt)});
        const qint64 acme = insert(QStringLiteral("INSERT INTO Customer (Name) VALUES (' Acme ')"));
        const qint64 order = insert(QStringLiteral("INSERT INTO Orders (Status, Customer, Location) VALUES ('Open', ' Acme ', 'Yard ')"));
        db::exec(QStringLiteral("INSERT INTO Shipment (OrderID, Customer, Location) VALUES (?, ' Acme ', 'Yard ')"), {order});
        db::exec(QStringLiteral("INSERT INTO Invoice (OrderID, Customer) VALUES (?, ' Acme ')"), {order});
        db::exec(QStringLiteral("INSERT INTO Payments (Customer, Amount) VALUES (' Acme ', 10)"));
        db::exec(QStringLiteral("INSERT INTO CustomerPriceHistory (Customer, ItemID, WarehousePrice) VALUES (' Acme ', ?, 9)"), {bolt});
        db::exec(QStringLiteral("INSERT INTO PurchaseOrder (Vendor, ShipToLocation) VALUES ('Supplier', 'Yard ')"));
        db::exec(QStringLiteral("INSERT INTO Kit (KitName, Status) VALUES ('Starter\t', 'Active')"));
        db::exec(QStringLiteral("INSERT INTO KitItems (KitName, ItemID) VALUES ('Starter\t', ?)"), {bolt});
        const int newp = fx::addUser(QStringLiteral("New Person"), QStringLiteral("newp "), QStringLiteral("NewPw"),
            QStringLiteral("User"));
        const qint64 supply = insert(QStringLiteral("INSERT INTO Customer (Name) VALUES ('Acme Supply')"));
        const qint64 spaced = insert(QStringLiteral("INSERT INTO Customer (Name) VALUES (' Acme Supply')"));
        for (const char *name : {"Acme Supply", " Acme Supply"})
            db::exec(QStringLiteral("INSERT INTO Orders (Status, Customer) VALUES ('Open', ?)"), {QLatin1String(name)});
        fx::setSchemaStep(15);
        db::close();
        testDb.reopen();
        QCOMPARE(db::schema::currentVersion(), db::schema::latestVersion());

        // Each name as stored, by its number, and how many rows of each place hold each spelling.
        const auto nameOf = [](const char *table, const char *column, const char *key, const QVariant &id) {
            return db::scalar(QStringLiteral("SELECT %2 FROM %1 WHERE %3 = ?")
                                  .arg(db::ident(QLatin1String(table)), QLatin1String(column), QLatin1String(key)),
                {id})
                .toString();
        };
        QCOMPARE(nameOf("Location", "Name", "ID", yard), QStringLiteral("Yard"));
        QCOMPARE(nameOf("Customer", "Name", "ID", acme), QStringLiteral("Acme"));
        QCOMPARE(nameOf("User", "Username", "ID", newp), QStringLiteral("newp"));
        QCOMPARE(db::column(QStringLiteral("SELECT KitName FROM Kit")), QStringList{QStringLiteral("Starter")});
        QCOMPARE(nameOf("Customer", "Name", "ID", supply), QStringLiteral("Acme Supply"));
        QCOMPARE(nameOf("Customer", "Name", "ID", spaced), QStringLiteral(" Acme Supply"));
        const auto holding = [](const char *table, const char *column, const QString &name) {
            return count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ?").arg(QLatin1String(table), QLatin1String(column)),
                {name});
        };
        const char *const atYard[][2] = {{"ItemLocation", "Location"}, {"Adjustments", "Location"}, {"Orders", "Location"},
            {"Shipment", "Location"}, {"PurchaseOrder", "ShipToLocation"}};
        for (const auto &p : atYard) {
            QCOMPARE(holding(p[0], p[1], QStringLiteral("Yard")), 1);
            QCOMPARE(holding(p[0], p[1], QStringLiteral("Yard ")), 0);
        }
        const char *const ofAcme[][2] = {{"Orders", "Customer"}, {"Shipment", "Customer"}, {"Invoice", "Customer"},
            {"Payments", "Customer"}, {"CustomerPriceHistory", "Customer"}};
        for (const auto &p : ofAcme) {
            QCOMPARE(holding(p[0], p[1], QStringLiteral("Acme")), 1);
            QCOMPARE(holding(p[0], p[1], QStringLiteral(" Acme ")), 0);
        }
        QCOMPARE(holding("KitItems", "KitName", QStringLiteral("Starter")), 1);
        QCOMPARE(holding("Orders", "Customer", QStringLiteral("Acme Supply")), 1);
        QCOMPARE(holding("Orders", "Customer", QStringLiteral(" Acme Supply")), 1);
        // The login reads what the save now stores.
        QCOMPARE(MainMod::Authenticate(QStringLiteral("newp"), QStringLiteral("NewPw")).value_or(MainMod::LoginMatch{}).id, newp);

        // Find Duplicate Names lists the pair, each row as stored.
        fx::loginAs(QStringLiteral("Admin"));
        testDb.mdi()->runCommand(QStringLiteral("DBMaint"));
        {
            fx::ScriptedMessages msgs;
            msgs.expect(Msg::Answer::OK, {}, QStringLiteral("Duplicate Names"));
            fx::find<QPushButton>(testDb.mdi()->findWindow(QStringLiteral("frmDBMaint")), QStringLiteral("btnDuplicateNames"))
                ->click();
            QCOMPARE(msgs.seen().size(), 1);
            const QString line = QStringLiteral("Customer.Name \"Acme Supply\" ID %1, \" Acme Supply\" ID %2").arg(supply).arg(spaced);
            QVERIFY2(msgs.seen().at(0).text.contains(line),
                qPrintable(msgs.seen().at(0).text + QStringLiteral("\n\nwanted: ") + line));
        }

        // Run again over what it left: nothing changes.
        const auto everything = [] {
            QStringList out;
            for (const char *table : {"Location", "ItemLocation", "Adjustments", "Customer", "Orders", "Shipment", "Invoice",
                     "Payments", "CustomerPriceHistory", "PurchaseOrder", "Kit", "KitItems", "User"})
                for (const QSqlRecord &r : db::rows(QStringLiteral("SELECT * FROM %1").arg(db::ident(QLatin1String(table))))) {
                    QStringList cells{QLatin1String(table)};
                    for (int i = 0; i < r.count(); ++i)
                        cells << r.value(i).toString();
                    out << cells.join(QLatin1Char('|'));
                }
            out.sort();
            return out;
        };
        const QStringList before = everything();
        fx::setSchemaStep(15);
        db::close();
        testDb.reopen();
        QCOMPARE(db::schema::currentVersion(), db::schema::latestVersion());
        QCOMPARE(everything(), before);
    }

    // On a server: a workstation of the step before saves just as another workstation's start
    // brings the database up to date. Its save locks as the saves lock (the customer's row, or
    // the item's vendor held first and then the item's row) and then writes. The start waits for
    // that save and then brings the database up to date; neither is ended by the server to break
    // a deadlock.
    void upgradeBesideAnOlderWorkstationsSave_data()
    {
        QTest::addColumn<QString>("locks");   // what the older save holds first
        QTest::addColumn<QString>("heldOn");  // the table of the lock the start then waits for
        QTest::addColumn<QString>("writes");  // what it writes next
        QTest::newRow("Customer Entry") << "SELECT id FROM customer WHERE id = %1 FOR UPDATE;" << "customer"
                                        << "UPDATE customer SET city = 'Troy' WHERE id = %1;";
        QTest::newRow("Item Entry") << "SELECT 1 FROM vendor WHERE name = 'Supplier' FOR KEY SHARE; "
                                       "SELECT id FROM item WHERE id = %2 FOR UPDATE;"
                                    << "vendor" << "UPDATE item SET description = 'Changed' WHERE id = %2;";
    }
    void upgradeBesideAnOlderWorkstationsSave()
    {
        QFETCH(QString, locks);
        QFETCH(QString, heldOn);
        QFETCH(QString, writes);
        if (!fx::onServer())
            QSKIP("The server's table locks; on SQLite the write transaction holds the whole file.");
        fx::TestDb testDb;
        const qint64 customer =
            db::lastInsertId(db::exec(QStringLiteral("INSERT INTO Customer (Name, City) VALUES ('Acme ', 'Rome')")));
        db::exec(QStringLiteral("INSERT INTO Vendor (Name) VALUES ('Supplier')"));
        const qint64 item = db::lastInsertId(db::exec(QStringLiteral("INSERT INTO Item (Name, Vendor) VALUES ('Bolt', 'Supplier')")));
        fx::setSchemaStep(15);
        db::close();

        const auto numbered = [&](QString sql) {
            return sql.replace(QLatin1String("%1"), QString::number(customer)).replace(QLatin1String("%2"), QString::number(item));
        };
        // The older workstation: psql on the test's schema (PGOPTIONS), telling step 15 as that
        // build does. It writes once the start waits for a lock on the table it holds a row of.
        const fx::ServerSetting server = fx::testServer();
        QStringList args{QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1"),
            QStringLiteral("-h"), server.host, QStringLiteral("-d"), server.database};
        if (server.port)
            args << QStringLiteral("-p") << QString::number(server.port);
        if (!server.user.isEmpty())
            args << QStringLiteral("-U") << server.user;
        QProcess older;
        older.setProcessChannelMode(QProcess::MergedChannels);
        older.start(QStringLiteral("psql"), args);
        QVERIFY(older.waitForStarted(30000));
        older.write(QStringLiteral("SET varnock.schema TO '15';\nBEGIN;\n%1\n"
                                   "DO $$ BEGIN WHILE NOT EXISTS (SELECT 1 FROM pg_locks WHERE NOT granted "
                                   "AND relation = '%2'::regclass) LOOP PERFORM pg_sleep(0.01); END LOOP; END $$;\n"
                                   "%3\nCOMMIT;\n")
                        .arg(numbered(locks), heldOn, numbered(writes))
                        .toUtf8());
        QVERIFY(older.waitForBytesWritten(30000));
        older.closeWriteChannel();
        // Its locks are held before the start begins: on this test's own table (other tests' tables
        // of that name are locked by their own saves meanwhile).
        const QDeadlineTimer deadline(30000);
        while (fx::otherConnectionScalar(QStringLiteral("SELECT COUNT(*) FROM pg_locks l "
                                                        "WHERE l.granted AND l.mode = 'RowShareLock' AND l.relation = to_regclass(?)"),
                   {heldOn})
                   .toLongLong()
            == 0) {
            if (deadline.hasExpired() || older.state() != QProcess::Running) {
                older.waitForFinished(1000);
                QFAIL(qPrintable(QStringLiteral("the older workstation: ") + QString::fromUtf8(older.readAll())));
            }
            QThread::msleep(10);
        }

        QString failed;
        try {
            testDb.reopen();
        } catch (const std::exception &e) {
            failed = QString::fromLocal8Bit(e.what());
        }
        QVERIFY(older.waitForFinished(60000));
        const QString olderSaid = QString::fromUtf8(older.readAll());
        const QString both = QStringLiteral("\nthe start: ") + failed + QStringLiteral("\nthe older workstation: ") + olderSaid;
        QVERIFY2(failed.isEmpty(), qPrintable(both));
        QVERIFY2(!olderSaid.contains(QLatin1String("deadlock")), qPrintable(both));
        QCOMPARE(db::schema::currentVersion(), db::schema::latestVersion());
        QCOMPARE(db::scalar(QStringLiteral("SELECT Name FROM Customer WHERE ID = ?"), {customer}).toString(), QStringLiteral("Acme"));
    }

    // A database whose users, terms and lists hold names twice, as older data may: the step
    // merges a list's names, keeps the rest as they are and reports them; none can be added
    // again, and a user made inactive logs in under neither of its rows.
    void namesStoredTwiceBeforeTheStep()
    {
        fx::TestDb testDb;
        for (const char *index : {"uxUserName", "uxUserUsername", "uxTermName", "uxZoneName", "uxCategoryName"})
            db::exec(QStringLiteral("DROP INDEX %1").arg(db::ident(QLatin1String(index))));
        const QString users = db::ident(QStringLiteral("User"));
        for (const char *password : {"pw1", "pw2"})
            db::exec(QStringLiteral("INSERT INTO %1 (Name, Username, Password, Type, Inactive, WebPermission) "
                                    "VALUES ('NEW1', 'new1', ?, 'User', 0, 'None')")
                         .arg(users),
                {Passwords::hash(QLatin1String(password))});
        db::exec(QStringLiteral("INSERT INTO Term (Name, DueDays) VALUES ('Net 30', 30), ('NET 30', 45)"));
        db::exec(QStringLiteral("INSERT INTO Zone (Name) VALUES ('North'), ('NORTH'), ('North'), ('South')"));
        db::exec(QStringLiteral("INSERT INTO Category (Name) VALUES ('Chairs'), ('Chairs')"));
        const QStringList ids = db::column(QStringLiteral("SELECT ID FROM %1 WHERE Name = 'NEW1' ORDER BY ID").arg(users));
        const QList<qint64> userIds{ids.at(0).toLongLong(), ids.at(1).toLongLong()};
        const QList<qint64> termIds{
            count(QStringLiteral("SELECT MIN(ID) FROM Term")), count(QStringLiteral("SELECT MAX(ID) FROM Term"))};

        db::uniquenames::makeUnique();
        db::uniquenames::makeUnique(); // run again: nothing changes

        // Each list entry is its name alone: stored once.
        QCOMPARE(db::column(QStringLiteral("SELECT Name FROM Zone ORDER BY Name")), (QStringList{"NORTH", "South"}));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Category")), 1);
        // Users and terms hold more: kept, and reported.
        const auto found = db::uniquenames::duplicates();
        QStringList reported;
        for (const auto &d : found) {
            QStringList keys;
            for (qint64 k : d.keys)
                keys << QString::number(k);
            reported << QStringLiteral("%1.%2 %3: %4").arg(d.table, d.column, d.name, keys.join(QLatin1Char(',')));
        }
        const QString userKeys = QStringLiteral("%1,%2").arg(userIds.at(0)).arg(userIds.at(1));
        QCOMPARE(reported.size(), 3);
        QCOMPARE(reported.at(0), QStringLiteral("User.Name NEW1: ") + userKeys);
        QCOMPARE(reported.at(1), QStringLiteral("User.Username new1: ") + userKeys);
        // Either spelling names the term's rows.
        QVERIFY2(reported.at(2).startsWith(QStringLiteral("Term.Name N")), qPrintable(reported.at(2)));
        QVERIFY2(reported.at(2).endsWith(QStringLiteral(" 30: %1,%2").arg(termIds.at(0)).arg(termIds.at(1))),
            qPrintable(reported.at(2)));

        // Database Maintenance lists them.
        fx::loginAs(QStringLiteral("User"), {QStringLiteral("DB Maint")}, QStringLiteral("keeper"));
        testDb.mdi()->runCommand(QStringLiteral("DBMaint"));
        auto *maint = qobject_cast<frmDBMaint *>(testDb.mdi()->findWindow(QStringLiteral("frmDBMaint")));
        QVERIFY(maint);
        {
            fx::ScriptedMessages msgs;
            msgs.expect(Msg::Answer::OK, {}, QStringLiteral("Duplicate Names"));
            maint->btnDuplicateNames->click();
            QCOMPARE(msgs.seen().size(), 1);
            const QString text = msgs.seen().at(0).text;
            QVERIFY2(text.contains(QStringLiteral("User.Name \"NEW1\": ID %1, %2").arg(userIds.at(0)).arg(userIds.at(1))),
                qPrintable(text));
            QVERIFY2(text.contains(QStringLiteral("Term.Name")), qPrintable(text));
        }

        // None of them can be added again, in any letter case.
        QVERIFY_THROWS_EXCEPTION(db::Error, db::exec(QStringLiteral("INSERT INTO %1 (Name) VALUES ('new1')").arg(users)));
        QVERIFY_THROWS_EXCEPTION(
            db::Error, db::exec(QStringLiteral("INSERT INTO %1 (Name, Username) VALUES ('Other', 'NEW1')").arg(users)));
        QVERIFY_THROWS_EXCEPTION(db::Error, db::exec(QStringLiteral("INSERT INTO Term (Name) VALUES ('net 30')")));
        QVERIFY(!ReferenceLists::add(ReferenceLists::List::Zone, QStringLiteral("north")));

        // User Entry shows and changes the first row; made inactive there, the user logs in under
        // neither row: the other row's password is told the login is held twice.
        const std::optional<Users::Shown> loaded = Users::shown(QStringLiteral("NEW1"));
        QCOMPARE(loaded->record.id, userIds.at(0));
        QVERIFY(MainMod::Authenticate(QStringLiteral("new1"), QStringLiteral("pw2")).has_value());
        Users::Save s;
        s.address = loaded->record.address;
        s.type = loaded->record.type;
        s.username = loaded->record.username;
        s.webPermission = loaded->record.webPermission;
        s.inactive = true;
        Users::save(s, loaded);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE Name = 'NEW1' AND Inactive = 1").arg(users)), 1);
        QVERIFY(!MainMod::Authenticate(QStringLiteral("new1"), QStringLiteral("pw1")));
        QVERIFY_THROWS_EXCEPTION(Refusal, MainMod::Authenticate(QStringLiteral("new1"), QStringLiteral("pw2")));
    }

    // A workstation of the test above.
    void workstation()
    {
        if (!qEnvironmentVariableIsSet(kConnectVar))
            QSKIP("run by the test above as a workstation");
        MainMod::ConnectText = qEnvironmentVariable(kConnectVar);
        MainMod::OpenDatabase(QDir::currentPath());
        std::unique_ptr<db::Transaction> held;
        fx::answerWorkstationSteps([&](const QString &step, const QString &arg, QJsonObject &out) {
            if (step == QLatin1String("backend")) {
                out[QStringLiteral("backend")] =
                    fx::onServer() ? db::scalar(QStringLiteral("SELECT pg_backend_pid()")).toLongLong() : 0;
            } else if (step == QLatin1String("stop")) {
                // The add stopped where it found the name free, until the test says "go".
                storedrecord::setCheckedHook([] {
                    std::fprintf(stdout, "%s{\"checked\":true}\n", fx::kWorkstationReply.constData());
                    std::fflush(stdout);
                    std::string go;
                    std::getline(std::cin, go);
                });
                const auto unhook = qScopeGuard([] { storedrecord::setCheckedHook({}); });
                out[QStringLiteral("added")] = addAsTold(arg);
            } else if (step == QLatin1String("commit")) {
                held->commit();
                held.reset();
                out[QStringLiteral("added")] = true;
            } else {
                // "hold": the add left inside a transaction until "commit".
                if (step == QLatin1String("hold"))
                    held = std::make_unique<db::Transaction>();
                out[QStringLiteral("added")] = addAsTold(arg);
            }
        });
        held.reset();
        db::close();
    }
};

QTEST_MAIN(tst_uniquenames)
#include "tst_uniquenames.moc"
