#pragma once
// The company texts at the top of reports, in the three styles, by object name.

#include "platform/report/ReportLayout.h"

#include <QList>
#include <QPair>
#include <QString>

namespace report {

struct CompanyHeader {
    QString name, address1, city, state, zip, phone, fax, website, email;
};

// City + ", " + State + "  " + Zip; the separators stay when the parts are empty.
QString cityLine(const CompanyHeader &c);
// (object name, text) in the order the style sets them; none for HeaderStyle::None.
QList<QPair<QString, QString>> headerTexts(HeaderStyle style, const CompanyHeader &c);

} // namespace report
