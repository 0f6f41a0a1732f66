#pragma once
// The company record behind the Setup window: reading the first row as the window's
// texts and storing it (its number entries checked by CompanyChecks.h).

#include "db/Address.h"
#include "platform/core/CompanyChecks.h"

#include <QString>
#include <optional>

namespace Company {

// The row's values as texts, in the order of the table's columns.
struct CompanyTexts {
    db::Address address; // its name is the firm's name
    QString Email, Website, TaxID, Logo;
    QString KeyPressDelay;
    QString ImageDirectory;
    QString SalesOrderFooter, InvoiceFooter, PackingSlipFooter, AcknowledgementFooter;
    QString SalesOrderPrintQty, InvoicePrintQty, PackingSlipPrintQty, PickTicketPrintQty;
    QString ReqEmailAddress;
};

// The first row, or nothing when the table is empty. Null columns read as empty texts.
std::optional<CompanyTexts> load();

// The image directory as stored: empty, or ending with exactly one separator ("/" added
// when the text ends with none; a typed "\" is kept, since picture paths read either).
QString imageDirectoryToStore(const QString &typed);

// Writes every column of the first row, adding the row when the table is empty. The
// number entries must pass their checks (a Refusal otherwise). Throws db::Error.
void save(const CompanyTexts &values);

} // namespace Company
