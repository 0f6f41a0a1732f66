#pragma once
// Lays out one section of a report for one row: the items it draws, their texts fitted into
// their boxes (TextFit.h), and the height the instance takes. The pagination places these.

#include "platform/report/PageModel.h"

#include <QStringList>
#include <QVariant>
#include <vector>

namespace report {

class ReportDocument;

class SectionLayout {
public:
    explicit SectionLayout(const ReportDocument &doc);

    // One section instance laid out at y = 0.
    struct Laid {
        double height = 0;
        std::vector<Item> items; // y relative to the band's top
        // Lines of growing items, so that a band taller than a page can be cut between lines.
        struct Grown {
            size_t item;
            double lineHeight;
            QStringList lines;
            double growth; // how much taller than its element the item became
        };
        std::vector<Grown> grown;
    };

    // Lays out the section's instance for the row (-1: no row).
    Laid layOut(int section, int row) const;
    // The height the instance takes, laid out only when that depends on the row (its items
    // are then those of layOut(), otherwise none).
    Laid extent(int section, int row) const;
    // Whether the section's height depends on the row: something in it grows, or it has no
    // height of its own and takes room only when it draws something.
    bool measured(int section) const { return m_measure[size_t(section)]; }
    // The most items an instance of the section draws.
    size_t maxItems(int section) const { return m_drawn[size_t(section)].size(); }

private:
    // An element the section draws: its field when it shows one directly, and where the
    // text of its last value is kept.
    struct Drawn {
        const Element *element;
        int field;
        size_t last;
    };
    // The last value an element showed and its text as drawn: long reports repeat the same
    // amounts, quantities and dates row after row, and share the text rather than format it again.
    struct LastText {
        QVariant value;
        QString text;
        double pointSize = 0; // the size it was fitted to
        bool set = false;
    };

    QVariant elementValue(const Element &e, int row) const;
    QVariant drawnValue(const Drawn &d, int row) const;
    bool mayWrap(const Element &e, int field) const;
    bool wrapsAt(int section, int row) const;
    bool fit(Item &item, const QString &text, bool number, bool growable, Laid &laid) const;
    void pushDown(Laid &laid, const Section &sec) const;

    const ReportDocument &m_doc;
    const Layout &m_layout;
    std::vector<std::vector<Drawn>> m_drawn;    // per section
    mutable std::vector<LastText> m_lastTexts;  // per drawn element
    std::vector<bool> m_measure;                // per section: its height depends on the row
    std::vector<std::vector<size_t>> m_mayWrap; // per section: its drawn elements that may wrap
};

} // namespace report
