#pragma once
// Breaks a report's rows into pages: the bands (report, group and detail sections) in the
// order the groups give them, flowed down the pages with headers kept with what follows
// them, groups' headers repeated where they go on, bands taller than a page cut between
// lines, and the pages numbered. A page's items are laid out only when asked for.

#include "platform/report/PageModel.h"
#include "platform/report/SectionLayout.h"

#include <memory>
#include <vector>

namespace report {

class ReportDocument;

class Paginator : public PageSource {
public:
    // The pages of the document, a copy that the pages keep and lay out from.
    static std::shared_ptr<PageModel> paginate(std::shared_ptr<const ReportDocument> doc);

    explicit Paginator(std::shared_ptr<const ReportDocument> doc);
    std::vector<Item> build(int index) const override;

private:
    using Laid = SectionLayout::Laid;
    struct Band {
        int section;
        int row;
        int level;    // group level of a group header/footer; -1 otherwise
        int instance; // its instance at that level
    };
    // A section instance placed on a page, its top at y; section -1 is a cut piece of a band
    // taller than a page, whose items m_split[row] keeps as placed.
    struct Placement {
        int section;
        int row;
        double y;
    };
    struct PageBuild {
        std::vector<Placement> body; // once finished: page headers, body and footers in drawing order
        int firstRow = -1;
        int numbering = 0; // pages with the same value are numbered together
        bool hasContent = false;
        int number = 0, total = 0;
    };

    void run(PageModel &model);
    bool suppressedAt(int section, int row) const;
    void emitLevel(int level, int begin, int end);
    double bodyTop() const { return m_top + m_pageHeaderHeight; }
    double bodyBottom() const { return m_bottom - m_pageFooterHeight; }
    void newPage();
    void place(int section, int row) { place(section, row, m_sections.extent(section, row)); }
    void place(int section, int row, const Laid &laid);
    void placeSplit(const Laid &laid, int row);
    int enclosingDepth(const Band &b) const;
    void repeatHeaders(const Band &b);
    double keptWith(size_t i) const;
    void flow();
    void finishPages(PageModel &model);

    std::shared_ptr<const ReportDocument> m_keep; // the copy the pages lay out from
    const ReportDocument &m_doc;
    const Layout &m_layout;
    SectionLayout m_sections;
    std::vector<std::vector<int>> m_continuations; // per group level: its continuation headers
    bool m_repeating = false;                      // placing headers repeated at a page's top
    std::vector<std::vector<Item>> m_split;        // cut pieces of bands taller than a page
    double m_top = 0, m_bottom = 0, m_y = 0;
    double m_pageHeaderHeight = 0, m_pageFooterHeight = 0;
    std::vector<Band> m_bands;
    std::vector<PageBuild> m_pages;
    std::vector<std::vector<Band>> m_openHeaders;
    int m_numbering = 0, m_numberingNext = 0;
};

} // namespace report
