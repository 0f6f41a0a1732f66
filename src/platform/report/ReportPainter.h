#pragma once
// Measuring and painting report text, pictures and barcodes. Text is measured once on one
// reference (1200 dpi, hinting off); painting draws the page model as measured.

#include "platform/report/PageModel.h"

#include <QFont>
#include <QString>
#include <QStringList>

class QIODevice;
class QPainter;

namespace report {

class ReportDocument;

// Measures in points on the reference device. Not thread-safe (one UI thread).
class TextMeasure {
public:
    static double lineHeight(const QString &family, const Style &style);
    static double width(const QString &family, const Style &style, const QString &text);
    // The widest character: a text of n characters is never wider than n times this.
    static double maxCharWidth(const QString &family, const Style &style);
    // Lines of the text wrapped into the width; CR LF and LF start new lines. Never loses text.
    static QStringList wrap(const QString &family, const Style &style, const QString &text, double width);
    // The reference font of that style (tests check what family it resolves to).
    static QFont referenceFont(const QString &family, const Style &style);
};

// Draws one page. `scale` is device pixels per point; the painter's origin is the page's
// top-left corner.
void paintPage(const PageModel &model, const Page &page, QPainter &painter, double scale);

// Writes the pages as PDF (1200 dpi, the title as the document's title). False when the
// device cannot be written. `copies` paints the whole document that many times.
bool writePdf(const PageModel &model, const QString &title, QIODevice *device, int copies = 1);
bool writePdf(const PageModel &model, const QString &title, const QString &fileName, int copies = 1);

} // namespace report
