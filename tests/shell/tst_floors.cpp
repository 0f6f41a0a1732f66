// The floors of docs/architecture.md, read from its tables and checked against every #include
// under src/: which floors, Qt modules and libraries each folder may include, the files allowed
// more, and the rules the table cannot say (only the shell includes the shell, SQL text only in
// core and db, engine differences only in db).
#include <QDirIterator>
#include <QFile>
#include <QLibraryInfo>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <map>
#include <optional>

namespace {

// One row of the floor table. Every set is filled from a cell of that row by readRules, and
// floorViolations reads the sets back to judge each include.
struct Floor {
    int number = 0;
    QStringList folders;      // as the table writes them: "db", "*/core", "*"
    QSet<int> floors;         // floors it may include
    QSet<int> ownFolderOnly;  // floors it may include only from its own folder or below
    QSet<QString> qtModules;  // "Core", "Sql", ...
    QSet<QString> libraries;  // "zint.h", ...
};

// One row of the table of files allowed more. The file is matched either as an exact path below
// src/ or, through named(), as a folder pattern. The includes are compared as exact texts against
// each cleaned quoted include and are never used for angle-bracket includes.
struct Extra {
    QString file;         // a file, or a folder pattern as in the floor table
    QStringList includes; // what it may include besides its floor
};

struct Rules {
    std::vector<Floor> floors;
    std::vector<Extra> extras;
};

// Splits a table row on '|' and drops the empty pieces before the leading pipe and after the
// trailing one. For example, "| 1. Database | `db` |" gives "1. Database" and "`db`". A line with
// fewer than two pieces is kept whole.
QStringList cells(const QString &line)
{
    QStringList c = line.trimmed().split(QLatin1Char('|'));
    if (c.size() >= 2) {
        c.removeFirst();
        c.removeLast();
    }
    for (QString &s : c)
        s = s.trimmed();
    return c;
}

// Returns the texts between pairs of backticks, in order, and ignores everything outside them. An
// empty pair of backticks yields nothing because the pattern needs at least one character.
QStringList quoted(const QString &cell)
{
    static const QRegularExpression code(QStringLiteral("`([^`]+)`"));
    QStringList out;
    for (auto it = code.globalMatch(cell); it.hasNext();)
        out << it.next().captured(1);
    return out;
}

// Returns the comma-separated items of a cell, trimmed. Items that are only blanks are dropped as
// well as truly empty ones.
QStringList words(const QString &cell)
{
    QStringList out;
    for (const QString &w : cell.split(QLatin1Char(','), Qt::SkipEmptyParts))
        if (!w.trimmed().isEmpty())
            out << w.trimmed();
    return out;
}

// The rows of the Markdown table whose header starts with `firstColumns`, as cells.
QList<QStringList> table(const QString &markdown, const QStringList &firstColumns)
{
    // Skips lines until a piped line whose leading cells equal firstColumns, and treats that line
    // as the header. It then collects the rows up to the first line that is not piped, so only the
    // first table with that header is read.
    QList<QStringList> rows;
    bool inTable = false;
    for (const QString &line : markdown.split(QLatin1Char('\n'))) {
        if (!line.trimmed().startsWith(QLatin1Char('|'))) {
            if (inTable)
                break;
            continue;
        }
        const QStringList c = cells(line);
        if (!inTable) {
            inTable = c.mid(0, firstColumns.size()) == firstColumns;
            continue;
        }
        // Drops the separator row under the header.
        if (!c.isEmpty() && c.first().startsWith(QLatin1String("---")))
            continue;
        rows << c;
    }
    return rows;
}

// The floor table and the table of files allowed more, as docs/architecture.md gives them.
Rules readRules(const QString &markdown)
{
    Rules r;
    // Floor table columns by position: the number in the first cell, the folders in the second,
    // the floors in the fourth, the Qt modules in the fifth and the libraries in the sixth. The
    // third cell is not read, and rows with fewer than six cells are skipped.
    for (const QStringList &c : table(markdown, {QStringLiteral("Floor"), QStringLiteral("Folders")})) {
        if (c.size() < 6)
            continue;
        Floor f;
        // Takes the text before the first dot, so "3. Platform" gives 3. A cell with no leading
        // number gives 0.
        f.number = c[0].section(QLatin1Char('.'), 0, 0).toInt();
        f.folders = quoted(c[1]);
        // An item such as "4 in its own folder" goes to ownFolderOnly. Any other item is read as a
        // plain floor number, and a word that is not a number becomes 0.
        for (const QString &item : words(c[3])) {
            static const QRegularExpression own(QStringLiteral("^(\\d+) in its own folder$"));
            if (const auto m = own.match(item); m.hasMatch())
                f.ownFolderOnly << m.captured(1).toInt();
            else
                f.floors << item.toInt();
        }
        for (const QString &m : words(c[4]))
            f.qtModules << m;
        for (const QString &lib : quoted(c[5]))
            f.libraries << lib;
        r.floors.push_back(f);
    }
    // Each row of the second table adds the first backticked text of its first cell and all
    // backticked texts of its second cell. Rows with nothing in backticks in the first cell are
    // skipped.
    for (const QStringList &c : table(markdown, {QStringLiteral("File"), QStringLiteral("May also include")}))
        if (c.size() >= 2 && !quoted(c[0]).isEmpty())
            r.extras.push_back({quoted(c[0]).first(), quoted(c[1])});
    return r;
}

// Whether a folder pattern of the table names the folder: by its name, "*/core" any core
// folder of an area, "*" any area folder.
bool named(const QString &pattern, const QString &folder)
{
    // "*" names only top-level folders: "orders" matches, while "orders/core" and the empty folder
    // of a file lying directly in src/ do not.
    if (pattern == QLatin1String("*"))
        return !folder.isEmpty() && !folder.contains(QLatin1Char('/'));
    // Needs exactly one slash, so "orders/core" matches but "a/b/core" does not.
    if (pattern == QLatin1String("*/core"))
        return folder.count(QLatin1Char('/')) == 1 && folder.endsWith(QLatin1String("/core"));
    return pattern == folder;
}

// The floor of a folder: the row that names it, a name before a pattern.
const Floor *floorOf(const Rules &r, const QString &folder)
{
    // Pass 0 tries only literal names and pass 1 only patterns, so a row naming "platform/report"
    // wins over "*" whatever the row order. Within a pass the first row in table order wins. The
    // pointer refers into r.floors.
    for (int pass = 0; pass < 2; ++pass)
        for (const Floor &f : r.floors)
            for (const QString &p : f.folders)
                if ((pass == 0) == !p.contains(QLatin1Char('*')) && named(p, folder))
                    return &f;
    return nullptr;
}

// "orders/core/X.cpp" gives "orders/core". A path with no slash gives an empty folder, which no
// pattern names.
QString folderOf(const QString &path)
{
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : path.left(slash);
}

// The appended slash keeps "orders2" from counting as inside "orders".
bool within(const QString &folder, const QString &outer)
{
    return folder == outer || folder.startsWith(outer + QLatin1Char('/'));
}

// The Qt module of a header in angle brackets ("QSqlQuery" -> "Sql"), found among the
// installed headers; empty when it is no Qt header.
QString qtModule(const QString &header)
{
    // A path form such as "QtWidgets/QLabel" yields "Widgets" directly. A bare "QtCore" has no
    // slash, so it goes to the lookup, where it equals a directory name.
    static const QRegularExpression qt(QStringLiteral("^Qt([A-Za-z]+)(/|$)"));
    if (const auto m = qt.match(header); m.hasMatch() && header.contains(QLatin1Char('/')))
        return m.captured(1);
    // Results, empty ones included, are kept for the whole process, so each header is looked up on
    // disk once.
    static std::map<QString, QString> found;
    if (const auto it = found.find(header); it != found.end())
        return it->second;
    QString module;
    const QDir headers(QLibraryInfo::path(QLibraryInfo::HeadersPath));
    // Scans the Qt* header directories in name order and takes the first one that holds a file of
    // that name. For example, "QSqlQuery" found in QtSql gives "Sql", and "vector" found in none
    // gives an empty string.
    for (const QString &dir : headers.entryList({QStringLiteral("Qt*")}, QDir::Dirs, QDir::Name)) {
        if (dir == header || QFileInfo::exists(headers.filePath(dir + QLatin1Char('/') + header))) {
            // Strips the leading "Qt" from the directory name.
            module = dir.mid(2);
            break;
        }
    }
    found[header] = module;
    return module;
}

// One source file with its text split into lines; at() indexes these lines from zero.
struct Source {
    QString path; // below src/
    QStringList lines;
};

std::vector<Source> sources(const QString &root)
{
    const QString src = root + QStringLiteral("/src/");
    std::vector<Source> out;
    QDirIterator it(src, {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        Source s{path.mid(src.size()), {}};
        // A file that cannot be opened still gets one line, so it is checked for its floor and
        // reported in messages. That single line matches no include.
        if (f.open(QIODevice::ReadOnly | QIODevice::Text))
            s.lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
        else
            s.lines = {QStringLiteral("unreadable")};
        out.push_back(s);
    }
    return out;
}

QString at(const Source &s, int index, const QString &why)
{
    // Formats a finding such as "orders/frmX.cpp:2: #include \"shell/MDI.h\" (the shell)". The
    // number is the zero-based index plus one, and only the ends of the line are trimmed.
    return QStringLiteral("%1:%2: %3 (%4)").arg(s.path).arg(index + 1).arg(s.lines[index].trimmed(), why);
}

// Every include that the floors do not allow, as "path:line: text (why)", sorted.
QStringList floorViolations(const QString &root, const Rules &rules)
{
    // Captures the opening bracket and the target. Blanks before and after '#' are allowed.
    static const QRegularExpression include(QStringLiteral("^\\s*#\\s*include\\s*([<\"])([^>\"]+)[>\"]"));
    QStringList found;
    for (const Source &s : sources(root)) {
        const QString folder = folderOf(s.path);
        const Floor *floor = floorOf(rules, folder);
        // A file whose folder no row names is reported once, and its includes are not checked.
        if (!floor) {
            found << s.path + QStringLiteral(": in no floor of the table");
            continue;
        }
        QStringList extra;
        // Several rows can apply to one file, and their allowed includes add up.
        for (const Extra &e : rules.extras)
            if (e.file == s.path || named(e.file, folder))
                extra << e.includes;
        for (int i = 0; i < s.lines.size(); ++i) {
            const auto m = include.match(s.lines[i]);
            if (!m.hasMatch())
                continue;
            // cleanPath tidies "./" parts but keeps a leading "..", so "../shell/X.h" lands in
            // folder "../shell". Because targets are read relative to src/, no floor names that
            // folder.
            const QString target = QDir::cleanPath(m.captured(2));
            // Angle-bracket includes are judged only by module or library. A standard header
            // without ".h", such as <vector>, passes, and the table of files allowed more is never
            // consulted for them.
            if (m.captured(1) == QLatin1String("<")) {
                if (const QString module = qtModule(target); !module.isEmpty()) {
                    if (!floor->qtModules.contains(module))
                        found << at(s, i, QStringLiteral("Qt%1 on floor %2").arg(module).arg(floor->number));
                } else if (target.endsWith(QLatin1String(".h")) && !floor->libraries.contains(target)) {
                    found << at(s, i, QStringLiteral("a library floor %1 does not use").arg(floor->number));
                }
                continue;
            }
            // An exact match in the allowed extras skips the floor check.
            if (extra.contains(target))
                continue;
            const QString targetFolder = folderOf(target);
            const Floor *to = floorOf(rules, targetFolder);
            if (!to) {
                found << at(s, i, QStringLiteral("in no floor of the table"));
                continue;
            }
            // A floor's own number is allowed only if the table lists it. For example,
            // "orders/frmX.cpp" including "shipping/frmShipmentEntry.h" is expected below as
            // "floor 5 includes floor 5", because shipping is not within orders.
            const bool allowed = floor->floors.contains(to->number)
                                 || (floor->ownFolderOnly.contains(to->number) && within(targetFolder, folder));
            if (!allowed)
                found << at(s, i, QStringLiteral("floor %1 includes floor %2").arg(floor->number).arg(to->number));
        }
    }
    // Sorting makes the result independent of directory iteration order, so the tests can compare
    // whole lists.
    found.sort();
    return found;
}

// Every include of a shell header by a file outside src/shell, sorted.
QStringList shellIncludesOutsideShell(const QString &root)
{
    // Matches any include, in either bracket form, whose target starts with shell/, with or
    // without leading "../" steps. Comment lines never start with '#', so they do not match.
    static const QRegularExpression include(QStringLiteral("^\\s*#\\s*include\\s*[\"<](\\.\\./)*shell/"));
    QStringList found;
    for (const Source &s : sources(root)) {
        if (s.path.startsWith(QLatin1String("shell/")))
            continue;
        for (int i = 0; i < s.lines.size(); ++i)
            if (include.match(s.lines[i]).hasMatch())
                found << at(s, i, QStringLiteral("the shell"));
    }
    found.sort();
    return found;
}

// Statement texts outside core and db folders, and engine differences outside db.
QStringList sqlAndEngineOutsideTheirFolders(const QString &root)
{
    // Requires a keyword right after an opening quote and optional blanks, followed by whitespace.
    // The match is case-sensitive, so a caption such as "Update Grid" is not caught.
    static const QRegularExpression sql(
        QStringLiteral("\"\\s*(SELECT|INSERT INTO|UPDATE|DELETE FROM|CREATE|DROP|ALTER|WITH)\\s"));
    // Flags calls of db::engine(), string literals beginning with QSQLITE or QPSQL, and includes
    // of either engine's client header.
    static const QRegularExpression engine(
        QStringLiteral("db::engine\\(\\)|\"QSQLITE|\"QPSQL|#\\s*include\\s*<(sqlite3|libpq-fe)\\.h>"));
    QStringList found;
    for (const Source &s : sources(root)) {
        const QString folder = folderOf(s.path);
        const bool inDb = within(folder, QStringLiteral("db"));
        const bool inCore = inDb || folder.endsWith(QLatin1String("/core"));
        for (int i = 0; i < s.lines.size(); ++i) {
            const QString line = s.lines[i].trimmed();
            // Only lines that start with "//" are skipped; block comments and trailing comments
            // are still checked.
            if (line.startsWith(QLatin1String("//")))
                continue;
            // One line can give both findings.
            if (!inCore && sql.match(line).hasMatch())
                found << at(s, i, QStringLiteral("a statement outside core and db"));
            if (!inDb && engine.match(line).hasMatch())
                found << at(s, i, QStringLiteral("an engine difference outside db"));
        }
    }
    found.sort();
    return found;
}

QString sourceRoot()
{
    // The build must define this macro, or the file does not compile.
    return QStringLiteral(VARNOCK_SOURCE_DIR);
}

QString architecture()
{
    QFile f(sourceRoot() + QStringLiteral("/docs/architecture.md"));
    // An unreadable document gives an empty text. That leaves no floors, so theTableReads fails on
    // the count and every file is reported as in no floor.
    return f.open(QIODevice::ReadOnly | QIODevice::Text) ? QString::fromUtf8(f.readAll()) : QString();
}

// Each finding on a line of its own (a failure message would be cut short).
void expectNone(const QStringList &found)
{
    // noquote prints each finding without surrounding quotes.
    for (const QString &f : found)
        qWarning().noquote() << f;
    QVERIFY2(found.isEmpty(), qPrintable(QStringLiteral("%1 found, listed above").arg(found.size())));
}

void write(const QString &path, const QByteArray &text)
{
    // Creates the parent folders first because the test paths go several levels deep. A failed
    // open records a failure and returns from this helper only.
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(text);
}

} // namespace

// initTestCase reads the rules once into m_rules; the floor tests then use them, both on small
// temporary trees and on the real source tree.
class tst_floors : public QObject {
    Q_OBJECT
    Rules m_rules;

private slots:
    void initTestCase()
    {
        m_rules = readRules(architecture());
        // Confirms the source root points at the real tree before any test scans it.
        QVERIFY(QFileInfo(sourceRoot() + QStringLiteral("/src/shell/MDI.h")).exists());
    }

