// A loaded term, location, vendor and customer saved again with one field changed, and a
// look-up that finds nothing, on 2,000 of each.
#include "BenchSupport.h"
#include "admin/core/Locations.h"
#include "admin/core/Terms.h"
#include "customers/core/Customers.h"
#include "db/Database.h"
#include "purchasing/core/Vendors.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {
// The row count of each of the four tables: terms, locations, vendors, customers.
const int kEach = benchCount(2000);

// Zero-pads the number to four digits: nameOf("Term", 7) gives "Term 0007".
QString nameOf(const char *what, int n)
{
    return QStringLiteral("%1 %2").arg(QLatin1String(what)).arg(n, 4, 10, QLatin1Char('0'));
}

BenchDatabase &database()
{
    // Built on the first call and kept for the program's run, so every benchmark here shares the
    // database and its rows; all 8,000 inserts share one transaction.
    static const std::unique_ptr<BenchDatabase> d = [] {
        auto made = std::make_unique<BenchDatabase>();
        db::Transaction tx;
        for (int i = 0; i < kEach; ++i) {
            db::execCached(QStringLiteral("INSERT INTO Term (Name, DueDays, DiscountDays, Discount) VALUES (?, 30, 10, 2)"),
                {nameOf("Term", i)});
            db::execCached(QStringLiteral("INSERT INTO Location (Name, City) VALUES (?, 'Albany')"), {nameOf("Location", i)});
            db::execCached(QStringLiteral("INSERT INTO Vendor (Name, City) VALUES (?, 'Albany')"), {nameOf("Vendor", i)});
            db::execCached(QStringLiteral("INSERT INTO Customer (Name, City, Inactive) VALUES (?, 'Albany', 0)"),
                {nameOf("Customer", i)});
        }
        tx.commit();
        return made;
    }();
    return *d;
}
} // namespace

static void BM_SaveLoadedTerm(benchmark::State &state)
{
    database();
    int i = 0;
    for (auto _ : state) {
        // The look-up and the input are left out of the time, so each iteration measures the save
        // alone; i % kEach walks the stored records in turn.
        state.PauseTiming();
        const auto t = Terms::find(nameOf("Term", i % kEach));
        // Due days run 30 to 36 as i goes on; the name is the loaded one.
        Terms::TermInput in{t->Name, QString(), 30 + i % 7, 10, 2.0};
        state.ResumeTiming();
        Terms::save(in, t);
        ++i;
    }
}
BENCHMARK(BM_SaveLoadedTerm)->Iterations(200);

static void BM_SaveLoadedLocation(benchmark::State &state)
{
    database();
    int i = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const auto l = Locations::find(nameOf("Location", i % kEach));
        // A copy of the loaded record with only its city changed; the loaded record goes to save
        // beside it.
        Locations::LocationRecord in = *l;
        in.address.city = QStringLiteral("City %1").arg(i);
        state.ResumeTiming();
        Locations::save(in, l);
        ++i;
    }
}
BENCHMARK(BM_SaveLoadedLocation)->Iterations(200);

static void BM_SaveLoadedVendor(benchmark::State &state)
{
    database();
    int i = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const auto v = Vendors::find(nameOf("Vendor", i % kEach));
        Vendors::VendorRecord in = *v;
        in.address.city = QStringLiteral("City %1").arg(i);
        state.ResumeTiming();
        Vendors::save(in, v);
        ++i;
    }
}
BENCHMARK(BM_SaveLoadedVendor)->Iterations(200);

static void BM_SaveLoadedCustomer(benchmark::State &state)
{
    database();
    int i = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const auto c = Customers::find(nameOf("Customer", i % kEach));
        // Unlike the other saves, the input starts empty and gets only the loaded name and a new
        // city.
        Customers::CustomerInput in;
        in.name = c->name;
        in.main.address.city = QStringLiteral("City %1").arg(i);
        state.ResumeTiming();
        Customers::save(in, c);
        ++i;
    }
}
BENCHMARK(BM_SaveLoadedCustomer)->Iterations(200);

static void BM_FindMissingCustomer(benchmark::State &state)
{
    database();
    int i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(Customers::find(nameOf("Customer", i++ % kEach).left(7)));
}
BENCHMARK(BM_FindMissingCustomer)->Iterations(1000);


static void BM_FindTerm(benchmark::State &state)
{
    database();
    int i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(Terms::find(nameOf("Term", i++ % kEach)));
}
BENCHMARK(BM_FindTerm)->Iterations(1000);

static void BM_FindCustomer(benchmark::State &state)
{
    database();
    int i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(Customers::find(nameOf("Customer", i++ % kEach)));
}
BENCHMARK(BM_FindCustomer)->Iterations(1000);
