// A record without a change number (a term, a location, a user, a vendor, a customer, the setup,
// a kit) saved at two workstations that both loaded it: one save is stored whole and the other
// refused as changed elsewhere, never both written over each other (for a user, never the
// permission rows of both; for a kit, never both saves' member rows). Each save is held inside
// its transaction until both are under way: the test's own connection stands for another save
// of the record that holds its row. On the file the write transaction holds the whole database,
// so two saves cannot be under way at once. And on both engines: a record of older data saved
// unchanged at two workstations, one after the other, is refused at neither.
#include "ChildProcess.h"
#include "Fixture.h"
#include "SalesData.h"

#include "admin/core/Locations.h"
#include "admin/core/Terms.h"
#include "admin/core/Users.h"
#include "customers/core/Customers.h"
#include "db/Database.h"
#include "db/Dialect.h"
#include "db/RowLocks.h"
#include "inventory/core/Items.h"
#include "inventory/core/Kits.h"
#include "platform/core/Refusal.h"
#include "purchasing/core/Vendors.h"
#include "shell/core/Company.h"
#include "shell/core/MainMod.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <exception>
#include <functional>
#include <optional>

namespace {

// The parent puts the connect text in this environment variable for each workstation process; only
// with it set does workstation() run instead of skipping.
const char *kConnectVar = "VARNOCK_RECORDSAVES_DB";
// Names of the records storeRecords writes and that every later load, save and read looks up.
const QString kTerm = QStringLiteral("Net 30");
const QString kLocation = QStringLiteral("Main");
const QString kUser = QStringLiteral("Sam");
const QString kVendor = QStringLiteral("Vend");
const QString kCustomer = QStringLiteral("Acme");
const QString kKit = QStringLiteral("Starter");

// ID of the named item; toInt of a null result gives 0 when no item has the name.
qint32 itemNamed(const QString &name)
{
    return db::scalar(QStringLiteral("SELECT ID FROM Item WHERE Name = ?"), {name}).toInt();
}

// The first three permission IDs in ID order; the user saves and written() take at(0) to at(2), so
// at least three permission rows must exist.
QList<qint64> permissions()
{
    QList<qint64> out;
    for (const QString &id : db::column(QStringLiteral("SELECT ID FROM Permission ORDER BY ID")))
        out << id.toLongLong();
    return out.mid(0, 3);
}

// A sorted copy joined by commas, so the order the IDs were granted in plays no part: {7, 3} gives
// "3,7".
QString joined(QList<qint64> ids)
{
    std::sort(ids.begin(), ids.end());
    QStringList out;
    for (qint64 id : ids)
        out << QString::number(id);
    return out.join(QLatin1Char(','));
}

// The records as the test stores them first.
void storeRecords()
{
    // The fields go name, description, due days, discount days, discount, as save() and
    // windowSave() fill them; std::nullopt as the loaded record saves a new one.
    Terms::save({kTerm, QStringLiteral("Stored"), 30, 0, 0}, std::nullopt);

    Locations::LocationRecord location;
    location.address.name = kLocation;
    location.Description = QStringLiteral("Stored");
    Locations::save(location, std::nullopt);

    Users::Save user;
    user.address.name = kUser;
    user.type = QStringLiteral("User");
    user.webPermission = QStringLiteral("None");
    // The user starts with the first permission alone, which neither workstation's set equals.
    user.permissionIds = {permissions().at(0)};
    Users::save(user, std::nullopt);

    Vendors::VendorRecord vendor;
    vendor.address.name = kVendor;
    vendor.Email = QStringLiteral("stored@vend");
    Vendors::save(vendor, std::nullopt);

    Customers::CustomerInput customer;
    customer.name = kCustomer;
    customer.terms = kTerm;
    customer.billSameAsMain = customer.shipSameAsMain = true;
    Customers::save(customer, std::nullopt);

    Company::CompanyTexts company;
    company.address.name = QStringLiteral("Firm");
    company.KeyPressDelay = QStringLiteral("1");
    company.SalesOrderPrintQty = company.InvoicePrintQty = company.PackingSlipPrintQty = company.PickTicketPrintQty =
        QStringLiteral("1");
    // Unlike the other records, the setup row is saved against what load() gives now rather than
    // against std::nullopt.
    Company::save(company, Company::load());

    for (const QString &item : {QStringLiteral("Bolt"), QStringLiteral("Nut"), QStringLiteral("Washer")})
        sales::addItem(item);
    // The kit starts active, the false, with the bolt as its only member; both workstations' saves
    // make it inactive.
    Kits::save(kKit, false, {itemNamed(QStringLiteral("Bolt"))}, std::nullopt);
}

// What workstation n's save writes, as a stored record reads (stored() below).
QStringList written(const QString &kind, int n)
{
    // For n = 2 most kinds give {"Workstation 2", "2 Main St"}; each branch gives the pair that
    // stored() reads for its kind.
    const QString by = QStringLiteral("Workstation %1").arg(n);
    const QString street = QStringLiteral("%1 Main St").arg(n);
    // Due days are 30 + n, so the first workstation writes 31.
    if (kind == QLatin1String("term"))
        return {by, QString::number(30 + n)};
    if (kind == QLatin1String("user")) {
        const QList<qint64> p = permissions();
        // Workstation 1 grants the first two permissions, workstation 2 the third, as Loaded::save
        // does.
        return {by, joined(n == 1 ? QList<qint64>{p.at(0), p.at(1)} : QList<qint64>{p.at(2)})};
    }
    if (kind == QLatin1String("kit")) {
        QList<qint64> members{itemNamed(QStringLiteral("Bolt")), itemNamed(n == 1 ? QStringLiteral("Nut") : QStringLiteral("Washer"))};
        // The status reads "InActive" whoever saved, so only the second member, nut or washer,
        // tells the two saves apart.
        return {QStringLiteral("InActive"), joined(members)};
    }
    // Location, vendor, customer and setup all write the same two texts.
    return {by, street};
}

// The record of the kind as stored now.
QStringList stored(const QString &kind)
{
    if (kind == QLatin1String("term")) {
        const auto t = Terms::find(kTerm);
        // DueDays is read back as text, so it compares with the QString::number in written().
        return {t->Description, t->DueDays};
    }
    if (kind == QLatin1String("location")) {
        const auto l = Locations::find(kLocation);
        return {l->Description, l->address.address1};
    }
    if (kind == QLatin1String("user")) {
        // The email column is where the user save puts "Workstation n".
        const auto u = Users::shown(kUser);
        QList<qint64> granted;
        for (const Users::Entry &p : u->permissions)
            granted << p.id;
        return {u->record.email, joined(granted)};
    }
    if (kind == QLatin1String("vendor")) {
        const auto v = Vendors::find(kVendor);
        return {v->Email, v->address.address1};
    }
    if (kind == QLatin1String("customer")) {
        const auto c = Customers::find(kCustomer);
        // The customer save puts "Workstation n" in the tax ID.
        return {c->taxId, c->main.address.address1};
    }
    if (kind == QLatin1String("company")) {
        const auto c = Company::load();
        return {c->Email, c->address.address1};
    }
    // Every member row as stored, an item stored twice given twice.
    QList<qint64> members;
    for (const QString &id :
        db::column(QStringLiteral("SELECT ItemID FROM KitItems WHERE KitName = ? ORDER BY ItemID"), {kKit}))
        members << id.toLongLong();
    // The status comes from the kit as loaded, the members straight from the table.
    return {Kits::load(kKit)->status, joined(members)};
}

// One workstation's records as its windows loaded them, and its saves of them.
struct Loaded {
    // Only the member of the kind loaded is filled, so load() must run with the same kind before
    // save(), which dereferences it.
    std::optional<Terms::TermView> term;
    std::optional<Locations::LocationRecord> location;
    std::optional<Users::Shown> user;
    std::optional<Vendors::VendorRecord> vendor;
    std::optional<Customers::Customer> customer;
    std::optional<Company::CompanyTexts> company;
    std::optional<Kits::Kit> kit;

