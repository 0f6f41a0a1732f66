// Two workstations on one database, each a program process of its own with its own connection,
// both driving the real windows: an order saved at one is found by the other's Sales Order
// Navigator, and when both have one order open, the later save is refused and stores nothing.
// This process is workstation A; it runs itself again as workstation B and gives B its steps
// on standard input, one line each, B answering each with one line.
#include "Fakes.h"
#include "ChildProcess.h"
#include "ChildWorkstation.h"
#include "Fixture.h"

#include "db/Database.h"
#include "inventory/core/StockLedger.h"
#include "orders/frmOrderEntry.h"
#include "orders/frmOrderNavigator.h"
#include "platform/FormKit.h"
#include "platform/Grid.h"
#include "shell/MDI.h"
#include "shell/core/MainMod.h"

#include <QComboBox>
#include <QDeadlineTimer>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <cstdio>
#include <iostream>
#include <string>

using Msg::Answer;

namespace {

const QString kChanged = QStringLiteral(
    "This order was changed at another workstation after you opened it. Open it again to see the changes; nothing was saved.");
const QString kChangedTitle = QStringLiteral("Order Changed");
// Where B finds the database (config.txt's connection text), and the mark of B's answers
// among the test's own output.
const char *kConnectVar = "VARNOCK_WORKSTATION_DB";
const QByteArray kReply = QByteArrayLiteral("@workstation ");

QStringList lines(const Grid *g)
{
    QStringList out;
    for (int r = 1; r < g->rows(); ++r)
        out << g->textMatrix(r, 1) + QLatin1Char(':') + g->textMatrix(r, 4);
    return out;
}

void choose(QComboBox *box, const QString &text)
{
    const int i = box->findText(text);
    QVERIFY2(i >= 0, qPrintable(text));
    box->setCurrentIndex(i);
}

// The user picks grid row r and types a new quantity over it.
void retype(frmOrderEntry *w, int row, const QString &qty)
{
    w->vsfgItems->setRow(0);
    w->vsfgItems->setRow(row);
    w->txtQty->setText(qty);
    w->btnInsert->click();
}

bool isOpen(MDI *mdi, QWidget *w)
{
    for (QMdiSubWindow *sub : mdi->area()->subWindowList())
        if (sub->widget() == w)
            return true;
    return false;
}

// Workstation B, started by A: the program's database opened from its connection text, the
// windows driven as A asks.
class WorkstationB : public fx::ChildWorkstation {
public:
    WorkstationB() : ChildWorkstation(qEnvironmentVariable(kConnectVar), QStringLiteral("clerk-b")) {}

    QJsonObject run(const QString &step, const QString &arg)
    {
        nextStep();
        QJsonObject out;
        if (step == QLatin1String("find")) {
            // The navigator stays open from one Find to the next, as a user keeps it.
            if (!m_navigator) {
                m_mdi->runCommand(QStringLiteral("OrderNavigator"));
                m_navigator = qobject_cast<frmOrderNavigator *>(m_mdi->findWindow(QStringLiteral("frmOrderNavigator")));
            }
            m_navigator->btnFind->click();
            QJsonArray found;
            const Grid *g = m_navigator->vsfgOrders;
            for (int r = g->fixedRows(); r < g->rows(); ++r)
                found << QString::number(g->rowKey(r));
            out[QStringLiteral("found")] = found;
        } else if (step == QLatin1String("open")) {
            m_order = new frmOrderEntry;
            m_order->setObjectName(QStringLiteral("frmOrderEntry"));
            m_mdi->addChild(m_order);
            m_order->OpenOrder(arg.toInt());
            out[QStringLiteral("lines")] = QJsonArray::fromStringList(lines(m_order->vsfgItems));
        } else if (step == QLatin1String("save")) {
            retype(m_order, 2, QStringLiteral("7"));
            m_order->txtMemo->setPlainText(arg);
            m_order->btnSave->click();
            out[QStringLiteral("open")] = isOpen(m_mdi, m_order);
            if (isOpen(m_mdi, m_order)) {
                out[QStringLiteral("memo")] = m_order->txtMemo->toPlainText();
                out[QStringLiteral("lines")] = QJsonArray::fromStringList(lines(m_order->vsfgItems));
            }
        } else {
            out[QStringLiteral("unknown")] = step;
        }
        QJsonArray seen;
        for (const Msg::Request &r : m_msgs.seen())
            seen << QJsonArray{r.title, r.text};
        out[QStringLiteral("messages")] = seen;
        return out;
    }

private:
    frmOrderNavigator *m_navigator = nullptr;
    frmOrderEntry *m_order = nullptr;
};

// A's handle on workstation B: a step sent, its answer read.
class Workstation : public fx::ChildProcess {
public:
    Workstation(const QString &connectText, const QString &scratch)
        : ChildProcess(QStringLiteral("workstation B"), QStringLiteral("workstation"), kReply,
            {{QLatin1String(kConnectVar), connectText}, {QStringLiteral("TMPDIR"), scratch}})
    {
    }
};

QStringList strings(const QJsonValue &v)
{
    QStringList out;
    for (const QJsonValue &e : v.toArray())
        out << e.toString();
    return out;
}

} // namespace

class tst_twoworkstations : public QObject {
    Q_OBJECT
    std::unique_ptr<fx::TestDb> m_db;
    QHash<QString, qint32> m_items;

