// Dates typed into every date box of every registered window, key by key on a real display
// (Xvfb, the xcb platform), as people type them: entering the box by a click anywhere on its
// text or by Tab, then the whole date with its slashes.
#include "Fixture.h"

#include "shell/MDI.h"

#include <QDateEdit>
#include <QFocusEvent>
#include <QLineEdit>

namespace {

// Where the box is entered: a click at a share of its text's width, or Tab.
enum class Entry { ClickStart, ClickMiddle, ClickEnd, Tab };

void enter(QDateEdit *box, Entry entry)
{
    auto *edit = box->findChild<QLineEdit *>();
    QVERIFY(edit);
    if (entry == Entry::Tab) {
        // The window may never become active on a bare display: the focus arrives as Tab brings it.
        QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
        QCoreApplication::sendEvent(box, &in);
        return;
    }
    const int textWidth = edit->fontMetrics().horizontalAdvance(edit->text());
    const int share = entry == Entry::ClickStart ? 0 : entry == Entry::ClickMiddle ? 50 : 100;
    const QPoint at(std::clamp(2 + textWidth * share / 100, 2, edit->width() - 2), edit->height() / 2);
    QTest::mouseClick(edit, Qt::LeftButton, {}, at);
}

} // namespace

class tst_datetyping : public QObject {
    Q_OBJECT
    std::unique_ptr<fx::TestDb> m_db;

private slots:
    void initTestCase() { fx::initTestCase(); }
    void init()
    {
        m_db = std::make_unique<fx::TestDb>();
        fx::loginAs(QStringLiteral("Admin"));
        m_db->mdi()->show();
    }
    void cleanup() { m_db.reset(); }

    void typedDate_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("box");
        // Every date box there is, found by opening every window once.
        fx::TestDb db;
        fx::loginAs(QStringLiteral("Admin"));
        fx::ScriptedMessages msgs;
        msgs.answerAll(Msg::Answer::OK);
        int boxes = 0;
        for (const QString &window : MDI::registeredWindows()) {
            ChildForm *form = db.mdi()->openWindow(window);
            if (!form)
                continue;
            for (const QDateEdit *box : form->findChildren<QDateEdit *>()) {
                QTest::addRow("%s %s", qPrintable(window), qPrintable(box->objectName())) << window << box->objectName();
                ++boxes;
            }
            form->closeForm();
        }
        QVERIFY(boxes >= 10);
    }
    void typedDate()
    {
        QFETCH(QString, window);
        QFETCH(QString, box);
        fx::ScriptedMessages msgs;
        msgs.answerAll(Msg::Answer::OK);
        ChildForm *form = m_db->mdi()->openWindow(window);
        QVERIFY(form);
        auto *date = fx::find<QDateEdit>(form, box);
        QVERIFY(date->isEnabled());

        const struct {
            QDate start;
            const char *typed;
            QDate expected;
        } cases[] = {
            {QDate(2026, 12, 13), "12/31/2026", QDate(2026, 12, 31)},
            {QDate(2026, 3, 31), "2/15/2027", QDate(2027, 2, 15)},
            {QDate(2026, 12, 13), "1/5/2026", QDate(2026, 1, 5)},
            {QDate(2026, 12, 13), "01/05/2026", QDate(2026, 1, 5)},
        };
        const std::pair<Entry, const char *> entries[] = {
            {Entry::ClickStart, "a click on the month"},
            {Entry::ClickMiddle, "a click on the day"},
            {Entry::ClickEnd, "a click on the year"},
            {Entry::Tab, "Tab"},
        };
        QStringList faults;
        for (const auto &c : cases) {
            for (const auto &[entry, how] : entries) {
                date->setDate(c.start);
                enter(date, entry);
                for (const char *key = c.typed; *key; ++key)
                    QTest::keyClick(date, *key);
                if (date->date() != c.expected)
                    faults << QStringLiteral("\"%1\" typed after %2 into %3 gives %4")
                                  .arg(QLatin1String(c.typed), QLatin1String(how), c.start.toString(Qt::ISODate),
                                      date->date().toString(Qt::ISODate));
            }
        }
        if (!faults.isEmpty())
            QFAIL(qPrintable(faults.join(QStringLiteral("\n   "))));
    }
};

QTEST_MAIN(tst_datetyping)
#include "tst_datetyping.moc"
