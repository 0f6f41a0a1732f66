/*
 * Offers one-off database repairs and two reports on older data: names held more than once, and
 * documents stored under no customer. Every button goes through run, which checks the DB Maint
 * permission and refuses with the given message if it is not held. run then optionally shows the
 * hourglass, runs the operation inside guarded, and refreshes statistics when it succeeds. Each
 * report turns what the database layer finds into one message. showDuplicateNames gives a line per
 * name. showDocumentsWithoutCustomer gives a line per group of documents that bill the same
 * customer.
 */
#include "shell/frmDBMaint.h"
#include "db/Database.h"
#include "db/UniqueNames.h"
#include "db/tables/BilledCustomers.h"
#include "shell/core/DbMaintenance.h"
#include "shell/core/MainMod.h"
#include "platform/MessageBox.h"
#include "platform/FormKit.h"
#include "platform/Ui.h"
#include "platform/core/Clock.h"

#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QMap>
#include <QPushButton>
#include <optional>

namespace {
// Each line is table.column, then either the shared name with its IDs or each stored spelling with
// its ID, then any inactive IDs. An empty list gets its own message instead.
void showDuplicateNames(const std::vector<db::uniquenames::Duplicate> &found)
{
    const QString title = QStringLiteral("Duplicate Names");
    if (found.empty()) {
        Msg::info(QStringLiteral("No user, term, location, list entry, item, kit, customer or vendor is stored more than once "
                                 "under one name, letter case and blanks around the name aside."),
            title);
        return;
    }
    QStringList lines;
    for (const db::uniquenames::Duplicate &d : found) {
        const auto id = [](qint64 k) { return QStringLiteral("ID %1").arg(k); };
        QString line = QStringLiteral("%1.%2 ").arg(d.table, d.column);
        // This branch applies when every spelling equals the first exactly. For "Acme" and "Acme"
        // the count is 2 of 2; for "Acme" and " Acme" it is 1 of 2, which takes the else branch.
        if (d.spellings.count(d.spellings.value(0)) == d.spellings.size()) {
            // One spelling, letter case aside: the name and its rows.
            QStringList keys;
            for (qint64 k : d.keys)
                keys << QString::number(k);
            // This branch shows d.name, not a spelling, followed by all the keys.
            line += QStringLiteral("\"%1\"").arg(d.name);
            if (!keys.isEmpty())
                line += QStringLiteral(": ID ") + keys.join(QStringLiteral(", "));
        } else {
            // Blanks around the name tell the rows apart: each as stored, in quotes.
            QStringList rows;
            // Spellings and keys pair by index. A spelling beyond the end of keys is shown without
            // an ID.
            for (qsizetype i = 0; i < d.spellings.size(); ++i)
                rows << QStringLiteral("\"%1\"").arg(d.spellings.at(i))
                            + (i < d.keys.size() ? QLatin1Char(' ') + id(d.keys.at(i)) : QString());
            line += rows.join(QStringLiteral(", "));
        }
        // Inactive rows follow either form, listed by ID.
        if (!d.inactive.isEmpty()) {
            QStringList inactive;
            for (qint64 k : d.inactive)
                inactive << id(k);
            line += QStringLiteral(" (inactive: %1)").arg(inactive.join(QStringLiteral(", ")));
        }
        lines << line;
    }
    Msg::info(QStringLiteral("Older data holds these names more than once, letter case aside, or differing only by blanks "
                             "around them (each row's name is then shown as stored). Each row is kept as it was, and the name "
                             "cannot be added again. Chosen from a window's list, each row opens as itself; a name typed opens "
                             "the row stored as typed, else the one stored without blanks around it, else the one of the "
                             "lowest ID.\n\n")
                  + lines.join(QLatin1Char('\n')),
        title);
}

// Every shipment, invoice and payment stored under no customer, with the documents that bill
// the same customer: what each of them names, and the orders' customers where none names one.
void showDocumentsWithoutCustomer(const std::vector<db::tables::BilledDocuments> &found)
{
    const QString title = QStringLiteral("Documents Without a Customer");
    if (found.empty()) {
        Msg::info(QStringLiteral("No shipment, invoice or payment is stored under no customer."), title);
        return;
    }
    using Kind = db::tables::BilledDocument::Kind;
    const auto named = [](const db::tables::BilledDocument &d) {
        // The labels are indexed by int(d.kind), so they follow Kind's order.
        static const char *const kinds[] = {"shipment", "invoice", "payment"};
        return QStringLiteral("%1 %2").arg(QLatin1String(kinds[int(d.kind)])).arg(d.id);
    };
    // A document with no link reads "no order".
    const auto order = [](const std::optional<qint64> &id) {
        return id ? QStringLiteral("order %1").arg(*id) : QStringLiteral("no order");
    };
    QStringList lines;
    for (const db::tables::BilledDocuments &g : found) {
        QStringList shipments, orders, none, parts, customers;
        QMap<QString, QStringList> byCustomer;
        // Each shipment adds its id, and its order once. A document with no customer goes only to
        // none. The others are grouped by customer, with customers kept in first-seen order.
        for (const db::tables::BilledDocument &d : g.documents) {
            if (d.kind == Kind::Shipment) {
                shipments << QString::number(d.id);
                if (!orders.contains(order(d.linkedTo)))
                    orders << order(d.linkedTo);
            }
            if (d.customer.isEmpty()) {
                none << named(d);
                continue;
            }
            if (!customers.contains(d.customer))
                customers << d.customer;
            byCustomer[d.customer] << named(d);
        }
        // The group's heading lists its shipments when it has any; otherwise it is built from its
        // first document as an invoice or a payment. front() requires every group to hold at least
        // one document.
        const db::tables::BilledDocument &first = g.documents.front();
        if (!shipments.isEmpty())
            parts << QStringLiteral("Shipment %1 (%2)").arg(shipments.join(QStringLiteral(", ")), orders.join(QStringLiteral(", ")));
        else if (first.kind == Kind::Invoice)
            parts << QStringLiteral("Invoice %1 (on no stored shipment, %2)").arg(first.id).arg(order(first.linkedTo));
        else
            parts << (first.linkedTo ? QStringLiteral("Payment %1 (invoice %2, not stored)").arg(first.id).arg(*first.linkedTo)
                                     : QStringLiteral("Payment %1 (no invoice)").arg(first.id));
        parts << QStringLiteral("under no customer: ") + none.join(QStringLiteral(", "));
        for (const QString &c : customers)
            parts << QStringLiteral("\"%1\": ").arg(c) + byCustomer[c].join(QStringLiteral(", "));
        // Only when no document names a customer are the orders' own customers shown. Entries
        // without an order id are skipped, and each order and customer pair appears once.
        if (customers.isEmpty()) {
            QStringList orderCustomers;
            for (const auto &[id, customer] : g.orders)
                if (id)
                    orderCustomers << QStringLiteral("%1 %2").arg(order(id),
                        customer.isEmpty() ? QStringLiteral("none") : QStringLiteral("\"%1\"").arg(customer));
            // Duplicates are removed after formatting, so two entries for the same order and
            // customer collapse into one.
            orderCustomers.removeDuplicates();
            parts << QStringLiteral("no document names a customer")
                         + (orderCustomers.isEmpty() ? QString() : QStringLiteral(", its orders now: ") + orderCustomers.join(QStringLiteral(", ")));
        }
        lines << parts.join(QStringLiteral("; "));
    }
    Msg::info(QStringLiteral("These shipments, invoices and payments are stored under no customer; each is kept as it is. "
                             "The update gave older documents a customer only where their own documents, or else the "
                             "orders of their shipments, named one customer. With each, the documents that bill the same "
                             "customer and the customer each of them names:\n\n")
                  + lines.join(QLatin1Char('\n')),
        title);
}
} // namespace

