/*
 * Gives the sales order entry tests a fresh fx::TestDb for each test. setUp builds it, shows the
 * MDI shell, resets state, logs in as Admin and seeds the lookup rows and three priced items, and
 * tearDown closes the windows before the database goes. Helpers insert items, reps and customers
 * straight into the tables, open frmOrderEntry through the MDI and drive its widgets as a user
 * would. RecordingNavigator and RecordingShipmentEntry append every call they get to one
 * QStringList the test owns, so a single list shows how calls to both interleave.
 */
#pragma once

// Shared by the sales order entry tests: a database with locations, states, terms and a few
// items, and the steps a user takes in the window.
#include "Fixture.h"

#include "customers/frmCustomerEntry.h"
#include "db/Database.h"
#include "inventory/frmItemEntry.h"
#include "orders/frmOrderEntry.h"
#include "orders/frmOrderNavigator.h"
#include "platform/Grid.h"
#include "platform/MoneyEdit.h"
#include "platform/Ui.h"
#include "shell/MDI.h"
#include "platform/Neighbours.h"
#include "platform/core/AppState.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QTemporaryDir>
#include <QDateEdit>
#include <QSqlRecord>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTabWidget>

using Msg::Answer;

// The navigator and shipment entry writing into one log, so that the order of the calls shows.
struct RecordingNavigator : IOrderNavigator {
    // Not owned; the test keeps the list alive while the recorder is in use.
    QStringList *log;
    explicit RecordingNavigator(QStringList *l) : log(l) {}
    QObject *neighbourWindow() override { return nullptr; }
    void UpdateGrids() override { *log << QStringLiteral("UpdateGrids()"); }
};

struct RecordingShipmentEntry : IShipmentEntry {
    QStringList *log;
    explicit RecordingShipmentEntry(QStringList *l) : log(l) {}
    QObject *neighbourWindow() override { return nullptr; }
    // An empty optional is logged as -1, so OpenShipment(std::nullopt) appends "OpenShipment(-1)".
    void OpenShipment(std::optional<qint32> s) override { *log << QStringLiteral("OpenShipment(%1)").arg(s.value_or(-1)); }
    bool SelectOrder(const QString &c, qint32 o) override
    {
        *log << QStringLiteral("SelectOrder(%1, %2)").arg(c).arg(o);
        // Always reports the order as selected, so the caller carries on as if it were found.
        return true;
    }
    void NewShipment(qint32 o) override { *log << QStringLiteral("NewShipment(%1)").arg(o); }
    void RefreshAfterOrderEntry(qint32 s) override { *log << QStringLiteral("RefreshAfterOrderEntry(%1)").arg(s); }
};

// A MoneyEdit is read through valueText, and any other QLineEdit through text(); qobject_cast
// gives nullptr for a plain box.
inline QString value(QLineEdit *box)
{
    if (auto *m = qobject_cast<MoneyEdit *>(box))
        return m->valueText();
    return box->text();
}

class OrderEntryFixture : public QObject {
protected:
    std::unique_ptr<fx::TestDb> m_db;