    void theTableReads()
    {
        // Rows must come in order 1 to 6, since row n is read at index n-1. Each row needs a
        // folder and Core, and none may include a floor with a higher number.
        QCOMPARE(int(m_rules.floors.size()), 6);
        for (int n = 1; n <= 6; ++n) {
            const Floor &f = m_rules.floors[size_t(n - 1)];
            QCOMPARE(f.number, n);
            QVERIFY2(!f.folders.isEmpty() && f.qtModules.contains(QStringLiteral("Core")), qPrintable(QString::number(n)));
            for (int to : f.floors + f.ownFolderOnly)
                QVERIFY2(to >= 1 && to <= n, qPrintable(QStringLiteral("floor %1 may include floor %2").arg(n).arg(to)));
        }
        QVERIFY(!m_rules.extras.empty());
    }

    // What a file may include, checked on a small tree against the table as it stands.
    void checkerFindsWhatItShould_data()
    {
        // Each row writes one file into an empty temporary src/ and expects the complete sorted
        // findings. The expectations rest on the real table, so a change to the table can change
        // them.
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QStringList>("found");
        auto row = [](const char *name, const char *file, const char *text, QStringList found) {
            QTest::newRow(name) << QString::fromLatin1(file) << QByteArray(text) << found;
        };
        row("a core module with a widget", "orders/core/X.cpp", "#include \"orders/core/X.h\"\n#include <QWidget>\n",
            {QStringLiteral("orders/core/X.cpp:2: #include <QWidget> (QtWidgets on floor 2)")});
        // <vector> has no ".h" and so passes the library check, while <QSqlQuery> resolves to Sql.
        row("a core module of another area and the database", "orders/core/X.cpp",
            "#include \"shipping/core/Y.h\"\n#include \"db/Database.h\"\n#include <QSqlQuery>\n#include <vector>\n", {});
        row("a core module with a window", "orders/core/X.cpp", "#include \"orders/frmOrderEntry.h\"\n",
            {QStringLiteral("orders/core/X.cpp:1: #include \"orders/frmOrderEntry.h\" (floor 2 includes floor 5)")});
        row("the database with a rule", "db/X.cpp", "#include \"inventory/core/Items.h\"\n",
            {QStringLiteral("db/X.cpp:1: #include \"inventory/core/Items.h\" (floor 1 includes floor 2)")});
        row("the report runtime with the platform", "platform/report/X.cpp", "#include \"platform/Grid.h\"\n#include <QPainter>\n",
            {QStringLiteral("platform/report/X.cpp:1: #include \"platform/Grid.h\" (floor 3 includes floor 4)")});
        row("the report runtime with a widget", "platform/report/X.h", "#include <QtWidgets/QLabel>\n",
            {QStringLiteral("platform/report/X.h:1: #include <QtWidgets/QLabel> (QtWidgets on floor 3)")});
        row("the platform with an area", "platform/X.cpp", "#include \"orders/core/OrderSave.h\"\n",
            {QStringLiteral("platform/X.cpp:1: #include \"orders/core/OrderSave.h\" (floor 4 includes floor 2)")});
        // This row and the next differ only in the header from the same folder. The first can pass
        // only through the table of files allowed more.
        row("the neighbours with their records", "platform/Neighbours.h", "#include \"orders/core/ContainerLine.h\"\n", {});
        row("the neighbours with more of an area", "platform/Neighbours.h", "#include \"orders/core/OrderSave.h\"\n",
            {QStringLiteral("platform/Neighbours.h:1: #include \"orders/core/OrderSave.h\" (floor 4 includes floor 2)")});
        row("a window with windows of its folder and the runtime", "orders/frmX.cpp",
            "#include \"orders/frmOrderEntry.h\"\n#include \"platform/report/PageModel.h\"\n#include <QPrinter>\n", {});
        row("a window with another area's window", "orders/frmX.cpp", "#include \"shipping/frmShipmentEntry.h\"\n",
            {QStringLiteral("orders/frmX.cpp:1: #include \"shipping/frmShipmentEntry.h\" (floor 5 includes floor 5)")});
        // Floor 5 including floor 5 across folders passes here, which only the table of files
        // allowed more can permit.
        row("a report window elsewhere", "purchasing/frmX.h", "#include \"reports/ReportParamWindow.h\"\n", {});
        row("a report procedure with its layouts", "reports/X.cpp", "#include \"reports/layouts/Layouts.h\"\n", {});
        row("a layout with a report window", "reports/layouts/X.cpp", "#include \"reports/Viewer.h\"\n",
            {QStringLiteral("reports/layouts/X.cpp:1: #include \"reports/Viewer.h\" (floor 5 includes floor 5)")});
        row("a window with the engine's library", "orders/frmX.cpp", "#include <sqlite3.h>\n",
            {QStringLiteral("orders/frmX.cpp:1: #include <sqlite3.h> (a library floor 5 does not use)")});
        // "orders/more" has one slash but is not a core folder, so no pattern names it.
        row("a folder of no floor", "orders/more/X.cpp", "#include <vector>\n",
            {QStringLiteral("orders/more/X.cpp: in no floor of the table")});
        row("the shell with everything", "shell/X.cpp", "#include \"orders/frmOrderEntry.h\"\n#include <QMenuBar>\n", {});
    }
    void checkerFindsWhatItShould()
    {
        QFETCH(QString, file);
        QFETCH(QByteArray, text);
        QFETCH(QStringList, found);
        // The temporary tree is removed when root goes out of scope.
        QTemporaryDir root;
        write(root.filePath(QStringLiteral("src/") + file), text);
        QCOMPARE(floorViolations(root.path(), m_rules), found);
    }

