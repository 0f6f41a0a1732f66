#pragma once
// Building blocks of the document layouts (Letter, portrait, 540 points wide): the company
// texts, the title, captioned values, address blocks and line columns.

#include "platform/report/ReportLayout.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace ReportLayouts::kit {

constexpr double kWidth = 540;

// The five document company texts down the left side of the page header (60 points).
void companyTexts(report::LayoutBuilder &b);
// The title text object "Title", large and bold at the top right.
void title(report::LayoutBuilder &b, const QString &text);
// "caption" right-aligned before the value, on one line.
report::Element &captioned(report::LayoutBuilder &b, const QString &caption, const QString &field, double x, double y,
    double captionWidth, double valueWidth, report::Format format = report::Format::Plain);
// A caption over its value in a small box; the box is `w` wide and 24 points high.
report::Element &cell(report::LayoutBuilder &b, const QString &caption, const QString &field, double x, double y, double w,
    report::Format format = report::Format::Plain);

// An address block: a bold caption, then the name and address lines, the city line
// (City, State  Zip) and any further lines (contact, phone). Element names are the fields'
// names; the city line is named `cityLineName`.
struct Address {
    QString caption;
    QStringList lines; // name and address fields
    QString city, state, zip;
    QString cityLineName;
    QStringList after; // fields under the city line
};
void address(report::LayoutBuilder &b, const Address &a, double x, double y, double w);

struct Column {
    QString heading;
    QString field; // the field (and element name)
    double x, w;
    report::Format format = report::Format::Plain;
    bool right = false;
};
// The column headings (texts "hdr<field>") and a rule under them.
void headings(report::LayoutBuilder &b, const std::vector<Column> &columns, double y);
// The values of one line.
void cells(report::LayoutBuilder &b, const std::vector<Column> &columns, double y);

// A sum of a field at the report's end, right-aligned under its column.
report::Element &columnTotal(report::LayoutBuilder &b, const QString &name, const QString &field, const Column &column, double y);
// "caption" and a value right-aligned at the right edge: the figures under the lines.
report::Element &figure(report::LayoutBuilder &b, const QString &caption, const QString &field, double y,
    report::Format format = report::Format::Money, bool bold = false);

// The page footer with "Page N of M".
void pageFooter(report::LayoutBuilder &b);

// The difference of two fields in exact money, a null counted as 0.
QVariant moneyDifference(const report::RowContext &r, const QString &a, const QStringList &minus);

} // namespace ReportLayouts::kit
