// The report frame: the run protocol, the company texts, the Report Viewer, printing at
// once and the export to PDF.
#include "Fixture.h"
#include "ReportRecorder.h"

#include "db/Database.h"
#include "platform/FileDialogs.h"
#include "platform/PrintService.h"
#include "platform/core/AppSettings.h"
#include "platform/report/HeaderTexts.h"
#include "platform/report/ReportPainter.h"
#include "reports/ReportRun.h"
#include "reports/Viewer.h"
#include "shell/MDI.h"
#include "shell/core/MainMod.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>

using namespace report;
using Msg::Answer;

namespace {

// A listing of `rows` rows, 14 points each, with the listing company texts.
std::unique_ptr<ReportDocument> listing(int rows, const QString &title = QStringLiteral("Numbers"))
{
    // Builds a layout in code. The company texts are left empty so the run can fill them; their
    // names are the ones headerTexts returns for the Listing style.
    Layout l;
    l.name = QStringLiteral("crptNumbers");
    l.title = title;
    l.headerStyle = HeaderStyle::Listing;
    LayoutBuilder b(l);
    b.fields({{QStringLiteral("N"), FieldType::Long, 4}});
    b.section(SectionKind::PageHeader, 60);
    b.text(QStringLiteral("CompanyName"), QString(), QRectF(0, 0, 300, 12), bold(10));
    b.text(QStringLiteral("CompanyAddress1"), QString(), QRectF(0, 12, 300, 12));
    b.text(QStringLiteral("CompanyCityLine"), QString(), QRectF(0, 24, 300, 12));
    b.text(QStringLiteral("CompanyPhoneWebsite"), QString(), QRectF(0, 36, 300, 12));
    // The title prints in upper case, which the PDF export test looks for as NUMBERS.
    b.text(QStringLiteral("Title"), title.toUpper(), QRectF(300, 0, 240, 16), bold(12));
    b.section(SectionKind::Detail, 14);
    b.field(QStringLiteral("N"), QRectF(0, 1, 100, 12), Format::Whole, right());
    b.section(SectionKind::PageFooter, 18);
    b.pageNumber(QStringLiteral("PageNumber"), QRectF(380, 4, 160, 12), right());
    DataTable t;
    t.fields = l.fields;
    // Each row holds its 1-based number, so the page text can show that rows stay in order.
    for (int i = 1; i <= rows; ++i)
        t.rows.push_back({i});
    auto doc = std::make_unique<ReportDocument>(l);
    doc->setData(t);
    return doc;
}

// Finds an action on the widget by its exact visible text. If none matches, it records a test
// failure naming the missing command.
QAction *command(QWidget *w, const QString &text)
{
    for (QAction *a : w->actions())
        if (a->text() == text)
            return a;
    QTest::qFail(qPrintable(QStringLiteral("no command %1").arg(text)), __FILE__, __LINE__);
    return nullptr;
}

// Counts the MDI sub-windows whose widget is a Viewer, to show that previews reuse one window.
int viewerCount(MDI *mdi)
{
    int n = 0;
    for (QMdiSubWindow *sub : mdi->area()->subWindowList())
        n += qobject_cast<Viewer *>(sub->widget()) ? 1 : 0;
    return n;
}

// Starts an external program and fails the test if it cannot start. It waits up to a minute and
// returns the standard output decoded as UTF-8.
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

// Each test gets a fresh database and a main window shown at 1000 by 800, so the viewer's geometry
// checks compare against a known client area.
class tst_reportframe : public QObject {
    Q_OBJECT
    std::unique_ptr<fx::TestDb> m_db;

private slots:
    void initTestCase() { fx::initTestCase(); }
    void init()
    {
        m_db = std::make_unique<fx::TestDb>();
        m_db->mdi()->resize(1000, 800);
        m_db->mdi()->show();
    }
    void cleanup() { m_db.reset(); }

