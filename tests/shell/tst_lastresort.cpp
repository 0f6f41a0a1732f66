// The application's last-resort catch: an exception that escapes a handler through Qt's own
// code is a fault, loud in development (the program stops, naming it and where it was
// delivered) and, in a release build, shown as a handler shows it while the program goes on.
#include "AppMain.h"
#include "Fixture.h"

#include "db/Database.h"
#include "platform/ChildForm.h"
#include "platform/core/Refusal.h"
#include "shell/Startup.h"

#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <stdexcept>

using Msg::Answer;

namespace {
// A window with one button whose click throws what `thrown` names, and one that works.
struct ThrowingWindow {
    ChildForm form;
    QPushButton *thrower = new QPushButton(QStringLiteral("Throw"), &form);
    QPushButton *other = new QPushButton(QStringLiteral("Other"), &form);
    int otherClicks = 0;

    explicit ThrowingWindow(const QString &thrown)
    {
        form.setObjectName(QStringLiteral("frmThrowing"));
        thrower->setObjectName(QStringLiteral("btnThrow"));
        other->setObjectName(QStringLiteral("btnOther"));
        other->move(0, 40);
        QObject::connect(thrower, &QPushButton::clicked, thrower, [thrown] {
            if (thrown == QLatin1String("refusal"))
                throw Refusal(QStringLiteral("Not now."), QStringLiteral("Refused"));
            if (thrown == QLatin1String("database"))
                throw db::Error(QStringLiteral("disk full"));
            if (thrown == QLatin1String("overflow"))
                throw std::overflow_error("An amount is too large to be held");
            throw 7;
        });
        QObject::connect(other, &QPushButton::clicked, other, [this] { ++otherClicks; });
        form.show();
    }
};

struct ModeGuard {
    explicit ModeGuard(VarnockApplication::LastResort m) { VarnockApplication::setLastResort(m); }
    ~ModeGuard() { VarnockApplication::setLastResort(VarnockApplication::LastResort::Fail); }
};
} // namespace

class tst_lastresort : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { fx::initTestCase(); }

    // A release build: the message a handler would show, and the next click works.
    void releaseShowsAndGoesOn_data()
    {
        QTest::addColumn<QString>("thrown");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("title");
        const QString failed = QStringLiteral("The operation failed and nothing was saved.\n\n");
        QTest::newRow("refusal") << "refusal"
                                 << "Not now."
                                 << "Refused";
        QTest::newRow("database error") << "database" << failed + "disk full"
                                        << "Database Error";
        QTest::newRow("overflow") << "overflow" << failed + "An amount is too large to be held"
                                  << "Database Error";
        QTest::newRow("not an exception class") << "int" << failed + "an unknown exception"
                                                << "Database Error";
    }
    void releaseShowsAndGoesOn()
    {
        QFETCH(QString, thrown);
        QFETCH(QString, text);
        QFETCH(QString, title);
        ModeGuard mode(VarnockApplication::LastResort::Show);
        ThrowingWindow w(thrown);
        fx::ScriptedMessages msgs;
        msgs.expect(Answer::OK, text, title);
        QTest::mouseClick(w.thrower, Qt::LeftButton);
        QVERIFY(!msgs.pendingExpectations());
        QTest::mouseClick(w.other, Qt::LeftButton);
        QCOMPARE(w.otherClicks, 1);
        QCOMPARE(msgs.seen().size(), 1);
    }

    // In development and in the tests it stops the program at once, saying what and where.
    void developmentStopsTheProgram()
    {
        QProcess child;
        child.setProcessChannelMode(QProcess::MergedChannels);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("VARNOCK_THROW_IN_CHILD"), QStringLiteral("1"));
        env.insert(QStringLiteral("QTEST_DISABLE_STACK_DUMP"), QStringLiteral("1"));
        QTemporaryDir scratch;
        QVERIFY(scratch.isValid());
        env.insert(QStringLiteral("TMPDIR"), scratch.path());
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("throwInChild")});
        QVERIFY(child.waitForFinished(30000));
        const QString output = QString::fromLocal8Bit(child.readAll());
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);
        QVERIFY2(output.contains(QStringLiteral("An exception reached the last-resort catch, delivering a MouseButtonRelease "
                                                "for btnThrow (QPushButton) in frmThrowing: An amount is too large to be held")),
            qPrintable(output));
        QVERIFY2(!output.contains(QStringLiteral("reached the end")), qPrintable(output));
    }
    // Run by developmentStopsTheProgram in a process of its own.
    void throwInChild()
    {
        if (qEnvironmentVariable("VARNOCK_THROW_IN_CHILD").isEmpty())
            QSKIP("run by developmentStopsTheProgram");
        ThrowingWindow w(QStringLiteral("overflow"));
        QTest::mouseClick(w.thrower, Qt::LeftButton);
        qInfo("reached the end");
    }
};

VARNOCK_TEST_MAIN(tst_lastresort)
#include "tst_lastresort.moc"