    void everyIncludeKeepsToItsFloor()
    {
        expectNone(floorViolations(sourceRoot(), m_rules));
    }

    void shellCheckerFindsWhatItShould_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QStringList>("found");
        QTest::newRow("a window including the main window")
            << "orders/frmX.cpp" << QByteArray("#include \"orders/frmX.h\"\n#include \"shell/MDI.h\"\n")
            << QStringList{QStringLiteral("orders/frmX.cpp:2: #include \"shell/MDI.h\" (the shell)")};
        // The leading blanks are trimmed from the message, but the blanks after '#' stay.
        QTest::newRow("a core module, angle brackets and blanks")
            << "orders/core/Y.h" << QByteArray("#pragma once\n  #  include <shell/core/MainMod.h>\n")
            << QStringList{QStringLiteral("orders/core/Y.h:2: #  include <shell/core/MainMod.h> (the shell)")};
        QTest::newRow("a relative path") << "platform/Z.cpp" << QByteArray("#include \"../shell/TypeAhead.h\"\n")
                                         << QStringList{QStringLiteral("platform/Z.cpp:1: #include \"../shell/TypeAhead.h\" (the shell)")};
        QTest::newRow("the shell itself") << "shell/W.cpp" << QByteArray("#include \"shell/MDI.h\"\n") << QStringList{};
        QTest::newRow("a comment naming the shell")
            << "orders/V.cpp" << QByteArray("// see shell/MDI.h\n#include \"platform/MainWindow.h\"\n") << QStringList{};
    }
    void shellCheckerFindsWhatItShould()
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
        expectNone(shellIncludesOutsideShell(sourceRoot()));
    }

    void sqlCheckerFindsWhatItShould_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QStringList>("found");
        QTest::newRow("a statement in a window")
            << "orders/frmX.cpp" << QByteArray("    const QString q = QStringLiteral(\"SELECT Name FROM Item\");\n")
            << QStringList{QStringLiteral(
                   "orders/frmX.cpp:1: const QString q = QStringLiteral(\"SELECT Name FROM Item\"); (a statement outside core and db)")};
        QTest::newRow("a statement in a core module or the database")
            << "orders/core/X.cpp" << QByteArray("db::exec(QStringLiteral(\"UPDATE Orders SET Status = ?\"), {s});\n")
            << QStringList{};
        QTest::newRow("a caption that starts like one")
            << "orders/frmX.cpp" << QByteArray("btn->setText(QStringLiteral(\"Update Grid\"));\n") << QStringList{};
        // A core folder may hold statements but not engine differences.
        QTest::newRow("the engine asked in a core module")
            << "orders/core/X.cpp" << QByteArray("if (db::engine() == db::Engine::SQLite)\n")
            << QStringList{QStringLiteral(
                   "orders/core/X.cpp:1: if (db::engine() == db::Engine::SQLite) (an engine difference outside db)")};
        QTest::newRow("a driver named in the platform")
            << "platform/X.cpp" << QByteArray("QSqlDatabase::addDatabase(QStringLiteral(\"QPSQL\"));\n")
            << QStringList{QStringLiteral(
                   "platform/X.cpp:1: QSqlDatabase::addDatabase(QStringLiteral(\"QPSQL\")); (an engine difference outside db)")};
        // The include of sqlite3.h also matches the engine pattern, but db is exempt from it.
        QTest::newRow("the engine in the database layer")
            << "db/X.cpp" << QByteArray("#include <sqlite3.h>\nif (db::engine() == Engine::PostgreSQL)\n") << QStringList{};
    }
    void sqlCheckerFindsWhatItShould()
    {
        QFETCH(QString, file);
        QFETCH(QByteArray, text);
        QFETCH(QStringList, found);
        QTemporaryDir root;
        write(root.filePath(QStringLiteral("src/") + file), text);
        QCOMPARE(sqlAndEngineOutsideTheirFolders(root.path()), found);
    }

    void statementsAndEnginesStayInTheirFolders()
    {
        expectNone(sqlAndEngineOutsideTheirFolders(sourceRoot()));
    }
};

// Runs the tests with a core application and no GUI.
QTEST_GUILESS_MAIN(tst_floors)
#include "tst_floors.moc"
