// What looking at the database's files, and at the process's locks on them, costs a save: the
// check before every write transaction and again at its commit, against the smallest write
// transaction there is.
#include "BenchSupport.h"

#include "db/Database.h"

#include <QVariant>

static void BM_FilesInPlace(benchmark::State &state)
{
    BenchDatabase database;
    for (auto _ : state)
        benchmark::DoNotOptimize(db::filesInPlace());
}
BENCHMARK(BM_FilesInPlace)->Unit(benchmark::kMicrosecond);

// One row written in its own transaction: the files are checked twice in it.
static void BM_OneRowTransaction(benchmark::State &state)
{
    BenchDatabase database;
    int n = 0;
    for (auto _ : state) {
        db::Transaction tx;
        db::exec(QStringLiteral("INSERT INTO Location (Name) VALUES (?)"), {QStringLiteral("L%1").arg(++n)});
        tx.commit();
    }
}
BENCHMARK(BM_OneRowTransaction)->Unit(benchmark::kMicrosecond);
