#pragma once
// How the report runtime compares, recognises and formats the values of its rows.
#include "platform/report/ReportLayout.h"

#include <QDate>
#include <QString>
#include <QVariant>

namespace report {

// Group keys: texts compare in any letter case, a null only equals a null.
bool sameKey(const QVariant &a, const QVariant &b);
bool isNumberValue(const QVariant &v);
QDate dateOf(const QVariant &v);
QString formatValue(const QVariant &v, Format format);
bool isNumericFormat(Format f);

} // namespace report
