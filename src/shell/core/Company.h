#pragma once
// The company record behind the Setup window: reading the first row as the window's
// texts, checking its number entries, and storing it.

#include "db/Address.h"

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

// The number entries. Each gives the message for a text it refuses, or an empty text.
// A value below 1 by the leading-number rule is refused; so is a text the number column
// cannot hold (letters after the number, a count beyond 32767).
QString printQtyProblem(const QString &text);
QString keyPressDelayProblem(const QString &text);
// True when the value read by the leading-number rule is below 1 (the check of a box
// that loses the focus).
bool belowOne(const QString &text);

inline const char *kPrintQtyMessage = "Print quantity must be greater than 0.";
inline const char *kQuantityMessage = "Quantity must be greater than 0.";
inline const char *kInvalidEntry = "Invalid Entry";

// The image directory as stored: empty, or ending with exactly one separator ("/" added
// when the text ends with none; a typed "\" is kept, since picture paths read either).
QString imageDirectoryToStore(const QString &typed);

// Writes every column of the first row, adding the row when the table is empty. The
// number entries must pass their checks (a Refusal otherwise). Throws db::Error.
void save(const CompanyTexts &values);

} // namespace Company
