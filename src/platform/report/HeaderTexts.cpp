/*
 * Gives the company texts a report header shows, as pairs of report object name and text, for each
 * header style. The city line is built by one shared helper that every style with an address line
 * uses.
 */
#include "platform/report/HeaderTexts.h"

namespace report {

QString cityLine(const CompanyHeader &c)
{
    // "Springfield", "IL", "62701" gives "Springfield, IL  62701"; all three empty still give ",
    // ".
    return c.city + QStringLiteral(", ") + c.state + QStringLiteral("  ") + c.zip;
}

QList<QPair<QString, QString>> headerTexts(HeaderStyle style, const CompanyHeader &c)
{
    switch (style) {
    case HeaderStyle::Listing:
        // Listing: name, address, city line, then phone and website joined by "  *  ".
        return {{QStringLiteral("CompanyName"), c.name}, {QStringLiteral("CompanyAddress1"), c.address1},
            {QStringLiteral("CompanyCityLine"), cityLine(c)},
            {QStringLiteral("CompanyPhoneWebsite"), c.phone + QStringLiteral("  *  ") + c.website}};
    case HeaderStyle::ShortListing:
        return {{QStringLiteral("CompanyName"), c.name}, {QStringLiteral("CompanyAddress1"), c.address1},
            {QStringLiteral("CompanyCityLine"), cityLine(c)}};
    // Document style leaves out the name and adds fax, website and email, each as its own object.
    case HeaderStyle::Document:
        return {{QStringLiteral("CompanyAddress1"), c.address1}, {QStringLiteral("CompanyCityLine"), cityLine(c)},
            {QStringLiteral("CompanyPhoneFax"), c.phone + QStringLiteral("  *  Fax ") + c.fax},
            {QStringLiteral("CompanyWebsite"), c.website}, {QStringLiteral("CompanyEmail"), c.email}};
    case HeaderStyle::None: break;
    }
    // HeaderStyle::None, or any value not listed, sets no texts.
    return {};
}

} // namespace report
