#pragma once
// The customer older documents billed where a build stored them under none: a shipment, its
// reversals (down the chain both ways), their invoices and the payments on them bill one
// customer, as do an invoice on no shipment and the payments on it. Schema step 18 stores it on
// each of them so stored (BillingSteps.cpp); where their own documents do not tell it, it leaves
// them, and Database Maintenance lists every document stored under no customer from here.

#include <QString>
#include <optional>
#include <utility>
#include <vector>

namespace db::tables {

struct BilledDocument {
    enum class Kind { Shipment, Invoice, Payment };
    Kind kind = Kind::Shipment;
    qint64 id = 0;
    QString customer;              // as the database compares names (the customer record's spelling); empty: none
    std::optional<qint64> linkedTo; // a shipment's or invoice's order, a payment's invoice; none where it names none
};

// Documents that bill one customer, at least one of them stored under none.
struct BilledDocuments {
    // Each shipment, its invoices, each with its payments, by number; or an invoice on no
    // shipment with its payments; or a payment on no invoice.
    std::vector<BilledDocument> documents;
    // Each shipment's order (none where it names none) and the customer the order names now.
    std::vector<std::pair<std::optional<qint64>, QString>> orders;
};

// Every shipment, invoice and payment stored under no customer now, with the documents that
// bill the same customer.
std::vector<BilledDocuments> documentsUnderNoCustomer();

} // namespace db::tables
