#pragma once
// The phone and fax box: the mask "(###) ###-####" with "_" where no digit is typed. A
// stored number the mask cannot show ("555-123-4567", "+1 555 987 6543") is shown as
// stored, without the mask, and saved back unchanged unless the user edits it; emptying
// such a box brings the mask back.

#include <QLineEdit>

class PhoneEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit PhoneEdit(QWidget *parent = nullptr);

    // Shows a stored number (hides QLineEdit::setText so every way of filling the box
    // through this type chooses the mask or the stored form).
    void setText(const QString &stored);
    // What a save writes: the text as shown, or an empty text when the mask holds no digit.
    QString number() const;
    // The longest text the box takes while it shows a stored text without the mask.
    void setWidth(int width);
    // True while the box shows a stored text without the mask.
    bool showsAsStored() const { return m_asStored; }

    // True when the mask can show the text as it is (empty, or digits and "_" in the mask's places).
    static bool fitsMask(const QString &text);

private:
    void useMask(bool on);
    bool m_asStored = false;
    bool m_switching = false;
    int m_width = 50;
};
