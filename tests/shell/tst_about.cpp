// The About box and the registry values it reads.
#include "Fixture.h"

#include "platform/Ui.h"
#include "platform/core/Registry.h"
#include "shell/MDI.h"
#include "shell/frmAbout.h"

#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>

using Msg::Answer;

namespace {
// The text of the one message box that appears when no system information program could be
// started; each test that presses System Info without a working program expects it.
const char *const kUnavailable = "System Information Is Unavailable At This Time";
}

class tst_about : public QObject {
    Q_OBJECT
    std::unique_ptr<fx::TestDb> m_db;
    // Each test gets its own folder, created in init and removed in cleanup, which holds
    // registry.ini and the small scripts that stand in for the system information program.
    std::unique_ptr<QTemporaryDir> m_dir;

    // Resolves a name inside the current test's folder, so m_dir must already exist; init creates
    // it before anything calls this.
    QString path(const QString &name) const { return m_dir->filePath(name); }
    // QVERIFY aborts the test if the file cannot be created; with executable set, the owner's and
    // user's execute bits are added so the file can be started as a program.
    void writeFile(const QString &name, const QByteArray &text, bool executable = false)
    {
        QFile f(path(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(text);
        f.close();
        if (executable)
            f.setPermissions(f.permissions() | QFileDevice::ExeOwner | QFileDevice::ExeUser);
    }
    // A program that leaves a mark when it runs.
    void writeProgram(const QString &name, const QString &mark, bool executable = true)
    {
        // The script runs touch on the mark's full path, so the test tells which program ran by
        // which mark file appears; for example, writeProgram("sysinfo.sh", "ran-path") writes a
        // script that creates <folder>/ran-path.
        writeFile(name, QStringLiteral("#!/bin/sh\ntouch '%1'\n").arg(path(mark)).toUtf8(), executable);
    }
    // Opens the window through the MDI's "About" command, as the menu would, and then looks up the
    // resulting frmAbout child; callers check the result before using it.
    frmAbout *openAbout()
    {
        m_db->mdi()->runCommand(QStringLiteral("About"));
        return m_db->mdi()->child<frmAbout>(false);
    }

private slots:
    void initTestCase() { fx::initTestCase(); }
    // The order matters: the folder must exist before path() is called, and the registry is
    // pointed at a registry.ini inside it before the database fixture is built and the user logs
    // in; the file itself exists only once a test writes it.
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        Registry::setFile(path(QStringLiteral("registry.ini")));
        m_db = std::make_unique<fx::TestDb>();
        fx::loginAs(QStringLiteral("User"));
    }
    // Teardown runs in reverse order: the database goes first, then the registry stops pointing at
    // the file, and only then is the folder deleted, so nothing still refers into it.
    void cleanup()
    {
        m_db.reset();
        Registry::setFile({});
        m_dir.reset();
    }

    void texts()
    {
        fx::ScriptedMessages msgs;
        QVERIFY(m_db->mdi()->commandAction(QStringLiteral("About"))->isEnabled());
        frmAbout *w = openAbout();
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), QStringLiteral("About Screen"));
        QCOMPARE(w->subWindow()->windowTitle(), QStringLiteral("About Screen"));
        QCOMPARE(fx::find<QLabel>(w, QStringLiteral("lblTitle"))->text(), QStringLiteral(" Varnock"));
        QCOMPARE(fx::find<QLabel>(w, QStringLiteral("lblVersion"))->text(), QStringLiteral("Version 5.3"));
        QCOMPARE(fx::find<QLabel>(w, QStringLiteral("lblDescription"))->text(), QStringLiteral("Designed and Written By:"));
        QLabel *maker = fx::find<QLabel>(w, QStringLiteral("Label1"));
        QCOMPARE(maker->text(), QStringLiteral("Tovrane"));
        QCOMPARE(maker->font().family(), QStringLiteral("Times New Roman"));
        QCOMPARE(maker->font().pointSize(), 12);
        QVERIFY(maker->font().bold());
        QVERIFY(!fx::find<QLabel>(w, QStringLiteral("Image1"))->pixmap().isNull());
        QCOMPARE(fx::find<QPushButton>(w, QStringLiteral("cmdSysInfo"))->text(), QStringLiteral("&System Info..."));
        QPushButton *ok = fx::find<QPushButton>(w, QStringLiteral("cmdOK"));
        QCOMPARE(ok->text(), QStringLiteral("OK"));
        QVERIFY(ok->isDefault());
        // Top-left of the main window's client area, a fixed inner size, no minimise or maximise.
        QCOMPARE(w->subWindow()->pos(), QPoint(0, 0));
        // The expected inner size is given in twips and converted with twips(); equal minimum and
        // maximum sizes on the next line show the window cannot be resized.
        QCOMPARE(w->size(), QSize(twips(5790), twips(3675)));
        QCOMPARE(w->minimumSize(), w->maximumSize());
        QVERIFY(!(w->subWindow()->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
        QVERIFY(msgs.seen().isEmpty());
    }

    void closes_data()
    {
        // 0 is not a key code, so it marks the row that clicks OK with the mouse; every other row
        // sends its Qt key to the OK button.
        QTest::addColumn<int>("key"); // 0: a click on OK
        QTest::newRow("OK") << 0;
        QTest::newRow("Escape") << int(Qt::Key_Escape);
        QTest::newRow("Enter") << int(Qt::Key_Return);
        QTest::newRow("keypad Enter") << int(Qt::Key_Enter);
    }
    void closes()
    {
        QFETCH(int, key);
        fx::ScriptedMessages msgs;
        QPointer<frmAbout> w = openAbout();
        QVERIFY(w);
        if (key == 0)
            w->cmdOK->click();
        else
            QTest::keyClick(w->cmdOK, Qt::Key(key));
        // The QPointer becomes null once the window is deleted; QTRY_VERIFY keeps the event loop
        // running while it polls, so a deletion that happens after the click returns still passes.
        QTRY_VERIFY(!w);
        QVERIFY(m_db->mdi()->area()->subWindowList().isEmpty());
        QVERIFY(msgs.seen().isEmpty());
    }

    void enterOnSystemInfoPressesIt()
    {
        fx::ScriptedMessages msgs;
        // No registry.ini is written here, so nothing is configured and pressing the button must
        // lead to the unavailable message.
        msgs.expect(Answer::OK, QString::fromLatin1(kUnavailable));
        QPointer<frmAbout> w = openAbout();
        // Return sent to System Info presses that button rather than the default OK: exactly one
        // message box appears and the window stays open.
        QTest::keyClick(w->cmdSysInfo, Qt::Key_Return);
        QCOMPARE(msgs.seen().size(), 1);
        QVERIFY(w);
    }

    void systemInformation_data()
    {
        QTest::addColumn<QString>("registry"); // "%1" stands for the test folder
        // An empty mark means no program should start, so the row expects the unavailable message
        // instead.
        QTest::addColumn<QString>("ran");      // the mark of the program started, empty for none

        // The PATH value under the first section names the program itself; the MSINFO value under
        // the second names a folder that must contain MSINFO32.EXE.
        const QString first = QStringLiteral("[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Shared Tools\\MSINFO]\n");
        const QString second = QStringLiteral("[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Shared Tools Location]\n");
        QTest::newRow("nothing configured") << QString() << "";
        QTest::newRow("empty registry") << QStringLiteral("; nothing\n") << "";
        QTest::newRow("program path") << first + QStringLiteral("PATH=%1/sysinfo.sh\n") << "ran-path";
        QTest::newRow("program path, other letter case and quotes") << QStringLiteral(
            "[hkey_local_machine\\software\\microsoft\\shared tools\\msinfo]\n"
            "path=\"%1/sysinfo.sh\"\n") << "ran-path";
        // When PATH is present but its program cannot start, the folder is not tried as a
        // fallback, even though it holds a working program.
        QTest::newRow("program path that does not start; the folder is not tried")
            << first + QStringLiteral("PATH=%1/missing\n") + second + QStringLiteral("MSINFO=%1/tools\n") << "";
        QTest::newRow("folder with the program") << second + QStringLiteral("MSINFO=%1/tools\n") << "ran-folder";
        QTest::newRow("folder with a trailing slash") << second + QStringLiteral("MSINFO=%1/tools/\n") << "ran-folder";
        QTest::newRow("folder without the program") << second + QStringLiteral("MSINFO=%1\n") << "";
        // broken/MSINFO32.EXE exists but is written without execute bits, so finding the file is
        // not enough.
        QTest::newRow("folder whose program cannot run") << second + QStringLiteral("MSINFO=%1/broken\n") << "";
        QTest::newRow("value under another key")
            << QStringLiteral("[HKEY_LOCAL_MACHINE\\SOFTWARE\\Other]\nPATH=%1/sysinfo.sh\n") << "";
    }
    void systemInformation()
    {
        QFETCH(QString, registry);
        QFETCH(QString, ran);
        // Every row gets the same three programs, and only the registry text differs; this way a
        // wrong choice shows up as the wrong mark.
        QDir(m_dir->path()).mkpath(QStringLiteral("tools"));
        QDir(m_dir->path()).mkpath(QStringLiteral("broken"));
        writeProgram(QStringLiteral("sysinfo.sh"), QStringLiteral("ran-path"));
        writeProgram(QStringLiteral("tools/MSINFO32.EXE"), QStringLiteral("ran-folder"));
        writeProgram(QStringLiteral("broken/MSINFO32.EXE"), QStringLiteral("ran-broken"), false);
        // A null registry string writes no file at all, whereas the "empty registry" row writes a
        // file holding only a comment line.
        if (!registry.isNull())
            writeFile(QStringLiteral("registry.ini"), QString(registry).replace(QLatin1String("%1"), m_dir->path()).toUtf8());

        fx::ScriptedMessages msgs;
        if (ran.isEmpty())
            msgs.expect(Answer::OK, QString::fromLatin1(kUnavailable));
        frmAbout *w = openAbout();
        fx::find<QPushButton>(w, QStringLiteral("cmdSysInfo"))->click();
        if (!ran.isEmpty()) {
            QVERIFY(msgs.seen().isEmpty());
            // Starting the program does not block the click, so the test polls until the mark
            // appears.
            QTRY_VERIFY(QFile::exists(path(ran)));
        } else {
            QCOMPARE(msgs.seen().size(), 1);
            const Msg::Request r = msgs.seen().first();
            QVERIFY(r.title.isEmpty());
            QCOMPARE(int(r.icon), int(Msg::Icon::None));
            QCOMPARE(int(r.buttons), int(Msg::Buttons::OK));
            QTest::qWait(200); // a program started by mistake would have left its mark by now
            // The pattern matches the marks of all three programs, so a start of any of them fails
            // the row.
            QVERIFY(QDir(m_dir->path()).entryList({QStringLiteral("ran-*")}, QDir::Files).isEmpty());
        }
        // Nothing else of the window changes.
        QCOMPARE(m_db->mdi()->child<frmAbout>(false), w);
        QCOMPARE(w->lblTitle->text(), QStringLiteral(" Varnock"));
    }

    void registryValues_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("found");
        QTest::addColumn<QString>("value");
        QTest::newRow("text") << "SOFTWARE\\Maker\\App"
                              << "Folder" << true << "/opt/app";
        QTest::newRow("letter case of key and name") << "software\\MAKER\\app"
                                                     << "folder" << true << "/opt/app";
        QTest::newRow("slashes in the key") << "SOFTWARE/Maker/App"
                                            << "Folder" << true << "/opt/app";
        QTest::newRow("quoted with blanks") << "SOFTWARE\\Maker\\App"
                                            << "Title" << true << " My App ";
        QTest::newRow("empty value") << "SOFTWARE\\Maker\\App"
                                     << "Blank" << true << "";
        QTest::newRow("number") << "SOFTWARE\\Maker\\App"
                                << "Count" << true << "31";
        QTest::newRow("missing value") << "SOFTWARE\\Maker\\App"
                                       << "Nope" << false << "";
        QTest::newRow("missing key") << "SOFTWARE\\Maker\\Other"
                                     << "Folder" << false << "";
        QTest::newRow("parent key") << "SOFTWARE\\Maker"
                                    << "Folder" << false << "";
    }
    void registryValues()
    {
        QFETCH(QString, key);
        QFETCH(QString, name);
        QFETCH(bool, found);
        QFETCH(QString, value);
        // Only the HKEY_LOCAL_MACHINE section is read for LocalMachine, so Folder is "/opt/app",
        // not the "/home" from HKEY_CURRENT_USER. The value "dword:0000001f" reads as "31" (hex
        // 1f), and quotes are removed while the blanks inside them are kept.
        writeFile(QStringLiteral("registry.ini"), "[HKEY_CURRENT_USER\\SOFTWARE\\Maker\\App]\nFolder=/home\n"
                                                  "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Maker\\App]\n"
                                                  "Folder = /opt/app\nTitle=\" My App \"\nBlank=\nCount=dword:0000001f\n");
        // This sentinel shows that the output is always overwritten: it is cleared to empty when
        // the value or key is not found.
        QString read = QStringLiteral("left over");
        QCOMPARE(frmAbout::GetKeyValue(Registry::Root::LocalMachine, key, name, read), found);
        QCOMPARE(read, value);
    }

    void registryMissingFile()
    {
        // When the registry file named does not exist, a lookup returns false and still empties
        // the output.
        Registry::setFile(path(QStringLiteral("none.ini")));
        QString read = QStringLiteral("left over");
        QVERIFY(!Registry::GetKeyValue(Registry::Root::LocalMachine, QStringLiteral("SOFTWARE"), QStringLiteral("PATH"), read));
        QVERIFY(read.isEmpty());
    }
};

QTEST_MAIN(tst_about)
#include "tst_about.moc"
