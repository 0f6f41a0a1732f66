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

    bool operator==(const CompanyTexts &) const = default;
};

// The first row, or nothing when the table is empty. Null columns read as empty texts.
std::optional<CompanyTexts> load();

// The image directory as stored: empty, or ending with exactly one separator ("/" added
// when the text ends with none; a typed "\" is kept, since picture paths read either).
QString imageDirectoryToStore(const QString &typed);

inline const char *kChangedTitle = "Setup Changed";
// Writes every column of the first row, adding the row when the table is empty, in one
// transaction. The number entries must pass their checks (a Refusal otherwise). `loaded` is
// the row as the window showed it (load(); nothing when there was none): when it is no longer
// stored so, another workstation saved the setup since, and the save is refused with
// changedElsewhere ("Setup Changed"), nothing written. Throws db::Error.
void save(const CompanyTexts &values, const std::optional<CompanyTexts> &loaded);

} // namespace Company
