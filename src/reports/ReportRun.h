#pragma once
// The steps every report procedure takes: permission, hourglass, query and binding, the
// company texts of the layout's style, the report's own texts and suppressions, then the
// preview or printing at once. Failures are shown; nothing escapes to the caller.

#include "platform/PrintService.h"
#include "platform/report/ReportDocument.h"
#include "platform/Neighbours.h"

#include <QString>
#include <functional>
#include <memory>

// Where a finished report goes. The program shows it in the Viewer or prints it; tests
// install a recorder (fx::ReportRecorder).
class ReportOutput {
public:
    virtual ~ReportOutput() = default;
    virtual void preview(std::unique_ptr<report::ReportDocument> doc) = 0;
    // `jobName` is "<title> <record number>".
    virtual void printNow(std::unique_ptr<report::ReportDocument> doc, int copies, const QString &jobName) = 0;
};

namespace ReportRun {

struct Options {
    QString layout;     // "crptInvoiceReport"
    QString permission; // asked first when not empty
    ReportMode mode = ReportMode::Preview;
    int copies = 1;       // printing at once only
    QString recordNumber; // for the job name
};

// Runs one report. `fill` runs its query, binds it and sets the report's own texts and
// suppressions (it may throw db::Error). True when the report was shown or printed.
bool run(const Options &options, const std::function<void(report::ReportDocument &)> &fill);

// The company texts of the style, from the company settings as they are now.
void setHeaderTexts(report::ReportDocument &doc);

// Replaces the output (tests); nullptr restores the Viewer and the printer.
void setOutput(ReportOutput *output);
ReportOutput *output();

// The report as a print job: its pages, page size and orientation, under that name.
PrintJob printJob(const report::ReportDocument &doc, const QString &jobName);

} // namespace ReportRun
