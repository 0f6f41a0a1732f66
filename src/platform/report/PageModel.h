#pragma once
// The laid-out pages of a report: what is drawn where, in points. The same model is painted
// on screen, on a printer and into a PDF. Page breaks are worked out for the whole report at
// once; a page's items only when something asks for them, so a long report costs memory for
// the pages in view rather than for all of them.

#include "platform/report/ReportLayout.h"

#include <QByteArray>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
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

// Lays out the items of one page of a paginated report.
class PageSource {
public:
    virtual ~PageSource() = default;
    virtual std::vector<Item> build(int page) const = 0;
};

class Page {
public:
    Page(const PageSource *source, int index) : m_source(source), m_index(index) {}

    // The page's items in drawing order: laid out the first time and kept from then on.
    const std::vector<Item> &items() const;
    // The items when they are kept already, otherwise null.
    const std::vector<Item> *keptItems() const { return m_items ? &*m_items : nullptr; }
    // A fresh layout of the items that is not kept (painting and printing a long report).
    std::vector<Item> layOut() const;
    QStringList texts() const; // the texts of the page's items, in drawing order

private:
    const PageSource *m_source;
    int m_index;
    mutable std::optional<std::vector<Item>> m_items;
};

struct PageModel {
    QSizeF pageSize; // points, turned for landscape
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    QString fontFamily;
    std::vector<Page> pages;
    std::shared_ptr<const PageSource> source; // what the pages lay themselves out from

    int pageCount() const { return int(pages.size()); }
    // Every item of that element on every page.
    std::vector<const Item *> itemsNamed(const QString &element) const;
};

// Calls f with the page's items: the kept ones, or a layout made for the call.
template <class F> void withItems(const Page &page, F &&f)
{
    if (const std::vector<Item> *kept = page.keptItems()) {
        f(*kept);
        return;
    }
    const std::vector<Item> fresh = page.layOut();
    f(fresh);
}

} // namespace report