    qint64 spoken(const QString &item) { return StockLedger::figures(m_items.value(item), QStringLiteral("Main")).SpokenFor; }
    QStringList stored(qint32 order)
    {
        return db::column(
            QStringLiteral("SELECT ItemName || ':' || Quantity FROM OrderItems WHERE OrderID = ? ORDER BY ItemNumber"), {order});
    }
    frmOrderEntry *orderEntry()
    {
        return qobject_cast<frmOrderEntry *>(m_db->mdi()->openWindow(QStringLiteral("frmOrderEntry")));
    }

private slots:
    void initTestCase() { fx::initTestCase(); }

    void orderSavedAtOneIsFoundAndGuardedAtTheOther()
    {
        m_db = std::make_unique<fx::TestDb>();
        m_db->mdi()->show();
        fx::loginAs(QStringLiteral("Admin"), {}, QStringLiteral("clerk-a"));
        fx::FakeNeighbours fakes;
        db::exec(QStringLiteral("INSERT INTO Location (Name) VALUES ('Main')"));
        db::exec(QStringLiteral("INSERT INTO Customer (Name, Inactive, RetainItemPrice) VALUES ('Acme', 0, 0)"));
        for (const char *name : {"Chair", "Desk"})
            m_items.insert(QString::fromLatin1(name),
                qint32(db::lastInsertId(db::exec(QStringLiteral("INSERT INTO Item (Name, WarehousePrice, LandedCost, Inactive) "
                                                                "VALUES (?, 10, 2, 0)"),
                    {QString::fromLatin1(name)}))));

        QTemporaryDir scratch; // whatever B leaves in its temporary folder goes with it
        QVERIFY(scratch.isValid());
        Workstation b(m_db->connectText(), scratch.path());
        QJsonObject reply = b.ask(QStringLiteral("find"));
        QVERIFY2(strings(reply[QStringLiteral("found")]).isEmpty(), qPrintable(b.output()));

        // A enters a new order.
        frmOrderEntry *a = orderEntry();
        a->setCustomerText(QStringLiteral("Acme"));
        choose(a->cmbLocationOE, QStringLiteral("Main"));
        choose(a->cmbSalesType, QStringLiteral("Regular"));
        for (const auto &[item, qty] : {std::pair{"Chair", "10"}, std::pair{"Desk", "5"}}) {
            a->setItemText(QString::fromLatin1(item));
            a->txtQty->setText(QString::fromLatin1(qty));
            a->btnInsert->click();
        }
        {
            fx::ScriptedMessages msgs;
            a->btnSave->click();
            QVERIFY(msgs.seen().isEmpty());
        }
        const qint32 order = db::scalar(QStringLiteral("SELECT MAX(ID) FROM Orders")).toInt();
        QVERIFY(order > 0);

        // B's navigator finds it.
        reply = b.ask(QStringLiteral("find"));
        QCOMPARE(strings(reply[QStringLiteral("found")]), QStringList{QString::number(order)});
        QVERIFY(reply[QStringLiteral("messages")].toArray().isEmpty());

        // Both open it; A changes line 1 and saves, then B changes line 2 and saves.
        reply = b.ask(QStringLiteral("open"), QString::number(order));
        QCOMPARE(strings(reply[QStringLiteral("lines")]), (QStringList{QStringLiteral("Chair:10"), QStringLiteral("Desk:5")}));
        a = orderEntry();
        a->OpenOrder(order);
        retype(a, 1, QStringLiteral("12"));
        a->txtMemo->setPlainText(QStringLiteral("A's change"));
        {
            fx::ScriptedMessages msgs;
            a->btnSave->click();
            QVERIFY(msgs.seen().isEmpty());
        }
        reply = b.ask(QStringLiteral("save"), QStringLiteral("B's change"));
        const QJsonArray seen = reply[QStringLiteral("messages")].toArray();
        QCOMPARE(seen.size(), 1);
        QCOMPARE(strings(seen.first()), (QStringList{kChangedTitle, kChanged}));
        // B's window keeps what its user typed.
        QVERIFY(reply[QStringLiteral("open")].toBool());
        QCOMPARE(reply[QStringLiteral("memo")].toString(), QStringLiteral("B's change"));
        QCOMPARE(strings(reply[QStringLiteral("lines")]), (QStringList{QStringLiteral("Chair:10"), QStringLiteral("Desk:7")}));
        QVERIFY2(b.quit(), qPrintable(b.output()));

        // Nothing of B's is stored; A's change is, with the stock committed for it alone.
        QCOMPARE(stored(order), (QStringList{QStringLiteral("Chair:12"), QStringLiteral("Desk:5")}));
        QCOMPARE(
            db::scalar(QStringLiteral("SELECT Memo FROM Orders WHERE ID = ?"), {order}).toString(), QStringLiteral("A's change"));
        QCOMPARE(spoken(QStringLiteral("Chair")), 12);
        QCOMPARE(spoken(QStringLiteral("Desk")), 5);
        QCOMPARE(db::scalar(QStringLiteral("SELECT COUNT(*) FROM Orders")).toInt(), 1);
        m_db.reset();
    }

    // Workstation B, run by the test above in a process of its own.
    void workstation()
    {
        if (!qEnvironmentVariableIsSet(kConnectVar))
            QSKIP("run by orderSavedAtOneIsFoundAndGuardedAtTheOther as the second workstation");
        WorkstationB b;
        fx::answerSteps(kReply, [&](const QString &step, const QString &arg) { return b.run(step, arg); });
    }
};

QTEST_MAIN(tst_twoworkstations)
#include "tst_twoworkstations.moc"
