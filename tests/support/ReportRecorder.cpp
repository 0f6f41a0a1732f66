/*
 * Stands in as the report output. The constructor installs the recorder through
 * ReportRun::setOutput, the destructor hands m_previous to it, and each preview or print call
 * appends a Run with the layout's name and the finished document. inkOf and itemTexts read a
 * recorded document's items back for checks.
 */
#include "ReportRecorder.h"
#include "platform/report/ReportDocument.h"
#include "platform/report/ReportPainter.h"

#include <QStringList>

namespace fx {

QRectF inkOf(const QString &family, const report::Item &item)
{
    const QStringList lines = item.text.split(QLatin1Char('\n'));
    double left = item.rect.right(), right = item.rect.left();
    for (const QString &line : lines) {
        const double w = report::TextMeasure::width(family, item.style, line);
        double x = item.rect.left();
        if (item.style.align & Qt::AlignRight)
            x = item.rect.right() - w;
        else if (item.style.align & Qt::AlignHCenter)
            x = item.rect.center().x() - w / 2;
        left = std::min(left, x);
        right = std::max(right, x + w);
    }
    // The height is the line count times one line's height, measured down from the item's top and
    // not clipped to the item's rect.
    const double height = lines.size() * report::TextMeasure::lineHeight(family, item.style);
    return QRectF(left, item.rect.top(), std::max(0.0, right - left), height);
}

QStringList itemTexts(const report::PageModel &pages, const QString &element)
{
    QStringList out;
    for (const report::Item *it : pages.itemsNamed(element))
        out << it->text;
    return out;
}

QStringList itemTexts(const report::ReportDocument &doc, const QString &element)
{
    return itemTexts(doc.pages(), element);
}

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
    // The document moves into a shared_ptr so that a Run stays copyable inside the QList; a
    // preview records 0 copies and an empty job name.
    runs.append({name, ReportMode::Preview, 0, QString(), std::shared_ptr<report::ReportDocument>(std::move(doc))});
}

void ReportRecorder::printNow(std::unique_ptr<report::ReportDocument> doc, int copies, const QString &jobName)
{
    const QString name = doc->layout().name;
    runs.append({name, ReportMode::PrintNow, copies, jobName, std::shared_ptr<report::ReportDocument>(std::move(doc))});
}

} // namespace fx