    // Any kind not named here is taken as the kit.
    void load(const QString &kind)
    {
        if (kind == QLatin1String("term"))
            term = Terms::find(kTerm);
        else if (kind == QLatin1String("location"))
            location = Locations::find(kLocation);
        else if (kind == QLatin1String("user"))
            user = Users::shown(kUser);
        else if (kind == QLatin1String("vendor"))
            vendor = Vendors::find(kVendor);
        else if (kind == QLatin1String("customer"))
            customer = Customers::find(kCustomer);
        else if (kind == QLatin1String("company"))
            company = Company::load();
        else
            kit = Kits::load(kKit);
    }

    // Each branch passes the record as this workstation loaded it as the last argument, beside its
    // new values.
    void save(const QString &kind, int n)
    {
        const QString by = QStringLiteral("Workstation %1").arg(n);
        const QString street = QStringLiteral("%1 Main St").arg(n);
        if (kind == QLatin1String("term")) {
            // For n = 2: description "Workstation 2", 32 due days, 2 discount days, discount 2.0.
            Terms::save({kTerm, by, 30 + n, n, double(n)}, term);
        } else if (kind == QLatin1String("location")) {
            // A copy of the loaded record with two fields changed, so every other field goes back
            // as loaded.
            Locations::LocationRecord l = *location;
            l.Description = by;
            l.address.address1 = street;
            Locations::save(l, location);
        } else if (kind == QLatin1String("user")) {
            Users::Save s;
            s.address = user->record.address;
            s.email = by;
            s.type = user->record.type;
            s.webPermission = user->record.webPermission;
            const QList<qint64> p = permissions();
            // The same split of the permissions as written(), so stored() shows which save was
            // kept.
            s.permissionIds = n == 1 ? QList<qint64>{p.at(0), p.at(1)} : QList<qint64>{p.at(2)};
            Users::save(s, user);
        } else if (kind == QLatin1String("vendor")) {
            Vendors::VendorRecord v = *vendor;
            v.Email = by;
            v.address.address1 = street;
            Vendors::save(v, vendor);
        } else if (kind == QLatin1String("customer")) {
            // The customer is built afresh; only its terms come from the loaded record.
            Customers::CustomerInput c;
            c.name = kCustomer;
            c.main.address.address1 = street;
            c.taxId = by;
            c.terms = customer->terms;
            c.billSameAsMain = c.shipSameAsMain = true;
            Customers::save(c, customer);
        } else if (kind == QLatin1String("company")) {
            Company::CompanyTexts c = *company;
            c.Email = by;
            c.address.address1 = street;
            Company::save(c, company);
        } else {
            // Made inactive too: the kit's own row is written.
            Kits::save(kKit, true,
                {itemNamed(QStringLiteral("Bolt")), itemNamed(n == 1 ? QStringLiteral("Nut") : QStringLiteral("Washer"))}, kit);
        }
    }
};

// The record of the kind loaded as its window loads it, and saved unchanged as its window then
// writes it, when the function runs.
std::function<void()> windowSave(const QString &kind)
{
    // Each branch reads the record when windowSave is called and saves it when the returned
    // function runs, so two calls before running either give two workstations that loaded the same
    // state.
    if (kind == QLatin1String("customer")) {
        const std::optional<Customers::Customer> c = Customers::find(kCustomer);
        return [c] {
            Customers::CustomerInput in;
            in.name = c->name;
            in.main = c->main;
            in.taxId = c->taxId;
            in.taxRate = c->taxRate;
            in.discounts = c->discounts;
            in.terms = c->terms;
            in.zone = c->zone;
            // A null sales rep, as the older data leaves it, goes in as 0.
            in.salesRep = c->salesRep.value_or(0);
            in.inactive = c->inactive;
            in.retainItemPrice = c->retainItemPrice;
            in.bill = c->bill;
            in.ship = c->ship;
            Customers::save(in, c);
        };
    }
    if (kind == QLatin1String("kit")) {
        const std::optional<Kits::Kit> k = Kits::load(kKit);
        return [k] {
            QList<qint32> members;
            for (const Kits::ListEntry &m : k->members)
                members << m.itemId;
            // Only a status reading "InActive" saves the kit inactive; a null status saves it
            // active.
            Kits::save(kKit, k->status == QLatin1String("InActive"), members, k);
        };
    }
    if (kind == QLatin1String("company")) {
        const std::optional<Company::CompanyTexts> c = Company::load();
        // The setup, location and vendor go back exactly as loaded.
        return [c] { Company::save(*c, c); };
    }
    if (kind == QLatin1String("user")) {
        const std::optional<Users::Shown> u = Users::shown(kUser);
        return [u] {
            Users::Save s;
            s.address = u->record.address;
            s.email = u->record.email;
            s.inactive = u->record.inactive;
            s.type = u->record.type;
            s.territory = u->record.territory;
            s.username = u->record.username;
            s.salesOrderPrintQty = u->record.salesOrderPrintQty;
            s.invoicePrintQty = u->record.invoicePrintQty;
            s.packingSlipPrintQty = u->record.packingSlipPrintQty;
            s.pickTicketPrintQty = u->record.pickTicketPrintQty;
            // The option buttons: one of the three, or "None".
            const QString &web = u->record.webPermission;
            // Any other stored value, a null among them, is saved as "None", such as the NULL the
            // user row's older data sets.
            s.webPermission = web == QLatin1String("WebAdmin") || web == QLatin1String("WebSalesRep")
                                      || web == QLatin1String("WebCustomer")
                                  ? web
                                  : QStringLiteral("None");
            for (const Users::Entry &p : u->permissions)
                s.permissionIds << p.id;
            s.webCustomerNames = u->webCustomers;
            Users::save(s, u);
        };
    }
    if (kind == QLatin1String("term")) {
        const std::optional<Terms::TermView> t = Terms::find(kTerm);
        return [t] {
            // The view's texts go back as numbers; an empty or null discount becomes 0.
            Terms::save({t->Name, t->Description, t->DueDays.toInt(), t->DiscountDays.toInt(), t->Discount.toDouble()}, t);
        };
    }
    if (kind == QLatin1String("location")) {
        const std::optional<Locations::LocationRecord> l = Locations::find(kLocation);
        return [l] { Locations::save(*l, l); };
    }
    if (kind == QLatin1String("vendor")) {
        const std::optional<Vendors::VendorRecord> v = Vendors::find(kVendor);
        return [v] { Vendors::save(*v, v); };
    }
    // Any other kind, here "item", saves the bolt item.
    const std::optional<Items::Item> i = Items::find(itemNamed(QStringLiteral("Bolt")));
    return [i] {
        Items::ItemFields f;
        f.id = i->id;
        f.name = i->name;
        f.category = i->category;
        f.vendor = i->vendor;
        f.inactive = i->inactive;
        f.binLocation = i->binLocation;
        // An empty box leaves the stored value.
        const auto text = [](const QString &t) { return t.isEmpty() ? std::nullopt : std::optional<QString>(t); };
        f.vendorPartNumber = text(i->vendorPartNumber);
        f.description = text(i->description);
        f.image = text(i->image);
        f.factoryCost = i->factoryCost;
        f.landedCost = i->landedCost;
        f.landedCostPrev = i->landedCostPrev;
        f.fobPrice = i->fobPrice;
        f.warehousePrice = i->warehousePrice;
        f.weight = i->weight;
        f.cubes = i->cubes;
        Items::save(f, i);
    };
}

} // namespace

