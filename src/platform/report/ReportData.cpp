#include "platform/report/ReportData.h"

#include <QDateTime>
#include <QSqlQuery>
#include <QSqlRecord>
#include <cmath>

namespace report {

namespace {

// A number from a number or from numeric text; nothing otherwise.
bool toDouble(const QVariant &v, double &out)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Bool:
    case QMetaType::Long:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::ULong: out = v.toDouble(); return std::isfinite(out);
    default: {
        const QString t = v.toString().trimmed();
        if (t.isEmpty())
            return false;
        bool ok = false;
        out = t.toDouble(&ok);
        return ok && std::isfinite(out);
    }
    }
}

QDateTime toDateTime(const QVariant &v)
{
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime();
    if (v.typeId() == QMetaType::QDate)
        return v.toDate().startOfDay();
    const QString t = v.toString().trimmed();
    QDateTime dt = QDateTime::fromString(t, Qt::ISODateWithMs);
    if (!dt.isValid())
        dt = QDateTime::fromString(t, Qt::ISODate);
    if (!dt.isValid()) {
        // "yyyy-MM-dd hh:mm:ss" as SQLite writes it, or a bare ISO date.
        dt = QDateTime::fromString(t.left(19), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        if (!dt.isValid()) {
            const QDate d = QDate::fromString(t.left(10), Qt::ISODate);
            if (d.isValid())
                dt = d.startOfDay();
        }
    }
    return dt;
}

QString plainDecimal(double d)
{
    if (d == std::floor(d) && std::fabs(d) < 1e15)
        return QString::number(qint64(d));
    return QString::number(d, 'g', 15);
}

} // namespace

QVariant convertValue(const QVariant &v, FieldType type)
{
    if (v.isNull() || !v.isValid())
        return {};
    switch (type) {
    case FieldType::Long: {
        double d = 0;
        if (!toDouble(v, d) || std::fabs(d) > 2147483647.0)
            return {};
        return QVariant(qint32(std::llround(d))); // half away from zero
    }
    case FieldType::Number: {
        double d = 0;
        return toDouble(v, d) ? QVariant(d) : QVariant();
    }
    case FieldType::Boolean: {
        double d = 0;
        if (toDouble(v, d))
            return QVariant(d != 0);
        const QString t = v.toString().trimmed().toLower();
        if (t == QLatin1String("true") || t == QLatin1String("yes"))
            return QVariant(true);
        if (t == QLatin1String("false") || t == QLatin1String("no"))
            return QVariant(false);
        return {};
    }
    case FieldType::Date: {
        const QDateTime dt = toDateTime(v);
        return dt.isValid() ? QVariant(dt.date()) : QVariant();
    }
    case FieldType::DateTime: {
        const QDateTime dt = toDateTime(v);
        return dt.isValid() ? QVariant(dt) : QVariant();
    }
    case FieldType::String:
        if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float)
            return QVariant(plainDecimal(v.toDouble()));
        return QVariant(v.toString());
    case FieldType::Blob: return QVariant(v.toByteArray());
    }
    return {};
}

DataTable bind(const std::vector<FieldDef> &fields, QSqlQuery &query)
{
    DataTable table;
    table.fields = fields;
    const QSqlRecord rec = query.record();
    for (int c = 0; c < rec.count(); ++c)
        table.columnNames << rec.fieldName(c);
    const int n = int(fields.size());
    const int cols = std::min(n, rec.count());
    // Joined rows repeat their header's values: a value the row before held too is taken over
    // converted (texts then share one copy) rather than converted again.
    std::vector<QVariant> raw(static_cast<size_t>(cols));
    while (query.next()) {
        std::vector<QVariant> row(static_cast<size_t>(n));
        const std::vector<QVariant> *previous = table.rows.empty() ? nullptr : &table.rows.back();
        for (int c = 0; c < cols; ++c) {
            QVariant v = query.value(c);
            QVariant &before = raw[size_t(c)];
            if (previous && v.typeId() == before.typeId() && v.isNull() == before.isNull() && v == before) {
                row[size_t(c)] = (*previous)[size_t(c)];
                continue;
            }
            row[size_t(c)] = convertValue(v, fields[size_t(c)].type);
            before = std::move(v);
        }
        table.rows.push_back(std::move(row));
    }
    query.finish();
    return table;
}

} // namespace report
