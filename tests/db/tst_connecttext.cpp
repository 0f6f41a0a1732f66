// config.txt's connection text: an SQLite file, or a PostgreSQL server and what it refuses.
#include "db/ConnectText.h"

#include <QtTest>

class tst_connecttext : public QObject {
    Q_OBJECT

private slots:
    // Each row must parse as PostgreSQL with no password and no file; port 0 stands for a text
    // that gives no port.
    void serverForms_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("host");
        QTest::addColumn<int>("port");
        QTest::addColumn<QString>("database");
        QTest::addColumn<QString>("user");
        QTest::newRow("the full form") << "Driver=PostgreSQL;Server=db.office;Port=5433;Database=varnock;UID=clerk"
                                       << "db.office" << 5433 << "varnock"
                                       << "clerk";
        // Keys match without regard to case and blanks around keys and values are trimmed; Host
        // and Server, User ID and UID are accepted as the same keys; the quotes around "Dana Ruhl"
        // are removed; a trailing ";" is accepted.
        QTest::newRow("other spellings, any case, blanks")
            << " driver = postgresql ; Host = 10.0.0.5 ; database = shop ; User ID = \"Dana Ruhl\" ;" << "10.0.0.5" << 0
            << "shop"
            << "Dana Ruhl";
        // A host that is a folder path is kept as given, so it can name a socket folder.
        QTest::newRow("a socket folder, no user") << "Server=/run/postgresql;Database=varnock"
                                                  << "/run/postgresql" << 0 << "varnock" << "";
        // Driver=PostgreSQL alone selects the server engine even without a Server key, leaving the
        // host empty.
        QTest::newRow("the driver alone names no server") << "Driver=PostgreSQL;Database=varnock"
                                                          << "" << 0 << "varnock" << "";
    }
    void serverForms()
    {
        QFETCH(QString, text);
        QFETCH(QString, host);
        QFETCH(int, port);
        QFETCH(QString, database);
        QFETCH(QString, user);
        // "/prog" is the base folder that a relative Data Source is resolved against in the file
        // form.
        const db::ConnectTarget t = db::parseConnectText(text, QStringLiteral("/prog"));
        QCOMPARE(int(t.engine), int(db::Engine::PostgreSQL));
        QCOMPARE(t.server.host, host);
        QCOMPARE(t.server.port, port);
        QCOMPARE(t.server.database, database);
        QCOMPARE(t.server.user, user);
        // A password is never taken from the text; a PWD key is refused in the server form.
        QVERIFY(t.server.password.isEmpty());
        QVERIFY(t.file.isEmpty());
    }

    // The file form keeps ignoring every key but Data Source, so existing config.txt files
    // start as before.
    void fileForms_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("file");
        // A relative Data Source is joined to the base folder: "shop.db" becomes "/prog/shop.db".
        QTest::newRow("data source") << "Data Source=shop.db"
                                     << "/prog/shop.db";
        // The backslashes become slashes and, since "C:" is not an absolute path here, the base is
        // prefixed: "C:\data\shop.db" becomes "/prog/C:/data/shop.db"; Provider, PWD and Mode are
        // dropped.
        QTest::newRow("other keys ignored") << "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=C:\\data\\shop.db;PWD=x;Mode=Share"
                                            << "/prog/C:/data/shop.db";
        // Text with no "=" at all is taken as the file path itself, whereas in the server form a
        // lone word is refused.
        QTest::newRow("bare path") << "/srv/varnock.db"
                                   << "/srv/varnock.db";
    }
    void fileForms()
    {
        QFETCH(QString, text);
        QFETCH(QString, file);
        const db::ConnectTarget t = db::parseConnectText(text, QStringLiteral("/prog"));
        QCOMPARE(int(t.engine), int(db::Engine::SQLite));
        QCOMPARE(t.file, file);
    }

    // Each refusal names the key, so the one line of config.txt to mend is plain.
    void serverRefusals_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        // A key unknown to the server form is refused, not ignored as in the file form.
        QTest::newRow("unknown key") << "Server=db;Database=v;Timeout=30"
                                     << "has the key \"Timeout\", which a database server connection does not take";
        QTest::newRow("no database") << "Driver=PostgreSQL;Server=db;UID=clerk"
                                     << "names a database server but no database (key Database)";
        // Giving Data Source together with Server is refused rather than resolved in favour of
        // either one.
        QTest::newRow("file and server") << "Data Source=shop.db;Server=db;Database=v"
                                         << "names both a file (key Data Source) and a database server (key Server)";
        QTest::newRow("a password") << "Server=db;Database=v;PWD=secret"
                                    << "holds a password (key PWD)";
        QTest::newRow("another driver") << "Driver=MySQL;Server=db;Database=v"
                                        << "names the driver \"MySQL\" (key Driver)";
        // A port that is not a number is refused and quoted back.
        QTest::newRow("no port number") << "Server=db;Port=fifty;Database=v"
                                        << "gives the port \"fifty\" (key Port)";
        // Two keys that mean the same thing are refused even when the second one is Host.
        QTest::newRow("server twice") << "Server=a;Host=b;Database=v"
                                      << "names the server twice (keys Server and Host)";
        QTest::newRow("not a pair") << "Server=db;Database=v;readonly"
                                    << "holds \"readonly\", which is not a KEY=VALUE pair";
    }
    void serverRefusals()
    {
        QFETCH(QString, text);
        QFETCH(QString, message);
        // A refusal is thrown as db::Error rather than returned, so reaching QFAIL means the text
        // was accepted.
        try {
            db::parseConnectText(text, QStringLiteral("/prog"));
            QFAIL("not refused");
        } catch (const db::Error &e) {
            // Only a fragment of the message is compared, so the row's text must appear somewhere
            // in it.
            QVERIFY2(e.message().contains(message), qPrintable(e.message()));
            // Every refusal opens with the same words naming config.txt, ahead of the row's
            // specific reason.
            QVERIFY(e.message().startsWith(QLatin1String("The connection text in config.txt ")));
        }
    }
};

QTEST_GUILESS_MAIN(tst_connecttext)
#include "tst_connecttext.moc"
