/*
 * Shows a phone number either under the mask or as stored text. useMask switches between the two,
 * setText picks the form with fitsMask, and number gives the text to save.
 */
#include "platform/PhoneEdit.h"

#include <QRegularExpression>

namespace {
const QString kMask = QStringLiteral("(000) 000-0000;_");
} // namespace

PhoneEdit::PhoneEdit(QWidget *parent) : QLineEdit(parent)
{
    useMask(true);
    // A box emptied by any means (the user, clear()) takes the mask again.
    connect(this, &QLineEdit::textChanged, this, [this](const QString &text) {
        if (m_asStored && !m_switching && text.isEmpty())
            useMask(true);
    });
}

void PhoneEdit::useMask(bool on)
{
    m_asStored = !on;
    // m_switching keeps the textChanged handler from turning the mask back on while setInputMask
    // changes the text.
    m_switching = true;
    setInputMask(on ? kMask : QString());
    m_switching = false;
    if (!on)
        setMaxLength(m_width);
}

void PhoneEdit::setWidth(int width)
{
    m_width = width;
    if (m_asStored)
        setMaxLength(width);
}

bool PhoneEdit::fitsMask(const QString &text)
{
    static const QRegularExpression shape(QStringLiteral("^\\([0-9_]{3}\\) [0-9_]{3}-[0-9_]{4}$"));
    return text.isEmpty() || shape.match(text).hasMatch();
}

void PhoneEdit::setText(const QString &stored)
{
    const bool fits = fitsMask(stored);
    // Switches only when the current form is the wrong one. A masked box given "555-123-4567" has
    // fits false, equal to m_asStored false, so it drops the mask.
    if (fits == m_asStored)
        useMask(fits);
    QLineEdit::setText(stored);
}

QString PhoneEdit::number() const
{
    if (m_asStored)
        return text();
    // A mask with no digit typed, "(___) ___-____", gives an empty number.
    for (QChar c : text())
        if (c.isDigit())
            return displayText();
    return {};
}
