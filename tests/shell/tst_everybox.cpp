// Every box of every window takes the extreme texts. Each registered window, opened as its
// command opens it on a small database holding one of everything, with the first entry of each
// of its lists chosen, gets each text of one table typed into every box a user can type in (line
// and several-line boxes, editable lists, date boxes, the editable cells of its grids), each box
// left for the next; then the buttons that save or compute are pressed. Whatever the window
// answers, the program goes on: no exception reaches the last-resort catch (which stops the test,
// VARNOCK_TEST_MAIN), no transaction is left open, and nothing is answered with a "Database
// Error". On one engine: what is checked lies in the windows, not in the database.
#include "AppMain.h"
#include "Fakes.h"
#include "Fixture.h"
#include "ReportRecorder.h"
#include "ShippingData.h"

#include "db/Database.h"
#include "platform/FileDialogs.h"
#include "platform/Grid.h"
#include "platform/PrintService.h"
#include "shell/MDI.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>

using Msg::Answer;

namespace {

const QStringList &extremeTexts()
{
    static const QStringList texts{QStringLiteral("99999999999999"), QStringLiteral("-99999999999999"), QStringLiteral("1e308"),
        QStringLiteral("-0"), QStringLiteral("NaN"), QStringLiteral("1,000,000,000.00"), QString(300, QLatin1Char('9')),
        QStringLiteral("O'Brien"), QStringLiteral("%_"), QStringLiteral("Ωμέγα 漢字"), QString()};
    return texts;
}

// The buttons that save or compute from what was typed, those that stay in the window first.
const QStringList kPressed{QStringLiteral("btnInsert"), QStringLiteral("btnShipAll"), QStringLiteral("btnReceive"),
    QStringLiteral("btnFind"), QStringLiteral("btnPrint"), QStringLiteral("btnChange"), QStringLiteral("btnSaveShip"),
    QStringLiteral("btnSave"), QStringLiteral("btnOK")};

// One of everything the windows list: customers, locations, terms, items with prices and stock,
// a kit, a vendor, an open order with a line and a down payment, one shipment of it with its
// invoice and a payment, and an open purchase order.
void addOneOfEverything()
{
    shipping::addBasics();
    for (const char *sql : {
             "INSERT INTO PaymentType (PaymentType) VALUES ('Check'), ('Cash')",
             "INSERT INTO Category (Name) VALUES ('Seating')",
             "INSERT INTO Zone (Name) VALUES ('West')",
             "INSERT INTO Territory (Name) VALUES ('North')",
             "INSERT INTO Vendor (Name) VALUES ('Vend')",
             "UPDATE Item SET FOBPrice = 40, WarehousePrice = 45, FactoryCost = 10, LandedCost = 12, Cubes = 2, Weight = 3, "
             "Category = 'Seating', Vendor = 'Vend', Inactive = 0",
             "UPDATE Customer SET Terms = 'Net 30', RetainItemPrice = 1",
             "INSERT INTO Kit (KitName, Status) VALUES ('Set', 'Active')",
             "INSERT INTO KitItems (KitName, ItemID) SELECT 'Set', ID FROM Item",
             "INSERT INTO PurchaseOrder (PO, Vendor, Status, ShipToLocation, PODate) VALUES (1, 'Vend', 'Open', 'A', "
             "'2026-12-01')",
             "INSERT INTO PurchaseOrderItems (PO, ItemNumber, Item, ItemName, Quantity, Received, PriceEach) SELECT 1, 1, ID, "
             "Name, 5, 0, 10 FROM Item WHERE Name = 'Chair'",
         })
        db::exec(QString::fromUtf8(sql));
    // An open order for each text: a save may ship one in full.
    qint64 order = 0;
    for (int i = 0; i < 12; ++i) {
        const qint64 o = shipping::addOrder({.reference = QStringLiteral("PO-%1").arg(i + 1), .freight = 10});
        shipping::addLine(o, 1, QStringLiteral("Chair"), 10, 40, i == 0 ? 2 : 0);
        shipping::addLine(o, 2, QStringLiteral("Desk"), 4, 80);
        shipping::addDownPayment(o, 30);
        order = order ? order : o;
    }
    db::exec(QStringLiteral("UPDATE Orders SET SalesType = 'Regular'"));
    db::exec(QStringLiteral("INSERT INTO CustomerPriceHistory (Customer, ItemID, WarehousePrice, FOBPrice) SELECT 'Acme', ID, 41, "
                            "39 FROM Item"));
    db::exec(QStringLiteral("INSERT INTO Shipment (ID, OrderID, Customer, ShipDate, Location, Freight, Miscellaneous, Total) "
                            "VALUES (1, ?, 'Acme', '2026-12-05', 'A', 10, 0, 90)"),
        {order});
    db::exec(QStringLiteral("INSERT INTO ShipmentItems (ShipmentID, OrderID, OrderLineItem, Item, ItemName, Qty) SELECT 1, ?, 1, "
                            "ID, Name, 2 FROM Item WHERE Name = 'Chair'"),
        {order});
    db::exec(
        QStringLiteral("INSERT INTO Invoice (ID, Shipment, OrderID, Customer, InvoiceDate, Total, TermName, TermDiscountDays, "
                       "TermDiscount) VALUES (1, 1, ?, 'Acme', '2026-12-05', 90, 'Net 30', 10, 2)"),
        {order});
    db::exec(QStringLiteral("INSERT INTO Payments (Invoice, Customer, EntryDate, Amount, Adjustment, Method) VALUES (1, 'Acme', "
                            "'2026-12-06', 20, 0, 'Cash')"));
}

bool usable(const QWidget *w)
{
    return w->isVisible() && w->isEnabled();
}

// What a user can type in, in the order the window made it.
QList<QWidget *> typedBoxes(ChildForm *form)
{
    QList<QWidget *> out;
    for (QWidget *w : form->findChildren<QWidget *>()) {
        if (!usable(w))
            continue;
        if (auto *line = qobject_cast<QLineEdit *>(w)) {
            // A list's or a date box's own edit box is reached through its owner.
            if (!line->isReadOnly() && !qobject_cast<QComboBox *>(w->parentWidget())
                && !qobject_cast<QAbstractSpinBox *>(w->parentWidget())
                && !qobject_cast<Grid *>(w->parentWidget()->parentWidget()))
                out << w;
        } else if (auto *text = qobject_cast<QPlainTextEdit *>(w)) {
            if (!text->isReadOnly())
                out << w;
        } else if (auto *list = qobject_cast<QComboBox *>(w)) {
            if (list->isEditable())
                out << w;
        } else if (auto *spin = qobject_cast<QAbstractSpinBox *>(w)) {
            if (!spin->isReadOnly())
                out << w;
        }
    }
    return out;
}

// The first entry of every list that only offers choices, chosen as a click chooses it.
void chooseFirstEntries(ChildForm *form)
{
    for (QComboBox *list : form->findChildren<QComboBox *>()) {
        if (!usable(list) || list->isEditable() || list->count() == 0 || !form->isAncestorOf(list))
            continue;
        list->setCurrentIndex(0);
        emit list->activated(0);
        QCoreApplication::processEvents();
    }
}

void typeText(QWidget *box, const QString &text)
{
    QWidget *target = box;
    if (auto *list = qobject_cast<QComboBox *>(box); list && list->lineEdit())
        target = list->lineEdit();
    QTest::keyClick(target, Qt::Key_A, Qt::ControlModifier);
    if (text.isEmpty())
        QTest::keyClick(target, Qt::Key_Delete);
    for (const QChar c : text) {
        if (c.unicode() < 0x80) {
            QTest::keyClick(target, c.toLatin1());
        } else {
            // A letter no key of the test's keyboard names: its text alone, as an input method gives it.
            QTest::sendKeyEvent(QTest::Press, target, Qt::Key_unknown, QString(c), Qt::NoModifier);
            QTest::sendKeyEvent(QTest::Release, target, Qt::Key_unknown, QString(c), Qt::NoModifier);
        }
    }
}

} // namespace

