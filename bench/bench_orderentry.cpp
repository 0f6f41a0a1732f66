// Sales Order Entry over 20,000 active items, 2,000 customers, 200 kits and 5 locations:
// opening with its lists, one type-ahead key in the item list, a 1,000-line order entered
// line by line with the totals after each, and the totals over 1,000 lines.
#include "BenchSupport.h"
#include "db/Database.h"
#include "orders/frmOrderEntry.h"
#include "platform/MessageBox.h"
#include "platform/MoneyEdit.h"
#include "platform/TypeAhead.h"
#include "platform/core/AppState.h"

#include <QComboBox>
#include <QLineEdit>
#include <benchmark/benchmark.h>

namespace {

// The item count every check below compares against; the item list also holds one extra entry
// beyond it.
const int kItems = benchCount(20000, 1000);
constexpr int kKits = 200;

// Zero-padded to five digits, so item 42 becomes "Item 00042" and text order matches number order
// up to item 99,999.
QString itemName(int i)
{
    return QStringLiteral("Item %1").arg(i, 5, 10, QLatin1Char('0'));
}

// Fills the shared database in one transaction: five locations, items each stocked at all five,
// customers, and kits of five items each.
void buildData()
{
    db::Transaction tx;
    for (int l = 0; l < 5; ++l)
        db::exec(QStringLiteral("INSERT INTO Location (Name) VALUES (?)"), {QStringLiteral("Location %1").arg(l)});
    for (int i = 1; i <= kItems; ++i) {
        db::execCached(QStringLiteral("INSERT INTO Item (Name, Category, Description, VendorPartNumber, FactoryCost, LandedCost, "
                                      "FOBPrice, WarehousePrice, Weight, Cubes, Inactive) "
                                      "VALUES (?, 'Chairs', ?, ?, ?, ?, ?, ?, 12.5, 3.25, 0)"),
            {itemName(i), QStringLiteral("Description of item %1").arg(i), QStringLiteral("VP-%1").arg(i), 10.0 + i % 100,
                12.5 + i % 100, 20.0 + i % 50, 25.99});
        for (int l = 0; l < 5; ++l)
            db::execCached(QStringLiteral("INSERT INTO ItemLocation (Item, Location, Quantity, SpokenFor) VALUES (?, ?, ?, ?)"),
                {i, QStringLiteral("Location %1").arg(l), i % 50, i % 7});
    }
    for (int c = 1; c <= benchCount(2000, 100); ++c)
        db::execCached(QStringLiteral("INSERT INTO Customer (Name, Inactive, RetainItemPrice, Discounts, TaxRate) "
                                      "VALUES (?, 0, -1, 5, 8)"),
            {QStringLiteral("Customer %1").arg(c, 4, 10, QLatin1Char('0'))});
    for (int k = 1; k <= kKits; ++k) {
        const QString kit = QStringLiteral("Kit %1").arg(k, 3, 10, QLatin1Char('0'));
        db::execCached(QStringLiteral("INSERT INTO Kit (KitName, Status) VALUES (?, 'Active')"), {kit});
        // Kit k holds items k*50 through k*50+4, so kit 1 holds items 50 to 54.
        for (int m = 0; m < 5; ++m)
            db::execCached(QStringLiteral("INSERT INTO KitItems (KitName, ItemID) VALUES (?, ?)"), {kit, k * 50 + m});
    }
    tx.commit();
    // The window runs as an administrator, and every message box is answered No so no prompt stops
    // a timed loop.
    AppState::CurrentUser.Type = QStringLiteral("Admin");
    Msg::setHandler([](const Msg::Request &) { return Msg::Answer::No; });
}

// Static locals run in order on the first call only, so the database exists before buildData fills
// it, and every benchmark in the process shares the one fill.
BenchDatabase &database()
{
    static BenchDatabase database;
    static const bool built = (buildData(), true);
    Q_UNUSED(built);
    return database;
}

void BM_OpenOrderEntry(benchmark::State &state)
{
    database();
    int listed = 0;
    // The window is built and destroyed inside the loop, so the timing includes its teardown.
    for (auto _ : state) {
        frmOrderEntry w;
        w.loadActions();
        listed = w.cmbItem->count();
    }
    // Every item, and "(Add New Item)".
    sizeAsBuilt(state, "items_listed", listed, kItems + 1);
}
BENCHMARK(BM_OpenOrderEntry)->Unit(benchmark::kMillisecond)->Iterations(10);

// One key typed in the item list: the search and the item choice it runs (price, stock).
void BM_ItemTypeAheadKey(benchmark::State &state)
{
    database();
    frmOrderEntry w;
    w.loadActions();
    w.setCustomerText(QStringLiteral("Customer 0100"));
    w.cmbSalesType->setCurrentIndex(w.cmbSalesType->findText(QStringLiteral("Regular")));
    // The location index differs from the one BM_InsertThousandLines uses.
    w.cmbLocationOE->setCurrentIndex(2);
    int n = 0;
    for (auto _ : state) {
        // Cleared first so each iteration types "I" then a fresh digit, cycling 1 to 9: n=0 types
        // "1", n=9 types "1" again.
        TypeAhead::resetTypeAhead();
        QString key = QString::number(1 + n++ % 9);
        QString first = QStringLiteral("I");
        TypeAhead::ComboTypeAhead(w.cmbItem, first);
        TypeAhead::ComboTypeAhead(w.cmbItem, key);
    }
    // The list it searched, and the item it chose priced.
    sizeAsBuilt(state, "items_listed", w.cmbItem->count(), kItems + 1);
    // Counts 1 only when the chosen item left a price in the price field.
    sizeAsBuilt(state, "priced", w.txtPriceEach->text().isEmpty() ? 0 : 1, 1);
}
BENCHMARK(BM_ItemTypeAheadKey)->Unit(benchmark::kMillisecond)->Iterations(200);

// A 1,000-line order through Insert, the totals recomputed after each line; per line.
void BM_InsertThousandLines(benchmark::State &state)
{
    database();
    int lines = 0;
    for (auto _ : state) {
        // The window setup and customer choice run untimed, so only the 1,000 inserts are
        // measured.
        state.PauseTiming();
        auto w = std::make_unique<frmOrderEntry>();
        w->loadActions();
        w->setCustomerText(QStringLiteral("Customer 0100"));
        w->cmbSalesType->setCurrentIndex(w->cmbSalesType->findText(QStringLiteral("Regular")));
        w->cmbLocationOE->setCurrentIndex(1);
        state.ResumeTiming();
        for (int i = 1; i <= 1000; ++i) {
            // Every seventh item, around again where there are fewer than 7,000.
            w->setItemText(itemName((i * 7 - 1) % kItems + 1));
            w->txtQty->setText(QStringLiteral("3"));
            w->btnInsert_Click();
        }
        // Reading the count and destroying the window stay outside the timing.
        state.PauseTiming();
        lines = w->lineModel().count();
        w.reset();
        state.ResumeTiming();
    }
    sizeAsBuilt(state, "lines", lines, 1000);
    // The time shown is for 1,000 lines: a thousandth of it per line.
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_InsertThousandLines)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_UpdateTotalsThousandLines(benchmark::State &state)
{
    database();
    frmOrderEntry w;
    w.loadActions();
    // Lines are built directly, with extensions computed before each is stored, so no insert path
    // runs here.
    std::vector<OrderLine> lines;
    for (int i = 1; i <= 1000; ++i) {
        OrderLine l;
        l.number = i;
        l.item = itemName(i);
        l.quantity = 3;
        l.priceEach = Money::fromText(QStringLiteral("25.99"));
        l.costEach = Money::fromText(QStringLiteral("12.5"));
        l.cubesEach = 3.25;
        l.weightEach = 12.5;
        l.computeExtensions();
        lines.push_back(l);
    }
    // The model is filled and shown once, with discount and tax set, before the timed loop.
    w.lineModel().setLines(lines);
    w.showLines();
    w.txtDiscountPercent->setText(QStringLiteral("5"));
    w.txtTaxPercent->setText(QStringLiteral("8"));
    for (auto _ : state) {
        // Recomputes totals over the same 1,000 lines each time; reading the total label keeps the
        // work from being dropped.
        w.UpdateTotals();
        benchmark::DoNotOptimize(w.lblTotal->text());
    }
    sizeAsBuilt(state, "lines", w.lineModel().count(), double(lines.size()));
}
BENCHMARK(BM_UpdateTotalsThousandLines)->Unit(benchmark::kMillisecond)->Iterations(200);

} // namespace
