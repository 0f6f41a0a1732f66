/*
 * Lays out a page's items on demand from its PageSource. A page either keeps its layout after the
 * first call to items(), or hands out a fresh one through layOut that is not kept.
 */
#include "platform/report/PageModel.h"

namespace report {

const std::vector<Item> &Page::items() const
{
    // m_items is mutable, so a const page can keep its first layout.
    if (!m_items)
        m_items = layOut();
    return *m_items;
}

std::vector<Item> Page::layOut() const
{
    // A page without a source has no items.
    return m_source ? m_source->build(m_index) : std::vector<Item>();
}

QStringList Page::texts() const
{
    QStringList out;
    // withItems lays out and drops an unkept page instead of keeping it.
    withItems(*this, [&](const std::vector<Item> &items) {
        for (const Item &it : items)
            if (!it.text.isNull())
                out << it.text;
    });
    return out;
}

std::vector<const Item *> PageModel::itemsNamed(const QString &element) const
{
    std::vector<const Item *> out;
    // Goes through items(), so every page is laid out and kept; the pointers stay valid as long as
    // the pages do.
    for (const Page &p : pages)
        for (const Item &it : p.items())
            if (it.element == element)
                out.push_back(&it);
    return out;
}

} // namespace report
