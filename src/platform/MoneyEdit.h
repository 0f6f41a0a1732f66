#pragma once
// A money box: while it does not have the focus it shows its amount formatted
// ("$#,##0.00;($#,##0.00)"); while it is edited, the plain amount. A text that is not a
// number is left as typed, so the save can refuse it. The formatted text rounds to cents;
// valueText() keeps the amount as it was set, so an unedited box never loses decimals.

#include <QLineEdit>

class MoneyEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit MoneyEdit(QWidget *parent = nullptr);
    void setDisplayFormat(const QString &pattern);
    // The amount as plain text when the box shows it formatted, otherwise the text as typed.
    QString valueText() const { return m_plain.isEmpty() ? text() : m_plain; }
    // The text as last typed or set, before the box formatted it ("0.00" stays "0.00").
    QString rawText() const { return m_raw; }

protected:
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void reformat(bool editing);

    QString m_format;
    QString m_plain;
    QString m_raw;
    bool m_busy = false;
};
