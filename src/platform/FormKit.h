#pragma once

class QDateEdit;
// Small building blocks of entry windows: the fixed frame, Enter pressing the default
// button, select-on-focus, number validators and the several-line text box.

#include "platform/Ui.h"

#include <QPlainTextEdit>
#include <QString>
#include <QValidator>
#include <functional>
#include <initializer_list>
#include <utility>

class ChildForm;
class QVariant;
class QComboBox;
class QLabel;
class QPushButton;

// Fixed client size in twips, no maximise button (and no minimise unless asked).
void fixedFrame(ChildForm *form, int width, int height, bool minimiseButton);

// A caption placed in twips (left, top, width; 255 high), its text aligned as given and
// centred in its height.
QLabel *label(
    QWidget *parent, const char *name, const QString &text, int left, int top, int width, Qt::Alignment align = Qt::AlignLeft);

// A free text as a grid cell: tabs and line breaks become blanks.
QString cellText(QString text);
QString cellText(const QVariant &value);
// A stored ISO date shown as the short date; any other text as stored (free-text date columns).
QString storedDateText(const QString &stored);

// A date box (DateBox: month/day/year, a drop-down calendar, dates typed as people type them),
// placed in twips; never narrower than a date needs in the window's font (it grows to the right).
// Every date box of the windows is made here.
QDateEdit *datePicker(QWidget *parent, const char *name, int left, int top, int width, int height);

// Chooses the list's entry equal to the text in any letter case. A stored name that the
// list lacks (added or renamed since the list was filled) is added, so the record can
// still be saved as stored.
void chooseStoredEntry(QComboBox *box, const QString &text);

// Enter in any of the boxes presses the button, as the default button of the window.
// In a several-line box Ctrl+Enter starts a new line instead.
void pressOnEnter(QPushButton *button, std::initializer_list<QWidget *> boxes);

// The box selects its whole text when it gets the focus.
void selectAllOnFocus(std::initializer_list<QWidget *> boxes);

// Runs the check when the focus leaves the box for another control of the program (not for a
// drop-down list or another application), provided the user had put the focus there: not when
// the focus only passed through the box (on its way to another tab page, or while a refusal
// sent it back to another box).
void onFocusLeave(QWidget *box, std::function<void()> check);

// After a refusal, gives the focus back to the box (or to the box the refusal names), also
// from within a focus-leave check: at once, and again once the focus change under way is over
// and the window is active again after the message box, so that the next key goes there.
void returnFocus(QWidget *box);

// Least space between a caption and the box it names, or its parent's frame, in pixels.
constexpr int kCaptionGap = 4;

// Places are fixed in twips, but a text's width depends on the font the system gives the
// window: a caption whose text needs more room than its place grows (a right-aligned caption
// to the left, down to a margin inside its parent's frame, then to the right) and, where it
// would then reach the box it names, the box gives up room from its left side.
void makeRoomForCaption(QLabel *caption, QWidget *box = nullptr);

// A column of captions, each beside the box it names: each caption gets room for its text,
// the boxes keep one left edge and right-aligned captions stay beside their boxes.
void makeRoomForCaptions(std::initializer_list<std::pair<QLabel *, QWidget *>> rows);

// Controls side by side, in columns from left to right (a column: controls one above another
// that keep one left edge). Each control of a column gets the width the column's widest text
// needs (captions keep theirs: makeRoomForCaption sizes them); a column that would then come
// within kCaptionGap of the next one moves that one right, and the last column gives up room
// from its left side instead, so the row still ends where it did. A right-aligned caption
// first gives up the empty room left of its text.
void makeRoomInRow(std::initializer_list<std::initializer_list<QWidget *>> columns);

// Buttons side by side in one row, left to right: each is at least as wide as its caption
// needs in the window's font (and a little air), the gaps between them shrink evenly (never
// below kCaptionGap) so that the row keeps its left and right edges, and a row that still does
// not fit keeps its right edge and reaches further left. A row whose captions fit stays as
// placed. A row of one button grows on both sides alike.
void makeRoomInButtonRow(std::initializer_list<QPushButton *> row);

// The box stops at the width of the text column it edits (db::textWidth): a line box, a
// drop-down list that takes typed text, or a several-line box. A column without a width
// leaves the box as it is.
void limitToColumn(QWidget *box, const char *table, const char *column);

// Fills the list anew with no entry chosen and no text, raising no change events.
void fillList(QComboBox *box, const QStringList &entries);

// The mouse wheel does not change the list's choice (a choice rebuilds what the window
// holds, and a wheel turned in passing must not throw typed work away).
void ignoreWheel(QComboBox *box);

// A drop-down list that also takes typed text, without completion and without adding
// typed text to its list.
void makeTypedList(QComboBox *box, int maxLength = 0);

// Clears the list's chosen entry but keeps the typed text (and its cursor).
void clearChosenEntry(QComboBox *box);

// Whole numbers from 0 to the given top, digits only; the empty text is allowed.
class WholeNumberValidator : public QValidator {
public:
    WholeNumberValidator(int top, QObject *parent) : QValidator(parent), m_top(top) {}
    State validate(QString &input, int &pos) const override;
    bool isValid(const QString &text) const;

private:
    int m_top;
};

// Plain decimal numbers (digits and one point); the empty text is allowed.
class DecimalValidator : public QValidator {
public:
    explicit DecimalValidator(QObject *parent) : QValidator(parent) {}
    State validate(QString &input, int &pos) const override;
    static bool isValid(const QString &text);
};

// A text box of several lines with a length limit.
class MultiLineTextBox : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit MultiLineTextBox(QWidget *parent = nullptr);
    void setMaxLength(int n) { m_maxLength = n; }
    int maxLength() const { return m_maxLength; }
    QString text() const { return toPlainText(); }
    void setText(const QString &t) { setPlainText(t); }

private:
    void enforceLimit();
    int m_maxLength = 0;
};
