/*
 * Breaks a report document's rows into pages in three passes. run first flattens the document into
 * bands (section, row, group level, group instance): report headers, then groups nested level by
 * level with their headers, details and footers, then report footers. flow then places the bands
 * on pages by height, keeping headers with what follows them, repeating open group headers on new
 * pages and cutting over-tall bands between lines. finishPages numbers the pages and wraps each
 * body in page headers and footers. The Paginator stays alive as the model's source, and build
 * lays out a page's items whenever a page asks.
 */
#include "platform/report/Paginator.h"
#include "platform/report/ReportDocument.h"

#include <algorithm>
#include <cmath>

namespace report {

namespace {
bool isFooter(const Section &sec)
{
    return sec.kind == SectionKind::GroupFooter || sec.kind == SectionKind::ReportFooter;
}
} // namespace

// m_doc refers into the document m_keep owns, so the document lives as long as any page can still
// ask this Paginator for a layout.
Paginator::Paginator(std::shared_ptr<const ReportDocument> doc)
    : m_keep(std::move(doc)), m_doc(*m_keep), m_layout(m_doc.m_layout), m_sections(m_doc)
{
    // Page header and footer sections are drawn inside this span by finishPages; the body is
    // placed between bodyTop and bodyBottom.
    m_top = m_layout.margins.top();
    m_bottom = m_layout.pageSizePoints().height() - m_layout.margins.bottom();
    m_continuations.resize(m_layout.groups.size());
    for (size_t s = 0; s < m_layout.sections.size(); ++s) {
        const Section &sec = m_layout.sections[s];
        if (sec.kind == SectionKind::PageHeader)
            m_pageHeaderHeight += sec.height;
        else if (sec.kind == SectionKind::PageFooter)
            m_pageFooterHeight += sec.height;
        else if (sec.kind == SectionKind::GroupHeader && sec.continuation && sec.level >= 0
                 && sec.level < int(m_continuations.size()))
            m_continuations[size_t(sec.level)].push_back(int(s));
    }
}

// Breaks the document's rows into pages; the pages lay out their items from it when asked.
std::shared_ptr<PageModel> Paginator::paginate(std::shared_ptr<const ReportDocument> doc)
{
    // Held by shared_ptr so that model->source can own it once pagination is done.
    auto self = std::make_shared<Paginator>(std::move(doc));
    auto model = std::make_shared<PageModel>();
    model->pageSize = self->m_layout.pageSizePoints();
    model->orientation = self->m_layout.orientation;
    model->fontFamily = self->m_layout.fontFamily;
    self->run(*model);
    // Each Page keeps a raw pointer to this Paginator (see finishPages); the model's shared_ptr
    // keeps that pointer valid.
    model->source = std::move(self);
    return model;
}

std::vector<Item> Paginator::build(int index) const
{
    const PageBuild &page = m_pages[size_t(index)];
    size_t count = 0;
    // Split chunks give their exact size; a section gives maxItems, an upper bound for one
    // reserve.
    for (const Placement &pl : page.body)
        count += pl.section < 0 ? m_split[size_t(pl.row)].size() : m_sections.maxItems(pl.section);
    std::vector<Item> items;
    items.reserve(count);
    for (const Placement &pl : page.body) {
        // A negative section marks a chunk that placeSplit cut and stored already shifted to its
        // page position; row indexes m_split.
        if (pl.section < 0) {
            const std::vector<Item> &chunk = m_split[size_t(pl.row)];
            items.insert(items.end(), chunk.begin(), chunk.end());
            continue;
        }
        Laid laid = m_sections.layOut(pl.section, pl.row);
        for (Item &it : laid.items) {
            // layOut gives section-relative positions, moved down to the y recorded when the band
            // was placed.
            it.rect.translate(0, pl.y);
            items.push_back(std::move(it));
        }
    }
    // Numbers are set only at build time, after finishPages, e.g. "Page 2 of 5" within the page's
    // numbering group.
    const QString pageText = QStringLiteral("Page %1 of %2").arg(page.number).arg(page.total);
    for (Item &it : items)
        if (it.kind == ElementKind::PageNumber)
            it.text = pageText;
    return items;
}

void Paginator::run(PageModel &model)
{
    // The group instance tables read by emitLevel are filled here.
    m_doc.prepareGroups();
    const auto &rows = m_doc.m_rows;
    // With no rows, report headers and footers are judged and laid out at row -1.
    const int firstRow = rows.empty() ? -1 : rows.front();
    const int lastRow = rows.empty() ? -1 : rows.back();
    for (int s = 0; s < int(m_layout.sections.size()); ++s)
        if (m_layout.sections[size_t(s)].kind == SectionKind::ReportHeader && !suppressedAt(s, firstRow))
            m_bands.push_back({s, firstRow, -1, 0});
    emitLevel(0, 0, int(rows.size()));
    for (int s = 0; s < int(m_layout.sections.size()); ++s)
        if (m_layout.sections[size_t(s)].kind == SectionKind::ReportFooter && !suppressedAt(s, lastRow))
            m_bands.push_back({s, lastRow, -1, 0});
    flow();
    // Swapping with an empty vector releases the bands' memory, which clear() would keep.
    std::vector<Band>().swap(m_bands);
    finishPages(model);
}

bool Paginator::suppressedAt(int section, int row) const
{
    // Predicates are keyed by section number counted from 1.
    auto it = m_doc.m_sectionPredicates.find(section + 1);
    // A missing or empty predicate never suppresses.
    return it != m_doc.m_sectionPredicates.end() && it->second && it->second(RowContext(m_doc, row));
}

void Paginator::emitLevel(int level, int begin, int end)
{
    const auto &rows = m_doc.m_rows;
    const int levels = int(m_layout.groups.size());
    const int nSections = int(m_layout.sections.size());
    // At the innermost level each row gives one band per detail section.
    if (level == levels) {
        for (int p = begin; p < end; ++p)
            for (int s = 0; s < nSections; ++s)
                if (m_layout.sections[size_t(s)].kind == SectionKind::Detail && !suppressedAt(s, rows[size_t(p)]))
                    m_bands.push_back({s, rows[size_t(p)], -1, 0});
        return;
    }
    const auto &starts = m_doc.m_instanceStart[size_t(level)];
    // The group instance of the range's first position; starts lists where each instance begins.
    int inst = begin < int(rows.size()) ? m_doc.m_instanceOfPos[size_t(level)][size_t(begin)] : 0;
    for (int p = begin; p < end; ++inst) {
        // With starts {0, 3, 7} and range 0..10, the instances span 0..3, 3..7 and 7..10.
        const int q = inst + 1 < int(starts.size()) ? std::min(end, starts[size_t(inst + 1)]) : end;
        const int first = rows[size_t(p)], last = rows[size_t(q - 1)];
        bool dropped = false;
        // Any of the level's own headers suppressed at the instance's first row drops the whole
        // instance: its headers, inner rows and footers.
        for (int s = 0; s < nSections && !dropped; ++s) {
            const Section &sec = m_layout.sections[size_t(s)];
            if (sec.kind == SectionKind::GroupHeader && sec.level == level && !sec.continuation && suppressedAt(s, first))
                dropped = true;
        }
        if (!dropped) {
            for (int s = 0; s < nSections; ++s) {
                const Section &sec = m_layout.sections[size_t(s)];
                if (sec.kind == SectionKind::GroupHeader && sec.level == level && !sec.continuation)
                    m_bands.push_back({s, first, level, inst});
            }
            emitLevel(level + 1, p, q);
            for (int s = 0; s < nSections; ++s) {
                const Section &sec = m_layout.sections[size_t(s)];
                // Footers are judged at the instance's last row, headers at its first.
                if (sec.kind == SectionKind::GroupFooter && sec.level == level && !suppressedAt(s, last))
                    m_bands.push_back({s, last, level, inst});
            }
        }
        p = q;
    }
}

void Paginator::newPage()
{
    PageBuild p;
    // A new page carries the numbering group current when it starts.
    p.numbering = m_numbering;
    // Pages of one report hold about as many items as the one before.
    if (!m_pages.empty())
        p.body.reserve(m_pages.back().body.size());
    m_pages.push_back(std::move(p));
    m_y = bodyTop();
}

void Paginator::place(int section, int row, const Laid &laid)
{
    PageBuild &page = m_pages.back();
    // A measured section with no items draws nothing but may still take room.
    const bool empty = m_sections.measured(section) && laid.items.empty();
    if (!empty)
        page.body.push_back({section, row, m_y});
    if (empty && laid.height <= 0)
        return; // a zero-height section takes no room and starts nothing
    // The page's first row is what its page headers and footers show.
    if (page.firstRow < 0 && row >= 0)
        page.firstRow = row;
    // Headers repeated at the top do not make the page one that has begun.
    page.hasContent = page.hasContent || !m_repeating;
    m_y += laid.height;
}

// A band taller than a whole page: cut between the lines of its growing items.
void Paginator::placeSplit(const Laid &laid, int row)
{
    // offset is where in the band the current chunk starts; each new page takes over at the
    // previous cut.
    double offset = 0;
    const double capacity = bodyBottom() - bodyTop();
    std::vector<bool> placedStatic(laid.items.size(), false);
    std::vector<int> nextLine(laid.items.size(), 0);
    std::vector<int> grownOf(laid.items.size(), -1);
    // grownOf maps an item to its entry in laid.grown, or -1 for an item that does not grow.
    for (size_t g = 0; g < laid.grown.size(); ++g)
        grownOf[laid.grown[g].item] = int(g);
    while (true) {
        double cut = offset + capacity;
        // End the chunk at a line boundary of the tallest growing item.
        for (const auto &g : laid.grown) {
            const Item &it = laid.items[g.item];
            const double top = it.rect.top();
            if (top < cut && top + g.lineHeight * g.lines.size() > cut) {
                // Top 100, line height 12, cut 405: fit = floor(305 / 12) = 25, so the cut moves
                // to 400. The max keeps at least one line per chunk so the loop always advances.
                const int fit = int(std::floor((cut - top) / g.lineHeight + 1e-9));
                cut = std::max(offset + g.lineHeight, std::min(cut, top + fit * g.lineHeight));
            }
        }
        PageBuild &page = m_pages.back();
        std::vector<Item> chunk;
        bool more = false;
        for (size_t i = 0; i < laid.items.size(); ++i) {
            const Item &it = laid.items[i];
            const int g = grownOf[i];
            if (g < 0) {
                // An item that does not grow goes whole onto the chunk its top falls in, once.
                if (!placedStatic[i] && it.rect.top() < cut) {
                    Item copy = it;
                    copy.rect.translate(0, m_y - offset);
                    chunk.push_back(std::move(copy));
                    placedStatic[i] = true;
                }
                more = more || !placedStatic[i];
                continue;
            }
            const auto &gr = laid.grown[size_t(g)];
            QStringList lines;
            const int firstLine = nextLine[i];
            // A line fits when its bottom is at or above the cut.
            while (nextLine[i] < gr.lines.size() && it.rect.top() + (nextLine[i] + 1) * gr.lineHeight <= cut + 1e-6)
                lines << gr.lines[nextLine[i]++];
            if (!lines.isEmpty()) {
                Item copy = it;
                // A line run continued from an earlier chunk starts at the chunk's top.
                const double top = std::max(it.rect.top() + firstLine * gr.lineHeight, offset);
                copy.rect = QRectF(it.rect.left(), top - offset + m_y, it.rect.width(), lines.size() * gr.lineHeight);
                copy.text = lines.join(QLatin1Char('\n'));
                chunk.push_back(std::move(copy));
            }
            more = more || nextLine[i] < gr.lines.size();
        }
        if (!chunk.empty()) {
            // The placement points to the chunk by its index in m_split; build copies it as it is.
            page.body.push_back({-1, int(m_split.size()), 0});
            m_split.push_back(std::move(chunk));
        }
        if (page.firstRow < 0 && row >= 0)
            page.firstRow = row;
        page.hasContent = true;
        if (!more) {
            // After the last chunk the page holds the rest of the band: its height less where the
            // chunk began.
            m_y += laid.height - offset;
            return;
        }
        offset = cut;
        // Pages started by a cut do not get repeated headers.
        newPage();
    }
}

int Paginator::enclosingDepth(const Band &b) const
{
    // The number of group levels around the band: a detail has all of them, a header at level l
    // has levels 0..l-1, and a footer at level l still has its own group open, so l+1.
    const Section &sec = m_layout.sections[size_t(b.section)];
    switch (sec.kind) {
    case SectionKind::Detail: return int(m_layout.groups.size());
    case SectionKind::GroupHeader: return sec.level;
    case SectionKind::GroupFooter: return sec.level + 1;
    default: return 0;
    }
}

// At the top of a page that a group goes on to, each enclosing group, outermost first,
// shows where it continues: its continuation headers, or else its own headers again.
void Paginator::repeatHeaders(const Band &b)
{
    const int depth = enclosingDepth(b);
    // Set while repeating, so repeated headers do not mark the page as begun.
    m_repeating = true;
    for (int l = 0; l < depth && l < int(m_openHeaders.size()); ++l) {
        const std::vector<Band> &open = m_openHeaders[size_t(l)];
        if (open.empty())
            continue;
        const std::vector<int> &continuations = m_continuations[size_t(l)];
        if (continuations.empty()) {
            for (const Band &h : open)
                place(h.section, h.row);
            continue;
        }
        // Continuation headers show the row of the group's first open header.
        const int row = open.front().row;
        for (int s : continuations)
            if (!suppressedAt(s, row))
                place(s, row);
    }
    m_repeating = false;
}


// The room the bands after band i need on its page with it: a group header goes with what
// follows it up to its first row, and a row with the footers right after it, so that a
// header never ends a page and a footer never begins one.
double Paginator::keptWith(size_t i) const
{
    const Section &sec = m_layout.sections[size_t(m_bands[i].section)];
    if (isFooter(sec) || (sec.kind == SectionKind::GroupHeader && !sec.keepWithNext))
        return 0;
    double need = 0;
    size_t j = i + 1;
    if (sec.kind == SectionKind::GroupHeader) {
        // A run of headers is taken together with the first band that is not a header; headers A
        // and B before a detail and footer B need the heights of B, the detail and footer B.
        for (; j < m_bands.size(); ++j) {
            const Band &next = m_bands[j];
            need += m_sections.extent(next.section, next.row).height;
            if (m_layout.sections[size_t(next.section)].kind != SectionKind::GroupHeader) {
                ++j;
                break;
            }
        }
    }
    // Then any footers that directly follow, so a footer never starts a page alone.
    for (; j < m_bands.size() && isFooter(m_layout.sections[size_t(m_bands[j].section)]); ++j)
        need += m_sections.extent(m_bands[j].section, m_bands[j].row).height;
    return need;
}

void Paginator::flow()
{
    // One list per level of the headers placed for the group instance now open.
    m_openHeaders.assign(m_layout.groups.size(), {});
    newPage();
    const double capacity = bodyBottom() - bodyTop();
    for (size_t i = 0; i < m_bands.size(); ++i) {
        const Band &b = m_bands[i];
        const Section &sec = m_layout.sections[size_t(b.section)];
        const bool header = sec.kind == SectionKind::GroupHeader;
        if (header) {
            auto &open = m_openHeaders[size_t(b.level)];
            // A header of another instance starts the list over; every inner level is cleared
            // because its groups are new.
            if (open.empty() || open.front().instance != b.instance)
                open.clear();
            for (size_t l = size_t(b.level) + 1; l < m_openHeaders.size(); ++l)
                m_openHeaders[l].clear();
            // Counted once per instance, on its first header, which opens a new numbering group.
            if (sec.resetPageNumbers && (open.empty()))
                ++m_numberingNext;
        }
        // A page without content is not broken again.
        if (sec.newPageBefore && m_pages.back().hasContent) {
            newPage();
            repeatHeaders(b);
        }
        // A page not yet begun switches to the new numbering group itself.
        if (header && sec.resetPageNumbers && m_openHeaders[size_t(b.level)].empty()) {
            m_numbering = m_numberingNext;
            if (!m_pages.back().hasContent)
                m_pages.back().numbering = m_numbering;
        }
        Laid laid = m_sections.extent(b.section, b.row);
        // Capped at one page, so a keep group taller than a page breaks once and does not push the
        // band on forever.
        const double need = std::min(laid.height + keptWith(i), capacity);
        if (m_y + need > bodyBottom() + 1e-6 && m_pages.back().hasContent) {
            newPage();
            repeatHeaders(b);
        }
        // Still taller than what is left, even on a fresh page: the band is cut over pages.
        if (laid.height > bodyBottom() - m_y + 1e-6) {
            if (m_pages.back().hasContent) {
                newPage();
                repeatHeaders(b);
            }
            // A measured extent may hold no items; cutting needs the full layout with its line
            // breaks.
            if (!m_sections.measured(b.section))
                laid = m_sections.layOut(b.section, b.row); // cut between its items' lines
            placeSplit(laid, b.row);
        } else {
            place(b.section, b.row, laid);
        }
        // Recorded after placing, so a page this band started does not repeat the band itself.
        if (header)
            m_openHeaders[size_t(b.level)].push_back(b);
    }
}

void Paginator::finishPages(PageModel &model)
{
    const int n = int(m_pages.size());
    // Page numbers: over the run, or within a numbering group.
    for (int i = 0; i < n;) {
        int j = i;
        while (j < n && m_pages[size_t(j)].numbering == m_pages[size_t(i)].numbering)
            ++j;
        for (int k = i; k < j; ++k) {
            m_pages[size_t(k)].number = k - i + 1;
            m_pages[size_t(k)].total = j - i;
        }
        i = j;
    }
    // A page that no row began shows the report's first row.
    const int fallbackRow = m_doc.m_rows.empty() ? -1 : m_doc.m_rows.front();
    model.pages.reserve(size_t(n));
    for (int i = 0; i < n; ++i) {
        PageBuild &pb = m_pages[size_t(i)];
        const int row = pb.firstRow >= 0 ? pb.firstRow : fallbackRow;
        // Page headers, body and page footers in drawing order; the headers and footers
        // show the page's first row.
        std::vector<Placement> headers, footers;
        double y = m_top;
        // Footers are stacked down from the bottom by their total height, so the last one ends at
        // the bottom margin.
        double footerY = m_bottom - m_pageFooterHeight;
        for (int s = 0; s < int(m_layout.sections.size()); ++s) {
            const Section &sec = m_layout.sections[size_t(s)];
            if (sec.kind == SectionKind::PageHeader) {
                if (!suppressedAt(s, row))
                    headers.push_back({s, row, y});
                y += sec.height;
            } else if (sec.kind == SectionKind::PageFooter) {
                if (!suppressedAt(s, row))
                    footers.push_back({s, row, footerY});
                footerY += sec.height;
            }
        }
        // Labels and other reports without page headers or footers keep their body as it is.
        if (!headers.empty() || !footers.empty()) {
            headers.reserve(headers.size() + pb.body.size() + footers.size());
            headers.insert(headers.end(), pb.body.begin(), pb.body.end());
            headers.insert(headers.end(), footers.begin(), footers.end());
            pb.body = std::move(headers);
        }
        // The page keeps this Paginator and its index, and lays out its items through build when
        // asked.
        model.pages.emplace_back(this, i);
    }
}

} // namespace report
