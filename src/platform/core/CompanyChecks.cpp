/*
 * Checks the company's number entries in two steps. The leading-number rule first refuses anything
 * below 1, then a stricter pattern refuses text the column cannot hold. An empty result means the
 * text is accepted.
 */
#include "platform/core/CompanyChecks.h"
#include "platform/core/Format.h"

#include <QRegularExpression>

namespace Company {

namespace {

bool isWholeNumber(const QString &text)
{
    static const QRegularExpression re(QStringLiteral("^\\s*[0-9]+\\s*$"));
    return re.match(text).hasMatch();
}

bool isPlainDecimal(const QString &text)
{
    static const QRegularExpression re(QStringLiteral("^\\s*([0-9]+(\\.[0-9]*)?|\\.[0-9]+)\\s*$"));
    return re.match(text).hasMatch();
}

} // namespace

bool belowOne(const QString &text)
{
    return leadingNumber(text) < 1;
}

QString printQtyProblem(const QString &text)
{
    if (belowOne(text))
        return QString::fromLatin1(kPrintQtyMessage);
    // Reached only after belowOne passes, so "5 copies" reads 5 above yet is refused here;
    // toLongLong is called only on all-digit text.
    if (!isWholeNumber(text) || text.trimmed().toLongLong() > 32767)
        return QStringLiteral("Print quantity must be a whole number from 1 to 32767.");
    return {};
}

QString keyPressDelayProblem(const QString &text)
{
    if (belowOne(text))
        return QString::fromLatin1(kQuantityMessage);
    // Accepts "2", "2.5", "2." and ".5", but no exponent; a minus sign never reaches this test.
    if (!isPlainDecimal(text))
        return QStringLiteral("Quantity must be a number of seconds.");
    return {};
}

} // namespace Company
