/*
 * Measures report text once, on a fixed 1200 dpi reference image, and paints laid-out pages so
 * that every device draws what was measured. Each font family, size and weight gets one cached
 * Metrics, which holds the font, its metrics and remembered advances and wrapped lines; every
 * TextMeasure call goes through that cache. wrap breaks a paragraph by measuring whole lines and
 * cuts a word that is too wide by characters. paintPage draws a page's items in point units scaled
 * to the device, and writePdf paints every page once per copy on a 1200 dpi PDF writer.
 */
#include "platform/report/ReportPainter.h"

#include <QBuffer>
#include <QFile>
#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <cmath>
#include <memory>
#include <vector>
#include <zint.h>

namespace report {

namespace {

// A point value is a pixel measure times kPxToPt, and 72/1200 is 0.06, so an advance of 200
// reference pixels is 12 points.
constexpr double kReferenceDpi = 1200.0;
constexpr double kPxToPt = 72.0 / kReferenceDpi;

// Only this image's resolution matters: it is the device every QFontMetricsF measures on. It is
// built once, on the first call.
QImage &referenceDevice()
{
    static QImage image = [] {
        QImage i(1, 1, QImage::Format_ARGB32);
        // Qt keeps resolution as dots per metre: 1200 / 0.0254 is about 47244.
        const int dpm = int(std::lround(kReferenceDpi / 0.0254));
        i.setDotsPerMeterX(dpm);
        i.setDotsPerMeterY(dpm);
        return i;
    }();
    return image;
}

QFont makeFont(const QString &family, const Style &style)
{
    QFont f(family);
    f.setPointSizeF(style.pointSize);
    f.setBold(style.bold);
    // Without hinting, glyphs are not snapped to the reference device's pixel grid, so measured
    // advances scale with size rather than with that grid.
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setStyleHint(QFont::SansSerif);
    return f;
}

// Everything measured for one family, size and weight. fm measures on the reference device, so its
// results are in reference pixels until multiplied by kPxToPt.
struct Metrics {
    QFont font;
    std::unique_ptr<QFontMetricsF> fm;
    double maxCharPt = 0;
    // Advances already measured, in reference pixels: long reports repeat the same names,
    // dates, amounts, descriptions and words.
    QHash<QString, qreal> advances;
    // Texts already wrapped, by box width.
    QHash<std::pair<double, QString>, QStringList> wrapped;

    qreal advanceOf(const QString &text)
    {
        auto it = advances.constFind(text);
        if (it != advances.constEnd())
            return it.value();
        // Past 100000 entries the whole cache is emptied rather than trimmed, which bounds memory
        // on long reports.
        if (advances.size() > 100000)
            advances.clear();
        const qreal a = fm->horizontalAdvance(text);
        advances.insert(text, a);
        return a;
    }

