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
#include "platform/MoneyEdit.h"
#include "platform/PrintService.h"
#include "shell/MDI.h"

#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>

using Msg::Answer;

namespace {

const QStringList &extremeTexts()
{
    static const QStringList texts{QStringLiteral("99999999999999"), QStringLiteral("-99999999999999"), QStringLiteral("1e308"),
        QStringLiteral("-0"), QStringLiteral("NaN"), QStringLiteral("1,000,000,000.00"), QString(300, QLatin1Char('9')),
        QStringLiteral("O'Brien"), QStringLiteral("%_"), QStringLiteral("Ωμέγα 漢字"), QString()};
    return texts;
}

// The money boxes a user types into, each with what it keeps: whole cents, or the four decimals
// of the price or cost of one unit. Every such box of every window is named here (moneyBoxesNamed
// sees to it). `before` is typed first where the box's own check needs it (a payment no larger
// than the order's total).
struct MoneyBox {
    const char *window, *box;
    bool unit;
    const char *before = nullptr, *beforeText = nullptr;
};
const MoneyBox kMoneyBoxes[] = {
    {"frmReceivePayment", "txtAdjustments", false},
    {"frmReceivePayment", "txtPaymentAmount", false},
    {"frmShipmentEntry", "txtFreight", false},
    {"frmShipmentEntry", "txtMisc", false},
    {"frmOrderEntry", "txtPriceEach", true},
    {"frmOrderEntry", "txtFreight", false},
    {"frmOrderEntry", "txtMisc", false},
    {"frmOrderEntry", "txtPayment", false, "txtFreight", "100"},
    {"frmPurchaseOrderEntry", "txtPriceEach", true},
    {"frmPurchaseOrderEntry", "txtFreight", false},
    {"frmPurchaseOrderEntry", "txtMisc", false},
    {"frmItemEntry", "txtFactoryCost", true},
    {"frmItemEntry", "txtLandedCost", true},
    {"frmItemEntry", "txtPrevLandedCost", true},
    {"frmItemEntry", "txtFOBPrice", true},
    {"frmItemEntry", "txtWarehousePrice", true},
};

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
    db::exec(QStringLiteral("INSERT INTO ShipmentItems (ShipmentID, OrderID, OrderLineItem, Item, ItemName, Qty, PriceEach, "
                            "PriceExt) SELECT 1, ?, 1, ID, Name, 2, 40, 80 FROM Item WHERE Name = 'Chair'"),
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

// Shows the box: its tab page chosen, the window's costs shown.
void reveal(ChildForm *form, QWidget *box)
{
    if (auto *hide = form->findChild<QCheckBox *>(QStringLiteral("chkHideCosts")); hide && hide->isChecked())
        hide->click();
    for (QWidget *w = box; w && w != form; w = w->parentWidget())
        if (auto *tabs = qobject_cast<QTabWidget *>(w->parentWidget() ? w->parentWidget()->parentWidget() : nullptr))
            tabs->setCurrentWidget(w);
    QCoreApplication::processEvents();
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

    // A money box left with a text: what it can hold it shows and keeps at its decimals; what it
    // cannot hold is answered at once, the number too large with the too-large message, and the
    // focus goes back to the box.
    void moneyBoxes_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("beforeText");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("held"); // the amount kept, plain; empty: refused
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("tooLarge");
        for (const MoneyBox &b : kMoneyBoxes) {
            const QString name = QLatin1String(b.window) + QLatin1Char(' ') + QLatin1String(b.box);
            auto row = [&](const char *text) -> QTestData & {
                return QTest::newRow(qPrintable(name + QLatin1Char(' ') + QLatin1String(text)))
                       << QString::fromLatin1(b.window) << QString::fromLatin1(b.box) << QString::fromLatin1(b.before)
                       << QString::fromLatin1(b.beforeText) << QString::fromLatin1(text);
            };
            row("12.345") << (b.unit ? "12.345" : "12.35") << (b.unit ? "$12.345" : "$12.35") << false;
            row("1e308") << ""
                         << "" << true;
            row("99999999999999") << ""
                                  << "" << true;
            row("abc") << ""
                       << "" << false;
        }
    }
    void moneyBoxes()
    {
        QFETCH(QString, window);
        QFETCH(QString, box);
        QFETCH(QString, before);
        QFETCH(QString, beforeText);
        QFETCH(QString, text);
        QFETCH(QString, held);
        QFETCH(QString, shown);
        QFETCH(bool, tooLarge);
        fx::ScriptedMessages msgs;
        msgs.answerAll(Answer::OK);
        ChildForm *form = open(window);
        QVERIFY(form);
        auto *money = fx::find<MoneyEdit>(form, box);
        QVERIFY(money);
        if (!before.isEmpty()) {
            auto *first = fx::find<MoneyEdit>(form, before);
            reveal(form, first);
            first->setFocus(Qt::TabFocusReason);
            typeText(first, beforeText);
            QTest::keyClick(first, Qt::Key_Tab);
            QCoreApplication::processEvents();
        }
        reveal(form, money);
        QVERIFY2(usable(money) && !money->isReadOnly(), qPrintable(box));
        msgs.clear();
        msgs.answerAll(Answer::OK);
        money->setFocus(Qt::TabFocusReason);
        typeText(money, text);
        QTest::keyClick(money, Qt::Key_Tab);
        QCoreApplication::processEvents();
        if (!held.isEmpty()) {
            QVERIFY2(msgs.seen().isEmpty(), qPrintable(msgs.texts().join(QLatin1Char('|'))));
            QVERIFY(!money->hasFocus());
            QCOMPARE(money->valueText(), held);
            QCOMPARE(money->text(), shown);
            return;
        }
        QCOMPARE(msgs.seen().size(), 1);
        if (tooLarge)
            QVERIFY2(msgs.seen().front().text.contains(QLatin1String("must be an amount from -999,999,999.99 to 999,999,999.99.")),
                qPrintable(msgs.seen().front().text));
        QTRY_VERIFY(money->hasFocus());
        QVERIFY(stepEnded(msgs, QStringLiteral("leaving %1 with %2").arg(box, text)));
    }

    // Every money box a user can type into is in the table above, with what it keeps.
    void moneyBoxesNamed()
    {
        QStringList named;
        for (const MoneyBox &b : kMoneyBoxes)
            named << QLatin1String(b.window) + QLatin1Char(' ') + QLatin1String(b.box);
        fx::ScriptedMessages msgs;
        msgs.answerAll(Answer::OK);
        for (const QString &window : MDI::registeredWindows()) {
            ChildForm *form = open(window);
            QVERIFY(form);
            for (MoneyEdit *money : form->findChildren<MoneyEdit *>()) {
                if (!money->isEnabled() || money->isReadOnly())
                    continue;
                const QString name = window + QLatin1Char(' ') + money->objectName();
                QVERIFY2(named.contains(name), qPrintable(name));
                const bool unit = money->keeps() == MoneyEdit::Keeps::UnitDecimals;
                for (const MoneyBox &b : kMoneyBoxes)
                    if (QLatin1String(b.window) + QLatin1Char(' ') + QLatin1String(b.box) == name)
                        QVERIFY2(b.unit == unit, qPrintable(name));
            }
        }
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