    // A city line is city, comma and space, state, two spaces, zip: Springfield, IL  62701. Empty
    // parts keep their separators, giving a comma followed by three spaces. An empty fax still
    // prints its Fax label. The Document style has no name line, splits phone and website, and
    // adds the email. The short listing drops the phone line.
    void headerTexts_data()
    {
        QTest::addColumn<int>("style");
        QTest::addColumn<QStringList>("fields"); // city, state, zip, phone, fax, website
        QTest::addColumn<QStringList>("expected");
        const QStringList full{"Springfield", "IL", "62701", "555-1234", "555-9999", "www.acme.test"};
        QTest::newRow("listing") << int(HeaderStyle::Listing) << full
                                 << QStringList{"CompanyName=Acme", "CompanyAddress1=1 Main St",
                                        "CompanyCityLine=Springfield, IL  62701",
                                        "CompanyPhoneWebsite=555-1234  *  www.acme.test"};
        QTest::newRow("short listing") << int(HeaderStyle::ShortListing) << full
                                       << QStringList{"CompanyName=Acme", "CompanyAddress1=1 Main St",
                                              "CompanyCityLine=Springfield, IL  62701"};
        QTest::newRow("document, no fax") << int(HeaderStyle::Document)
                                          << QStringList{"Springfield", "IL", "62701", "555-1234", "", "www.acme.test"}
                                          << QStringList{"CompanyAddress1=1 Main St", "CompanyCityLine=Springfield, IL  62701",
                                                 "CompanyPhoneFax=555-1234  *  Fax ", "CompanyWebsite=www.acme.test",
                                                 "CompanyEmail=info@acme.test"};
        QTest::newRow("no city, state or zip")
            << int(HeaderStyle::ShortListing) << QStringList{"", "", "", "555-1234", "1", "w"}
            << QStringList{"CompanyName=Acme", "CompanyAddress1=1 Main St", "CompanyCityLine=,   "};
        QTest::newRow("none") << int(HeaderStyle::None) << full << QStringList{};
    }

    // Fills the header with a fixed name, address and email around the row's six fields. Each
    // returned pair is written as name=text, and the order of the pairs is compared too.
    void headerTexts()
    {
        QFETCH(int, style);
        QFETCH(QStringList, fields);
        QFETCH(QStringList, expected);
        const CompanyHeader c{QStringLiteral("Acme"), QStringLiteral("1 Main St"), fields[0], fields[1], fields[2], fields[3],
            fields[4], fields[5], QStringLiteral("info@acme.test")};
        QStringList got;
        for (const auto &[name, text] : report::headerTexts(HeaderStyle(style), c))
            got << name + QLatin1Char('=') + text;
        QCOMPARE(got, expected);
    }

    // The company texts are read from the settings at each run, so a change shows at the next run
    // without a restart.
    void runSetsTheCompanyTextsOfTheMomentAndShowsFailures()
    {
        fx::loginAs(QStringLiteral("Admin"));
        fx::ReportRecorder recorder;
        fx::ScriptedMessages msgs;
        AppState::CompanySettings.Name = QStringLiteral("Acme");
        AppState::CompanySettings.Phone = QStringLiteral("555-1234");
        ReportRun::Options o;
        o.layout = QStringLiteral("crptInvoiceReport");
        // The fill does nothing, so any company text comes from the run itself.
        QVERIFY(ReportRun::run(o, [](ReportDocument &) {}));
        QCOMPARE(recorder.last().doc->text(QStringLiteral("CompanyPhoneFax")), QStringLiteral("555-1234  *  Fax "));
        QCOMPARE(recorder.last().doc->text(QStringLiteral("CompanyCityLine")), QStringLiteral(",   "));
        // A Setup save shows at the next run.
        AppState::CompanySettings.City = QStringLiteral("Springfield");
        QVERIFY(ReportRun::run(o, [](ReportDocument &) {}));
        QCOMPARE(recorder.last().doc->text(QStringLiteral("CompanyCityLine")), QStringLiteral("Springfield,   "));

        // A failing statement: "Report Error", nothing output, the caller goes on. A read, it
        // changed nothing.
        msgs.expect(Answer::OK, QString(), QStringLiteral("Report Error"));
        // A fill that throws on a missing table makes run() return false. The message title is
        // Report Error, and the message names the table.
        QVERIFY(!ReportRun::run(o, [](ReportDocument &) { db::exec(QStringLiteral("SELECT * FROM NoSuchTable")); }));
        QVERIFY(
            msgs.seen().last().text.startsWith(QStringLiteral("The report could not be produced. Nothing was changed by it.")));
        QVERIFY(msgs.seen().last().text.contains(QStringLiteral("NoSuchTable")));
        // Still two recorded runs: the failed one output nothing.
        QCOMPARE(recorder.runs.size(), 2);
        // No override cursor is left behind after the failure.
        QVERIFY(QApplication::overrideCursor() == nullptr);
    }

