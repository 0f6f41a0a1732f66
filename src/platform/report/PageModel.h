#pragma once
// The laid-out pages of a report: what is drawn where, in points. The same model is painted
// on screen, on a printer and into a PDF.

#include "platform/report/ReportLayout.h"

#include <QByteArray>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <vector>

namespace report {

struct Item {
    QString element; // the element's name
    int section = 0; // its section's number (1..n)
    ElementKind kind = ElementKind::Text;
    QRectF rect;  // points on the page, margins included
    QString text; // as drawn; lines separated by '\n'
    Style style;
    QByteArray picture; // stored bytes, decoded only when painted
    QString barcode;    // the data a barcode carries
};

struct Page {
    std::vector<Item> items;
    QStringList texts() const; // the texts of the page's items, in drawing order
};

struct PageModel {
    QSizeF pageSize; // points, turned for landscape
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    QString fontFamily;
    std::vector<Page> pages;

    int pageCount() const { return int(pages.size()); }
    // Every item of that element on every page.
    std::vector<const Item *> itemsNamed(const QString &element) const;
};

} // namespace report
