#pragma once
// The date box of every window: month/day/year with a drop-down calendar, taking a date typed
// the way people type it ("12/31/2026"), wherever the box was clicked.

#include <QDateEdit>

class DateBox : public QDateEdit {
    Q_OBJECT
public:
    explicit DateBox(QWidget *parent = nullptr);

protected:
    void focusInEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The box was just entered (a click or Tab): the next digit starts a new date at the month,
    // whichever part the click landed on.
    bool m_startsDate = true;
    // The last digit completed its part and moved on to the next, so the separator typed after
    // it belongs to the part just completed and must not move on once more.
    bool m_movedOn = false;
};