frmDBMaint::frmDBMaint(QWidget *parent) : ChildForm(parent)
{
    setObjectName(QStringLiteral("frmDBMaint"));
    setWindowTitle(QStringLiteral("Database Maintenance"));

    Frame1 = placeControl<QGroupBox>(this, "Frame1", 120, 60, 6225, 2235);
    Frame1->setTitle(QStringLiteral("Update Order Item Costs"));
    Label1 = placeControl<QLabel>(Frame1, "Label1", 120, 300, 5985, 1095);
    Label1->setWordWrap(true);
    Label1->setText(QStringLiteral(
        "This will update the Order Item Costs to match the current Item cost based on Container or Regular sale as "
        "Factory or Landed Cost Respectively. BE ABSOLUTELY CERTAIN YOU WISH TO DO THIS BEFORE YOU CLICK APPLY, THIS "
        "FUNCTION CANNOT BE UNDONE!!"));
    Label2 = placeControl<QLabel>(Frame1, "Label2", 60, 1440, 2115, 255);
    Label2->setText(QStringLiteral("Beginning Order Date:"));
    Label2->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    dtStart = datePicker(Frame1, "dtStart", 2250, 1410, 1455, 315);
    Label3 = placeControl<QLabel>(Frame1, "Label3", 60, 1800, 2115, 255);
    Label3->setText(QStringLiteral("Ending Order Date:"));
    Label3->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    dtEnd = datePicker(Frame1, "dtEnd", 2250, 1770, 1455, 315);
    btnOk = placeControl<QPushButton>(Frame1, "btnOk", 4680, 1650, 1215, 435);
    btnOk->setText(QStringLiteral("Apply"));

    Frame2 = placeControl<QGroupBox>(this, "Frame2", 120, 2340, 6225, 855);
    Frame2->setTitle(QStringLiteral("Make Invoice Number and Packing Slip Number Match"));
    btnPS = placeControl<QPushButton>(Frame2, "btnPS", 240, 300, 2655, 435);
    btnPS->setText(QStringLiteral("Add 1 to Packing Slip"));
    btnInvoice = placeControl<QPushButton>(Frame2, "btnInvoice", 3330, 300, 2655, 435);
    btnInvoice->setText(QStringLiteral("Add 1 to Invoice"));

    Frame3 = placeControl<QGroupBox>(this, "Frame3", 120, 3240, 6225, 855);
    Frame3->setTitle(QStringLiteral("Change Order Status for All Orders"));
    btnOrderStatus = placeControl<QPushButton>(Frame3, "btnOrderStatus", 1785, 300, 2655, 435);
    btnOrderStatus->setText(QStringLiteral("Update Order Status"));

    Frame4 = placeControl<QGroupBox>(this, "Frame4", 120, 4140, 6225, 855);
    Frame4->setTitle(QStringLiteral("Inventory"));
    btnRebuildSpokenFor = placeControl<QPushButton>(Frame4, "btnRebuildSpokenFor", 120, 300, 2895, 435);
    btnRebuildSpokenFor->setText(QStringLiteral("Rebuild Spoken For Numbers"));
    btnFixItemNames = placeControl<QPushButton>(Frame4, "btnFixItemNames", 3330, 300, 2655, 435);
    btnFixItemNames->setText(QStringLiteral("Fix Item Names"));

    // Names stored more than once before they were made unique: each is kept, and listed here.
    Frame5 = placeControl<QGroupBox>(this, "Frame5", 120, 5040, 6225, 855);
    Frame5->setTitle(QStringLiteral("Names Stored More Than Once"));
    btnDuplicateNames = placeControl<QPushButton>(Frame5, "btnDuplicateNames", 1785, 300, 2655, 435);
    btnDuplicateNames->setText(QStringLiteral("Find Duplicate Names"));

    // Shipments, invoices and payments the update left under no customer: each is kept, and listed here.
    Frame6 = placeControl<QGroupBox>(this, "Frame6", 120, 5940, 6225, 855);
    Frame6->setTitle(QStringLiteral("Documents Stored Under No Customer"));
    btnNoCustomer = placeControl<QPushButton>(Frame6, "btnNoCustomer", 1305, 300, 3615, 435);
    btnNoCustomer->setText(QStringLiteral("Find Documents Without a Customer"));

    // Each button's slot hands its work to run with a refusal message and whether to show the
    // hourglass.
    connect(btnOk, &QPushButton::clicked, this, &frmDBMaint::btnOk_Click);
    connect(btnInvoice, &QPushButton::clicked, this, &frmDBMaint::btnInvoice_Click);
    connect(btnPS, &QPushButton::clicked, this, &frmDBMaint::btnPS_Click);
    connect(btnOrderStatus, &QPushButton::clicked, this, &frmDBMaint::btnOrderStatus_Click);
    connect(btnRebuildSpokenFor, &QPushButton::clicked, this, &frmDBMaint::btnRebuildSpokenFor_Click);
    connect(btnFixItemNames, &QPushButton::clicked, this, &frmDBMaint::btnFixItemNames_Click);
    connect(btnDuplicateNames, &QPushButton::clicked, this, &frmDBMaint::btnDuplicateNames_Click);
    connect(btnNoCustomer, &QPushButton::clicked, this, &frmDBMaint::btnNoCustomer_Click);
}

