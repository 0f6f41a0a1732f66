#pragma once
// The customer older documents billed where a build stored them under none: a shipment, its
// reversals (down the chain both ways), their invoices and the payments on them bill one
// customer. Schema step 18 stores it on each of them so stored (BillingSteps.cpp); where their
// own documents disagree it leaves them, and Database Maintenance lists them from here.

#include <QString>
#include <vector>

namespace db::tables {

struct BilledDocument {
    enum class Kind { Shipment, Invoice, Payment };
    Kind kind = Kind::Shipment;
    qint64 id = 0;
    QString customer; // as the database compares names (the customer record's spelling); empty: none
};

// One shipment with the documents that bill its customer, at least one of them under none.
struct BilledDocuments {
    std::vector<BilledDocument> documents;          // each shipment, its invoices, each with its payments, by number
    std::vector<std::pair<qint64, QString>> orders; // each shipment's order and the customer it names now
};

// The customer they billed: the one their documents name, else the one their orders name now;
// empty where the documents name several, or none and the orders none or several.
QString billedCustomer(const BilledDocuments &g);

// The documents under no customer that step 18 left, as they are now: those whose billed
// customer cannot be told.
std::vector<BilledDocuments> documentsLeftUnderNoCustomer();

} // namespace db::tables