    double widthOf(const QString &text) { return advanceOf(text) * kPxToPt; }
};

Metrics &metricsFor(const QString &family, const Style &style)
{
    // A report uses a handful of styles, row after row: found among those without a key built.
    struct Known {
        QString family;
        double size;
        bool bold;
        std::unique_ptr<Metrics> metrics;
    };
    // Entries are never removed and each Metrics sits behind a unique_ptr, so a returned reference
    // stays valid as the vector grows. Only size, weight and family pick an entry, because
    // alignment, border and canGrow do not change the font.
    static std::vector<Known> known;
    for (Known &k : known)
        if (k.size == style.pointSize && k.bold == style.bold && k.family == family)
            return *k.metrics;
    auto m = std::make_unique<Metrics>();
    m->font = makeFont(family, style);
    m->fm = std::make_unique<QFontMetricsF>(m->font, &referenceDevice());
    // This gives wrap a bound that needs no measuring: n characters are never wider than n times
    // this.
    m->maxCharPt = m->fm->maxWidth() * kPxToPt;
    known.push_back({family, style.pointSize, style.bold, std::move(m)});
    return *known.back().metrics;
}

// A font for drawing in point units on a device of that resolution.
QFont drawingFont(const QString &family, const Style &style, double deviceDpi)
{
    QFont f = makeFont(family, style);
    // The point size is scaled by 72/dpi. On a 96 dpi device an 8 pt style becomes 6 pt, which is
    // 8 device pixels; the painter's scale of 96/72 pixels per point then makes it 8 points on the
    // page.
    f.setPointSizeF(style.pointSize * 72.0 / deviceDpi);
    return f;
}

} // namespace

QFont TextMeasure::referenceFont(const QString &family, const Style &style)
{
    return metricsFor(family, style).font;
}

double TextMeasure::lineHeight(const QString &family, const Style &style)
{
    return metricsFor(family, style).fm->lineSpacing() * kPxToPt;
}

double TextMeasure::width(const QString &family, const Style &style, const QString &text)
{
    return metricsFor(family, style).widthOf(text);
}

double TextMeasure::maxCharWidth(const QString &family, const Style &style)
{
    return metricsFor(family, style).maxCharPt;
}

namespace {

// One paragraph that is wider than the box, broken before the first word that does not fit
// on its line; a word wider than the box on its own is cut by characters. Whether a line
// fits is decided on the measure of the line as a whole (kerning and all), as it will be
// drawn; the words' own widths, kept from earlier lines and texts, only tell where to look.
void wrapParagraph(Metrics &m, const QString &para, qreal limit, QStringList &out)
{
    // Each word with the blanks that follow it.
    struct Word {
        // begin is the word's first character, textEnd is just past its letters, and end is just
        // past the spaces that follow. Only spaces separate words: "ab  cd" gives {0,2,4} and
        // {4,6,6}.
        qsizetype begin, textEnd, end;
    };
    std::vector<Word> words;
    for (qsizetype i = 0; i < para.size();) {
        qsizetype j = i;
        while (j < para.size() && para.at(j) != QLatin1Char(' '))
            ++j;
        const qsizetype textEnd = j;
        while (j < para.size() && para.at(j) == QLatin1Char(' '))
            ++j;
        words.push_back({i, textEnd, j});
        i = j;
    }
    const qreal blank = m.advanceOf(QStringLiteral(" "));
    QString line; // the line so far, blanks and all
    size_t w = 0;
    // The line with the next k words.
    auto fits = [&](size_t k) {
        // The candidate is the line so far plus the next k words, trimmed so that outer blanks do
        // not count. It is measured whole by fm, including kerning, not as the sum of the cached
        // word advances.
        QString candidate = line;
        candidate.append(QStringView(para).mid(words[w].begin, words[w + k - 1].end - words[w].begin));
        candidate = candidate.trimmed();
        return m.fm->horizontalAdvance(candidate) <= limit;
    };
    while (w < words.size()) {
        const size_t left = words.size() - w;
        // A guess from the words' widths, then the line measured whole just below and above it.
        size_t k = 0;
        // The guess starts from the current line's advance, or from zero when the line holds only
        // blanks. With limit 1000 and words of 400 and 500 each followed by a 50-pixel blank, the
        // sum goes 400, 450, 950, 1000, giving k = 2.
        qreal guess = line.trimmed().isEmpty() ? 0 : m.advanceOf(line);
        while (k < left) {
            const Word &x = words[w + k];
            guess += m.advanceOf(para.mid(x.begin, x.textEnd - x.begin));
            if (guess > limit)
                break;
            guess += blank * qreal(x.end - x.textEnd);
            ++k;
        }
        // When the guess overshoots, k steps back until the whole line fits, possibly down to
        // zero. Otherwise k grows while one more word still fits. Either way, real measurement
        // settles what kerning changes.
        if (k > 0 && !fits(k)) {
            do
                --k;
            while (k > 0 && !fits(k));
        } else {
            while (k < left && fits(k + 1))
                ++k;
        }
        // The words taken join the line with their blanks. When they end the paragraph, the line
        // is emitted after the loop.
        if (k > 0) {
            line.append(QStringView(para).mid(words[w].begin, words[w + k - 1].end - words[w].begin));
            w += k;
            if (w == words.size())
                break;
        }
        // Reached when the line holds text but the next word does not fit. The line is emitted and
        // the same word is tried again on an empty line.
        if (!line.isEmpty()) {
            out << line.trimmed();
            line.clear();
            continue; // the word starts the next line
        }
        // A word wider than the box is cut by characters.
        const QString word = para.mid(words[w].begin, words[w].end - words[w].begin);
        QString part;
        for (QChar c : word) {
            if (!part.isEmpty() && m.fm->horizontalAdvance(part + c) > limit) {
                out << part;
                part.clear();
            }
            part += c;
        }
        line = part;
        ++w;
    }
    if (!line.isEmpty())
        out << line.trimmed();
}

} // namespace

QStringList TextMeasure::wrap(const QString &family, const Style &style, const QString &text, double width)
{
    Metrics &m = metricsFor(family, style);
    // The key pairs the width with the text, so the same text wrapped into another width is worked
    // out again.
    const std::pair<double, QString> key(width, text);
    if (auto it = m.wrapped.constFind(key); it != m.wrapped.constEnd())
        return it.value();
    // The limit is in reference pixels: 90 pt / 0.06 gives 1500.
    const qreal limit = width / kPxToPt;
    QString normal = text;
    // CR LF is replaced before a lone CR, so "a\r\nb" gives two paragraphs, not three.
    normal.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    normal.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList out;
    const QStringList paragraphs = normal.split(QLatin1Char('\n'));
    for (int pi = 0; pi < paragraphs.size(); ++pi) {
        const QString &para = paragraphs[pi];
        // A trailing line break ends the last line; it does not start an empty one.
        if (para.isEmpty() && pi == paragraphs.size() - 1 && pi > 0)
            break;
        // The cheap test runs first: 10 characters with maxCharPt 5 fit a 50 pt box with no
        // measuring. Empty paragraphs in the middle of the text stay as empty lines.
        if (para.size() * m.maxCharPt <= width || m.advanceOf(para) <= limit)
            out << para;
        else
            wrapParagraph(m, para, limit, out);
    }
    // This keeps at least one line for callers even when nothing fits at all, for example when the
    // width is zero or negative.
    if (out.isEmpty())
        out << QString();
    // Cleared wholesale past 4096 entries, like the advance cache.
    if (m.wrapped.size() > 4096)
        m.wrapped.clear();
    m.wrapped.insert(key, out);
    return out;
}

namespace {

// The bars take the box height minus one report-font line, but at least 1 pt. zint encodes Code
// 128 without its own text, and the item's text is drawn centred below the bars in the report
// font.
void drawBarcode(QPainter &p, const Item &item, const QString &family, double deviceDpi)
{
    const QRectF r = item.rect;
    // The text under the bars is ours, in the report font.
    const double textHeight = TextMeasure::lineHeight(family, item.style);
    QRectF bars(r.left(), r.top(), r.width(), std::max(1.0, r.height() - textHeight));
    zint_symbol *symbol = ZBarcode_Create();
    symbol->symbology = BARCODE_CODE128;
    symbol->show_hrt = 0;
    symbol->whitespace_width = 10; // the quiet zones
    const QByteArray data = item.barcode.toUtf8();
    const int rc = ZBarcode_Encode_and_Buffer_Vector(
        symbol, reinterpret_cast<const unsigned char *>(data.constData()), int(data.size()), 0);
    // zint return codes below ZINT_ERROR mean success or a warning. Bars are drawn only then, and
    // only when the symbol has a width and height.
    if (rc < ZINT_ERROR && symbol->vector && symbol->vector->width > 0 && symbol->vector->height > 0) {
        const double sx = bars.width() / symbol->vector->width;
        // The rectangles come in zint's units. x is scaled by sx so the symbol fills the box
        // width, and y is scaled by sy so the bars fill their height.
        const double sy = bars.height() / symbol->vector->height;
        // Keep the module width whole-proportioned: scale x to fit, y to fill the bar height.
        const double s = sx;
        const double x0 = bars.left() + (bars.width() - symbol->vector->width * s) / 2;
        p.save();
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::black);
        for (zint_vector_rect *rect = symbol->vector->rectangles; rect; rect = rect->next)
            p.drawRect(QRectF(x0 + rect->x * s, bars.top() + rect->y * sy, rect->width * s, rect->height * sy));
        p.restore();
    } else {
        // When encoding fails, the bars take no height, so the text sits at the top of the box.
        bars.setHeight(0);
    }
    ZBarcode_Delete(symbol);
    p.setFont(drawingFont(family, item.style, deviceDpi));
    p.setPen(Qt::black);
    p.drawText(
        QRectF(r.left(), bars.bottom(), r.width(), textHeight), Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine, item.text);
}

// QImage works out the image format from the bytes, and bytes it cannot read draw nothing. A
// 200x100 image in a 50x50 box is drawn at 50x25, 12.5 pt below the box's top.
void drawPicture(QPainter &p, const Item &item)
{
    const QImage image = QImage::fromData(item.picture);
    if (image.isNull())
        return;
    QSizeF size = image.size();
    size.scale(item.rect.size(), Qt::KeepAspectRatio);
    const QRectF target(
        item.rect.center().x() - size.width() / 2, item.rect.center().y() - size.height() / 2, size.width(), size.height());
    p.drawImage(target, image);
}

} // namespace

