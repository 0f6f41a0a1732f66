// The report runtime: a 10,000-row grouped listing read from SQLite, bound, paginated and
// written as PDF; a 20,000-page run in the Report Viewer; a document window over 100,000 orders.
#include "BenchSupport.h"
#include "db/Database.h"
#include "platform/report/ReportDocument.h"
#include "platform/report/ReportPainter.h"
#include "reports/Viewer.h"
#include "reports/DocumentReportWindow.h"
#include "shell/MDI.h"

#include <QBuffer>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlQuery>
#include <benchmark/benchmark.h>

using namespace report;

namespace {

// Each size goes through benchCount, and every sizeAsBuilt check below compares against these
// scaled values rather than the literal counts in the names.
const int kListingRows = benchCount(10000);
const int kTags = benchCount(20000);
const int kOrders = benchCount(100000);

// The function-local static is built by the first caller, and every benchmark in this file then
// shares that one BenchDatabase.
BenchDatabase &database()
{
    static BenchDatabase d;
    return d;
}

void buildListingData()
{
    // This runs before the flag test so that the database exists before the first CREATE TABLE
    // needs it.
    database();
    // The table is built only once per process. BM_ListingBind, BM_ListingPaginate and
    // BM_ListingPdf all call this, and without the flag a second call would create the table again
    // and insert another kListingRows rows.
    static bool built = false;
    if (built)
        return;
    // The flag is set before the work starts, so the build is never attempted a second time.
    built = true;
    db::exec(QStringLiteral("CREATE TABLE tmpBenchListing (Customer TEXT, Invoice INTEGER, InvoiceDate TEXT, Item TEXT, "
                            "Description TEXT, Qty INTEGER, Price REAL, Amount REAL, Weight REAL, Cubes REAL)"));
    // All the inserts commit together in one transaction instead of one commit per row.
    db::Transaction tx;
    // Row i gets customer i / 50, so each customer has 50 rows, and invoice 1000 + i / 3, so each
    // invoice has three rows. For i = 137 that gives Customer 0002, Invoice 1045, date 2026-06-15,
    // Item 137, Qty 3 and Price 29.5. Amount is 88.5, Weight 9.75 and Cubes 2.25.
    for (int i = 0; i < kListingRows; ++i)
        db::execCached(QStringLiteral("INSERT INTO tmpBenchListing VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {QStringLiteral("Customer %1").arg(i / 50, 4, 10, QLatin1Char('0')), 1000 + i / 3,
                QStringLiteral("2026-%1-15").arg(1 + i % 12, 2, 10, QLatin1Char('0')), QStringLiteral("Item %1").arg(i % 700),
                QStringLiteral("Description of item %1, oak").arg(i % 700), 1 + i % 9, 12.5 + i % 40,
                (1 + i % 9) * (12.5 + i % 40), 3.25 * (1 + i % 9), 0.75 * (1 + i % 9)});
    tx.commit();
}

// The layout is built fresh on every call. bindListing takes its field list from it, and each
// ReportDocument is constructed from it.
Layout listingLayout()
{
    Layout l;
    l.name = QStringLiteral("crptBenchListing");
    l.title = QStringLiteral("Sales Listing");
    l.headerStyle = HeaderStyle::Listing;
    LayoutBuilder b(l);
    b.fields({{QStringLiteral("Customer"), FieldType::String, 76}, {QStringLiteral("Invoice"), FieldType::Long, 4},
        {QStringLiteral("InvoiceDate"), FieldType::Date, 4}, {QStringLiteral("Item"), FieldType::String, 51},
        {QStringLiteral("Description"), FieldType::String, 256}, {QStringLiteral("Qty"), FieldType::Long, 4},
        {QStringLiteral("Price"), FieldType::Number, 8}, {QStringLiteral("Amount"), FieldType::Number, 8},
        {QStringLiteral("Weight"), FieldType::Number, 8}, {QStringLiteral("Cubes"), FieldType::Number, 8}});
    // The report groups by Customer, and bindListing orders by Customer first, so each customer's
    // rows arrive together under one group header and footer.
    l.groups = QStringList{QStringLiteral("Customer")};
    b.section(SectionKind::PageHeader, 64);
    b.text(QStringLiteral("CompanyName"), QString(), QRectF(0, 0, 300, 14), bold(12));
    b.text(QStringLiteral("CompanyAddress1"), QString(), QRectF(0, 14, 300, 11));
    b.text(QStringLiteral("CompanyCityLine"), QString(), QRectF(0, 25, 300, 11));
    b.text(QStringLiteral("CompanyPhoneWebsite"), QString(), QRectF(0, 36, 300, 11));
    b.text(QStringLiteral("Title"), QStringLiteral("SALES LISTING"), QRectF(300, 0, 240, 16), Style{13, true, Qt::AlignRight});
    b.section(SectionKind::GroupHeader, 16, 0);
    b.field(QStringLiteral("Customer"), QRectF(0, 2, 300, 11), Format::Plain, bold());
    b.section(SectionKind::Detail, 13);
    b.field(QStringLiteral("Invoice"), QRectF(0, 1, 40, 11), Format::Plain, right());
    b.field(QStringLiteral("InvoiceDate"), QRectF(44, 1, 50, 11), Format::Date);
    b.field(QStringLiteral("Item"), QRectF(98, 1, 60, 11));
    b.field(QStringLiteral("Description"), QRectF(160, 1, 140, 11));
    b.field(QStringLiteral("Qty"), QRectF(300, 1, 30, 11), Format::Whole, right());
    b.field(QStringLiteral("Price"), QRectF(332, 1, 60, 11), Format::Money, right());
    b.field(QStringLiteral("Amount"), QRectF(394, 1, 64, 11), Format::Money, right());
    b.field(QStringLiteral("Weight"), QRectF(460, 1, 40, 11), Format::Number2, right());
    b.field(QStringLiteral("Cubes"), QRectF(502, 1, 38, 11), Format::Number2, right());
    b.total(
        QStringLiteral("RunningAmount"), QStringLiteral("Amount"), 0, QRectF(540, 1, 0, 0), Format::Money, TotalOp::RunningSum);
    b.section(SectionKind::GroupFooter, 18, 0);
    b.total(QStringLiteral("GroupAmount"), QStringLiteral("Amount"), 0, QRectF(380, 3, 78, 11), Format::Money, TotalOp::Sum,
        right(8, true));
    b.total(QStringLiteral("GroupWeight"), QStringLiteral("Weight"), 0, QRectF(460, 3, 40, 11), Format::Number2, TotalOp::Sum,
        right(8, true));
    b.section(SectionKind::ReportFooter, 20);
    b.total(QStringLiteral("GrandAmount"), QStringLiteral("Amount"), -1, QRectF(370, 3, 88, 11), Format::Money, TotalOp::Sum,
        right(8, true));
    b.section(SectionKind::PageFooter, 18);
    b.pageNumber(QStringLiteral("PageNumber"), QRectF(380, 4, 160, 11), right());
    return l;
}

// Each call runs the query again and binds the rows through the layout's field definitions. The
// ORDER BY keeps invoices in order within each customer.
DataTable bindListing()
{
    QSqlQuery q = db::exec(QStringLiteral("SELECT * FROM tmpBenchListing ORDER BY Customer, Invoice"));
    return report::bind(listingLayout().fields, q);
}

void BM_ListingBind(benchmark::State &state)
{
    buildListingData();
    size_t rows = 0;
    // The timed loop covers both the SQL query and the bind. The row count kept is the one from
    // the last iteration.
    for (auto _ : state) {
        DataTable t = bindListing();
        rows = t.rows.size();
    }
    sizeAsBuilt(state, "rows", double(rows), kListingRows);
}
BENCHMARK(BM_ListingBind)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ListingPaginate(benchmark::State &state)
{
    buildListingData();
    // Binding happens once, outside the loop, so only pagination and item layout are timed.
    const DataTable t = bindListing();
    int pages = 0, rows = 0;
    for (auto _ : state) {
        // A new document is made each iteration, so no iteration reuses pages that an earlier one
        // laid out.
        ReportDocument doc(listingLayout());
        doc.setData(t);
        // Page breaks, then every page's items as a printout asks for them.
        const PageModel &model = doc.pages();
        pages = model.pageCount();
        rows = doc.data().rowCount();
        size_t items = 0;
        for (const Page &page : model.pages)
            items += page.layOut().size();
        // Summing the item counts and passing the total here keeps the layout work from being
        // optimized away.
        benchmark::DoNotOptimize(items);
    }
    state.counters["pages"] = pages;
    sizeAsBuilt(state, "rows", rows, kListingRows);
}
BENCHMARK(BM_ListingPaginate)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ListingPdf(benchmark::State &state)
{
    buildListingData();
    // Binding and pagination run once, before the loop, so the timing covers only writePdf.
    ReportDocument doc(listingLayout());
    doc.setData(bindListing());
    const PageModel &pages = doc.pages();
    qint64 bytes = 0;
    for (auto _ : state) {
        QByteArray pdf;
        // The PDF is written into an in-memory QByteArray, so no disk I/O enters the timing. The
        // size of the last write is what gets reported.
        QBuffer buffer(&pdf);
        buffer.open(QIODevice::WriteOnly);
        writePdf(pages, doc.layout().title, &buffer);
        bytes = pdf.size();
    }
    state.counters["pages"] = pages.pageCount();
    state.counters["bytes"] = double(bytes);
    sizeAsBuilt(state, "rows", doc.data().rowCount(), kListingRows);
}
BENCHMARK(BM_ListingPdf)->Unit(benchmark::kMillisecond)->Iterations(3);

// Resident memory in MB.
double residentMb()
{
    // The second field of statm is the resident size in pages. Multiplying by 4096 assumes 4 KiB
    // pages, so 25600 pages gives 100 MB. If the file can't be opened, the result is 0, which
    // makes memory_growth_mb read as the plain difference of two zeros.
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> parts = f.readAll().split(' ');
    return parts.size() > 1 ? parts[1].toDouble() * 4096.0 / (1024.0 * 1024.0) : 0;
}

// One tag a page, 20,000 pages.
std::unique_ptr<ReportDocument> tagRun()
{
    Layout l;
    l.name = QStringLiteral("crptBenchTags");
    l.title = QStringLiteral("Tags");
    LayoutBuilder b(l);
    b.fields({{QStringLiteral("Name"), FieldType::String, 51}, {QStringLiteral("Code"), FieldType::String, 51}});
    // Each detail section is 700 high, so every row takes its own page and 20,000 rows give 20,000
    // pages.
    b.section(SectionKind::Detail, 700);
    b.field(QStringLiteral("Name"), QRectF(0, 0, 540, 40), Format::Plain, bold(28));
    b.barcode(QStringLiteral("Bars"), QStringLiteral("Code"), QRectF(100, 100, 340, 120), plain(12));
    DataTable t;
    t.fields = l.fields;
    for (int i = 0; i < kTags; ++i)
        t.rows.push_back({QStringLiteral("Item %1").arg(i), QString::number(100000 + i)});
    auto doc = std::make_unique<ReportDocument>(l);
    doc->setData(std::move(t));
    // Calling pages() here pays for pagination before the caller starts its timer.
    doc->pages();
    return doc;
}

void BM_ViewerFirstAndLastPage(benchmark::State &state)
{
    database();
    // The main window is made and shown only once, and it stays alive for the rest of the process.
    // Q_UNUSED only silences the warning, because the window is needed for its presence rather
    // than through this pointer.
    static MDI *const mdi = [] {
        auto *m = new MDI;
        m->resize(1200, 900);
        m->show();
        return m;
    }();
    Q_UNUSED(mdi);
    const double before = residentMb();
    double first = 0, last = 0;
    int pages = 0;
    for (auto _ : state) {
        auto doc = tagRun();
        pages = doc->pages().pageCount();
        QElapsedTimer timer;
        // The timer starts after tagRun, so first_page_ms covers showReport plus painting the
        // first page and leaves out building and paginating the document.
        timer.start();
        Viewer *v = Viewer::showReport(std::move(doc));
        // Grabbing the viewport forces a paint, so the timings include real rendering and not just
        // scheduling.
        v->pageView()->viewport()->grab();
        first = timer.nsecsElapsed() / 1e6;
        timer.restart();
        // This jumps from page one to the last page, and the grab after it renders that page,
        // which is what last_page_ms measures.
        v->lastPage();
        v->pageView()->viewport()->grab();
        last = timer.nsecsElapsed() / 1e6;
    }
    sizeAsBuilt(state, "pages", pages, kTags);
    state.counters["first_page_ms"] = first;
    state.counters["last_page_ms"] = last;
    // The growth is measured from before the loop to after it. With a single iteration, it covers
    // everything that iteration left resident: the document, the viewer and the window.
    state.counters["memory_growth_mb"] = residentMb() - before;
}
BENCHMARK(BM_ViewerFirstAndLastPage)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_WindowOver100000Orders(benchmark::State &state)
{
    database();
    // The static initializer inserts kOrders identical Orders rows once per process, all in one
    // transaction, so later runs reuse them.
    static const bool built = [] {
        db::Transaction tx;
        for (int i = 0; i < kOrders; ++i)
            db::execCached(
                QStringLiteral("INSERT INTO Orders (Customer, OrderDate, Status) VALUES ('Acme', '2026-12-01', 'Open')"));
        tx.commit();
        return true;
    }();
    Q_UNUSED(built);
    int listed = 0;
    for (auto _ : state) {
        // A new window is made each iteration. The count of entries that loadActions put into
        // cmbOrdersID is checked against kOrders.
        frmSalesOrderRpt w;
        w.loadActions();
        listed = w.cmbOrdersID->count();
    }
    sizeAsBuilt(state, "orders_listed", listed, kOrders);
}
BENCHMARK(BM_WindowOver100000Orders)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