class tst_everybox : public QObject {
    Q_OBJECT
    std::unique_ptr<fx::TestDb> m_db;
    std::unique_ptr<fx::FakeNeighbours> m_fakes;
    std::unique_ptr<fx::ReportRecorder> m_reports;
    std::unique_ptr<PrintCapture> m_prints;
    FileDialogs::OpenHandler m_open;
    FileDialogs::SaveHandler m_save;

    // The window, opened as its command opens it (again, when a save closed it), with the
    // first entry of each list chosen.
    ChildForm *open(const QString &window)
    {
        ChildForm *form = m_db->mdi()->openWindow(window);
        if (form) {
            QCoreApplication::processEvents();
            chooseFirstEntries(form);
        }
        return form;
    }
    // After each step: no transaction open, and no failure shown as a "Database Error" (what a
    // person types is answered with the box's own message; nothing here fails in the database).
    // False, the test failed, after one that was not so.
    static bool stepEnded(const fx::ScriptedMessages &msgs, const QString &after)
    {
        QCoreApplication::processEvents();
        if (db::inTransaction()) {
            QTest::qFail(qPrintable(QStringLiteral("a transaction is open after ") + after), __FILE__, __LINE__);
            return false;
        }
        for (const Msg::Request &r : msgs.seen())
            if (r.title == QLatin1String("Database Error")) {
                QTest::qFail(qPrintable(after + QStringLiteral(": ") + r.text), __FILE__, __LINE__);
                return false;
            }
        return true;
    }

private slots:
    void initTestCase() { fx::initTestCase(); }
    void init()
    {
        if (fx::onServer())
            QSKIP("the windows' answers to what is typed, checked once on SQLite");
        m_db = std::make_unique<fx::TestDb>();
        m_fakes = std::make_unique<fx::FakeNeighbours>();
        m_reports = std::make_unique<fx::ReportRecorder>();
        m_prints = std::make_unique<PrintCapture>();
        m_open = FileDialogs::setOpenHandler(
            [](QWidget *, const QString &, const QString &, const QString &) { return QString(); });
        m_save = FileDialogs::setSaveHandler(
            [](QWidget *, const QString &, const QString &, const QString &) { return QString(); });
        addOneOfEverything();
        fx::loginAs(QStringLiteral("Admin"));
        m_db->mdi()->show();
        QVERIFY(QTest::qWaitForWindowActive(m_db->mdi()));
    }
    void cleanup()
    {
        if (!m_db)
            return;
        FileDialogs::setOpenHandler(m_open);
        FileDialogs::setSaveHandler(m_save);
        m_prints.reset();
        m_reports.reset();
        m_fakes.reset();
        m_db.reset();
    }

