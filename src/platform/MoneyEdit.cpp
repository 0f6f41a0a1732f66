#include "platform/MoneyEdit.h"
#include "platform/core/Format.h"
#include "platform/core/NumberText.h"

#include <QFocusEvent>

MoneyEdit::MoneyEdit(QWidget *parent) : QLineEdit(parent), m_format(QStringLiteral("$#,##0.00;($#,##0.00)"))
{
    // A value set by the program while the box is not edited shows formatted at once.
    connect(this, &QLineEdit::textChanged, this, [this] {
        if (m_busy)
            return;
        m_raw = text();
        m_plain.clear();
        if (!hasFocus())
            reformat(false);
    });
}

void MoneyEdit::setDisplayFormat(const QString &pattern)
{
    m_format = pattern;
    if (!hasFocus())
        reformat(false);
}

void MoneyEdit::focusInEvent(QFocusEvent *event)
{
    reformat(true);
    QLineEdit::focusInEvent(event);
}

void MoneyEdit::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    reformat(false);
}

void MoneyEdit::reformat(bool editing)
{
    const QString current = valueText();
    if (m_busy || current.isEmpty())
        return;
    const auto amount = NumberText::readAmount(current);
    if (!amount)
        return;
    const QString plain = amount->toPlainText();
    const QString shown = editing ? plain : formatMoney(*amount, m_format);
    m_busy = true;
    if (shown != text())
        setText(shown);
    m_plain = editing ? QString() : plain;
    m_busy = false;
}