void frmDBMaint::loadActions()
{
    // Both dates start at today, so Apply without changing them covers a single day.
    fixedFrame(this, 6465, 6825, false);
    dtStart->setDate(Clock::today());
    dtEnd->setDate(Clock::today());
}

void frmDBMaint::run(const char *refusal, bool hourglass, const std::function<void()> &operation)
{
    bool allowed = false;
    // If guarded reports that the permission check itself failed, run stops before refusing or
    // running anything.
    if (!guarded([&] { allowed = AppState::HasPermission(QStringLiteral("DB Maint")); }))
        return;
    if (!allowed) {
        Msg::refuse(refusal);
        return;
    }
    // The optional holds an hourglass only when asked for. It lasts until run returns, so it also
    // covers the statistics update.
    std::optional<HourglassGuard> wait;
    if (hourglass)
        wait.emplace();
    // Operations that rewrite many rows leave the planner's statistics out of date.
    if (guarded(operation))
        db::updateStatistics(db::Statistics::WhereNeeded);
}

void frmDBMaint::btnOk_Click()
{
    // The dates are read before run. The lambda captures them by reference, which holds because
    // run calls the lambda before btnOk_Click returns.
    const QDate from = dtStart->date();
    const QDate to = dtEnd->date();
    run(AppState::kRefuseRunReport, true, [&] { DbMaintenance::updateOrderItemCosts(from, to); });
}

