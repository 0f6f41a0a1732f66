#pragma once
// The report's own copy of its records: the query's result read whole into the layout's
// field table, column k into field k, converted to the field's type.
//
// A report keeps its records in a RowStore: each column holds every distinct value once and
// each row only a one-, two- or four-byte number per field, so a long report costs a few
// bytes a cell. A DataTable holds the same records as plain rows, for tables made by hand.

#include "platform/report/ReportLayout.h"

#include <QByteArrayView>
#include <QStringList>
#include <QVariant>
#include <vector>

class QSqlQuery;

namespace db {
class RowReader;
}

namespace report {

struct DataTable {
    std::vector<FieldDef> fields;
    QStringList columnNames;                 // the result's own column names, as returned
    std::vector<std::vector<QVariant>> rows; // one value per field; a null QVariant is null

    int rowCount() const { return int(rows.size()); }
    const QVariant &value(int row, int field) const { return rows[size_t(row)][size_t(field)]; }
};

class RowStore {
public:
    explicit RowStore(std::vector<FieldDef> fields, QStringList names = {});
    // The table's values as they are (a row shorter than the fields leaves the rest null).
    explicit RowStore(const DataTable &table);
    ~RowStore();
    RowStore(RowStore &&) noexcept;
    RowStore &operator=(RowStore &&) noexcept;

    QStringList columnNames; // the result's own column names, as returned

    const std::vector<FieldDef> &fields() const { return m_fields; }
    int rowCount() const { return m_rowCount; }
    // The field's value on that row; a null QVariant is null.
    const QVariant &value(int row, int field) const;
    // The number of the row's value in its column: rows with the same number hold the same
    // value (the reverse need not hold); 0 is null.
    quint32 code(int row, int field) const;
    // A text read from the database that no one has asked for as a value yet, as its UTF-8
    // (a quick look at its length); false for any other value.
    bool keptText(int row, int field, QByteArrayView &utf8) const;
    DataTable toTable() const;

    // Building, a row at a time: the fields set (or repeated from the row before) since the
    // last addRow(), the others null.
    void set(int field, const QVariant &value);
    // The same for a value of the field's own type, without a value object to look at.
    void setUtf8(int field, QByteArrayView text);
    void setBytes(int field, QByteArrayView bytes); // a Blob field's stored bytes
    void setLong(int field, qint32 value);
    void setNumber(int field, double value);
    void repeat(int field); // the field's value of the row before
    // The same when the row before's value is still kept as exactly these bytes (a text or
    // stored bytes read from the database); false otherwise, and nothing is set.
    bool repeatIfSame(int field, QByteArrayView bytes);
    void addRow();
    // Gives back what only the building needed.
    void finish();

private:
    class Column;
    std::vector<FieldDef> m_fields;
    std::vector<Column> m_columns; // side by side: a row's codes are appended to each in turn
    std::vector<quint32> m_pending; // the row being built, one code per field
    std::vector<quint32> m_last;    // the row before
    int m_rowCount = 0;
};

// Converts one database value into the field's type: null stays null, a value that does
// not convert becomes null.
QVariant convertValue(const QVariant &v, FieldType type);

// Reads every row of the active query (by position, never by name) and finishes it.
RowStore readRows(const std::vector<FieldDef> &fields, QSqlQuery &query);
// The same from the database's own row reader, without a value object per cell.
RowStore readRows(const std::vector<FieldDef> &fields, db::RowReader &rows);
DataTable bind(const std::vector<FieldDef> &fields, QSqlQuery &query);

} // namespace report
