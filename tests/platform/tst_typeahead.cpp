// Type-ahead in the searchable drop-down lists.
#include "Fixture.h"

#include "platform/core/Clock.h"
#include "platform/TypeAhead.h"
#include "platform/core/AppState.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalSpy>

namespace {

// The three entries all start with "b" and two start with "br", so the first letter always lands
// on Bakery and a second letter decides between entries. Index -1 means the list starts with empty
// text, which the "no match at first" row checks.
QComboBox *makeList(QWidget *parent, const QString &name)
{
    auto *list = new QComboBox(parent);
    list->setObjectName(name);
    list->addItems({QStringLiteral("Bakery"), QStringLiteral("Bread"), QStringLiteral("brown")});
    list->setCurrentIndex(-1);
    installTypeAhead(list);
    return list;
}

// A key typed at a given time on the program's clock.
void typeAt(QComboBox *list, qint64 ms, QChar key)
{
    // The clock is set before the click because the search reads the time when the key arrives.
    // keyClick sends the Latin-1 byte, so keys must be plain ASCII.
    Clock::setMonotonicMs(ms);
    QTest::keyClick(list, key.toLatin1());
}

// Records the keys that reach the window around the list.
class Window : public QWidget {
public:
    // Holds the key codes of the presses that pass the list and reach its parent. search() expects
    // none, and windowKeysPassThrough expects exactly its one Enter or Escape.
    QList<int> keys;

protected:
    void keyPressEvent(QKeyEvent *e) override { keys << e->key(); }
};

} // namespace

class tst_typeahead : public QObject {
    Q_OBJECT
    std::unique_ptr<QWidget> m_window;

private slots:
    void initTestCase() { fx::initTestCase(); }
    void init()
    {
        // Clears the type-ahead's remembered text and list, so a prefix typed in one row cannot
        // carry into the next.
        fx::resetState();
        TypeAhead::resetTypeAhead();
        m_window = std::make_unique<Window>();
    }
    void cleanup()
    {
        // Deleting the window also deletes the lists created as its children in the test.
        m_window.reset();
        Clock::setMonotonicMs(-1);
    }

    void search_data()
    {
        QTest::addColumn<double>("delay");        // seconds
        QTest::addColumn<QString>("keys");        // one character per key ('\b' is Backspace)
        QTest::addColumn<QList<qint64>>("times"); // ms, one per key
        QTest::addColumn<QStringList>("shown");   // the list's text after each key
        QTest::addColumn<int>("choices");         // keys that found an entry

        QTest::newRow("quick succession") << 1.0 << "br" << QList<qint64>{1000, 1500} << QStringList{"Bakery", "Bread"} << 2;
        // For example, "b" at 1000 finds Bakery. "r" at 3000 comes 2000 ms later, which is over
        // the 1.0 s delay, so the search is "r" alone and matches nothing.
        QTest::newRow("pause starts anew") << 1.0 << "br" << QList<qint64>{1000, 3000} << QStringList{"Bakery", "Bakery"} << 1;
        // A gap equal to the delay (1000 ms against 1.0 s) already starts a new search, so only a
        // strictly shorter gap continues one.
        QTest::newRow("exactly the delay starts anew")
            << 1.0 << "br" << QList<qint64>{1000, 2000} << QStringList{"Bakery", "Bakery"} << 1;
        QTest::newRow("just under the delay") << 0.5 << "br" << QList<qint64>{1000, 1499} << QStringList{"Bakery", "Bread"} << 2;
        QTest::newRow("any letter case") << 1.0 << "BRO" << QList<qint64>{1000, 1100, 1200}
                                         << QStringList{"Bakery", "Bread", "brown"} << 3;
        // With all keys at 1000 and a delay of 0, no gap is short enough. So b finds Bakery, r
        // finds nothing, and b finds Bakery again, giving two choices.
        QTest::newRow("zero delay: only the first letter counts")
            << 0.0 << "brb" << QList<qint64>{1000, 1000, 1000} << QStringList{"Bakery", "Bakery", "Bakery"} << 2;
        QTest::newRow("no match at first leaves the list") << 1.0 << "x" << QList<qint64>{1000} << QStringList{""} << 0;
        // "bx" and "bxr" match nothing, so the list keeps Bakery. The "b" at 2500 is 1100 ms after
        // 1400, which starts anew and finds Bakery, and "r" then reaches Bread. That gives choices
        // at b, b and r.
        QTest::newRow("a failed search stays failed until a pause")
            << 1.0 << "bxrbr" << QList<qint64>{1000, 1200, 1400, 2500, 2700}
            << QStringList{"Bakery", "Bakery", "Bakery", "Bakery", "Bread"} << 3;
        // After Backspace the list keeps Bread and the following "o" finds nothing, so only two
        // keys chose an entry.
        QTest::newRow("backspace is part of the search")
            << 1.0 << "br\bo" << QList<qint64>{1000, 1100, 1200, 1300} << QStringList{"Bakery", "Bread", "Bread", "Bread"} << 2;
    }
    void search()
    {
        QFETCH(double, delay);
        QFETCH(QString, keys);
        QFETCH(QList<qint64>, times);
        QFETCH(QStringList, shown);
        QFETCH(int, choices);
        AppState::CompanySettings.KeyPressDelay = delay;
        QComboBox *list = makeList(m_window.get(), QStringLiteral("cmbItem"));
        QSignalSpy chosen(list, &QComboBox::activated);
        for (int i = 0; i < keys.size(); ++i) {
            if (keys.at(i) == QLatin1Char('\b')) {
                Clock::setMonotonicMs(times.at(i));
                QTest::keyClick(list, Qt::Key_Backspace);
            } else {
                typeAt(list, times.at(i), keys.at(i));
            }
            QCOMPARE(list->currentText(), shown.at(i));
        }
        QCOMPARE(int(chosen.size()), choices);
        // Every key was taken by the search.
        QVERIFY(static_cast<Window *>(m_window.get())->keys.isEmpty());
    }