    // A report whose work meets the file cut off (its WAL removed from outside) says so as any
    // command does and opens the file again: the save right after it is stored, and no
    // transaction is left open.
    void aReportThatMeetsACutOffOpensTheFileAgain()
    {
        // Removing the WAL file from under the open database applies only to the embedded file.
        if (fx::onServer())
            QSKIP("the embedded file only");
        fx::loginAs(QStringLiteral("Admin"));
        fx::ReportRecorder recorder;
        fx::ScriptedMessages msgs;
        msgs.answerAll(Answer::OK);
        QVERIFY(QFile::remove(m_db->file() + QLatin1String("-wal")));
        ReportRun::Options o;
        o.layout = QStringLiteral("crptInvoiceReport");
        // The fill opens and commits a transaction after the WAL file is gone. The run returns
        // false, one Database Error message is shown, and no report is recorded.
        QVERIFY(!ReportRun::run(o, [](ReportDocument &) {
            db::Transaction tx; // work tables, as the customer statements fill them
            tx.commit();
        }));
        QCOMPARE(msgs.seen().size(), 1);
        QCOMPARE(msgs.seen().first().title, QStringLiteral("Database Error"));
        QVERIFY2(msgs.seen().first().text.contains(QLatin1String("Varnock has opened the database again by its name")),
            qPrintable(msgs.seen().first().text));
        QVERIFY(recorder.runs.isEmpty());
        // A save on the same connection right after the failure commits and leaves no transaction
        // open. Another connection sees the row, so it reached the reopened file.
        db::Transaction tx;
        db::exec(QStringLiteral("INSERT INTO UserType (Name) VALUES ('after the report')"));
        tx.commit();
        QVERIFY(!db::inTransaction());
        QCOMPARE(
            fx::otherConnectionScalar(QStringLiteral("SELECT COUNT(*) FROM UserType WHERE Name = 'after the report'")).toInt(), 1);
    }

    // The permission is checked before the fill runs, so a refused report never queries the
    // database and records nothing.
    void refusedPermissionQueriesAndShowsNothing()
    {
        fx::loginAs(QStringLiteral("User"));
        fx::ReportRecorder recorder;
        fx::ScriptedMessages msgs;
        msgs.expect(
            Answer::OK, QStringLiteral("You do not have permission to view this report."), QStringLiteral("Invalid Permission"));
        bool queried = false;
        ReportRun::Options o;
        o.layout = QStringLiteral("crptInvoiceReport");
        o.permission = QStringLiteral("Purchase Order Report");
        QVERIFY(!ReportRun::run(o, [&](ReportDocument &) { queried = true; }));
        QVERIFY(!queried);
        QVERIFY(recorder.runs.isEmpty());
        QCOMPARE(msgs.seen().size(), 1);
        QCOMPARE(msgs.seen()[0].icon, Msg::Icon::Exclamation);
    }

    // Only one viewer exists at a time. A second showReport returns the same window, swaps in the
    // new document, keeps the geometry the user set, and activates the window.
    void viewerOpensOnceAndKeepsTheUsersGeometry()
    {
        MDI *mdi = m_db->mdi();
        QVERIFY(!Viewer::instance());
        Viewer *v = Viewer::showReport(listing(10));
        QVERIFY(v);
        QCOMPARE(v->windowTitle(), QStringLiteral("Report Viewer"));
        QCOMPARE(v->objectName(), QStringLiteral("Viewer"));
        // The first preview fills the client area from its top-left corner.
        QCOMPARE(v->subWindow()->geometry(), QRect(QPoint(0, 0), mdi->area()->viewport()->size()));
        const QRect userGeometry(30, 40, 500, 400);
        v->subWindow()->setGeometry(userGeometry);

        auto second = listing(100);
        ReportDocument *secondPtr = second.get();
        QCOMPARE(Viewer::showReport(std::move(second)), v);
        QCOMPARE(viewerCount(mdi), 1);
        QCOMPARE(Viewer::current(), secondPtr);
        QCOMPARE(v->subWindow()->geometry(), userGeometry);
        QCOMPARE(mdi->area()->activeSubWindow(), v->subWindow());

        // Closing releases the report; the next preview opens the window again.
        std::weak_ptr<const PageModel> pages = secondPtr->sharedPages();
        v->closeForm();
        // Deletions queued by the close are carried out here, so the checks below see the viewer
        // gone.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!Viewer::instance());
        QVERIFY(!Viewer::current());
        // The expired weak pointer shows nothing else still owns the second report's page model.
        QVERIFY(pages.expired());
        QVERIFY(Viewer::showReport(listing(5)));
        QCOMPARE(viewerCount(mdi), 1);
    }

