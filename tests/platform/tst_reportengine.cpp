// The report runtime: binding by position, totals, pagination to the page model, and the
// real PDF output read back with poppler and zbar.
#include "Fixture.h"

#include "db/Database.h"
#include "platform/report/ReportDocument.h"
#include "platform/report/ReportPainter.h"

#include <QBuffer>
#include <QFontInfo>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <algorithm>

using namespace report;

namespace {

// Letter, a 40pt page header, 16pt rows, a 20pt page footer: about 40 rows a page.
Layout groupedLayout()
{
    Layout l;
    l.name = QStringLiteral("crptTest");
    l.title = QStringLiteral("Test Listing");
    LayoutBuilder b(l);
    // Rows and query columns bind to these fields by position, so in the rows below index 1 is
    // Item, 2 Amount, 3 Memo and 4 Invoice.
    b.fields({{QStringLiteral("Customer"), FieldType::String, 51}, {QStringLiteral("Item"), FieldType::String, 51},
        {QStringLiteral("Amount"), FieldType::Number, 8}, {QStringLiteral("Memo"), FieldType::String, 256},
        {QStringLiteral("Invoice"), FieldType::Long, 4}});
    // Rows group by Customer; the group sections and group totals take level 0, and GrandTotal's
    // -1 spans every row, as the totals checked below show.
    l.groups = QStringList{QStringLiteral("Customer")};
    b.section(SectionKind::PageHeader, 40);
    b.text(QStringLiteral("Title"), QStringLiteral("TEST LISTING"), QRectF(0, 0, 300, 16), bold(12));
    b.text(QStringLiteral("Heading"), QStringLiteral("Item"), QRectF(0, 24, 100, 12), bold());
    b.section(SectionKind::ReportHeader, 14);
    b.text(QStringLiteral("Intro"), QStringLiteral("Start"), QRectF(0, 0, 200, 12));
    b.section(SectionKind::GroupHeader, 20, 0);
    b.field(QStringLiteral("Customer"), QRectF(0, 2, 200, 12), Format::Plain, bold());
    // Drawn in the group header, so the group's sum must be known before its rows are placed:
    // $20.00 for Alpha.
    b.total(QStringLiteral("HeaderTotal"), QStringLiteral("Amount"), 0, QRectF(300, 2, 100, 12), Format::Money, TotalOp::Sum,
        right());
    b.section(SectionKind::Detail, 16);
    b.field(QStringLiteral("Item"), QRectF(10, 1, 150, 12));
    b.field(QStringLiteral("Amount"), QRectF(300, 1, 100, 12), Format::Money, right());
    // The memo grows its row to fit all its lines.
    b.field(QStringLiteral("Memo"), QRectF(410, 1, 120, 12), Format::Plain, growing());
    b.section(SectionKind::GroupFooter, 20, 0);
    b.total(QStringLiteral("GroupTotal"), QStringLiteral("Amount"), 0, QRectF(300, 2, 100, 12), Format::Money, TotalOp::Sum,
        right(8, true));
    // Adds Amount once per invoice number; with two rows to an invoice, Alpha's twenty 1.00 rows
    // give $10.00.
    b.total(QStringLiteral("InvoiceTotal"), QStringLiteral("Amount"), 0, QRectF(410, 2, 100, 12), Format::Money, TotalOp::Sum,
         right())
        .oncePer = QStringLiteral("Invoice");
    b.section(SectionKind::ReportFooter, 20);
    b.total(QStringLiteral("GrandTotal"), QStringLiteral("Amount"), -1, QRectF(300, 2, 100, 12), Format::Money, TotalOp::Sum,
        right(8, true));
    b.section(SectionKind::PageFooter, 20);
    // Gives "Page n of m".
    b.pageNumber(QStringLiteral("PageNo"), QRectF(400, 4, 140, 12), right());
    return l;
}

// Three customers of 20 rows each. B holds 1,234.50 and 20.00 (the rest null), C 0.10 and 0.20.
DataTable sixtyRows()
{
    DataTable t;
    t.fields = groupedLayout().fields;
    // Rows 0-19 give Alpha 20 x 1.00 = $20.00; rows 20 and 39 give beta 1,234.50 + 20.00 =
    // $1,254.50; rows 40 and 41 give Gamma $0.30; the grand total is $1,274.80.
    for (int i = 0; i < 60; ++i) {
        const QString customer = QStringList{QStringLiteral("Alpha"), QStringLiteral("beta"), QStringLiteral("Gamma")}[i / 20];
        QVariant amount;
        if (i < 20)
            amount = 1.0;
        else if (i == 20)
            amount = 1234.5;
        else if (i == 39)
            amount = 20.0;
        else if (i == 40)
            amount = 0.1;
        else if (i == 41)
            amount = 0.2;
        // Group B's name changes letter case halfway: still one group.
        const QString key = i >= 30 && i < 40 ? customer.toUpper() : customer;
        // Memo is null; the invoice is (i / 2) + 1, so rows 0 and 1 share invoice 1.
        t.rows.push_back({key, QStringLiteral("Item %1").arg(i + 1), amount, QVariant(), (i / 2) + 1});
    }
    return t;
}

QStringList pageTexts(const PageModel &m, int page)
{
    return m.pages[size_t(page)].texts();
}

// The 1-based number of the first section of the kind, or 0 when there is none; Item::section and
// setSectionSuppression count from 1, so indexing subtracts 1.
int sectionOf(const Layout &l, SectionKind kind)
{
    for (size_t i = 0; i < l.sections.size(); ++i)
        if (l.sections[i].kind == kind)
            return int(i) + 1;
    return 0;
}

// Runs a command-line tool for up to 60 seconds and returns its standard output; a tool that will
// not start fails the test.
QString run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForStarted())
        QTest::qFail(qPrintable(program + QStringLiteral(" is not installed")), __FILE__, __LINE__);
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

