#pragma once
// The report's own copy of its records: the query's result read whole into the layout's
// field table, column k into field k, converted to the field's type.

#include "platform/report/ReportLayout.h"

#include <QStringList>
#include <QVariant>
#include <vector>

class QSqlQuery;

namespace report {

struct DataTable {
    std::vector<FieldDef> fields;
    QStringList columnNames;                 // the result's own column names, as returned
    std::vector<std::vector<QVariant>> rows; // one value per field; a null QVariant is null

    int rowCount() const { return int(rows.size()); }
    const QVariant &value(int row, int field) const { return rows[size_t(row)][size_t(field)]; }
};

// Converts one database value into the field's type: null stays null, a value that does
// not convert becomes null.
QVariant convertValue(const QVariant &v, FieldType type);

// Reads every row of the active query (by position, never by name) and finishes it.
DataTable bind(const std::vector<FieldDef> &fields, QSqlQuery &query);

} // namespace report
