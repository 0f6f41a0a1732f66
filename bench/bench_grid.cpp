// Filling a grid as the windows do: 50,000 records of 12 columns, then fitting the widths.
#include "BenchSupport.h"
#include "platform/Grid.h"

#include <QApplication>
#include <benchmark/benchmark.h>

namespace {

// Builds the 50,000 rows once, on the first call, and hands the same list to every benchmark; each
// caller fetches it before its timed loop, so building it is never timed.
const QStringList &records()
{
    static const QStringList rows = [] {
        QStringList out;
        out.reserve(50000);
        for (int i = 0; i < 50000; ++i) {
            // The first .arg fills %1, the next fills all three %2; record 0 reads "1, Item name
            // 0, Description of item 0, Active, Chairs, Vendor 0, VP-0, 12.5, 14.25, 13, 99.99,
            // 0", twelve fields for the header's twelve columns.
            out << QStringLiteral("%1\tItem name %2\tDescription of item %2\tActive\tChairs\tVendor %3\tVP-%2\t"
                                  "%4\t%5\t%6\t%7\t%8")
                       .arg(i + 1)
                       .arg(i)
                       .arg(i % 97)
                       .arg(12.5 + i % 1000)
                       .arg(14.25 + i % 700)
                       .arg(13.0 + i % 500)
                       .arg(99.99 + i % 300)
                       .arg(i % 40);
        }
        return out;
    }();
    return rows;
}

const QString kHeader = QStringLiteral("ID\tItem\tDescription\tStatus\tCategory\tVendor\tVendor Part No.\t"
                                       "Factory Cost\tLanded Cost\tFOB Price\tWarehouse Price\tReorder Point");

// Clearing to zero rows and adding the header makes it row 0, so the data rows begin at 1 and
// rows() - 1 counts them.
void setUp(Grid &g)
{
    g.setRows(0);
    g.setCols(12);
    g.addItem(kHeader);
}

void formatAndFit(Grid &g)
{
    // Columns 7 to 10 are Factory Cost, Landed Cost, FOB Price and Warehouse Price; Reorder Point
    // (11) keeps plain numbers.
    for (int c = 7; c <= 10; ++c)
        g.setColFormat(c, QStringLiteral("$#,###.##"));
    g.autoSize();
    benchmark::DoNotOptimize(g.row()); // the view has taken every row
}

// Row by row, as a window's loop over its query result does.
void BM_GridFillRowByRow(benchmark::State &state)
{
    const QStringList &rows = records();
    Grid g;
    g.resize(900, 600);
    g.show();
    for (auto _ : state) {
        setUp(g);
        for (const QString &r : rows)
            g.addItem(r);
        formatAndFit(g);
        // Inside the timed loop, so the events the shown grid has queued are counted too.
        QCoreApplication::processEvents();
    }
    sizeAsBuilt(state, "rows", g.rows() - 1, double(rows.size()));
}
BENCHMARK(BM_GridFillRowByRow)->Unit(benchmark::kMillisecond);

void BM_GridFillBulk(benchmark::State &state)
{
    const QStringList &rows = records();
    Grid g;
    g.resize(900, 600);
    g.show();
    for (auto _ : state) {
        setUp(g);
        g.addItems(rows);
        formatAndFit(g);
        QCoreApplication::processEvents();
    }
    sizeAsBuilt(state, "rows", g.rows() - 1, double(rows.size()));
}
BENCHMARK(BM_GridFillBulk)->Unit(benchmark::kMillisecond);

void BM_GridQuickSearchLastRow(benchmark::State &state)
{
    Grid g;
    g.resize(900, 600);
    g.show();
    setUp(g);
    g.addItems(records());
    int found = -1;
    for (auto _ : state)
        found = g.quickSearch(QStringLiteral("item name 49999"), 1);
    // The last record's row.
    sizeAsBuilt(state, "row_found", found, double(records().size()));
}
BENCHMARK(BM_GridQuickSearchLastRow)->Unit(benchmark::kMillisecond);

} // namespace