    void viewerPagesAndZoom()
    {
        // 120 rows at 45 a page make 45, 45 and 30 rows: three pages. The wait lets pending events
        // be handled first.
        Viewer *v = Viewer::showReport(listing(120)); // 45 rows a page
        QTest::qWait(0);
        QCOMPARE(v->pageCount(), 3);
        QCOMPARE(v->lblPageCount->text(), QStringLiteral("of 3"));
        QCOMPARE(v->txtPage->text(), QStringLiteral("1"));
        command(v, QStringLiteral("Next Page"))->trigger();
        // currentPage() counts from 0, while the page box shows pages from 1.
        QCOMPARE(v->currentPage(), 1);
        QCOMPARE(v->txtPage->text(), QStringLiteral("2"));
        command(v, QStringLiteral("Last Page"))->trigger();
        QCOMPARE(v->currentPage(), 2);
        QCOMPARE(v->txtPage->text(), QStringLiteral("3"));
        command(v, QStringLiteral("Previous Page"))->trigger();
        QCOMPARE(v->currentPage(), 1);
        command(v, QStringLiteral("First Page"))->trigger();
        QCOMPARE(v->currentPage(), 0);
        // Typing a page number and pressing Return jumps to that page.
        v->txtPage->setText(QStringLiteral("3"));
        QTest::keyClick(v->txtPage, Qt::Key_Return);
        QCOMPARE(v->currentPage(), 2);

        // Only the pages in view are painted.
        v->pageView()->viewport()->grab();
        QVERIFY(v->pageView()->pagesPainted() >= 1);
        QVERIFY(v->pageView()->pagesPainted() <= 2);

        // The user's zoom stays for the next report.
        const double fitWidth = v->pageView()->scale();
        command(v, QStringLiteral("Zoom Out"))->trigger();
        const double zoomed = v->pageView()->scale();
        QVERIFY(zoomed < fitWidth);
        Viewer::showReport(listing(20));
        QCOMPARE(v->pageView()->scale(), zoomed);
        command(v, QStringLiteral("Fit Width"))->trigger();
        QCOMPARE(v->pageView()->scale(), fitWidth);
    }

    void exportPdfWritesTheSamePages()
    {
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("out.pdf"));
        QString suggested;
        // The save dialog handler records the suggested file name and returns the temporary
        // target. The previous handler is put back right after the export.
        auto previous = FileDialogs::setSaveHandler([&](QWidget *, const QString &, const QString &s, const QString &) {
            suggested = s;
            return target;
        });
        Viewer *v = Viewer::showReport(listing(60, QStringLiteral("Numbers")));
        command(v, QStringLiteral("Export PDF..."))->trigger();
        FileDialogs::setSaveHandler(previous);
        // The suggested name is the report title plus .pdf.
        QCOMPARE(suggested, QStringLiteral("Numbers.pdf"));
        const QString text = run(QStringLiteral("pdftotext"), {target, QStringLiteral("-")});
        QVERIFY(text.contains(QStringLiteral("NUMBERS")));
        QVERIFY(text.contains(QStringLiteral("Page 2 of 2")));
        // 60 rows make two pages, and row 1 comes before row 60 in the extracted text.
        QVERIFY(text.indexOf(QStringLiteral("\n1\n")) < text.indexOf(QStringLiteral("\n60\n")));
    }

    void viewerPrintGoesThroughThePrintDialog()
    {
        // The Print command goes through one print dialog and yields one two-page document.
        PrintCapture capture(true);
        Viewer *v = Viewer::showReport(listing(60));
        command(v, QStringLiteral("Print..."))->trigger();
        QCOMPARE(capture.dialogsShown(), 1);
        QCOMPARE(capture.documents().size(), 1);
        QCOMPARE(capture.documents()[0].pages.size(), 2);
    }

