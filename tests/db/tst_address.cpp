// The address block: its columns in every table that keeps one, and a block written and
// read back through them.
#include "Fixture.h"

#include "db/Address.h"
#include "db/ColumnValues.h"
#include "db/Database.h"
#include "db/Schema.h"

#include <QApplication>

// Registering the type lets AddressColumns serve as a QTest data column for addColumn and QFETCH.
Q_DECLARE_METATYPE(db::AddressColumns)

class tst_address : public QObject {
    Q_OBJECT
    std::unique_ptr<fx::TestDb> m_db;

    // Column names come from the schema definition, not a live query; an unknown table gives an
    // empty list, so every later check fails and names the missing table.column.
    static QStringList columnsOf(const QString &table)
    {
        QStringList out;
        if (const db::TableDef *t = db::findTable(table))
            for (const db::ColumnDef &c : t->columns)
                out << c.name;
        return out;
    }

private slots:
    void initTestCase() { fx::initTestCase(); }
    void init() { m_db = std::make_unique<fx::TestDb>(false); }
    void cleanup() { m_db.reset(); }

    void blocksNameTheTablesColumns_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<db::AddressColumns>("columns");
        // Eight parts make a full block; withoutPhoneAndFax() drops two of them, leaving six.
        QTest::addColumn<int>("parts");
        using C = db::AddressColumns;
        QTest::newRow("user") << "User" << C::plain() << 8;
        QTest::newRow("company") << "Company" << C::plain() << 8;
        QTest::newRow("location") << "Location" << C::plain().withoutPhoneAndFax() << 6;
        QTest::newRow("vendor") << "Vendor" << C::plain() << 8;
        QTest::newRow("customer") << "Customer" << C::plain() << 8;
        // Customer and Orders build their bill-to and ship-to blocks with different second
        // arguments, so each table's own column spelling is checked.
        QTest::newRow("customer bill-to") << "Customer" << C::prefixed(QStringLiteral("BillTo"), QStringLiteral("Bill")) << 8;
        QTest::newRow("customer ship-to") << "Customer" << C::prefixed(QStringLiteral("ShipTo"), QStringLiteral("Ship")) << 8;
        QTest::newRow("order bill-to") << "Orders" << C::prefixed(QStringLiteral("BillTo"), QStringLiteral("BillTo")) << 8;
        QTest::newRow("order ship-to") << "Orders" << C::prefixed(QStringLiteral("ShipTo"), QStringLiteral("ShipTo")) << 8;
        QTest::newRow("purchase order ship-to")
            << "PurchaseOrder" << C::prefixed(QStringLiteral("ShipToLocation"), QStringLiteral("ShipTo")).withoutPhoneAndFax()
            << 6;
    }
    void blocksNameTheTablesColumns()
    {
        QFETCH(QString, table);
        QFETCH(db::AddressColumns, columns);
        QFETCH(int, parts);
        const QStringList stored = columnsOf(table);
        // The part count is checked first, so a block that quietly lost a column cannot pass on
        // the columns it still has.
        QCOMPARE(columns.list().size(), parts);
        for (const QString &c : columns.list())
            QVERIFY2(stored.contains(c), qPrintable(table + QLatin1Char('.') + c));
    }

    // Every part lands in its own column; the non-empty mode leaves stored parts alone.
    void writtenAndReadBack()
    {
        const auto bill = db::AddressColumns::prefixed(QStringLiteral("BillTo"), QStringLiteral("Bill"));
        const db::Address a{QStringLiteral("Acme"), QStringLiteral("1 Main St"), QStringLiteral("Suite 2"),
            QStringLiteral("Newark"), QStringLiteral("NJ"), QStringLiteral("07102"), QStringLiteral("(973) 555-0100"),
            QStringLiteral("973-555-0101")};
        db::ColumnValues v;
        v.set(QStringLiteral("Name"), QStringLiteral("Acme"));
        // AddressWrite::Every sets a value for every part of the block, empty or not.
        db::writeAddress(v, a, bill, db::AddressWrite::Every);
        const qint64 id = v.insert(QStringLiteral("Customer"));
        // The query selects exactly the block's columns in list() order, which is the row layout
        // readAddress() reads back.
        const auto read = [&] {
            return db::readAddress(
                db::firstRow(
                    QStringLiteral("SELECT %1 FROM Customer WHERE ID = ?").arg(bill.list().join(QStringLiteral(", "))), {id}),
                bill);
        };
        db::Address back = read();
        QCOMPARE(back.name, a.name);
        QCOMPARE(back.address2, a.address2);
        QCOMPARE(back.zip, a.zip);
        QCOMPARE(back.fax, a.fax);
        // The plain Address1 column stays NULL, so a prefixed block writes only its own columns.
        QVERIFY(db::scalar(QStringLiteral("SELECT Address1 FROM Customer WHERE ID = ?"), {id}).isNull());

        db::Address change;
        change.city = QStringLiteral("Hoboken");
        db::ColumnValues u;
        // With NonEmpty, only parts that hold text are set; here that is just the city, so the
        // update touches one column.
        db::writeAddress(u, change, bill, db::AddressWrite::NonEmpty);
        u.update(QStringLiteral("Customer"), QStringLiteral("ID"), id);
        back = read();
        QCOMPARE(back.city, QStringLiteral("Hoboken"));
        QCOMPARE(back.address1, a.address1);
        // Address1 and phone keep the values from the first write, showing that the empty parts of
        // `change` were skipped.
        QCOMPARE(back.phone, a.phone);
    }
};

QTEST_MAIN(tst_address)
#include "tst_address.moc"
