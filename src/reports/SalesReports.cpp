/*
 * Previews the receivables and sales analyses. Each public procedure picks a layout name and hands
 * ReportRun::run a callback that binds query rows to the ReportDocument, then fills text elements
 * such as the date range. Report pairs that differ only in layout and one flag share a helper in
 * the anonymous namespace. The monthly item report works differently: it fetches its data first,
 * outside ReportRun, refuses more months than there are column slots, and builds the data table
 * itself. Every option set comes from preview, which always sets Preview mode, so nothing here
 * prints directly.
 */
#include "reports/SalesReports.h"
#include "db/Database.h"
#include "db/RowReader.h"
#include "platform/MessageBox.h"
#include "platform/Ui.h"
#include "platform/core/Format.h"
#include "platform/core/Money.h"
#include "reports/ReportRun.h"
#include "reports/core/SalesReportQueries.h"

using report::ReportDocument;
namespace Q = SalesReportQueries;

namespace Reports {

namespace {
// The number of month column sets the monthly layout offers (MonthHeader, MonthValue and
// MonthTotal 1 to 12); a selection with more months is refused before the report runs.
constexpr int kSlots = 12;

// Sets only the layout and Preview mode, so these options carry no permission; the windows that
// call these procedures do the asking.
ReportRun::Options preview(const char *layout)
{
    ReportRun::Options o;
    o.layout = QLatin1String(layout);
    o.mode = ReportMode::Preview;
    return o;
}

// Both dates go through shortDate into the BeginDate and EndDate text elements, which every range
// report here sets after binding its rows.
void setRange(ReportDocument &doc, const QDate &begin, const QDate &end)
{
    doc.setText(QStringLiteral("BeginDate"), shortDate(begin));
    doc.setText(QStringLiteral("EndDate"), shortDate(end));
}

// Unlike the other helpers, the query comes as a Statement (SQL text plus bind values) and is read
// through db::RowReader; detail only switches the layout's statement shape, and nullopt customer
// or location means all.
void salesByCustomer(const char *layout, const std::optional<QString> &customer, const std::optional<QString> &location,
    const QDate &begin, const QDate &end, bool detail)
{
    ReportRun::run(preview(layout), [&](ReportDocument &doc) {
        const Q::Statement s = Q::salesByCustomerStatement(customer, location, begin, end, detail);
        db::RowReader rows(s.sql, s.binds);
        doc.bind(rows);
        setRange(doc, begin, end);
        // Without a location the header reads "**All Locations**" instead of a location name.
        doc.setText(QStringLiteral("LocationText"), location.value_or(QStringLiteral("**All Locations**")));
    });
}

// The rep and the cash flag go to the query unchanged; per the header, rep 0 takes every invoice,
// those without a rep included.
void salesByRep(const char *layout, qint32 rep, const QDate &begin, const QDate &end, bool cash)
{
    ReportRun::run(preview(layout), [&](ReportDocument &doc) {
        QSqlQuery q = Q::salesByRep(rep, begin, end, cash);
        doc.bind(q);
        setRange(doc, begin, end);
    });
}

// openOnly and detail are passed to the query unchanged; only the layout name tells the summary
// from the detail report.
void salesOrderSummary(const char *layout, bool openOnly, const QDate &begin, const QDate &end, bool detail)
{
    ReportRun::run(preview(layout), [&](ReportDocument &doc) {
        QSqlQuery q = Q::salesOrderSummary(openOnly, begin, end, detail);
        doc.bind(q);
        setRange(doc, begin, end);
    });
}
} // namespace

void PrintCustomerStatements(const std::optional<QString> &customer, const QDate &begin, const QDate &end, bool printZeroBalances)
{
    ReportRun::run(preview("crptCustomerStatements"), [&](ReportDocument &doc) {
        // Other workstations share the work tables: fill and read them in one go.
        db::Transaction tx(db::Transaction::Access::WorkTables);
        QSqlQuery q = Q::statement(customer, begin, end);
        doc.bind(q);
        tx.commit();
        doc.setText(QStringLiteral("Period"), shortDate(begin) + QStringLiteral(" - ") + shortDate(end));
        // When zero balances are hidden, section 5 is suppressed for each row whose EndingBalance
        // formula lies within ten ticks of zero, both ends included: -10 and 10 ticks are hidden,
        // 11 ticks is shown.
        if (!printZeroBalances) {
            doc.setSectionSuppression(5, [](const report::RowContext &r) {
                const Money ending = Money::fromVariant(r.formula(QStringLiteral("EndingBalance")));
                return ending >= Money::fromTicks(-10) && ending <= Money::fromTicks(10);
            });
        }
    });
}

void PrintOpenInvoices(const QDate &asOf)
{
    ReportRun::run(preview("crptOpenInvoices"), [&](ReportDocument &doc) {
        QSqlQuery q = Q::openInvoices(asOf);
        doc.bind(q);
        doc.setText(QStringLiteral("AsOfDate"), shortDate(asOf));
    });
}

void PrintSalesByCustomer(
    const std::optional<QString> &customer, const std::optional<QString> &location, const QDate &begin, const QDate &end)
{
    salesByCustomer("crptSalesByCustomer", customer, location, begin, end, false);
}

void PrintSalesByCustomerDetail(
    const std::optional<QString> &customer, const std::optional<QString> &location, const QDate &begin, const QDate &end)
{
    salesByCustomer("crptSalesByCustomerDetail", customer, location, begin, end, true);
}

void PrintSalesByCustomerLocation(const std::optional<QString> &customer, const QDate &begin, const QDate &end)
{
    ReportRun::run(preview("crptSalesByCustomerLocation"), [&](ReportDocument &doc) {
        QSqlQuery q = Q::salesByCustomerLocation(customer, begin, end);
        doc.bind(q);
        setRange(doc, begin, end);
    });
}

void PrintSalesByRep(qint32 rep, const QDate &begin, const QDate &end, bool cashBasis)
{
    salesByRep("crptSalesByRep", rep, begin, end, cashBasis);
}

void PrintSalesByRepRedacted(qint32 rep, const QDate &begin, const QDate &end, bool cashBasis)
{
    salesByRep("crptSalesByRepRedacted", rep, begin, end, cashBasis);
}

void PrintSalesByItem(
    const std::optional<qint32> &item, const std::optional<QString> &location, const QDate &begin, const QDate &end)
{
    ReportRun::run(preview("crptSalesByItem"), [&](ReportDocument &doc) {
        QSqlQuery q = Q::salesByItem(item, location, begin, end);
        doc.bind(q);
        setRange(doc, begin, end);
    });
}

void PrintSalesOrderSummary(bool openOnly, const QDate &begin, const QDate &end)
{
    salesOrderSummary("crptSalesOrderSummaryReport", openOnly, begin, end, false);
}

void PrintSalesOrderSummaryDetail(bool openOnly, const QDate &begin, const QDate &end)
{
    salesOrderSummary("crptSalesOrderSummaryReportDetail", openOnly, begin, end, true);
}

void PrintSalesByItemMonth(const QList<qint32> &items, const QString &location, const QDate &begin, const QDate &end)
{
    Q::ItemMonths found;
    // As a command: a failure is shown, and a file found cut off is opened again.
    if (!guarded([&] { found = Q::itemMonths(items, location, begin, end); }))
        return;
    // The month list comes back from the query before any viewer opens, so a selection that yields
    // thirteen month names only shows this message and returns.
    if (found.months.size() > kSlots) {
        Msg::show(QStringLiteral("You cannot select more than twelve months."), QStringLiteral("Invalid Selection"),
            Msg::Buttons::OK, Msg::Icon::None);
        return;
    }
    ReportRun::run(preview("crptSalesByItemMonthReport"), [&](ReportDocument &doc) {
        report::DataTable data;
        // Each row gets one value per layout field, in layout order: index 0 is the ID, 1 the
        // name, and the month quantities start at index 2.
        data.fields = doc.layout().fields;
        // The column names follow the same order; with three months there are five names: ID, Name
        // and the three month names.
        data.columnNames = QStringList{QStringLiteral("ID"), QStringLiteral("Name")} + found.months;
        for (const Q::ItemMonths::Row &r : found.rows) {
            std::vector<QVariant> row(data.fields.size());
            row[0] = r.id;
            row[1] = r.name;
            // With three months, indexes 2 to 4 get the quantities converted to double.
            for (int k = 0; k < r.quantities.size(); ++k)
                row[size_t(k + 2)] = double(r.quantities[k]);
            // Fields past the last month get a null of type Double, so unused month columns carry
            // a typed empty value instead of an invalid variant.
            for (size_t k = size_t(r.quantities.size()) + 2; k < row.size(); ++k)
                row[k] = QVariant(QMetaType(QMetaType::Double));
            data.rows.push_back(std::move(row));
        }
        doc.setData(std::move(data));
        setRange(doc, begin, end);
        // Slots up to the month count get their month name as header; the rest lose header, value
        // and total, so three months leave slots 4 to 12 hidden.
        for (int k = 1; k <= kSlots; ++k) {
            if (k <= found.months.size()) {
                doc.setText(QStringLiteral("MonthHeader%1").arg(k), found.months[k - 1]);
            } else {
                doc.suppress(QStringLiteral("MonthHeader%1").arg(k));
                doc.suppress(QStringLiteral("MonthValue%1").arg(k));
                doc.suppress(QStringLiteral("MonthTotal%1").arg(k));
            }
        }
    });
}

} // namespace Reports
