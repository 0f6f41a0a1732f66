/*
 * A QLineEdit for money that shows its amount formatted while it lacks the focus and plain while
 * it is edited. m_plain keeps the plain amount behind a formatted display, so valueText() still
 * yields a number. m_raw keeps the text as last typed or set. m_busy marks reformat's own setText
 * so that it is not taken as new input. reading(), amount() and settle() all parse valueText()
 * with NumberText::readAmount, and kept() rounds to cents unless the box keeps unit decimals.
 */
#include "platform/MoneyEdit.h"
#include "platform/FormKit.h"
#include "platform/MessageBox.h"
#include "platform/core/Format.h"
#include "platform/core/NumberText.h"

#include <QFocusEvent>

MoneyEdit::MoneyEdit(QWidget *parent) : QLineEdit(parent), m_format(QStringLiteral("$#,##0.00;($#,##0.00)"))
{
    // A value set by the program while the box is not edited shows formatted at once.
    connect(this, &QLineEdit::textChanged, this, [this] {
        // Without this check, reformat's own setText would overwrite m_raw with the formatted text
        // and wipe the m_plain it is about to set.
        if (m_busy)
            return;
        m_raw = text();
        // New text makes any stored plain amount stale, so valueText() falls back to text() until
        // reformat stores one again.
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

void MoneyEdit::setKeeps(Keeps keeps)
{
    m_keeps = keeps;
    // What the box keeps, it shows.
    setDisplayFormat(displayPattern(keeps));
}

QString MoneyEdit::displayPattern(Keeps keeps)
{
    return keeps == Keeps::Cents ? QStringLiteral("$#,##0.00;($#,##0.00)") : QStringLiteral("$#,##0.00##;($#,##0.00##)");
}

Money MoneyEdit::kept(Money amount) const
{
    return m_keeps == Keeps::Cents ? amount.roundedToCents() : amount;
}

MoneyEdit::Reading MoneyEdit::reading() const
{
    const QString text = valueText();
    if (text.trimmed().isEmpty())
        return Reading::Empty;
    if (NumberText::readAmount(text))
        return Reading::Held;
    return NumberText::tooLarge(text) ? Reading::TooLarge : Reading::NotANumber;
}

std::optional<Money> MoneyEdit::amount() const
{
    const QString text = valueText();
    // Empty text counts as an amount of zero here, while reading() reports it as Empty.
    if (text.trimmed().isEmpty())
        return Money();
    const std::optional<Money> read = NumberText::readAmount(text);
    if (!read)
        return std::nullopt;
    return kept(*read);
}

MoneyEdit::Reading MoneyEdit::settle()
{
    const Reading r = reading();
    if (r != Reading::Held)
        return r;
    // The dereference holds because reading() has just returned Held for this same text. In a
    // Cents box, 12.345 is held as 12.35, which differs from what was read, so the text is
    // rewritten.
    const Money read = *NumberText::readAmount(valueText());
    const Money held = kept(read);
    if (held != read)
        setText(held.toPlainText());
    return r;
}

bool MoneyEdit::settleOrAnswer(const QString &caption, const QString &title, const QString &notANumber)
{
    const Reading r = settle();
    if (r != Reading::NotANumber && r != Reading::TooLarge)
        return true;
    // A number that is too large, or any bad text when no notANumber message was given, gets the
    // too-large text for the caption.
    Msg::show(r == Reading::TooLarge || notANumber.isEmpty() ? tooLargeText(caption) : notANumber, title);
    returnFocus(this);
    return false;
}

QString MoneyEdit::tooLargeText(const QString &caption)
{
    return NumberText::tooLargeAmountText(caption);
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
    // Empty text, or text that is no number, is left untouched, so a bad entry stays as typed for
    // the window to refuse.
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
    // While the box is edited, text() is already plain, so m_plain is cleared. After formatting,
    // it keeps the plain amount that valueText() returns.
    m_plain = editing ? QString() : plain;
    m_busy = false;
}
