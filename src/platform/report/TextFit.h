#pragma once
// Fitting a report's texts into their boxes (docs/reports.md, "Fitting"): numbers and dates
// shrink until they fit; other texts shrink down to three quarters of their size and beyond
// that wrap at their own size, their band growing and what lies below them moving down; in a
// section that keeps its height (page headers and footers, labels) texts shrink as far as they
// need into the lines their boxes hold. Nothing is cut.

#include "platform/report/PageModel.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace report::fitting {

// The smallest part of its size a text other than a number shrinks to before it wraps.
constexpr double kShrinkFloor = 0.75;

// A text that needs more than one line: it has line breaks, or it is wider than the width even
// at the smallest size it may shrink to.
bool wraps(const QString &family, const Style &style, const QString &text, double width);
// Whether every text of one line and at most that many characters is known not to wrap
// without measuring it (wraps()'s first look).
bool fitsByLength(const QString &family, const Style &style, qsizetype characters, double width);

// The lines of a text wrapped in a band that grows to hold them.
struct Wrapped {
    QStringList lines;
    double lineHeight = 0;
    double growth = 0; // how much taller than its box the item became
};

// Sets the item's text (and size) as drawn. A number is never wrapped; `growable` tells
// whether the item's section may grow. Gives the lines when the text wrapped and grew its box.
std::optional<Wrapped> fit(const QString &family, Item &item, const QString &text, bool number, bool growable);

// In a box that cannot grow: the text on the lines the box holds, shrunk until they fit.
void fitInBox(const QString &family, Item &item, const QString &text);

// Moves down what lies below a grown item, side by side with it, by as much as it grew
// (`growth` per item), so nothing overlaps. Gives the height the band then needs, at least
// `height`.
double pushDown(std::vector<Item> &items, const std::vector<double> &growth, double height);

} // namespace report::fitting
