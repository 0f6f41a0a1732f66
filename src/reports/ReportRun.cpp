/*
 * Runs one report through fixed steps: the permission; then, under the hourglass, the layout, the
 * caller's fill, the company header texts and the page layout; then preview or printing through
 * the current output. Refusals, database errors and standard exceptions thrown in those steps are
 * caught and shown here, so the caller sees failure only as false. Output goes to g_output when it
 * is set; otherwise it goes to a DefaultOutput, which previews in the Viewer and prints through
 * PrintService.
 */
#include "reports/ReportRun.h"
#include "reports/Viewer.h"
#include "reports/layouts/Layouts.h"
#include "db/Database.h"
#include "platform/MessageBox.h"
#include "platform/TransactionWatch.h"
#include "platform/Ui.h"
#include "platform/report/HeaderTexts.h"
#include "platform/report/ReportPainter.h"
#include "platform/core/AppState.h"
#include "platform/core/Refusal.h"

#include <exception>

namespace ReportRun {

namespace {

class DefaultOutput : public ReportOutput {
public:
    void preview(std::unique_ptr<report::ReportDocument> doc) override { Viewer::showReport(std::move(doc)); }
    void printNow(std::unique_ptr<report::ReportDocument> doc, int copies, const QString &jobName) override
    {
        PrintService::printNow(printJob(*doc, jobName), copies);
    }
};

ReportOutput *g_output = nullptr;

// `read`: the database failed under the report, which changed nothing (it only reads, or writes
// its work tables).
void reportError(const QString &detail, bool read = false)
{
    Msg::show(QStringLiteral("The report could not be produced.%1\n\n%2")
                  .arg(read ? QStringLiteral(" Nothing was changed by it.") : QString(), detail),
        QStringLiteral("Report Error"), Msg::Buttons::OK, Msg::Icon::Critical);
}

} // namespace

void setOutput(ReportOutput *output)
{
    g_output = output;
}

ReportOutput *output()
{
    // A function-local static, built on first use and shared by every run while no output is
    // installed.
    static DefaultOutput fallback;
    return g_output ? g_output : &fallback;
}

void setHeaderTexts(report::ReportDocument &doc)
{
    const CompanySettingsRecord &c = AppState::CompanySettings;
    const report::CompanyHeader header{c.Name, c.Address1, c.City, c.State, c.Zip, c.Phone, c.Fax, c.Website, c.Email};
    for (const auto &[name, text] : report::headerTexts(doc.layout().headerStyle, header))
        doc.setText(name, text);
}

PrintJob printJob(const report::ReportDocument &doc, const QString &jobName)
{
    // The job's callbacks capture the shared page model by value. This keeps the pages alive for
    // as long as the job, even after the document itself is destroyed.
    std::shared_ptr<const report::PageModel> pages = doc.sharedPages();
    PrintJob job;
    job.name = jobName;
    job.pageLayout = doc.layout().pageLayout();
    job.pageCount = pages->pageCount();
    job.paintPage = [pages](QPainter &painter, int page, double scale) {
        // page must lie from 0 to pageCount - 1, since the vector is indexed with it directly.
        report::paintPage(*pages, pages->pages[size_t(page)], painter, scale);
    };
    job.pageText = [pages](int page) { return pages->pages[size_t(page)].texts(); };
    return job;
}

bool run(const Options &options, const std::function<void(report::ReportDocument &)> &fill)
{
    TransactionWatch::CommandScope command("a report run");
    if (!options.permission.isEmpty() && !permitted(options.permission, AppState::kRefuseViewReport))
        return false;
    std::unique_ptr<report::ReportDocument> doc;
    {
        HourglassGuard hourglass;
        try {
            registerReportLayouts();
            doc = std::make_unique<report::ReportDocument>(report::layouts::make(options.layout));
            fill(*doc);
            setHeaderTexts(*doc);
            // Because the layout happens inside the try, a failure while laying out the pages is
            // caught like any other.
            doc->sharedPages(); // laid out under the hourglass
        } catch (const Refusal &r) {
            // Every failure path resets doc. That makes the !doc test below the single sign that
            // the report was not produced.
            doc.reset();
            Msg::warn(r.text(), r.title());
        } catch (const db::Error &e) {
            doc.reset();
            // Cut off from its files: opened again by its name now, and said, as any command does
            // (with no change to make again). A report saves nothing: every transaction it opens
            // only reads or writes the work tables, whatever the failure.
            if (db::cutOff())
                TransactionWatch::recoverCutOff(QStringLiteral("The report could not be produced.\n\n") + e.message(), false);
            else
                reportError(e.message(), true);
        } catch (const std::exception &e) {
            doc.reset();
            reportError(QString::fromUtf8(e.what()));
        }
    }
    if (!doc)
        return false;
    if (options.mode == ReportMode::Preview) {
        output()->preview(std::move(doc));
    } else {
        // A layout titled "Invoice" with record number "1042" gives the job name "Invoice 1042".
        // With no record number, trimming leaves "Invoice".
        const QString jobName = (doc->layout().title + QLatin1Char(' ') + options.recordNumber).trimmed();
        output()->printNow(std::move(doc), options.copies, jobName);
    }
    return true;
}

} // namespace ReportRun