    void printAtOnce()
    {
        fx::ScriptedMessages msgs;
        auto doc = listing(60);
        {
            PrintCapture capture(false);
            // Printing at once shows no dialog. The job name and the copy count travel with one
            // captured document, and the copies are not sent as separate documents.
            QVERIFY(PrintService::printNow(ReportRun::printJob(*doc, QStringLiteral("Numbers 7")), 3));
            QCOMPARE(capture.dialogsShown(), 0);
            QCOMPARE(capture.documents().size(), 1);
            QCOMPARE(capture.documents()[0].name, QStringLiteral("Numbers 7"));
            QCOMPARE(capture.documents()[0].copies, 3);
            QCOMPARE(capture.documents()[0].pages.size(), 2);
            QVERIFY(capture.documents()[0].pages[1].contains(QStringLiteral("Page 2 of 2")));
            // Copies below 1 print and show nothing.
            QVERIFY(PrintService::printNow(ReportRun::printJob(*doc, QStringLiteral("Numbers 7")), 0));
            QCOMPARE(capture.documents().size(), 1);
            QVERIFY(msgs.seen().isEmpty());
        }
        {
            PrintCapture capture;
            capture.setPrinterAvailable(false);
            msgs.expect(Answer::OK, QStringLiteral("No printer is available. The document was not printed."),
                QStringLiteral("Print Error"));
            // Without a printer, printNow returns false and shows an exclamation message. A
            // printer failure shows a different message and captures no document.
            QVERIFY(!PrintService::printNow(ReportRun::printJob(*doc, QStringLiteral("Numbers 7")), 1));
            QCOMPARE(msgs.seen().last().icon, Msg::Icon::Exclamation);
            capture.setPrinterAvailable(true);
            capture.setPrinterFails(true);
            msgs.expect(Answer::OK, QStringLiteral("The document could not be printed."), QStringLiteral("Print Error"));
            QVERIFY(!PrintService::printNow(ReportRun::printJob(*doc, QStringLiteral("Numbers 7")), 1));
            QVERIFY(capture.documents().isEmpty());
        }
    }

    // Printing three copies into a PDF file writes every copy as pages: two pages times three
    // copies make six.
    void printerWithoutCopiesGetsEveryCopy()
    {
        QTemporaryDir dir;
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(dir.filePath(QStringLiteral("copies.pdf")));
        auto doc = listing(60);
        QVERIFY(PrintService::printCopies(printer, ReportRun::printJob(*doc, QStringLiteral("Numbers 1")), 3));
        const QString info = run(QStringLiteral("pdfinfo"), {dir.filePath(QStringLiteral("copies.pdf"))});
        QVERIFY2(info.contains(QStringLiteral("Pages:           6")), qPrintable(info));
    }

    void printToFolderWritesFiles()
    {
        QTemporaryDir dir;
        // With the folder setting on, each job is written as a PDF named after the job. The
        // setting is cleared before the checks, so later tests print normally.
        AppSettings::setOverride(QStringLiteral("Printing/PrintToFolder"), dir.path());
        auto doc = listing(60);
        QVERIFY(PrintService::printNow(ReportRun::printJob(*doc, QStringLiteral("Numbers 12")), 2));
        QVERIFY(PrintService::printNow(ReportRun::printJob(*doc, QStringLiteral("Numbers 12")), 1));
        AppSettings::setOverride(QStringLiteral("Printing/PrintToFolder"), QVariant());
        // The second job with the same name gets (2). The name sort puts it first, because a space
        // sorts before a dot. The first job's two copies give four pages; the second's single copy
        // gives two.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files, QDir::Name), (QStringList{"Numbers 12 (2).pdf", "Numbers 12.pdf"}));
        QVERIFY(run(QStringLiteral("pdfinfo"), {dir.filePath(QStringLiteral("Numbers 12.pdf"))})
                    .contains(QStringLiteral("Pages:           4")));
        QVERIFY(run(QStringLiteral("pdfinfo"), {dir.filePath(QStringLiteral("Numbers 12 (2).pdf"))})
                    .contains(QStringLiteral("Pages:           2")));
    }
};

QTEST_MAIN(tst_reportframe)
#include "tst_reportframe.moc"