class tst_reportengine : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { fx::initTestCase(); }

    void binding_data()
    {
        QTest::addColumn<QString>("select");
        QTest::addColumn<int>("type");
        QTest::addColumn<QVariant>("expected");
        // Each row's single value goes into one field of the given type.
        QTest::newRow("'0' into a Long") << "SELECT '0'" << int(FieldType::Long) << QVariant(qint32(0));
        // Halves round away from zero: 2.5 to 3 and -2.5 to -3.
        QTest::newRow("2.5 into a Long rounds away from zero") << "SELECT 2.5" << int(FieldType::Long) << QVariant(qint32(3));
        QTest::newRow("-2.5 into a Long") << "SELECT -2.5" << int(FieldType::Long) << QVariant(qint32(-3));
        QTest::newRow("ISO text into a Date") << "SELECT '2026-12-01'" << int(FieldType::Date) << QVariant(QDate(2026, 12, 1));
        QTest::newRow("ISO text into a DateTime") << "SELECT '2026-12-01 14:30:00'" << int(FieldType::DateTime)
                                                  << QVariant(QDateTime(QDate(2026, 12, 1), QTime(14, 30)));
        QTest::newRow("a number into a String") << "SELECT 12.5" << int(FieldType::String) << QVariant(QStringLiteral("12.5"));
        QTest::newRow("a whole number into a String") << "SELECT 7" << int(FieldType::String) << QVariant(QStringLiteral("7"));
        QTest::newRow("1 into a Boolean") << "SELECT 1" << int(FieldType::Boolean) << QVariant(true);
        QTest::newRow("0 into a Boolean") << "SELECT 0" << int(FieldType::Boolean) << QVariant(false);
        QTest::newRow("null kept") << "SELECT NULL" << int(FieldType::Number) << QVariant();
        // Text that reads as no number becomes null, not 0.
        QTest::newRow("'abc' into a Long is null") << "SELECT 'abc'" << int(FieldType::Long) << QVariant();
        // A quantity an older build left as text reads as every reader reads it, by its leading number.
        QTest::newRow("'1 000 units' into a Number") << "SELECT '1 000 units'" << int(FieldType::Number) << QVariant(1000.0);
        QTest::newRow("'abc' into a Date is null") << "SELECT 'abc'" << int(FieldType::Date) << QVariant();
        // The field's size of 8 does not cut text: all 300 characters come back.
        QTest::newRow("a long text is never cut") << QStringLiteral("SELECT '%1'").arg(QString(300, QLatin1Char('x')))
                                                  << int(FieldType::String) << QVariant(QString(300, QLatin1Char('x')));
    }

    void binding()
    {
        QFETCH(QString, select);
        QFETCH(int, type);
        QFETCH(QVariant, expected);
        fx::TestDb dbGuard(false);
        QSqlQuery q = db::exec(select);
        const DataTable t = report::bind({{QStringLiteral("F"), FieldType(type), 8}}, q);
        QCOMPARE(t.rowCount(), 1);
        const QVariant v = t.value(0, 0);
        QCOMPARE(v.isNull(), expected.isNull());
        if (!expected.isNull())
            QCOMPARE(v, expected);
        // bind reads the query to its end and leaves it inactive.
        QVERIFY(!q.isActive());
    }

    void bindingIsByPositionAndKeepsColumnNames()
    {
        fx::TestDb dbGuard(false);
        const std::vector<FieldDef> three{{QStringLiteral("A"), FieldType::Long, 4}, {QStringLiteral("B"), FieldType::String, 51},
            {QStringLiteral("C"), FieldType::Number, 8}};
        // Five columns into three fields: the names play no part, extra columns dropped.
        QSqlQuery five = db::exec(QStringLiteral("SELECT 1 AS C, 'x' AS A, 2.5 AS B, 4 AS D, 5 AS E"));
        DataTable t = report::bind(three, five);
        // As the engine gives them (the server in lower case).
        const auto names = [](QStringList n) {
            if (fx::onServer())
                for (QString &name : n)
                    name = name.toLower();
            return n;
        };
        QCOMPARE(t.columnNames, names({"C", "A", "B", "D", "E"}));
        QCOMPARE(t.rows[0].size(), size_t(3));
        // The column named C lands in field A, the first; names play no part.
        QCOMPARE(t.value(0, 0), QVariant(qint32(1)));
        QCOMPARE(t.value(0, 1), QVariant(QStringLiteral("x")));
        QCOMPARE(t.value(0, 2), QVariant(2.5));
        // Two columns into three fields: field 3 null.
        QSqlQuery two = db::exec(QStringLiteral("SELECT 1 AS ID, 'y' AS Name"));
        t = report::bind(three, two);
        QCOMPARE(t.columnNames, names({"ID", "Name"}));
        QVERIFY(t.value(0, 2).isNull());
    }

    void repeatedValuesFromRowToRowConvertAlike()
    {
        // Values of other types in one column come only from SQLite, which keeps a type per
        // value; so on SQLite whatever engine the suite runs on.
        QSqlDatabase memory = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("mixed"));
        memory.setDatabaseName(QStringLiteral(":memory:"));
        QVERIFY(memory.open());
        // The handle is dropped before removeDatabase, since Qt wants no copy of a connection in
        // use when it is removed.
        const auto closeMemory = qScopeGuard([&] {
            memory = QSqlDatabase();
            QSqlDatabase::removeDatabase(QStringLiteral("mixed"));
        });
        const std::vector<FieldDef> fields{{QStringLiteral("D"), FieldType::Date, 8}, {QStringLiteral("S"), FieldType::String, 51}};
        // Each row repeats the one before, or holds an equal value of another type, or a null.
        QSqlQuery q(memory);
        // Two equal rows, then a text '2.50' and a real 2.5 with null dates, an empty date with
        // the integer 2, and a real 2.0.
        q.exec(QStringLiteral("SELECT '2026-12-01', 2.5 UNION ALL SELECT '2026-12-01', 2.5 "
                                              "UNION ALL SELECT NULL, '2.50' UNION ALL SELECT NULL, 2.5 "
                              "UNION ALL SELECT '', 2 UNION ALL SELECT '2026-12-02', 2.0"));
        const DataTable t = report::bind(fields, q);
        QCOMPARE(t.rowCount(), 6);
        // An empty date text binds as null.
        const QList<QVariant> dates{QDate(2026, 12, 1), QDate(2026, 12, 1), QVariant(), QVariant(), QVariant(), QDate(2026, 12, 2)};
        // Each value converts on its own: the text '2.50' stays as written, while the integer 2
        // and the real 2.0 both print as "2".
        const QStringList texts{"2.5", "2.5", "2.50", "2.5", "2", "2"};
        for (int r = 0; r < 6; ++r) {
            QCOMPARE(t.value(r, 0).isNull(), dates[r].isNull());
            if (!dates[r].isNull())
                QCOMPARE(t.value(r, 0), dates[r]);
            QCOMPARE(t.value(r, 1).toString(), texts[r]);
        }
    }

    void paginationOfGroupedRows()
    {
        ReportDocument doc(groupedLayout());
        doc.setData(sixtyRows());
        const PageModel &m = doc.pages();
        // 60 rows at 16 points plus headers and footers fill two Letter pages, 612 x 792 points.
        QCOMPARE(m.pageCount(), 2);
        QCOMPARE(m.pageSize, QSizeF(612, 792));
        for (int p = 0; p < m.pageCount(); ++p) {
            const QStringList texts = pageTexts(m, p);
            QVERIFY2(texts.contains(QStringLiteral("TEST LISTING")), qPrintable(QString::number(p)));
            QVERIFY(texts.contains(QStringLiteral("Page %1 of 2").arg(p + 1)));
        }
        // The report header only on page 1.
        QCOMPARE(m.itemsNamed(QStringLiteral("Intro")).size(), size_t(1));
        // Group B runs over the break; its footer and header add to $1,254.50.
        QVERIFY(pageTexts(m, 0).contains(QStringLiteral("Item 21")));
        QVERIFY(pageTexts(m, 1).contains(QStringLiteral("Item 40")));
        QStringList totals;
        for (const Item *it : m.itemsNamed(QStringLiteral("GroupTotal")))
            totals << it->text;
        // Per customer: 20 x 1.00, 1,234.50 + 20.00, 0.10 + 0.20.
        QCOMPARE(totals, (QStringList{"$20.00", "$1,254.50", "$0.30"}));
        // B's header again at the top of page 2, where B goes on.
        QStringList headers;
        for (const Item *it : m.itemsNamed(QStringLiteral("HeaderTotal")))
            headers << it->text;
        // The header repeated for beta on page 2 shows the group's full total again, not only what
        // that page holds.
        QCOMPARE(headers, (QStringList{"$20.00", "$1,254.50", "$1,254.50", "$0.30"}));
        // Counted once per invoice (two rows each): Alpha 10 x 1.00.
        QCOMPARE(m.itemsNamed(QStringLiteral("InvoiceTotal")).front()->text, QStringLiteral("$10.00"));
        // 20.00 + 1,254.50 + 0.30.
        QCOMPARE(m.itemsNamed(QStringLiteral("GrandTotal")).front()->text, QStringLiteral("$1,274.80"));
        // A null amount shows empty, never $0.00.
        for (const Item *it : m.itemsNamed(QStringLiteral("Amount")))
            QVERIFY(it->text != QStringLiteral("$0.00"));
        // Items stay inside the body and do not overlap the page footer.
        for (const Page &page : m.pages)
            for (const Item &it : page.items())
                QVERIFY2(it.rect.bottom() <= 792 - 36 + 0.01, qPrintable(it.element));
    }

    void pagesLaidOutLaterShowTheDocumentAsItWasAndOutliveIt()
    {
        auto doc = std::make_unique<ReportDocument>(groupedLayout());
        doc->setData(sixtyRows());
        // The shared pointer keeps these pages alive after the document is gone.
        const std::shared_ptr<const PageModel> pages = doc->sharedPages();
        // Nothing laid out yet; a later change starts new pages and leaves these alone.
        QVERIFY(!pages->pages.back().keptItems());
        // The document builds a new model with the changed title; the shared pages still read TEST
        // LISTING below.
        doc->setText(QStringLiteral("Title"), QStringLiteral("CHANGED"));
        QVERIFY(doc->pages().pages.front().texts().contains(QStringLiteral("CHANGED")));
        // Destroying the document leaves the shared model whole.
        doc.reset();
        const QStringList last = pages->pages.back().texts();
        QVERIFY(last.contains(QStringLiteral("TEST LISTING")));
        QVERIFY(last.contains(QStringLiteral("Item 60")));
        QVERIFY(last.contains(QStringLiteral("$1,274.80")));
        // Painting does not keep a page's items; asking for them does, and both agree.
        QImage image(612, 792, QImage::Format_RGB32);
        QPainter painter(&image);
        // Painting the page at scale 1.0 lays it out without keeping its items.
        paintPage(*pages, pages->pages.back(), painter, 1.0);
        QVERIFY(!pages->pages.back().keptItems());
        // texts() does not keep them either.
        QCOMPARE(pageTexts(*pages, 1), last);
        QVERIFY(pages->pages.back().keptItems() == nullptr);
        // items() lays the page out and keeps the result, which matches a fresh layOut().
        QCOMPARE(pages->pages.back().items().size(), pages->pages.back().layOut().size());
        QVERIFY(pages->pages.back().keptItems());
    }

    void groupHeaderNeverAloneAtThePageBottom()
    {
        // Extra rows of A move B's header down the page until it just fits at the bottom:
        // it must go over with its first row.
        Layout l = groupedLayout();
        for (int extra = 0; extra <= 20; ++extra) {
            DataTable t = sixtyRows();
            // Copies of the first Alpha row go at the front, each pushing everything after it 16
            // points down; 0 to 20 copies move beta's header across 320 points near the page
            // bottom.
            t.rows.insert(t.rows.begin(), size_t(extra), t.rows.front());
            ReportDocument doc(l);
            doc.setData(t);
            const PageModel &m = doc.pages();
            for (const Page &page : m.pages) {
                for (size_t i = 0; i < page.items().size(); ++i) {
                    if (page.items()[i].element != QStringLiteral("Customer"))
                        continue;
                    bool rowFollows = false;
                    // A Customer item passes only if an Item comes after it on the same page.
                    for (size_t j = i + 1; j < page.items().size(); ++j)
                        rowFollows = rowFollows || page.items()[j].element == QStringLiteral("Item");
                    QVERIFY2(rowFollows, qPrintable(QStringLiteral("extra rows: %1").arg(extra)));
                }
            }
        }
    }

    void newPageBeforeLeavesNoBlankPage()
    {
        Layout l = groupedLayout();
        const int header = sectionOf(l, SectionKind::GroupHeader);
        // Each group header starts a page and restarts the page numbers, so each customer counts
        // its own pages.
        l.sections[size_t(header - 1)].newPageBefore = true;
        l.sections[size_t(header - 1)].resetPageNumbers = true;
        // The report header takes no room, so the first group could start page 1 at its top.
        l.sections[size_t(sectionOf(l, SectionKind::ReportHeader) - 1)].height = 0;
        l.sections[size_t(sectionOf(l, SectionKind::ReportHeader) - 1)].elements.clear();
        ReportDocument doc(l);
        doc.setData(sixtyRows());
        const PageModel &m = doc.pages();
        // Three pages, one per customer: a blank first page would make four.
        QCOMPARE(m.pageCount(), 3);
        for (int p = 0; p < 3; ++p) {
            // Page p begins customer p, e.g. page 1 holds Item 21, beta's first row.
            QVERIFY(pageTexts(m, p).contains(QStringLiteral("Item %1").arg(p * 20 + 1)));
            // Each customer numbered on its own.
            QVERIFY(pageTexts(m, p).contains(QStringLiteral("Page 1 of 1")));
        }
    }

    void groupHeaderRepeatedWhereTheGroupContinues_data()
    {
        QTest::addColumn<bool>("continuation");
        QTest::newRow("its own header again") << false;
        QTest::newRow("its continuation header") << true;
    }

    void groupHeaderRepeatedWhereTheGroupContinues()
    {
        QFETCH(bool, continuation);
        Layout l = groupedLayout();
        if (continuation) {
            LayoutBuilder b(l);
            // A second level-0 group header, 14 points high, marked as the continuation, drawn
            // where the group goes on after a break.
            b.section(SectionKind::GroupHeader, 14, 0).current().continuation = true;
            b.formula(
                QStringLiteral("Continued"),
                [](const RowContext &r) -> QVariant { return r.field(QStringLiteral("Customer")).toString() + " (continued)"; },
                QRectF(0, 1, 200, 12), Format::Plain, bold());
        }
        ReportDocument doc(l);
        doc.setData(sixtyRows());
        const PageModel &m = doc.pages();
        QCOMPARE(m.pageCount(), 2);
        // Page 2 goes on with B: right under the page header, B's header or its continuation.
        const std::vector<Item> &items = m.pages[1].items();
        // The first item below the 36-point top margin and the 40-point page header.
        auto first = std::find_if(items.begin(), items.end(), [](const Item &it) { return it.rect.top() >= 36 + 40; });
        QVERIFY(first != items.end());
        QCOMPARE(first->element, continuation ? QStringLiteral("Continued") : QStringLiteral("Customer"));
        QCOMPARE(first->text, continuation ? QStringLiteral("beta (continued)") : QStringLiteral("beta"));
        // The continuation header is drawn nowhere else.
        QCOMPARE(m.itemsNamed(QStringLiteral("Continued")).size(), size_t(continuation ? 1 : 0));
        // Three group headers plus beta's repeat make four Customer items; with a continuation
        // header the repeat is Continued instead.
        QCOMPARE(m.itemsNamed(QStringLiteral("Customer")).size(), size_t(continuation ? 3 : 4));
    }

    void groupFooterNeverAloneAtThePageTop()
    {
        // Extra rows of A move B's last row and its footer down until the footer would be the
        // first thing on page 2: the last row goes over with it.
        const Layout l = groupedLayout();
        for (int extra = 0; extra <= 20; ++extra) {
            DataTable t = sixtyRows();
            // Only Alpha and beta are kept.
            t.rows.resize(40);
            // Extra Alpha rows push beta's last row and its footer toward the page break.
            t.rows.insert(t.rows.begin(), size_t(extra), t.rows.front());
            ReportDocument doc(l);
            doc.setData(t);
            const PageModel &m = doc.pages();
            for (int p = 1; p < m.pageCount(); ++p) {
                QString firstOwn; // the first item below the header repeated at the top
                for (const Item &it : m.pages[size_t(p)].items()) {
                    // Item::section counts from 1.
                    const SectionKind k = l.sections[size_t(it.section - 1)].kind;
                    // Page header, page footer and a repeated group header may come first; the
                    // first of anything else must be a detail row, never a group footer.
                    if (k != SectionKind::PageHeader && k != SectionKind::PageFooter && k != SectionKind::GroupHeader) {
                        firstOwn = it.element;
                        break;
                    }
                }
                QVERIFY2(firstOwn == QStringLiteral("Item"),
                    qPrintable(QStringLiteral("extra rows: %1, page %2 begins with %3").arg(extra).arg(p + 1).arg(firstOwn)));
            }
        }
    }

    void suppressionsAndSectionConditions()
    {
        Layout l = groupedLayout();
        const int detail = sectionOf(l, SectionKind::Detail);
        const int header = sectionOf(l, SectionKind::GroupHeader);
        {
            ReportDocument doc(l);
            doc.setData(sixtyRows());
            // Suppressed on every page while the title stays, once per page.
            doc.suppress(QStringLiteral("Heading"));
            QVERIFY(doc.isSuppressed(QStringLiteral("Heading")));
            QVERIFY(doc.pages().itemsNamed(QStringLiteral("Heading")).empty());
            QCOMPARE(doc.pages().itemsNamed(QStringLiteral("Title")).size(), size_t(doc.pages().pageCount()));
        }
        {
            // A detail condition drops single rows; totals are left alone.
            ReportDocument doc(l);
            doc.setData(sixtyRows());
            // Item 21 holds beta's 1,234.50; its row is not drawn but the group total still counts
            // it.
            doc.setSectionSuppression(detail,
                [](const RowContext &r) { return r.field(QStringLiteral("Item")).toString() == QStringLiteral("Item 21"); });
            const PageModel &m = doc.pages();
            QCOMPARE(m.itemsNamed(QStringLiteral("Item")).size(), size_t(59));
            QCOMPARE(m.itemsNamed(QStringLiteral("GroupTotal"))[1]->text, QStringLiteral("$1,254.50"));
        }
        {
            // A group header condition on the group's total drops exactly that group.
            ReportDocument doc(l);
            doc.setData(sixtyRows());
            doc.setSectionSuppression(
                header, [](const RowContext &r) { return r.total(QStringLiteral("GroupTotal")).toDouble() > 1000; });
            const PageModel &m = doc.pages();
            QCOMPARE(m.itemsNamed(QStringLiteral("Item")).size(), size_t(40));
            QStringList customers;
            for (const Item *it : m.itemsNamed(QStringLiteral("Customer")))
                customers << it->text;
            // Gamma goes on to page 2 and is named again there.
            QCOMPARE(customers, (QStringList{"Alpha", "Gamma", "Gamma"}));
            // The grand total still counts beta.
            QCOMPARE(m.itemsNamed(QStringLiteral("GrandTotal")).front()->text, QStringLiteral("$1,274.80"));
        }
    }

    void recordFilterRemovesRowsAndTheirAmounts()
    {
        // Unlike a suppressed row, a filtered row counts nowhere.
        Layout l = groupedLayout();
        // Item 21's 1,234.50 counts nowhere: beta's total falls to $20.00 and the grand total to
        // 20.00 + 20.00 + 0.30 = $40.30.
        l.filter = [](const RowContext &r) { return r.field(QStringLiteral("Item")).toString() != QStringLiteral("Item 21"); };
        ReportDocument doc(l);
        doc.setData(sixtyRows());
        const PageModel &m = doc.pages();
        QCOMPARE(m.itemsNamed(QStringLiteral("Item")).size(), size_t(59));
        QCOMPARE(m.itemsNamed(QStringLiteral("GroupTotal"))[1]->text, QStringLiteral("$20.00"));
        QCOMPARE(m.itemsNamed(QStringLiteral("GrandTotal")).front()->text, QStringLiteral("$40.30"));
    }

    void hiddenTotalFeedsAFormulaAndIsNeverDrawn()
    {
        Layout l = groupedLayout();
        // The group footer's first element is GroupTotal, the first one added there in
        // groupedLayout.
        l.sections[size_t(sectionOf(l, SectionKind::GroupFooter) - 1)].elements[0].hidden = true;
        // A formula reading the hidden total through the row context.
        l.formulas.push_back({QStringLiteral("Doubled"),
            [](const RowContext &r) -> QVariant { return r.total(QStringLiteral("GroupTotal")).toDouble() * 2; }});
        LayoutBuilder b(l);
        // Another level-0 group footer, 14 points high, to draw the formula.
        b.section(SectionKind::GroupFooter, 14, 0);
        b.field(QStringLiteral("DoubledTotal"), QRectF(300, 0, 100, 12), Format::Money, right()).source = QStringLiteral(
            "Doubled");
        ReportDocument doc(l);
        doc.setData(sixtyRows());
        const PageModel &m = doc.pages();
        QVERIFY(m.itemsNamed(QStringLiteral("GroupTotal")).empty());
        // beta's 1,254.50 doubled; index 1 is the second group.
        QCOMPARE(m.itemsNamed(QStringLiteral("DoubledTotal"))[1]->text, QStringLiteral("$2,509.00"));
    }

    void programmingFaultsThrow()
    {
        ReportDocument doc(groupedLayout());
        // setText takes text elements only: an unknown name and a field element both throw.
        QVERIFY_THROWS_EXCEPTION(std::logic_error, doc.setText(QStringLiteral("NoSuchObject"), QString()));
        QVERIFY_THROWS_EXCEPTION(std::logic_error, doc.setText(QStringLiteral("Amount"), QStringLiteral("x")));
        QVERIFY_THROWS_EXCEPTION(std::logic_error, doc.suppress(QStringLiteral("NoSuchObject")));
        // Section numbers run from 1 to the section count, so 0 and 99 throw.
        QVERIFY_THROWS_EXCEPTION(std::logic_error, doc.setSectionSuppression(99, {}));
        QVERIFY_THROWS_EXCEPTION(std::logic_error, doc.setSectionSuppression(0, {}));
        QVERIFY_THROWS_EXCEPTION(std::logic_error, layouts::make(QStringLiteral("crptNoSuchLayout")));
    }

    void emptyTableGivesOnePageOfHeaders()
    {
        // No setData: the document lays out with no rows.
        ReportDocument doc(groupedLayout());
        doc.setText(QStringLiteral("Intro"), QString(""));
        const PageModel &m = doc.pages();
        QCOMPARE(m.pageCount(), 1);
        QVERIFY(pageTexts(m, 0).contains(QStringLiteral("TEST LISTING")));
        QVERIFY(pageTexts(m, 0).contains(QStringLiteral("Page 1 of 1")));
        QVERIFY(m.itemsNamed(QStringLiteral("Item")).empty());
        // A sum over no rows shows $0.00, unlike a null amount, which shows empty.
        QCOMPARE(m.itemsNamed(QStringLiteral("GrandTotal")).front()->text, QStringLiteral("$0.00"));
        // An empty text is placed, empty.
        const auto intro = m.itemsNamed(QStringLiteral("Intro"));
        QCOMPARE(intro.size(), size_t(1));
        QCOMPARE(intro.front()->text, QString());
        QCOMPARE(doc.text(QStringLiteral("Intro")), QString());
    }

    void growingTextAndLongNames()
    {
        DataTable t = sixtyRows();
        t.rows.resize(3);
        // Column 3 is Memo, with mixed CRLF and LF endings that read back as LF only.
        t.rows[0][3] = QStringLiteral("first line\r\nsecond line\nthird line");
        // Column 1 is Item, far wider than its 150-point box.
        t.rows[1][1] = QStringLiteral("A very long item name that cannot fit into its narrow box at all");
        ReportDocument doc(groupedLayout());
        doc.setData(t);
        const PageModel &m = doc.pages();
        const auto memo = m.itemsNamed(QStringLiteral("Memo"));
        QCOMPARE(memo[0]->text, QStringLiteral("first line\nsecond line\nthird line"));
        const auto items = m.itemsNamed(QStringLiteral("Item"));
        // The memo's row grew: the next row starts below its three lines.
        const double lh = TextMeasure::lineHeight(m.fontFamily, growing());
        // The next row starts at least three line heights below this one.
        QVERIFY(items[1]->rect.top() - items[0]->rect.top() >= 3 * lh);
        // A name far wider than its box wraps whole, between words, and its row grows.
        QCOMPARE(items[1]->text.split(QLatin1Char('\n')).join(QLatin1Char(' ')), t.rows[1][1].toString());
        QVERIFY(items[1]->text.count(QLatin1Char('\n')) >= 1);
        for (const QString &line : items[1]->text.split(QLatin1Char('\n')))
            QVERIFY(TextMeasure::width(m.fontFamily, plain(), line) <= 150.01);
        QVERIFY(items[2]->rect.top() - items[1]->rect.top() >= 2 * TextMeasure::lineHeight(m.fontFamily, plain()));
    }

    void aValueWiderThanItsBoxShrinksOrWraps_data()
    {
        QTest::addColumn<int>("field");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("wraps");
        // The item box is 150 points wide at 8 points; the amount box here is 40.
        QTest::newRow("a name a little too wide shrinks")
            << 1 << QVariant(QStringLiteral("Northwestern Hospitality Furnishings Supply Co.")) << false;
        QTest::newRow("a name far too wide wraps")
            << 1 << QVariant(QStringLiteral("Northwestern Hospitality Furnishings and Supply Company of Ohio")) << true;
        QTest::newRow("a word far too wide wraps between characters")
            << 1 << QVariant(QStringLiteral("accounts.receivable@northwestern-hospitality-furnishings.com")) << true;
        // With the amount box narrowed to 40 points below, the formatted amount does not fit it.
        QTest::newRow("an amount far too wide shrinks, never wraps") << 2 << QVariant(999999999.99) << false;
    }

    void aValueWiderThanItsBoxShrinksOrWraps()
    {
        QFETCH(int, field);
        QFETCH(QVariant, value);
        QFETCH(bool, wraps);
        DataTable t = sixtyRows();
        t.rows.resize(2);
        t.rows[0][size_t(field)] = value;
        Layout l = groupedLayout();
        // The Amount box is moved to 360 and narrowed to 40 points.
        for (Element &e : l.sections[size_t(sectionOf(l, SectionKind::Detail) - 1)].elements)
            if (e.name == QLatin1String("Amount"))
                e.rect = QRectF(360, 1, 40, 12);
        ReportDocument doc(l);
        doc.setData(t);
        const PageModel &m = doc.pages();
        const QString element = field == 1 ? QStringLiteral("Item") : QStringLiteral("Amount");
        const Item &it = *m.itemsNamed(element).front();
        const Element &e = *doc.layout().element(element);
        const QStringList lines = it.text.split(QLatin1Char('\n'));
        // Nothing is lost or cut, and every line fits the box.
        QVERIFY(!it.text.contains(QChar(0x2026)));
        // Spaces and breaks are taken out of both sides, as wrapping may change them; the amount
        // reads "$999,999,999.99".
        QCOMPARE(QString(it.text).remove(QLatin1Char('\n')).remove(QLatin1Char(' ')),
            (field == 1 ? value.toString() : QStringLiteral("$999,999,999.99")).remove(QLatin1Char(' ')));
        for (const QString &line : lines)
            QVERIFY2(TextMeasure::width(m.fontFamily, it.style, line) <= e.rect.width() + 0.01, qPrintable(line));
        QCOMPARE(lines.size() > 1, wraps);
        const Item &next = *m.itemsNamed(element)[1];
        if (wraps) {
            // At its own size, and the next row below all its lines.
            QCOMPARE(it.style.pointSize, e.style.pointSize);
            QVERIFY(next.rect.top() >= it.rect.top() + lines.size() * TextMeasure::lineHeight(m.fontFamily, it.style));
        } else {
            // Not wrapped means shrunk: names go no lower than 75% of their size, amounts may go
            // further.
            QVERIFY(it.style.pointSize < e.style.pointSize);
            QVERIFY(field == 2 || it.style.pointSize >= e.style.pointSize * 0.75);
            // The row keeps its 16-point height.
            QCOMPARE(next.rect.top() - it.rect.top(), 16.0);
        }
    }

    void aTextLongerThanAPageKeepsEveryLine()
    {
        DataTable t = sixtyRows();
        t.rows.resize(2);
        QStringList lines;
        // 200 lines, more than one page holds.
        for (int i = 1; i <= 200; ++i)
            lines << QStringLiteral("line %1").arg(i);
        t.rows[0][3] = lines.join(QStringLiteral("\r\n"));
        ReportDocument doc(groupedLayout());
        doc.setData(t);
        const PageModel &m = doc.pages();
        QVERIFY(m.pageCount() >= 4);
        QStringList drawn;
        for (const Item *it : m.itemsNamed(QStringLiteral("Memo")))
            drawn += it->text.split(QLatin1Char('\n'));
        // Empty pieces are dropped before comparing, so only the 200 lines and their order count.
        drawn.removeAll(QString());
        QCOMPARE(drawn, lines);
        for (const Page &page : m.pages)
            for (const Item &it : page.items())
                QVERIFY(it.rect.bottom() <= 792 - 36 + 0.01);
    }

    void reportFontIsLiberationSans()
    {
        const QFont f = TextMeasure::referenceFont(QStringLiteral("Liberation Sans"), bold(12));
        // QFontInfo reports the family actually resolved, so the test fails when that font is not
        // installed.
        QCOMPARE(QFontInfo(f).family(), QStringLiteral("Liberation Sans"));
        QVERIFY(QFontInfo(f).bold());
    }

    void pdfReadsBackInOrder()
    {
        ReportDocument doc(groupedLayout());
        doc.setData(sixtyRows());
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("listing.pdf"));
        QVERIFY(writePdf(doc.pages(), doc.layout().title, pdf));
        // -layout keeps the page's columns in the text; "-" sends it to standard output.
        const QString text = run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        QVERIFY(text.contains(QStringLiteral("Page 1 of 2")));
        QVERIFY(text.contains(QStringLiteral("Page 2 of 2")));
        QVERIFY(text.indexOf(QStringLiteral("Item 1 ")) < text.indexOf(QStringLiteral("Item 21")));
        // beta's total appears after the first page's footer, on page 2.
        QVERIFY(text.lastIndexOf(QStringLiteral("$1,254.50")) > text.indexOf(QStringLiteral("Page 1 of 2")));
        QVERIFY(text.contains(QStringLiteral("$1,274.80")));
        const QString fonts = run(QStringLiteral("pdffonts"), {pdf});
        QVERIFY2(fonts.contains(QStringLiteral("LiberationSans")), qPrintable(fonts));
        for (const QString &line : fonts.split(QLatin1Char('\n')))
            if (line.contains(QStringLiteral("LiberationSans")))
                QVERIFY2(line.contains(QStringLiteral(" yes ")), qPrintable(line)); // embedded
        const QString info = run(QStringLiteral("pdfinfo"), {pdf});
        QVERIFY(info.contains(QStringLiteral("Test Listing")));
        // pdfinfo gives the title passed to writePdf and the page count.
        QVERIFY(info.contains(QStringLiteral("Pages:           2")));
    }

    void barcodeAndPicturesInThePdf()
    {
        Layout l;
        l.name = QStringLiteral("crptTags");
        l.title = QStringLiteral("Tags");
        LayoutBuilder b(l);
        // Image is a Blob field holding encoded picture bytes.
        b.fields({{QStringLiteral("Code"), FieldType::String, 51}, {QStringLiteral("Image"), FieldType::Blob, 8}});
        b.section(SectionKind::Detail, 160);
        // The barcode is decoded below as Code 128.
        b.barcode(QStringLiteral("Bars"), QStringLiteral("Code"), QRectF(0, 0, 240, 70), plain(10));
        b.picture(QStringLiteral("Photo"), QStringLiteral("Image"), QRectF(300, 0, 100, 100));
        QImage img(20, 10, QImage::Format_RGB32);
        img.fill(Qt::red);
        QByteArray png;
        QBuffer buf(&png);
        buf.open(QIODevice::WriteOnly);
        img.save(&buf, "PNG");
        DataTable t;
        t.fields = l.fields;
        t.rows.push_back({QStringLiteral("1234567890"), png});
        // The second row has an empty code and bytes that are no picture; the third a code and a
        // null picture.
        t.rows.push_back({QString(), QByteArray("not a picture")});
        t.rows.push_back({QStringLiteral("\u00e9\u4e2d"), QVariant()});
        ReportDocument doc(l);
        doc.setData(t);
        const PageModel &m = doc.pages();
        // An empty barcode and a null picture give no item; the text is in the page model.
        QCOMPARE(m.itemsNamed(QStringLiteral("Bars")).size(), size_t(2));
        QCOMPARE(m.itemsNamed(QStringLiteral("Bars")).front()->text, QStringLiteral("1234567890"));
        QCOMPARE(m.itemsNamed(QStringLiteral("Photo")).size(), size_t(2));
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("tags.pdf"));
        QVERIFY(writePdf(m, l.title, pdf));
        // -singlefile makes pdftoppm write tags.png, rendered at 300 dpi, which zbarimg reads.
        run(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("300"), QStringLiteral("-png"),
                                            QStringLiteral("-singlefile"), pdf, dir.filePath(QStringLiteral("tags"))});
        const QString decoded = run(QStringLiteral("zbarimg"), {QStringLiteral("-q"), dir.filePath(QStringLiteral("tags.png"))});
        QVERIFY2(decoded.split(QLatin1Char('\n')).contains(QStringLiteral("CODE-128:1234567890")), qPrintable(decoded));
        // One image: the PNG; the garbage bytes draw nothing.
        const QString images = run(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf});
        QCOMPARE(images.trimmed().split(QLatin1Char('\n')).size(), 3); // two heading lines, one image
        const QString text = run(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
        QVERIFY(text.contains(QStringLiteral("1234567890")));
    }
};

QTEST_MAIN(tst_reportengine)
#include "tst_reportengine.moc"
