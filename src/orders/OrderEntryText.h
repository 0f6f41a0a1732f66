#pragma once
// Sales Order Entry's small shared pieces: its messages (no icon), the values its boxes hold.

#include "orders/core/SalesOrders.h"
#include "platform/FormKit.h"
#include "platform/MessageBox.h"
#include "platform/MoneyEdit.h"
#include "platform/core/Format.h"
#include "platform/core/Money.h"
#include "platform/core/NumberText.h"

#include <QComboBox>
#include <QLineEdit>
#include <QString>

namespace OrderEntryText {

inline const QString kAddNewCustomer = QStringLiteral("(Add New Customer)");
inline const QString kAddNewItem = QStringLiteral("(Add New Item)");
inline const QString kSelectSaleType = QStringLiteral("You must select a sale type before adding items.");
inline const QString kNotEnough = QStringLiteral("You must enter Item, Quantity, and Price before saving.");

// Order entry's messages carry no icon.
inline void say(const QString &text, const QString &title)
{
    Msg::show(text, title, Msg::Buttons::OK, Msg::Icon::None);
}

inline QString boxText(const QLineEdit *box)
{
    if (auto *money = qobject_cast<const MoneyEdit *>(box))
        return money->valueText();
    return box->text();
}

// A box's amount: read by the strict rule when the whole text is a number, else by the
// leading-number rule (an empty box reads 0).
inline Money amountIn(const QLineEdit *box)
{
    const QString text = boxText(box);
    if (const auto a = NumberText::readAmount(text))
        return *a;
    return Money::fromText(text);
}

inline double numberIn(const QLineEdit *box)
{
    const QString text = boxText(box);
    if (const auto n = NumberText::readMeasure(text))
        return *n;
    return leadingNumber(text);
}

// A number box's value as the save reads it: 0 when empty, nothing for a text it cannot hold.
inline std::optional<double> heldNumber(const QLineEdit *box)
{
    const QString text = box->text();
    if (text.trimmed().isEmpty())
        return 0.0;
    return NumberText::readMeasure(text);
}

inline bool statusTakesLines(const QString &status)
{
    return status.isEmpty() || status == QLatin1String(SalesOrders::kOpen);
}

// Chooses the list's entry equal to the text; an empty text leaves no entry chosen.
inline void chooseOrClear(QComboBox *box, const QString &text)
{
    if (text.isEmpty())
        box->setCurrentIndex(-1);
    else
        chooseStoredEntry(box, text);
}

inline bool ask(const QString &text, const QString &title)
{
    return Msg::show(text, title, Msg::Buttons::YesNo, Msg::Icon::None) == Msg::Answer::Yes;
}

} // namespace OrderEntryText
