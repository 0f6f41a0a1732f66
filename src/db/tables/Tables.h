#pragma once
// The table definitions, one function per subsystem. Each appends its tables; the order of
// the calls in tableDefs() is the order of creation and of the schema document.

#include "db/Schema.h"

#include <vector>

namespace db::tables {

void admin(std::vector<TableDef> &t);          // version 1
void shell(std::vector<TableDef> &t);          // version 1 (ChangeCounter: 4)
void referenceLists(std::vector<TableDef> &t); // version 2
void inventory(std::vector<TableDef> &t);      // version 2
void customers(std::vector<TableDef> &t);      // version 2
void orders(std::vector<TableDef> &t);         // version 2
void shipping(std::vector<TableDef> &t);       // version 2
void purchasing(std::vector<TableDef> &t);     // version 2
void reports(std::vector<TableDef> &t);        // version 2
// Changes to tables that already exist, by version.
std::vector<SchemaStep> steps();
// Written by programs that tell no step (the scanner stations, the web application), or by
// nobody (the fixed rows), besides the work tables: the older-build guard leaves them alone, so
// that those programs write as before, and the update never locks them on a server, so that it
// never waits for those programs while they may wait for it (a step that moves a name into their
// rows does so last, each row locked without waiting: schema::lastInTheUpdate).
bool writtenOutsideTheSaves(const TableDef &t);
// On a server, every save writes its mark in SaveMarks as it begins (db::Transaction), before it
// locks anything; the builds from step 16 to 20 wrote theirs in CommitMarks. SaveMarksPruned
// tells up to which transaction id marks may have been deleted. No step rewrites them, and the
// update never holds them.
inline constexpr const char *kCommitMarks = "CommitMarks";
inline constexpr const char *kSaveMarks = "SaveMarks";
inline constexpr const char *kSaveMarksPruned = "SaveMarksPruned";
bool isMarksTable(const TableDef &t);

// The fills of the steps that price stored shipments (BillingSteps.cpp), and what they do.
void priceShipmentLines();   // step 10
void billShipmentsInCents(); // step 11
extern const QString kPriceShipmentLinesNote;
extern const QString kBillShipmentsInCentsNote;
// Step 18's: each older shipment and invoice under the customer it billed, and every order's
// figures in cents as its invoice bills them.
void documentsUnderTheirCustomer();
void ordersInCents();
extern const QString kDocumentsUnderTheirCustomerNote;
extern const QString kOrdersInCentsNote;

} // namespace db::tables