    // With a delay of 0, each b is a fresh search landing on Bakery. Both b keys activate, but
    // only the first changes the index from -1 to 0; z finds nothing.
    void everyFoundEntryIsAChoice()
    {
        AppState::CompanySettings.KeyPressDelay = 0;
        QComboBox *list = makeList(m_window.get(), QStringLiteral("cmbCustomer"));
        QSignalSpy chosen(list, &QComboBox::activated);
        QSignalSpy texts(list, &QComboBox::textActivated);
        QSignalSpy moved(list, &QComboBox::currentIndexChanged);
        typeAt(list, 1000, QLatin1Char('b'));
        typeAt(list, 1000, QLatin1Char('b')); // the platform's own search would move on to Bread
        typeAt(list, 1000, QLatin1Char('z'));
        QCOMPARE(list->currentIndex(), 0);
        QCOMPARE(chosen.size(), 2);
        QCOMPARE(chosen.at(1).at(0).toInt(), 0);
        QCOMPARE(texts.at(0).at(0).toString(), QStringLiteral("Bakery"));
        QCOMPARE(moved.size(), 1);
    }

    // The long 5 s delay rules out a pause as the reason. If a's "b" continued after the key in b,
    // a would move to Bread.
    void anotherListStartsAnewSearch()
    {
        AppState::CompanySettings.KeyPressDelay = 5;
        QComboBox *a = makeList(m_window.get(), QStringLiteral("cmbState"));
        QComboBox *b = makeList(m_window.get(), QStringLiteral("cmbZone"));
        typeAt(a, 1000, QLatin1Char('b'));
        typeAt(b, 1100, QLatin1Char('r'));
        typeAt(a, 1200, QLatin1Char('r')); // "r" alone, not "br"
        QCOMPARE(a->currentText(), QStringLiteral("Bakery"));
        QCOMPARE(b->currentIndex(), -1);
    }

    // The gap of 500 ms is inside the old 1 s delay but over the new 0.2 s one. So "r" starts
    // anew, finds nothing and leaves Bakery.
    void delayIsReadAtEveryKey()
    {
        AppState::CompanySettings.KeyPressDelay = 1;
        QComboBox *list = makeList(m_window.get(), QStringLiteral("cmbTerms"));
        typeAt(list, 1000, QLatin1Char('b'));
        AppState::CompanySettings.KeyPressDelay = 0.2;
        typeAt(list, 1500, QLatin1Char('r'));
        QCOMPARE(list->currentText(), QStringLiteral("Bakery"));
    }

    // The failed "z" must leave the line edit showing the entry itself, not text with the typed
    // letter in it.
    void typedTextNeverReachesAnEditableList()
    {
        AppState::CompanySettings.KeyPressDelay = 1;
        QComboBox *list = makeList(m_window.get(), QStringLiteral("cmbVendor"));
        list->setEditable(true);
        list->setCurrentIndex(-1);
        list->setEditText(QString());
        typeAt(list, 1000, QLatin1Char('b'));
        QCOMPARE(list->currentText(), QStringLiteral("Bakery"));
        typeAt(list, 1100, QLatin1Char('z'));
        QCOMPARE(list->currentText(), QStringLiteral("Bakery"));
        QCOMPARE(list->lineEdit()->text(), QStringLiteral("Bakery"));
    }

    void droppedDownListSearchesToo()
    {
        AppState::CompanySettings.KeyPressDelay = 1;
        QComboBox *list = makeList(m_window.get(), QStringLiteral("cmbSalesRep"));
        // The window is shown because the popup view must be visible to take the keys sent to it.
        m_window->show();
        list->showPopup();
        QVERIFY(list->view()->isVisible());
        Clock::setMonotonicMs(1000);
        QTest::keyClick(list->view(), 'b');
        Clock::setMonotonicMs(1100);
        QTest::keyClick(list->view(), 'r');
        QCOMPARE(list->currentText(), QStringLiteral("Bread"));
        QCOMPARE(list->view()->currentIndex().row(), 1);
        list->hidePopup();
    }

    void windowKeysPassThrough_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("Enter") << int(Qt::Key_Return);
        QTest::newRow("Escape") << int(Qt::Key_Escape);
    }
    void windowKeysPassThrough()
    {
        QFETCH(int, key);
        AppState::CompanySettings.KeyPressDelay = 1;
        QComboBox *list = makeList(m_window.get(), QStringLiteral("cmbLocation"));
        // "r" at 1200 is still within 1 s of "b" at 1000, so Bread shows that Enter or Escape did
        // not reset the search.
        typeAt(list, 1000, QLatin1Char('b'));
        Clock::setMonotonicMs(1100);
        QTest::keyClick(list, Qt::Key(key));
        // A default or cancel button of the window still gets them, and the search goes on.
        QCOMPARE(static_cast<Window *>(m_window.get())->keys, QList<int>{key});
        typeAt(list, 1200, QLatin1Char('r'));
        QCOMPARE(list->currentText(), QStringLiteral("Bread"));
    }
};

QTEST_MAIN(tst_typeahead)
#include "tst_typeahead.moc"
