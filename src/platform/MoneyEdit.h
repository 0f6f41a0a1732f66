#pragma once
// A money box: while it does not have the focus it shows its amount formatted
// ("$#,##0.00;($#,##0.00)"); while it is edited, the plain amount. A text that is not a
// number is left as typed, so the window can refuse it. The box keeps whole cents, or, for the
// price or cost of one unit, the money type's four decimals, which it then also shows; a typed
// amount with more decimals becomes the amount the box holds when the box is left (settle()).

#include "platform/core/Money.h"

#include <QLineEdit>
#include <optional>

class MoneyEdit : public QLineEdit {
    Q_OBJECT
public:
    enum class Keeps { Cents, UnitDecimals };
    // What the text is to the box: nothing typed, an amount it holds, a text that is no number,
    // a number beyond the largest amount.
    enum class Reading { Empty, Held, NotANumber, TooLarge };

    explicit MoneyEdit(QWidget *parent = nullptr);
    void setDisplayFormat(const QString &pattern);
    void setKeeps(Keeps keeps);
    Keeps keeps() const { return m_keeps; }
    // The amount as plain text when the box shows it formatted, otherwise the text as typed.
    QString valueText() const { return m_plain.isEmpty() ? text() : m_plain; }
    // The text as last typed or set, before the box formatted it ("0.00" stays "0.00").
    QString rawText() const { return m_raw; }

    Reading reading() const;
    // The amount the box holds, at the decimals it keeps: 0 when it is empty, nothing for a text
    // it cannot hold.
    std::optional<Money> amount() const;
    // Leaving the box: an amount typed with more decimals than the box keeps is written back
    // as the amount it holds (12.345 becomes 12.35); any other text stays as it is.
    Reading settle();

    // settle(), and a text the box cannot hold answered under `title`: a number too large with
    // tooLargeText(caption), any other text with `notANumber` (the too-large text when empty);
    // the focus then goes back to the box. False when it was answered.
    bool settleOrAnswer(const QString &caption, const QString &title, const QString &notANumber = {});

    // The answer to a number beyond what a money box holds, for the box's caption.
    static QString tooLargeText(const QString &caption);
    // How a box that keeps this shows its amount; a grid column of such amounts shows them so.
    static QString displayPattern(Keeps keeps);

protected:
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void reformat(bool editing);
    Money kept(Money amount) const;

    QString m_format;
    QString m_plain;
    QString m_raw;
    Keeps m_keeps = Keeps::Cents;
    bool m_busy = false;
};
