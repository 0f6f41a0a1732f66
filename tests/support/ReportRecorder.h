#pragma once
// Test support: records every finished report run in place of the Viewer and the printer.

#include "reports/ReportRun.h"

#include <QList>
#include <QRectF>
#include <memory>

namespace report {
struct Item;
struct PageModel;
}

namespace fx {

// Where an item's text is drawn on its page, measured in the report font: each line as wide
// as it measures, placed by the item's alignment.
QRectF inkOf(const QString &family, const report::Item &item);

// The texts of a report's items of one element, page after page.
QStringList itemTexts(const report::PageModel &pages, const QString &element);
QStringList itemTexts(const report::ReportDocument &doc, const QString &element);

class ReportRecorder : public ReportOutput {
public:
    struct Run {
        QString layout;
        ReportMode mode;
        int copies;
        QString jobName;
        std::shared_ptr<report::ReportDocument> doc;
    };

    ReportRecorder();
    ~ReportRecorder() override;
    ReportRecorder(const ReportRecorder &) = delete;
    ReportRecorder &operator=(const ReportRecorder &) = delete;

    void preview(std::unique_ptr<report::ReportDocument> doc) override;
    void printNow(std::unique_ptr<report::ReportDocument> doc, int copies, const QString &jobName) override;

    QList<Run> runs;
    const Run &last() const { return runs.back(); }

private:
    ReportOutput *m_previous;
};

} // namespace fx
