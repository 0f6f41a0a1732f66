/*
 * Loads and saves the single company setup row. kColumns and fields() pair each column with a
 * CompanyTexts member by index, so load, save and the change comparison all walk the same list.
 * written() turns each text into the form that is stored, and shown() turns a stored value back
 * into text. save validates the texts, builds the row, and inside a transaction checks through
 * storedAsLoaded that the row still matches what the window loaded, then updates the first row or
 * inserts one.
 */
#include "shell/core/Company.h"
#include "db/ColumnValues.h"
#include "db/Database.h"
#include "platform/core/Format.h"
#include "platform/core/Refusal.h"
#include "platform/core/StoredRecord.h"

namespace Company {

namespace {

// The columns after the address block, in the table's order.
const char *const kColumns[] = {"Email", "Website", "TaxID", "Logo", "KeyPressDelay", "ImageDirectory", "SalesOrderFooter",
    "InvoiceFooter", "PackingSlipFooter", "AcknowledgementFooter", "SalesOrderPrintQty", "InvoicePrintQty", "PackingSlipPrintQty",
    "PickTicketPrintQty", "ReqEmailAddress"};

// The members in the order of kColumns.
template <class Texts> auto fields(Texts &c, int i)
{
    // The order must match kColumns entry for entry. Texts is deduced as const for a const
    // CompanyTexts, so the same template serves the comparison lambda.
    decltype(&c.Email) all[] = {&c.Email, &c.Website, &c.TaxID, &c.Logo, &c.KeyPressDelay, &c.ImageDirectory, &c.SalesOrderFooter,
        &c.InvoiceFooter, &c.PackingSlipFooter, &c.AcknowledgementFooter, &c.SalesOrderPrintQty, &c.InvoicePrintQty,
        &c.PackingSlipPrintQty, &c.PickTicketPrintQty, &c.ReqEmailAddress};
    return all[i];
}
// 15 columns. KeyPressDelay is index 4, ImageDirectory is 5, and SalesOrderPrintQty through
// PickTicketPrintQty are 10 to 13.
constexpr int kColumnCount = int(sizeof(kColumns) / sizeof(kColumns[0]));
constexpr int kKeyPressDelay = 4;
constexpr int kImageDirectory = 5;
constexpr int kFirstPrintQty = 10;
constexpr int kLastPrintQty = 13;

// The value the save stores for the text of column i.
QVariant written(int i, const QString &text)
{
    if (i == kKeyPressDelay)
        return leadingNumber(text);
    if (i >= kFirstPrintQty && i <= kLastPrintQty)
        return int(text.trimmed().toInt());
    if (i == kImageDirectory)
        return imageDirectoryToStore(text);
    return text;
}

QString shown(const QVariant &v)
{
    if (v.isNull())
        return {};
    // A double is shown through plainNumber rather than QVariant's own text.
    if (v.typeId() == QMetaType::Double)
        return plainNumber(v.toDouble());
    return v.toString();
}

} // namespace

std::optional<CompanyTexts> load()
{
    // The row with the lowest ID is the setup. With no row, nullopt is returned.
    const QSqlRecord r = db::firstRow(db::limitOne(QStringLiteral("SELECT * FROM Company ORDER BY ID")));
    if (r.isEmpty())
        return std::nullopt;
    CompanyTexts c;
    c.address = db::readAddress(r);
    for (int i = 0; i < kColumnCount; ++i)
        *fields(c, i) = shown(r.value(QLatin1String(kColumns[i])));
    return c;
}

QString imageDirectoryToStore(const QString &typed)
{
    if (typed.isEmpty())
        return typed;
    auto isSeparator = [](QChar c) { return c == QLatin1Char('/') || c == QLatin1Char('\\'); };
    // "pics" gives "pics/", "pics\\//" gives "pics/", "pics\\" stays as it is, "///" gives "/",
    // and "" stays empty.
    if (!isSeparator(typed.back()))
        return typed + QLatin1Char('/');
    // Several separators at the end become the last one typed.
    QString out = typed;
    const QChar last = out.back();
    while (!out.isEmpty() && isSeparator(out.back()))
        out.chop(1);
    return out + last;
}

void save(const CompanyTexts &values, const std::optional<CompanyTexts> &loaded)
{
    CompanyTexts v = values;
    // The first problem found wins. The Refusal is thrown before any database work.
    QString problem = keyPressDelayProblem(v.KeyPressDelay);
    for (int i = kFirstPrintQty; i <= kLastPrintQty && problem.isEmpty(); ++i)
        problem = printQtyProblem(*fields(v, i));
    if (!problem.isEmpty())
        throw Refusal(problem, QString::fromLatin1(kInvalidEntry));
    db::ColumnValues row;
    db::writeAddress(row, v.address, db::AddressColumns::plain(), db::AddressWrite::Every);
    for (int i = 0; i < kColumnCount; ++i)
        row.set(QLatin1String(kColumns[i]), written(i, *fields(v, i)));

    db::Transaction tx;
    // The setup is the first row.
    const QVariant id = db::scalar(db::limitOne(QStringLiteral("SELECT ID FROM Company ORDER BY ID")));
    // Compared as the save writes them: a value of older data that the window writes back in
    // another form ("pics" as "pics/", no print count as 0) is no change.
    storedAsLoaded(
        {std::nullopt, QStringLiteral("Company"), QStringLiteral("ID"), id, QStringLiteral("ID"), id}, [] { return load(); },
        loaded, QStringLiteral("company setup"), QLatin1String(kChangedTitle),
        [](const std::optional<CompanyTexts> &a, const std::optional<CompanyTexts> &b) {
            if (!a || !b)
                return a.has_value() == b.has_value();
            for (int i = 0; i < kColumnCount; ++i)
                if (written(i, *fields(*a, i)) != written(i, *fields(*b, i)))
                    return false;
            return a->address == b->address;
        });
    // An invalid id means there was no row yet, so one is inserted. commit is reached only when
    // nothing above it threw.
    if (id.isValid())
        row.update(QStringLiteral("Company"), QStringLiteral("ID"), id);
    else
        row.insert(QStringLiteral("Company"));
    tx.commit();
}

} // namespace Company