class tst_recordsaveconcurrency : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { fx::initTestCase(); }

    // Each row gives the kind, the table, key column and key that lockDocument locks, and the
    // document and title that build the expected refusal.
    void oneOfTwoSavesOfARecordIsStored_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("keyColumn");
        QTest::addColumn<QString>("key"); // empty: the first row's ID
        QTest::addColumn<QString>("document");
        QTest::addColumn<QString>("title");
        const QString name = QStringLiteral("Name");
        QTest::newRow("term") << QStringLiteral("term") << QStringLiteral("Term") << name << kTerm << QStringLiteral("term")
                              << QString::fromLatin1(Terms::kChangedTitle);
        QTest::newRow("location") << QStringLiteral("location") << QStringLiteral("Location") << name << kLocation
                                  << QStringLiteral("location") << QString::fromLatin1(Locations::kChangedTitle);
        QTest::newRow("user") << QStringLiteral("user") << QStringLiteral("User") << name << kUser << QStringLiteral("user")
                              << QString::fromLatin1(Users::kChangedTitle);
        QTest::newRow("vendor") << QStringLiteral("vendor") << QStringLiteral("Vendor") << name << kVendor
                                << QStringLiteral("vendor") << QString::fromLatin1(Vendors::kChangedTitle);
        QTest::newRow("customer") << QStringLiteral("customer") << QStringLiteral("Customer") << name << kCustomer
                                  << QStringLiteral("customer") << QString::fromLatin1(Customers::kChangedTitle);
        QTest::newRow("company") << QStringLiteral("company") << QStringLiteral("Company") << QStringLiteral("ID") << QString()
                                 << QStringLiteral("company setup") << QString::fromLatin1(Company::kChangedTitle);
        QTest::newRow("kit") << QStringLiteral("kit") << QStringLiteral("Kit") << QStringLiteral("KitName") << kKit
                             << QStringLiteral("kit") << QString::fromLatin1(Kits::kChangedTitle);
    }
    void oneOfTwoSavesOfARecordIsStored()
    {
        QFETCH(QString, kind);
        QFETCH(QString, table);
        QFETCH(QString, keyColumn);
        QFETCH(QString, key);
        QFETCH(QString, document);
        QFETCH(QString, title);
        fx::TestDb testDb(false);
        if (!fx::onServer())
            QSKIP("the file engine locks the whole database for a save");
        storeRecords();
        // The setup has no name, so its row is the company row with the lowest ID.
        const QVariant rowKey = key.isEmpty() ? db::scalar(db::limitOne(QStringLiteral("SELECT ID FROM Company ORDER BY ID")))
                                              : QVariant(key);

        QTemporaryDir scratch;
        QVERIFY(scratch.isValid());
        // Two separate processes on the same database; each runs the workstation slot below and so
        // has its own connection.
        fx::Workstation first(QStringLiteral("the first workstation"), kConnectVar, testDb.connectText(), scratch.path());
        fx::Workstation second(QStringLiteral("the second workstation"), kConnectVar, testDb.connectText(), scratch.path());
        fx::Workstation *both[] = {&first, &second};
        qint64 backend[2] = {};
        for (int i = 0; i < 2; ++i) {
            // Both load before the row is locked, so both hold the same stored state.
            const QJsonObject ready = both[i]->ask(QStringLiteral("load"), kind);
            QVERIFY2(ready.value(QStringLiteral("loaded")).toBool(), qPrintable(both[i]->output()));
            // The server process ID of each workstation's connection, which waitsForALock watches.
            backend[i] = ready.value(QStringLiteral("backend")).toInteger();
        }
        {
            // Another save of the record holds its row; each workstation's save waits in its
            // transaction, the first before the second.
            db::Transaction other;
            // The lock lasts until the commit below.
            db::lockDocument(table, keyColumn, rowKey);
            for (int i = 0; i < 2; ++i) {
                // send() does not wait for the answer; waiting for each lock in turn puts the
                // first workstation's save in the queue before the second's.
                both[i]->send(QStringLiteral("save"), QStringLiteral("%1 %2").arg(kind).arg(i + 1));
                QVERIFY2(fx::waitsForALock(backend[i]), qPrintable(both[i]->output()));
            }
            // The commit frees the row; one waiting save is stored and the other must find its
            // loaded record changed.
            other.commit();
        }
        const Refusal changed = changedElsewhere(document, title);
        int savedBy = 0;
        // Exactly one answer may say saved; the other must carry the text and title of the
        // changed-elsewhere refusal.
        for (int i = 0; i < 2; ++i) {
            const QJsonObject done = both[i]->answer();
            if (done.value(QStringLiteral("saved")).toBool()) {
                QVERIFY2(savedBy == 0, "both saves were stored");
                savedBy = i + 1;
                continue;
            }
            QCOMPARE(done.value(QStringLiteral("refused")).toString(), changed.text());
            QCOMPARE(done.value(QStringLiteral("title")).toString(), changed.title());
        }
        QVERIFY2(savedBy != 0, "neither save was stored");
        QVERIFY2(first.quit(), qPrintable(first.output()));
        QVERIFY2(second.quit(), qPrintable(second.output()));
        // The stored record must equal what the kept save wrote, e.g. savedBy 2 for a location
        // expects {"Workstation 2", "2 Main St"}.
        QCOMPARE(stored(kind), written(kind, savedBy));
    }

    // Two workstations load a record that holds values of older data which the windows never
    // write (no sales rep, a kit without a status, a picture folder without its slash, no web
    // permission, empty columns); one saves it unchanged, as its window writes it, then the
    // other: neither is refused, as nobody changed what the windows show.
    void unchangedAtTwoWorkstationsOverOlderValues_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("older"); // the statement that gives the record its older values
        QTest::newRow("customer") << "customer"
                                  << "UPDATE Customer SET SalesRep = NULL, Inactive = NULL, TaxID = NULL";
        QTest::newRow("kit") << "kit"
                             << "UPDATE Kit SET Status = NULL";
        QTest::newRow("setup") << "company"
                               << "UPDATE Company SET ImageDirectory = 'pics', Email = NULL";
        // The server statement quotes the table name; on the file engine the quotes are taken off
        // below.
        QTest::newRow("user") << "user"
                              << "UPDATE \"User\" SET WebPermission = NULL, Email = NULL";
        QTest::newRow("term") << "term"
                              << "UPDATE Term SET Description = NULL, DiscountDays = NULL, Discount = NULL";
        QTest::newRow("location") << "location"
                                  << "UPDATE Location SET Description = NULL, City = NULL";
        QTest::newRow("vendor") << "vendor"
                                << "UPDATE Vendor SET Email = NULL, Website = NULL";
        QTest::newRow("item") << "item"
                              << "UPDATE Item SET BinLocation = NULL, Description = NULL, Inactive = NULL";
    }
    void unchangedAtTwoWorkstationsOverOlderValues()
    {
        QFETCH(QString, kind);
        QFETCH(QString, older);
        fx::TestDb testDb(false);
        storeRecords();
        if (!fx::onServer())
            older.replace(QStringLiteral("\"User\""), QStringLiteral("User"));
        // The older values are set after storeRecords and before either load.
        db::exec(older);
        // Both loads happen now; the second workstation saves first, so the first then saves over
        // a record already saved once since it loaded it.
        const auto first = windowSave(kind);
        const auto second = windowSave(kind);
        // A refusal arrives as a thrown Refusal and fails the test with its text.
        try {
            second();
            first();
        } catch (const Refusal &r) {
            QFAIL(qPrintable(QStringLiteral("refused: ") + r.text()));
        }
    }

    // A workstation of the test above.
    void workstation()
    {
        // Set only when the parent starts this process as a workstation.
        if (!qEnvironmentVariableIsSet(kConnectVar))
            QSKIP("run by the test above as a workstation");
        // Opened with the parent's connect text, in the working directory.
        MainMod::ConnectText = qEnvironmentVariable(kConnectVar);
        MainMod::OpenDatabase(QDir::currentPath());
        Loaded loaded;
        fx::answerWorkstationSteps([&](const QString &step, const QString &arg, QJsonObject &out) {
            if (step == QLatin1String("load")) {
                loaded.load(arg);
                out[QStringLiteral("loaded")] = true;
                // pg_backend_pid is a PostgreSQL function, which fits workstations running only in
                // the server test.
                out[QStringLiteral("backend")] = db::scalar(QStringLiteral("SELECT pg_backend_pid()")).toLongLong();
            } else {
                // The argument reads "kind n": "user 2" gives kind "user" and workstation 2.
                loaded.save(arg.section(QLatin1Char(' '), 0, 0), arg.section(QLatin1Char(' '), 1).toInt());
                // Reached only when the save throws nothing.
                out[QStringLiteral("saved")] = true;
            }
        });
        db::close();
    }
};

QTEST_MAIN(tst_recordsaveconcurrency)
#include "tst_recordsaveconcurrency.moc"
