// The shell is the top floor: it includes the windows to register them, and nothing under
// src/ outside src/shell includes from it (windows reach the main window through
// platform/MainWindow.h and each other through platform/Neighbours.h).
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Every include of a shell header by a file under <root>/src outside src/shell, as
// "path:line: text", sorted.
QStringList shellIncludesOutsideShell(const QString &root)
{
    // Matches an include line, quoted or in angle brackets, with any spaces around '#', whose path
    // starts with shell/, optionally after "../" steps. It is anchored at the start, so a comment
    // that mentions shell/ does not match.
    static const QRegularExpression include(QStringLiteral("^\\s*#\\s*include\\s*[\"<](\\.\\./)*shell/"));
    const QString src = root + QStringLiteral("/src/");
    QStringList found;
    QDirIterator it(src, {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // Path relative to src/. It is used both to skip the shell itself and in each report line,
        // such as "orders/frmX.cpp:2: ...".
        const QString rel = path.mid(src.size());
        // Files under src/shell may include one another.
        if (rel.startsWith(QLatin1String("shell/")))
            continue;
        QFile f(path);
        // A file that cannot be opened is reported, so the check fails instead of passing over the
        // file.
        if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) {
            found << rel + QStringLiteral(": unreadable");
            continue;
        }
        int line = 0;
        while (!f.atEnd()) {
            ++line;
            // The trimmed line is both matched and reported, so "  #  include <...>" is reported
            // as "#  include <...>".
            const QString text = QString::fromUtf8(f.readLine()).trimmed();
            if (include.match(text).hasMatch())
                found << QStringLiteral("%1:%2: %3").arg(rel).arg(line).arg(text);
        }
    }
    // Sorting makes the result independent of the order in which the directory iterator returns
    // files.
    found.sort();
    return found;
}

// Writes a file and creates its folders first. A failing QVERIFY here returns from this helper
// only.
void write(const QString &path, const QByteArray &text)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(text);
}

} // namespace

class tst_shellincludes : public QObject {
    Q_OBJECT

private slots:
    void checkerFindsWhatItShould_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QStringList>("found");
        QTest::newRow("a window including the main window")
            << "orders/frmX.cpp" << QByteArray("#include \"orders/frmX.h\"\n#include \"shell/MDI.h\"\n")
            << QStringList{QStringLiteral("orders/frmX.cpp:2: #include \"shell/MDI.h\"")};
        QTest::newRow("a core module, angle brackets and blanks")
            << "orders/core/Y.h" << QByteArray("#pragma once\n  #  include <shell/core/MainMod.h>\n")
            << QStringList{QStringLiteral("orders/core/Y.h:2: #  include <shell/core/MainMod.h>")};
        QTest::newRow("a relative path") << "platform/Z.cpp" << QByteArray("#include \"../shell/TypeAhead.h\"\n")
                                         << QStringList{QStringLiteral("platform/Z.cpp:1: #include \"../shell/TypeAhead.h\"")};
        QTest::newRow("the shell itself") << "shell/W.cpp" << QByteArray("#include \"shell/MDI.h\"\n") << QStringList{};
        QTest::newRow("a comment naming the shell")
            << "orders/V.cpp" << QByteArray("// see shell/MDI.h\n#include \"platform/MainWindow.h\"\n") << QStringList{};
    }
    // Each row writes a single file into an empty temporary tree and compares what the checker
    // reports for it.
    void checkerFindsWhatItShould()
    {
        QFETCH(QString, file);
        QFETCH(QByteArray, text);
        QFETCH(QStringList, found);
        QTemporaryDir root;
        write(root.filePath(QStringLiteral("src/") + file), text);
        QCOMPARE(shellIncludesOutsideShell(root.path()), found);
    }

    void nothingOutsideTheShellIncludesIt()
    {
        // The source folder comes from a build definition.
        const QString root = QStringLiteral(VARNOCK_SOURCE_DIR);
        // Checks that the root really holds the shell, because an empty result on a wrong root
        // would pass.
        QVERIFY2(QFileInfo(root + QStringLiteral("/src/shell/MDI.h")).exists(), qPrintable(root));
        QCOMPARE(shellIncludesOutsideShell(root), QStringList{});
    }
};

QTEST_GUILESS_MAIN(tst_shellincludes)
#include "tst_shellincludes.moc"