    // Returns the new Item row's id. Every item gets Cubes 2, Weight 5 and category Chairs, and
    // its description is the name plus " desc", so "Chair" gets "Chair desc".
    qint64 addItem(const QString &name, double fob, double warehouse, double factory = 0, double landed = 0, int inactive = 0)
    {
        return db::lastInsertId(db::exec(
            QStringLiteral("INSERT INTO Item (Name, Description, FOBPrice, WarehousePrice, FactoryCost, LandedCost, Cubes, "
                           "Weight, Category, Inactive) VALUES (?, ?, ?, ?, ?, ?, 2, 5, 'Chairs', ?)"),
            {name, name + QStringLiteral(" desc"), fob, warehouse, factory, landed, inactive}));
    }
    qint64 addRep(const QString &name, bool inactive = false)
    {
        // Forwards to fx::addUser with the text "Sales Rep" and the inactive flag, and returns
        // what addUser returns.
        return fx::addUser(name, QString(), QStringLiteral("x"), QStringLiteral("Sales Rep"), {}, inactive);
    }
    void addCustomer(const QString &name, const QVariant &discount = {}, const QVariant &tax = {}, const QVariant &rep = {},
        bool retain = false)
    {
        // Retain is stored as -1 for true and 0 for false. addCustomer("Acme") gives ShipTo "Acme
        // Dock" in CA and BillTo "Acme AP" in NV, both states seeded by setUp.
        db::exec(QStringLiteral("INSERT INTO Customer (Name, Inactive, RetainItemPrice, Discounts, TaxRate, SalesRep, Terms, "
                                "ShipTo, ShipCity, ShipState, BillTo, BillState) "
                                "VALUES (?, 0, ?, ?, ?, ?, 'Net 30', ?, 'Springfield', 'CA', ?, 'NV')"),
            {name, retain ? -1 : 0, discount, tax, rep, name + QStringLiteral(" Dock"), name + QStringLiteral(" AP")});
    }
    frmOrderEntry *open() { return qobject_cast<frmOrderEntry *>(m_db->mdi()->openWindow(QStringLiteral("frmOrderEntry"))); }
    static void choose(QComboBox *box, const QString &text)
    {
        const int i = box->findText(text);
        // findText gives -1 when no entry matches; QVERIFY2 then fails with the missing text and
        // returns before the index is set.
        QVERIFY2(i >= 0, qPrintable(text));
        box->setCurrentIndex(i);
    }
    static void leave(QWidget *box)
    {
        // Sends a focus-out with a Tab reason straight to the widget, so whatever runs on leaving
        // the box runs without moving real focus.
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QCoreApplication::sendEvent(box, &out);
    }
    // An item line as a user enters it.
    static void enterLine(frmOrderEntry *w, const QString &item, const QString &qty, const QString &price = {})
    {
        w->setItemText(item);
        w->txtQty->setText(qty);
        // An empty price leaves txtPriceEach as it is.
        if (!price.isEmpty())
            w->txtPriceEach->setText(price);
        w->btnInsert->click();
    }
    // The user clicks the line of grid row r.
    static void select(frmOrderEntry *w, int r)
    {
        // Going to row 0 first means the move to r is a change even when r is already the current
        // row.
        w->vsfgItems->setRow(0);
        w->vsfgItems->setRow(r);
    }
    static QStringList column(frmOrderEntry *w, int col)
    {
        QStringList out;
        // Starts at row 1, skipping row 0, and gives one entry for each line row.
        for (int r = 1; r < w->vsfgItems->rows(); ++r)
            out << w->vsfgItems->textMatrix(r, col);
        return out;
    }
    // A stored order with its lines, shown as an opened order would be.
    void showStoredOrder(frmOrderEntry *w, const QString &status, const QList<int> &shipped)
    {
        // The order always gets ID 5 and customer Acme, so this can run only once on a test
        // database.
        db::exec(
            QStringLiteral("INSERT INTO Orders (ID, Status, Customer, SalesType) VALUES (5, ?, 'Acme', 'Regular')"), {status});
        for (int i = 0; i < shipped.size(); ++i) {
            db::exec(QStringLiteral("INSERT INTO OrderItems (OrderID, ItemNumber, ItemName, Quantity, Shipped, PriceEach, "
                                    "Item) VALUES (5, ?, ?, 10, ?, 3, 0)"),
                {i + 1, QStringLiteral("Stored %1").arg(i + 1), shipped[i]});
            // What a line has shipped, a shipment's line holds.
            if (shipped[i] != 0)
                db::exec(QStringLiteral("INSERT INTO ShipmentItems (ShipmentID, OrderID, OrderLineItem, Item, ItemName, Qty, "
                                        "PriceEach, PriceExt) VALUES (1, 5, ?, 0, ?, ?, 3, ?)"),
                    {i + 1, QStringLiteral("Stored %1").arg(i + 1), shipped[i], 3 * shipped[i]});
        }
        choose(w->cmbSalesType, QStringLiteral("Regular"));
        // The labels are filled in the way an opened order shows them, and only after the rows
        // exist does RefreshGrid run.
        w->lblID->setText(QStringLiteral("5"));
        w->lblStatus->setText(status);
        w->RefreshGrid();
        // The snapshot is taken after the refresh, so it records the lines as loaded.
        w->lineModel().takeSnapshot();
    }

    void setUp()
    {
        m_db = std::make_unique<fx::TestDb>();
        m_db->mdi()->show();
        fx::resetState();
        fx::loginAs(QStringLiteral("Admin"));
        // Two locations, Main and Annex; the states CA and NV are the ones addCustomer uses.
        db::exec(QStringLiteral("INSERT INTO Location (Name) VALUES ('Main')"));
        db::exec(QStringLiteral("INSERT INTO Location (Name) VALUES ('Annex')"));
        for (const char *s : {"CA", "NV"})
            db::exec(QStringLiteral("INSERT INTO State (State) VALUES (?)"), {QString::fromLatin1(s)});
        db::exec(QStringLiteral("INSERT INTO Term (Name) VALUES ('Net 30')"));
        db::exec(QStringLiteral("INSERT INTO SalesType (Name) VALUES ('Showroom')"));
        // Arguments are FOB, warehouse, factory and landed: Chair 30/40/15/22, Desk 60/100/20/30,
        // and Lamp 5/8 with zero costs.
        addItem(QStringLiteral("Chair"), 30, 40, 15, 22);
        addItem(QStringLiteral("Desk"), 60, 100, 20, 30);
        addItem(QStringLiteral("Lamp"), 5, 8);
    }
    void tearDown()
    {
        // The windows close before the database is destroyed, so none is left holding it.
        m_db->closeWindows();
        m_db.reset();
    }
};