    void everyBox_data()
    {
        QTest::addColumn<QString>("window");
        for (const QString &w : MDI::registeredWindows())
            QTest::newRow(qPrintable(w)) << w;
    }
    void everyBox()
    {
        QFETCH(QString, window);
        fx::ScriptedMessages msgs;
        msgs.answerAll(Answer::Yes);
        for (const QString &text : extremeTexts()) {
            const QString typed = text.size() > 20 ? QStringLiteral("%1 characters").arg(text.size())
                                                   : QLatin1Char('"') + text + QLatin1Char('"');
            ChildForm *form = open(window);
            QVERIFY(form);
            // Each box left for the next; the last one left for nothing.
            QString left = QStringLiteral("the control that had the focus");
            for (QWidget *box : typedBoxes(form)) {
                if (!usable(box))
                    continue;
                box->setFocus(Qt::TabFocusReason);
                if (!stepEnded(msgs, QStringLiteral("leaving %1 with %2 typed").arg(left, typed)))
                    return;
                typeText(box, text);
                if (!stepEnded(msgs, QStringLiteral("typing %1 into %2").arg(typed, box->objectName())))
                    return;
                left = box->objectName();
            }
            if (QWidget *focus = QApplication::focusWidget())
                focus->clearFocus();
            if (!stepEnded(msgs, QStringLiteral("leaving %1 with %2 typed").arg(left, typed)))
                return;
            for (Grid *grid : form->findChildren<Grid *>()) {
                for (int row = 1; row < std::min(grid->rows(), 3); ++row)
                    for (int col = 0; col < grid->cols(); ++col) {
                        if (!usable(grid) || !grid->isColEditable(col) || !grid->editCell(row, col))
                            continue;
                        auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
                        QVERIFY2(editor, qPrintable(grid->objectName()));
                        typeText(editor, text);
                        QTest::keyClick(editor, Qt::Key_Return);
                        if (!stepEnded(msgs,
                                QStringLiteral("typing %1 into %2 (%3, %4)").arg(typed, grid->objectName()).arg(row).arg(col)))
                            return;
                    }
            }
            for (const QString &name : kPressed) {
                form = m_db->mdi()->findWindow(window);
                if (!form)
                    break;
                auto *button = form->findChild<QPushButton *>(name);
                if (!button || !usable(button))
                    continue;
                QTest::mouseClick(button, Qt::LeftButton);
                if (!stepEnded(msgs, QStringLiteral("%1 with %2 typed").arg(name, typed)))
                    return;
            }
        }
    }
};

VARNOCK_TEST_MAIN(tst_everybox)
#include "tst_everybox.moc"