void frmDBMaint::btnInvoice_Click()
{
    run(AppState::kRefuseOperation, false, [] { DbMaintenance::addOneToInvoice(); });
}

void frmDBMaint::btnPS_Click()
{
    run(AppState::kRefuseOperation, false, [] { DbMaintenance::addOneToPackingSlip(); });
}

void frmDBMaint::btnOrderStatus_Click()
{
    // voidOrderList's result goes straight to updateOrderStatus inside the same guarded call.
    run(AppState::kRefuseOperation, true, [] { DbMaintenance::updateOrderStatus(DbMaintenance::voidOrderList()); });
}

void frmDBMaint::btnRebuildSpokenFor_Click()
{
    run(AppState::kRefuseOperation, true, [] {
        // Figures that rebuildSpokenFor could not hold are reported as one warning; an empty
        // result shows nothing.
        const std::vector<DbMaintenance::FigureNotHeld> left = DbMaintenance::rebuildSpokenFor();
        if (!left.empty())
            Msg::warn(DbMaintenance::notHeldText(left), QStringLiteral("Rebuild Spoken For"));
    });
}

void frmDBMaint::btnFixItemNames_Click()
{
    run(AppState::kRefuseOperation, true, [] { DbMaintenance::fixItemNames(); });
}

void frmDBMaint::btnDuplicateNames_Click()
{
    // The reports run without the hourglass. When they succeed, run updates the statistics after
    // them as well.
    run(AppState::kRefuseOperation, false, [] { showDuplicateNames(db::uniquenames::duplicates()); });
}

void frmDBMaint::btnNoCustomer_Click()
{
    run(AppState::kRefuseOperation, false, [] { showDocumentsWithoutCustomer(db::tables::documentsUnderNoCustomer()); });
}
