#include "platform/report/TextFit.h"
#include "platform/report/ReportPainter.h"

#include <QHash>
#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <numeric>

namespace report::fitting {

namespace {

constexpr double kSlack = 0.01; // points

// The widths of the Latin-1 characters in one style: most report texts are made of them, and
// adding them up tells at once that a text fits, without measuring it.
struct Advances {
    std::array<double, 256> width{};
};

const Advances &advancesFor(const QString &family, const Style &style)
{
    // Most calls ask for the style of the call before.
    static QString lastFamily;
    static double lastSize = -1;
    static bool lastBold = false;
    static const Advances *last = nullptr;
    if (last && style.pointSize == lastSize && style.bold == lastBold && family == lastFamily)
        return *last;
    static QHash<QString, std::shared_ptr<Advances>> cache;
    const QString key = family + QLatin1Char('|') + QString::number(style.pointSize)
                        + (style.bold ? QLatin1Char('b') : QLatin1Char('r'));
    auto it = cache.find(key);
    if (it == cache.end()) {
        auto a = std::make_shared<Advances>();
        for (int c = 32; c < 256; ++c)
            a->width[size_t(c)] = TextMeasure::width(family, style, QString(QChar(c)));
        it = cache.insert(key, a);
    }
    lastFamily = family;
    lastSize = style.pointSize;
    lastBold = style.bold;
    last = it.value().get();
    return *last;
}

// A little more than the text's width (kerning only tightens), or -1 for other characters.
double estimatedWidth(const QString &family, const Style &style, const QString &text)
{
    const Advances &a = advancesFor(family, style);
    double w = 0;
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 32 || u > 255)
            return -1;
        w += a.width[u];
    }
    return w * 1.02 + 0.1;
}

// Whether the text fits the width at the style's size, measured only when that is close.
bool fitsAsIs(const QString &family, const Style &style, const QString &text, double width)
{
    if (text.size() * TextMeasure::maxCharWidth(family, style) <= width)
        return true;
    const double estimate = estimatedWidth(family, style, text);
    if (estimate >= 0 && estimate <= width)
        return true;
    return TextMeasure::width(family, style, text) <= width + kSlack;
}

bool hasLineBreak(const QString &text)
{
    return text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'));
}

// The text on one line: its line breaks as blanks.
QString oneLine(QString text)
{
    text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text;
}

// The size at which the single line fits the width: the style's own, or less.
double fittingSize(const QString &family, Style style, const QString &text, double width)
{
    const double size = style.pointSize;
    if (fitsAsIs(family, style, text, width))
        return size;
    const double full = TextMeasure::width(family, style, text);
    // Widths grow with the size (no hinting): start from the ratio, then go down in
    // twentieths of a point.
    int twentieths = int(std::floor(size * width / full * 20));
    for (; twentieths > 20; --twentieths) {
        style.pointSize = twentieths / 20.0;
        if (TextMeasure::width(family, style, text) <= width + kSlack)
            break;
    }
    return std::max(twentieths, 20) / 20.0;
}

} // namespace

bool fitsByLength(const QString &family, const Style &style, qsizetype characters, double width)
{
    return characters * TextMeasure::maxCharWidth(family, style) <= width / kShrinkFloor;
}

bool wraps(const QString &family, const Style &style, const QString &text, double width)
{
    if (hasLineBreak(text))
        return true;
    return !fitsAsIs(family, style, text, width / kShrinkFloor);
}

void fitInBox(const QString &family, Item &item, const QString &text)
{
    const double width = item.rect.width(), height = item.rect.height();
    Style style = item.style;
    if (height + 0.5 < 2 * TextMeasure::lineHeight(family, style)) {
        item.text = oneLine(text);
        item.style.pointSize = fittingSize(family, style, item.text, width);
        return;
    }
    const auto fits = [&](int twentieths, QStringList *lines) {
        style.pointSize = twentieths / 20.0;
        *lines = TextMeasure::wrap(family, style, text, width);
        return lines->size() * TextMeasure::lineHeight(family, style) <= height + 0.5;
    };
    QStringList lines;
    int best = int(std::lround(item.style.pointSize * 20));
    if (!fits(best, &lines)) {
        // The largest size in twentieths of a point whose lines fit.
        int low = 20, high = best;
        while (high - low > 1) {
            const int mid = (low + high) / 2;
            (fits(mid, &lines) ? low : high) = mid;
        }
        best = low;
        fits(best, &lines);
    }
    item.style.pointSize = best / 20.0;
    item.text = lines.join(QLatin1Char('\n'));
}

std::optional<Wrapped> fit(const QString &family, Item &item, const QString &text, bool number, bool growable)
{
    const double width = item.rect.width();
    if (width > 0 && !number && wraps(family, item.style, text, width)) {
        if (!growable) {
            fitInBox(family, item, text);
            return std::nullopt;
        }
        Wrapped w;
        w.lines = TextMeasure::wrap(family, item.style, text, width);
        w.lineHeight = TextMeasure::lineHeight(family, item.style);
        const double nominal = item.rect.height();
        item.rect.setHeight(std::max(nominal, w.lineHeight * w.lines.size()));
        item.text = w.lines.join(QLatin1Char('\n'));
        w.growth = item.rect.height() - nominal;
        return w;
    }
    // A box of no size holds a value kept for formulas, not for reading.
    if (width > 0)
        item.style.pointSize = fittingSize(family, item.style, text, width);
    item.text = text;
    return std::nullopt;
}

double pushDown(std::vector<Item> &items, const std::vector<double> &growth, double height)
{
    const size_t n = items.size();
    std::vector<double> shift(n, 0.0);
    std::vector<size_t> order(n);
    std::iota(order.begin(), order.end(), size_t(0));
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return items[a].rect.top() < items[b].rect.top(); });
    for (size_t a = 0; a < n; ++a) {
        const size_t j = order[a];
        const QRectF &rj = items[j].rect;
        for (size_t b = 0; b < a; ++b) {
            const size_t i = order[b];
            const double moved = shift[i] + growth[i];
            const QRectF &ri = items[i].rect;
            if (moved > 0 && rj.top() >= ri.bottom() - growth[i] - 0.5 && rj.left() < ri.right() && ri.left() < rj.right())
                shift[j] = std::max(shift[j], moved);
        }
    }
    double needed = height;
    for (size_t j = 0; j < n; ++j) {
        const double moved = shift[j] + growth[j];
        if (moved <= 0)
            continue;
        needed = std::max(needed, std::max(height, items[j].rect.bottom() - growth[j]) + moved);
        items[j].rect.translate(0, shift[j]);
    }
    return needed;
}

} // namespace report::fitting
