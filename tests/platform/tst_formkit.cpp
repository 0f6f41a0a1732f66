// The focus rules every window shares: a box's leave check runs when the user leaves the box,
// not when the focus only passes through it, and a refusal gives the focus back to the box
// as the user sees it, after the message box has come and gone.
#include "platform/FormKit.h"
#include "platform/MessageBox.h"
#include "platform/MoneyEdit.h"

#include <QApplication>
#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// A message box shown for real, modal over the window, closed by a timer: the window gives up
// the activation while it is open, as on a real display.
void showModalBox(const QString &text)
{
    QMessageBox box(QApplication::activeWindow());
    box.setText(text);
    QTimer::singleShot(20, &box, [&box] { box.done(0); });
    box.exec();
}

// A tab control with a box on each of its two pages, then two boxes below it.
struct Window {
    QWidget window;
    QTabWidget *tabs = new QTabWidget(&window);
    QLineEdit *first = new QLineEdit;
    QLineEdit *second = new QLineEdit;
    QLineEdit *checked = new QLineEdit(&window);
    QLineEdit *next = new QLineEdit(&window);
    Window()
    {
        auto *page1 = new QWidget;
        auto *page2 = new QWidget;
        (new QVBoxLayout(page1))->addWidget(first);
        (new QVBoxLayout(page2))->addWidget(second);
        tabs->addTab(page1, QStringLiteral("One"));
        tabs->addTab(page2, QStringLiteral("Two"));
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(tabs);
        layout->addWidget(checked);
        layout->addWidget(next);
    }
};

} // namespace

class tst_formkit : public QObject {
    Q_OBJECT

private slots:
    void leaveCheckRunsWhenTheUserLeaves_data()
    {
        QTest::addColumn<bool>("passingThrough");
        QTest::newRow("the focus passes on its way to another tab page") << true;
        QTest::newRow("the user enters the box and tabs on") << false;
    }
    void leaveCheckRunsWhenTheUserLeaves()
    {
        QFETCH(bool, passingThrough);
        Window w;
        int checks = 0;
        onFocusLeave(w.checked, [&] { ++checks; });
        w.window.show();
        QVERIFY(QTest::qWaitForWindowActive(&w.window));
        if (passingThrough) {
            // The first page hides with the focus in it: the focus moves on through the checked
            // box to the box of the page shown.
            w.first->setFocus(Qt::MouseFocusReason);
            w.tabs->setCurrentIndex(1);
            QCOMPARE(QApplication::focusWidget(), w.second);
        } else {
            w.checked->setFocus(Qt::TabFocusReason);
            QTest::keyClick(w.checked, Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), w.next);
        }
        QCOMPARE(checks, passingThrough ? 0 : 1);
    }

    // The check refuses with a message box and gives the focus back: once the box is closed the
    // window is active again with the focus in the box, and the next key typed goes there.
    void refusalGivesTheFocusBack()
    {
        Window w;
        int nextChecks = 0;
        onFocusLeave(w.checked, [&] {
            if (w.checked->text() != QLatin1String("ok")) {
                showModalBox(QStringLiteral("Not ok."));
                returnFocus(w.checked);
            }
        });
        // The box the focus was on its way to is left without its own check.
        onFocusLeave(w.next, [&] { ++nextChecks; });
        w.window.show();
        QVERIFY(QTest::qWaitForWindowActive(&w.window));
        w.checked->setFocus(Qt::TabFocusReason);
        QTest::keyClicks(w.checked, QStringLiteral("no"));
        QTest::keyClick(w.window.windowHandle(), Qt::Key_Tab);
        QTRY_VERIFY(w.window.isActiveWindow());
        QTRY_COMPARE(QApplication::focusWidget(), w.checked);
        QTest::qWait(20);
        QCOMPARE(QApplication::focusWidget(), w.checked);
        QTest::keyClick(w.window.windowHandle(), Qt::Key_X);
        QCOMPARE(w.checked->text(), QStringLiteral("nox"));
        QCOMPARE(nextChecks, 0);
    }

    // A click on a list that takes the focus from a money box holding an amount it cannot hold:
    // the box answers, keeps the focus and edits on as before; the list does not open.
    void refusalSwallowsTheClickThatLeft()
    {
        QWidget window;
        auto *price = new MoneyEdit(&window);
        price->setKeeps(MoneyEdit::Keeps::UnitDecimals);
        auto *list = new QComboBox(&window);
        list->addItems({QStringLiteral("Chair"), QStringLiteral("Table")});
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(price);
        layout->addWidget(list);
        int answers = 0;
        onFocusLeave(price, [&] {
            if (price->reading() != MoneyEdit::Reading::Held) {
                ++answers;
                showModalBox(QStringLiteral("Too large."));
                returnFocus(price);
            }
        });
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        price->setFocus(Qt::TabFocusReason);
        QTest::keyClicks(price, QStringLiteral("1e308"));
        QTest::mouseClick(list, Qt::LeftButton, {}, list->rect().center());
        QCOMPARE(answers, 1);
        QTRY_COMPARE(QApplication::focusWidget(), price);
        QTest::qWait(20);
        QVERIFY(!list->view()->isVisible());
        QCOMPARE(list->currentIndex(), 0);
        // Keys typed next edit the box as typed.
        price->selectAll();
        QTest::keyClicks(price, QStringLiteral("12.3457"));
        QCOMPARE(price->text(), QStringLiteral("12.3457"));
        QCOMPARE(price->amount(), std::optional<Money>(Money::fromText(QStringLiteral("12.3457"))));
    }
};

QTEST_MAIN(tst_formkit)
#include "tst_formkit.moc"
