#pragma once
// How the customer windows reach each other without knowing each other's class: each is
// opened by its registered window name (an open one is re-used, a closed one opened again
// with its load) and then driven through these operations.

#include <QString>

class ICustomerEntry {
public:
    virtual ~ICustomerEntry() = default;
    // Refills the name list.
    virtual void BindCustomers() = 0;
    // Sets the name text, which loads that customer as typing it does.
    virtual void setCustomerText(const QString &name) = 0;
};

class ICustomerNameChange {
public:
    virtual ~ICustomerNameChange() = default;
    // The name being changed; the typed new name stays.
    virtual void setOldName(const QString &name) = 0;
};

namespace CustomerWindows {
// Opens (or re-uses) the window; nullptr when it cannot be opened.
ICustomerEntry *openCustomerEntry();
ICustomerNameChange *openNameChange();
} // namespace CustomerWindows
