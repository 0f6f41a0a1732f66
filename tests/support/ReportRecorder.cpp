#include "ReportRecorder.h"

namespace fx {

ReportRecorder::ReportRecorder() : m_previous(nullptr)
{
    ReportRun::setOutput(this);
}

ReportRecorder::~ReportRecorder()
{
    ReportRun::setOutput(m_previous);
}

void ReportRecorder::preview(std::unique_ptr<report::ReportDocument> doc)
{
    const QString name = doc->layout().name;
    runs.append({name, ReportMode::Preview, 0, QString(), std::shared_ptr<report::ReportDocument>(std::move(doc))});
}

void ReportRecorder::printNow(std::unique_ptr<report::ReportDocument> doc, int copies, const QString &jobName)
{
    const QString name = doc->layout().name;
    runs.append({name, ReportMode::PrintNow, copies, jobName, std::shared_ptr<report::ReportDocument>(std::move(doc))});
}

} // namespace fx
