#pragma once
// Building blocks of the listings: the company texts of the style at the top left, the title
// at the top right with the selection under it, column headings, a detail line per row and
// the page footer. Columns are laid out from the left edge in order.

#include "platform/report/ReportLayout.h"

#include <QString>
#include <vector>

namespace ReportLayouts::listing {

struct Col {
    QString heading;
    QString field; // the field (element name); a formula's name for formulas
    double w;
    report::Format format = report::Format::Plain;
    bool right = false;
    double x = 0; // set by columns()
};

// Columns placed side by side from x = 0, 4 points apart.
std::vector<Col> columns(std::vector<Col> cols);
const Col &column(const std::vector<Col> &cols, const QString &field);

// Page header: company texts of the layout's style, "Title" (and "SelectionText" under it
// when asked), then the headings and a rule. Width: the printable width.
void pageHeader(report::LayoutBuilder &b, const report::Layout &l, const QString &title, bool selection,
    const std::vector<Col> &cols, double width);
// One line of the columns' fields; a column that is no field shows the named formula.
void detail(report::LayoutBuilder &b, const report::Layout &l, const std::vector<Col> &cols, double height = 12, double y = 1);
// A bold report total of a field under its column.
void reportTotal(report::LayoutBuilder &b, const std::vector<Col> &cols, const QString &field, double y = 3);
void pageFooter(report::LayoutBuilder &b, double width);

// Quantity minus committed, a missing figure counted as 0.
QVariant available(const report::RowContext &r);
// "H x W x D" of the item's dimension texts; empty when all three are.
QVariant dimensions(const report::RowContext &r);

} // namespace ReportLayouts::listing
