// The one way a window shows what a handler threw: a refusal as a warning under its own
// title, a failure as "Database Error"; the program goes on either way.
#include "Fixture.h"

#include "db/Database.h"
#include "platform/Ui.h"
#include "platform/core/Refusal.h"

#include <QApplication>
#include <new>

using Msg::Answer;

class tst_guarded : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { fx::initTestCase(); }

    void shows_data()
    {
        QTest::addColumn<int>("thrown");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("icon");
        const QString failed = QStringLiteral("The operation failed and nothing was saved.\n\n");
        QTest::newRow("nothing") << 0 << QString() << QString() << -1;
        QTest::newRow("refusal") << 1 << "Print quantity must be greater than 0."
                                 << "Invalid Entry" << int(Msg::Icon::Exclamation);
        QTest::newRow("database error") << 2 << failed + "no such table: Nowhere"
                                        << "Database Error" << int(Msg::Icon::Critical);
        QTest::newRow("other failure") << 3 << failed + "std::bad_alloc"
                                       << "Database Error" << int(Msg::Icon::Critical);
    }
    void shows()
    {
        QFETCH(int, thrown);
        QFETCH(QString, text);
        QFETCH(QString, title);
        QFETCH(int, icon);
        fx::ScriptedMessages msgs;
        if (thrown)
            msgs.expect(Answer::OK, text, title);
        bool after = false;
        const bool ok = guarded([&] {
            switch (thrown) {
            case 1: throw Refusal(QStringLiteral("Print quantity must be greater than 0."), QStringLiteral("Invalid Entry"));
            case 2: throw db::Error(QStringLiteral("no such table: Nowhere"));
            case 3: throw std::bad_alloc();
            }
            after = true;
        });
        QCOMPARE(ok, thrown == 0);
        QCOMPARE(after, thrown == 0);
        QCOMPARE(msgs.seen().size(), thrown ? 1 : 0);
        if (thrown) {
            QCOMPARE(int(msgs.seen().first().icon), icon);
            QCOMPARE(int(msgs.seen().first().buttons), int(Msg::Buttons::OK));
        }
    }
};

QTEST_MAIN(tst_guarded)
#include "tst_guarded.moc"
