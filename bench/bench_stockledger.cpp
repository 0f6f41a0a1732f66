// Stock postings with their movement rows, inside one transaction.
#include "BenchSupport.h"
#include "db/Database.h"
#include "inventory/core/StockLedger.h"

#include <benchmark/benchmark.h>

static void BM_Post10000(benchmark::State &state)
{
    BenchDatabase database;
    const int postings = benchCount(10000);
    for (auto _ : state) {
        // One transaction per iteration, so each timed iteration includes its single commit.
        db::Transaction tx;
        // Item ids run 1 + i % 20000 and locations cycle Loc0 to Loc4; e.g. i = 7 posts item 8 at
        // Loc2.
        for (int i = 0; i < postings; ++i)
            StockLedger::post(
                1 + i % 20000, QStringLiteral("Loc%1").arg(i % 5), StockFigure::Quantity, 1, QStringLiteral("Bench"));
        tx.commit();
    }
    // A movement row a posting.
    sizeAsBuilt(state, "movements", db::scalar(QStringLiteral("SELECT COUNT(*) FROM Adjustments")).toDouble(),
        double(postings) * double(state.iterations()));
    // Rate inverted: time per posting, over every iteration's postings together.
    state.counters["per_posting_us"] = benchmark::Counter(
        double(postings) * double(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Post10000)->Unit(benchmark::kMillisecond);