void paintPage(const PageModel &model, const Page &page, QPainter &painter, double scale)
{
    QPaintDevice *device = painter.device();
    // The device resolution only sizes fonts through drawingFont; 96 is used when the painter has
    // no device. After the scale, every coordinate is in points.
    const double dpi = device ? device->logicalDpiY() : 96.0;
    painter.save();
    painter.scale(scale, scale);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    QPen pen(Qt::black);
    // This 0.75 pt pen is used for lines, boxes and borders alike.
    pen.setWidthF(0.75);
    withItems(page, [&](const std::vector<Item> &items) {
        for (const Item &item : items) {
            switch (item.kind) {
            case ElementKind::Line:
                painter.setPen(pen);
                // A line runs along its top edge when it is no taller than it is wide, and down
                // its left edge otherwise. A 100x0 rect gives a horizontal line.
                if (item.rect.height() <= item.rect.width())
                    painter.drawLine(QPointF(item.rect.left(), item.rect.top()), QPointF(item.rect.right(), item.rect.top()));
                else
                    painter.drawLine(QPointF(item.rect.left(), item.rect.top()), QPointF(item.rect.left(), item.rect.bottom()));
                continue;
            case ElementKind::Box:
                painter.setPen(pen);
                painter.setBrush(Qt::NoBrush);
                painter.drawRect(item.rect);
                continue;
            case ElementKind::Picture: drawPicture(painter, item); continue;
            case ElementKind::Barcode: drawBarcode(painter, item, model.fontFamily, dpi); continue;
            default: break;
            }
            // Layout has already broken the text into lines joined by '\n', so painting only steps
            // down one line height per line and never wraps again.
            if (item.style.border) {
                painter.setPen(pen);
                painter.setBrush(Qt::NoBrush);
                painter.drawRect(item.rect);
            }
            if (item.text.isEmpty())
                continue;
            painter.setFont(drawingFont(model.fontFamily, item.style, dpi));
            painter.setPen(Qt::black);
            const double lh = TextMeasure::lineHeight(model.fontFamily, item.style);
            const QStringList lines = item.text.split(QLatin1Char('\n'));
            const Qt::Alignment h = item.style.align & Qt::AlignHorizontal_Mask;
            for (int i = 0; i < lines.size(); ++i) {
                // Numbers are never cut: a right-aligned value may reach left of its box.
                const QRectF lineRect(item.rect.left() - (h & Qt::AlignRight ? 200 : 0), item.rect.top() + i * lh,
                    item.rect.width() + (h & Qt::AlignRight ? 200 : 0) + (h & Qt::AlignLeft || !h ? 200 : 0), lh);
                // A right-aligned box is widened 200 pt to the left and a left-aligned one 200 pt
                // to the right, and TextDontClip lets the text spill over. A right-aligned box at
                // x 300 with width 60 becomes x 100 with width 260, so its right edge stays at
                // 360. Centred text keeps the element's own box so it centres on it.
                QRectF target = lineRect;
                if (h & Qt::AlignHCenter)
                    target = QRectF(item.rect.left(), item.rect.top() + i * lh, item.rect.width(), lh);
                painter.drawText(
                    target, int(h ? h : Qt::AlignLeft) | Qt::AlignTop | Qt::TextSingleLine | Qt::TextDontClip, lines[i]);
            }
        }
    });
    painter.restore();
}

