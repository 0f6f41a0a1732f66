/*
 * Compares group keys, recognises number values, takes dates out of values and turns values into
 * report text for each Format. Money formats go through Money and formatMoney; when an amount
 * overflows, they fall back to a plain figure built with formatNumber.
 */
#include "platform/report/ReportValues.h"

#include "platform/core/Format.h"
#include "platform/core/Money.h"
#include "platform/report/ReportData.h"

#include <QDateTime>
#include <cmath>
#include <stdexcept>

namespace report {

// A null matches only a null. When either side is text, both are compared as strings ignoring
// case, so "abc" matches "ABC" and 5 matches "5". Otherwise QVariant equality decides.
bool sameKey(const QVariant &a, const QVariant &b)
{
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull();
    if (a.typeId() == QMetaType::QString || b.typeId() == QMetaType::QString)
        return a.toString().compare(b.toString(), Qt::CaseInsensitive) == 0;
    return a == b;
}

bool isNumberValue(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Double:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Float: return true;
    default: return false;
    }
}

QDate dateOf(const QVariant &v)
{
    if (v.typeId() == QMetaType::QDate)
        return v.toDate();
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().date();
    // Any other value is converted as a Date field would be; a null result gives an invalid QDate.
    const QVariant c = convertValue(v, FieldType::Date);
    return c.isNull() ? QDate() : c.toDate();
}

QString formatValue(const QVariant &v, Format format)
{
    if (v.isNull() || !v.isValid())
        return {};
    switch (format) {
    case Format::Money: try { return formatMoney(Money::fromVariant(v), QStringLiteral("$#,##0.00;-$#,##0.00"));
        } catch (const std::overflow_error &) {
            // A product beyond what an amount holds is shown as a figure, not a reason to stop printing.
            const double d = v.toDouble();
            // For example, -1234.5 shows as "-$1,234.50".
            return (d < 0 ? QStringLiteral("-$") : QStringLiteral("$")) + formatNumber(std::abs(d), QStringLiteral("#,##0.00"));
        }
    case Format::UnitMoney: try { return formatMoney(Money::fromVariant(v), QStringLiteral("$#,##0.00##;-$#,##0.00##"));
        } catch (const std::overflow_error &) {
            // An overflowing unit price falls back to Money, which has its own fallback, so it
            // shows two decimals.
            return formatValue(v, Format::Money);
        }
    case Format::Number2: return formatNumber(v.toDouble(), QStringLiteral("#,##0.00;-#,##0.00"));
    case Format::Whole: return formatNumber(v.toDouble(), QStringLiteral("#,##0;-#,##0"));
    // The value is not multiplied by 100: 12.5 shows as "12.5%".
    case Format::Percent: return plainNumber(v.toDouble()) + QLatin1Char('%');
    case Format::Date: {
        const QDate d = dateOf(v);
        // When no date can be found, the value's own text is shown.
        return d.isValid() ? d.toString(QStringLiteral("MM/dd/yyyy")) : v.toString();
    }
    case Format::YesNo: return v.toBool() ? QStringLiteral("Yes") : QStringLiteral("No");
    case Format::Plain: break;
    }
    // In Plain format the text depends on the value's type: integers use toString, and blobs show
    // as empty.
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float: return plainNumber(v.toDouble());
    case QMetaType::QDate: return v.toDate().toString(QStringLiteral("MM/dd/yyyy"));
    case QMetaType::QDateTime: return v.toDateTime().toString(QStringLiteral("MM/dd/yyyy h:mm AP"));
    case QMetaType::Bool: return v.toBool() ? QStringLiteral("Yes") : QStringLiteral("No");
    case QMetaType::QByteArray: return {};
    default: return v.toString();
    }
}

bool isNumericFormat(Format f)
{
    // Date is left out, so callers that treat dates like numbers, such as SectionLayout, test for
    // it separately.
    return f == Format::Money || f == Format::UnitMoney || f == Format::Number2 || f == Format::Whole || f == Format::Percent;
}

} // namespace report
