/*
 * Supplies the customer-specific parts of a NameChangeForm: the window's layout and captions in
 * kConfig, the refusals for a typed name, the confirmation question, the rename itself and the
 * refresh of Customer Entry afterwards.
 */
#include "customers/frmCustomerNameChange.h"
#include "db/UniqueNames.h"
#include "customers/core/Customers.h"

namespace {
const NameChangeForm::Config kConfig{"frmCustomerNameChange", "Change Customer Name", {120, 210, 1000, 255},
    {1200, 195, 3840, 285}, {120, 615, 1000, 255}, {1200, 600, 3840, 285}, {2640, 1080, 1095, 375}, {3945, 1080, 1095, 375},
    5280, 1620, nullptr, false, "Customer Name Change", "The customer's name has been changed"};
} // namespace

frmCustomerNameChange::frmCustomerNameChange(QWidget *parent) : NameChangeForm(kConfig, parent) {}

std::optional<NameChangeForm::Refused> frmCustomerNameChange::checkNewName(const QString &oldName, const QString &typed)
{
    // An empty name is refused before any lookup is made.
    if (typed.isEmpty())
        return Refused{Refusal(QStringLiteral("New Name is a required field."), QStringLiteral("Required Field")), false};
    // A name already taken is looked up in the form it would be saved in (asSaved), and is the
    // only refusal built here with the flag set to true.
    if (Customers::exists(db::uniquenames::asSaved(typed)))
        return Refused{Refusal(QLatin1String(Customers::kNameTaken), QLatin1String(Customers::kNameTakenTitle)), true};
    // Any further rule on the old and new names pair comes from Customers::checkRename; its
    // refusal is passed on with the flag false.
    if (auto refusal = Customers::checkRename(oldName, typed))
        return Refused{*refusal, false};
    return std::nullopt;
}

QString frmCustomerNameChange::question(const QString &typed) const
{
    return QStringLiteral("Are you sure you want to change this customer's name to ") + typed + QLatin1Char('?');
}

std::optional<Refusal> frmCustomerNameChange::rename(const QString &oldName, const QString &newName)
{
    Customers::rename(oldName, newName);
    // Always reports no refusal; every refusal this window gives comes from checkNewName.
    return std::nullopt;
}

void frmCustomerNameChange::showNewName(const QString &newName)
{
    // Customer Entry, opened again when it was closed meanwhile, shows the customer's new name.
    if (ICustomerEntry *entry = CustomerWindows::openCustomerEntry()) {
        // The list is rebound first so that the new name is one of its entries when it is set as
        // the box's text.
        entry->BindCustomers();
        entry->setCustomerText(newName);
    }
}