bool writePdf(const PageModel &model, const QString &title, QIODevice *device, int copies)
{
    QPdfWriter writer(device);
    // A 1200 dpi writer matches the reference device, so the painting scale is 1200/72, about
    // 16.67 device pixels per point.
    writer.setResolution(int(kReferenceDpi));
    writer.setTitle(title);
    writer.setCreator(QStringLiteral("Varnock"));
    // The model's size is used in points, portrait and without margins, and the painter draws from
    // the page's top-left corner.
    writer.setPageLayout(QPageLayout(
        QPageSize(model.pageSize, QPageSize::Point), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Point));
    QPainter painter;
    if (!painter.begin(&writer))
        return false;
    const double scale = kReferenceDpi / 72.0;
    bool first = true;
    for (int c = 0; c < copies; ++c) {
        for (const Page &page : model.pages) {
            // newPage is called only between pages, so no blank page comes first. Copies repeat
            // the whole run of pages: 2 copies of 3 pages give 6 pages.
            if (!first)
                writer.newPage();
            first = false;
            paintPage(model, page, painter, scale);
        }
    }
    return painter.end();
}

bool writePdf(const PageModel &model, const QString &title, const QString &fileName, int copies)
{
    QFile file(fileName);
    // Failing to open the file returns false. Checking the error after close also reports a write
    // that failed when the file was flushed.
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const bool ok = writePdf(model, title, &file, copies);
    file.close();
    return ok && file.error() == QFileDevice::NoError;
}

} // namespace report
