#include "platform/FormKit.h"
#include "platform/ChildForm.h"
#include "platform/DateBox.h"
#include "db/Schema.h"
#include "platform/PhoneEdit.h"
#include "platform/Ui.h"
#include "platform/core/Format.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QCompleter>
#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTimer>
#include <QVariant>
#include <algorithm>
#include <utility>
#include <limits>

void fixedFrame(ChildForm *form, int width, int height, bool minimiseButton)
{
    form->setFixedSize(twips(width), twips(height));
    if (QMdiSubWindow *sub = form->subWindow()) {
        sub->setWindowFlags(closableFrameFlags(minimiseButton));
        sub->adjustSize();
        sub->setFixedSize(sub->size());
    }
}

namespace {

bool isEnter(const QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto *key = static_cast<const QKeyEvent *>(event);
    return key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
}

class EnterFilter : public QObject {
public:
    explicit EnterFilter(QPushButton *button) : QObject(button), m_button(button) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!isEnter(event))
            return false;
        const auto *key = static_cast<const QKeyEvent *>(event);
        if (auto *multi = qobject_cast<QPlainTextEdit *>(watched)) {
            if (key->modifiers() & Qt::ControlModifier) {
                multi->insertPlainText(QStringLiteral("\n"));
                return true;
            }
        }
        if (m_button && m_button->isEnabled())
            m_button->click();
        return true;
    }

private:
    QPointer<QPushButton> m_button;
};

class SelectAllFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::FocusIn) {
            if (auto *edit = qobject_cast<QLineEdit *>(watched))
                QTimer::singleShot(0, edit, &QLineEdit::selectAll);
        }
        return false;
    }
};

// Set while a refusal sends the focus back: the box the focus was on its way to is left
// without its own check.
int g_returningFocus = 0;
// How many refusals gave a box its focus back (returnFocus): a leave check that refused.
int g_refusals = 0;

// Swallows the press whose click took the focus from a box that then refused what it holds:
// that press is still on its way to the control clicked (Qt moves the focus first), and it does
// nothing more there, so a list does not open. Gone when the press has been dealt with; a
// release alone clicks nothing.
class PressSwallow : public QObject {
public:
    explicit PressSwallow(QObject *parent) : QObject(parent)
    {
        qApp->installEventFilter(this);
        QTimer::singleShot(0, this, [this] { deleteLater(); });
    }
    ~PressSwallow() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        return event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick;
    }
};

class LeaveFilter : public QObject {
public:
    LeaveFilter(QWidget *box, std::function<void()> check) : QObject(box), m_box(box), m_check(std::move(check))
    {
        // The focus that comes to the box because the control holding it was hidden (a tab page
        // changed) only passes through on its way to the new page: the user never chose the box.
        connect(qApp, &QApplication::focusChanged, this, [this](QWidget *old, QWidget *now) {
            if (now == m_box)
                m_passingThrough = old && !old->isVisible();
        });
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != QEvent::FocusOut || m_running)
            return false;
        const bool passedThrough = std::exchange(m_passingThrough, false);
        const auto reason = static_cast<QFocusEvent *>(event)->reason();
        if (reason == Qt::PopupFocusReason || reason == Qt::ActiveWindowFocusReason)
            return false;
        if (!m_box->isVisible() || passedThrough || g_returningFocus > 0)
            return false;
        m_running = true;
        const int refusals = g_refusals;
        m_check();
        m_running = false;
        if (g_refusals == refusals)
            return false;
        // Refused: the box has its focus back, so it does not take this leave as its own, and the
        // click that took the focus does nothing more.
        if (reason == Qt::MouseFocusReason)
            new PressSwallow(m_box);
        return true;
    }

private:
    QWidget *m_box;
    std::function<void()> m_check;
    bool m_running = false;
    bool m_passingThrough = false;
};

// Gives the focus back to a box after a refusal, until the box has it as the user sees it:
// once the focus change under way is over and the window is active again (the message box
// took the activation away, and a real display gives it back only later).
class FocusReturn : public QObject {
public:
    explicit FocusReturn(QWidget *box) : QObject(box), m_box(box)
    {
        m_window = box->window();
        m_window->installEventFilter(this);
        QTimer::singleShot(0, this, [this] { attempt(); });
    }
    ~FocusReturn() override
    {
        if (m_window)
            m_window->removeEventFilter(this);
    }

    // The box takes the focus (or, while its window is inactive, will take it with the window).
    static void give(QWidget *box)
    {
        ++g_returningFocus;
        box->setFocus(Qt::OtherFocusReason);
        --g_returningFocus;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_window && event->type() == QEvent::WindowActivate) {
            // After the window's own activation has put the focus where it last was.
            QTimer::singleShot(0, this, [this] { attempt(); });
        }
        return false;
    }

private:
    void attempt()
    {
        if (!m_box || !m_box->isVisible() || !m_box->isEnabled()) {
            deleteLater();
            return;
        }
        give(m_box);
        if (m_box->isActiveWindow()) {
            deleteLater();
            return;
        }
        // The message box is gone (or going) and no other window of the program is active: ask
        // for the window back, and look again shortly, as a window manager may answer late or not
        // at all; its activation also brings the focus here.
        const QWidget *active = QApplication::activeWindow();
        if (!active || !active->isVisible())
            m_window->activateWindow();
        if (++m_tries < 20)
            QTimer::singleShot(25, this, [this] { attempt(); });
    }

    QPointer<QWidget> m_box;
    QPointer<QWidget> m_window;
    int m_tries = 0;
};

} // namespace

QLabel *label(QWidget *parent, const char *name, const QString &text, int left, int top, int width, Qt::Alignment align)
{
    auto *l = placeControl<QLabel>(parent, name, left, top, width, 255);
    l->setText(text);
    l->setAlignment(align | Qt::AlignVCenter);
    return l;
}

QString cellText(QString text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r'))
            text[i] = QLatin1Char(' ');
    }
    return text;
}

QString cellText(const QVariant &value)
{
    return cellText(value.toString());
}

void chooseStoredEntry(QComboBox *box, const QString &text)
{
    int i = box->findText(text, Qt::MatchFixedString);
    if (i < 0) {
        box->addItem(text);
        i = box->count() - 1;
    }
    box->setCurrentIndex(i);
}

void pressOnEnter(QPushButton *button, std::initializer_list<QWidget *> boxes)
{
    auto *filter = new EnterFilter(button);
    for (QWidget *box : boxes) {
        box->installEventFilter(filter);
        if (auto *combo = qobject_cast<QComboBox *>(box); combo && combo->lineEdit())
            combo->lineEdit()->installEventFilter(filter);
    }
}

void selectAllOnFocus(std::initializer_list<QWidget *> boxes)
{
    for (QWidget *box : boxes)
        box->installEventFilter(new SelectAllFilter(box));
}

void onFocusLeave(QWidget *box, std::function<void()> check)
{
    box->installEventFilter(new LeaveFilter(box, std::move(check)));
}

void returnFocus(QWidget *box)
{
    // The latest refusal wins.
    static QPointer<FocusReturn> pending;
    if (pending)
        pending->deleteLater();
    ++g_refusals;
    FocusReturn::give(box);
    pending = new FocusReturn(box);
}

void makeRoomForCaption(QLabel *caption, QWidget *box)
{
    const int need = caption->sizeHint().width();
    QRect g = caption->geometry();
    if (need <= g.width())
        return;
    const int gap = box ? std::max(kCaptionGap, box->x() - (g.right() + 1)) : 0;
    if (caption->alignment() & Qt::AlignRight) {
        // Not onto the frame line: what the margin cannot hold widens the caption to the right.
        const int margin = caption->parentWidget() ? caption->parentWidget()->contentsRect().left() + kCaptionGap : 0;
        g.setLeft(std::max(margin, g.right() + 1 - need));
    }
    g.setWidth(need);
    caption->setGeometry(g);
    if (!box)
        return;
    const int shift = g.right() + 1 + gap - box->x();
    if (shift > 0)
        box->setGeometry(box->x() + shift, box->y(), std::max(0, box->width() - shift), box->height());
}

void makeRoomForCaptions(std::initializer_list<std::pair<QLabel *, QWidget *>> rows)
{
    int boxLeft = 0;
    for (const auto &[caption, box] : rows) {
        makeRoomForCaption(caption, box);
        boxLeft = std::max(boxLeft, box->x());
    }
    for (const auto &[caption, box] : rows) {
        const int shift = boxLeft - box->x();
        if (shift <= 0)
            continue;
        box->setGeometry(boxLeft, box->y(), std::max(0, box->width() - shift), box->height());
        // A right-aligned caption stays beside its box.
        if (caption->alignment() & Qt::AlignRight)
            caption->move(caption->x() + shift, caption->y());
    }
}

namespace {

bool isRightAlignedCaption(const QWidget *w)
{
    const auto *l = qobject_cast<const QLabel *>(w);
    return l && (l->alignment() & Qt::AlignRight);
}

// Where the control's text begins: left of a right-aligned caption's text there is nothing.
int inkLeft(const QWidget *w)
{
    return isRightAlignedCaption(w) ? w->geometry().right() + 1 - w->sizeHint().width() : w->x();
}

} // namespace

void makeRoomInRow(std::initializer_list<std::initializer_list<QWidget *>> columns)
{
    if (columns.size() == 0)
        return;
    int free = std::numeric_limits<int>::max(); // the first x the next column may use
    for (QWidget *w : *columns.begin())
        free = std::min(free, w->x());
    const auto *last = columns.end() - 1;
    for (const auto *column = columns.begin(); column != columns.end(); ++column) {
        int need = 0, shift = 0;
        for (QWidget *w : *column) {
            if (!qobject_cast<QLabel *>(w))
                need = std::max(need, w->sizeHint().width());
            shift = std::max(shift, free - inkLeft(w));
        }
        int right = free;
        for (QWidget *w : *column) {
            QRect g = w->geometry();
            if (qobject_cast<QLabel *>(w)) {
                g.translate(shift, 0);
                if (isRightAlignedCaption(w))
                    g.setLeft(std::max(g.left(), free));
            } else if (column == last) {
                g.setLeft(std::max(g.left(), free));
            } else {
                g.translate(shift, 0);
            }
            if (g.width() < need)
                g.setWidth(need);
            w->setGeometry(g);
            right = std::max(right, g.right() + 1);
        }
        free = right + kCaptionGap;
    }
}

namespace {

// The width the button needs to show its caption whole: its frame as the style draws it, the
// caption, and a little air on each side.
int captionWidth(const QPushButton *b)
{
    QStyleOptionButton opt;
    opt.initFrom(b);
    opt.text = b->text();
    const QRect contents = b->style()->subElementRect(QStyle::SE_PushButtonContents, &opt, b);
    return b->width() - contents.width() + b->fontMetrics().size(Qt::TextShowMnemonic, b->text()).width() + kCaptionGap;
}

} // namespace

void makeRoomInButtonRow(std::initializer_list<QPushButton *> row)
{
    if (row.size() == 0)
        return;
    QList<int> widths;
    int total = 0;
    bool tooNarrow = false;
    for (QPushButton *b : row) {
        const int need = std::max(b->width(), captionWidth(b));
        tooNarrow = tooNarrow || need > b->width();
        widths << need;
        total += need;
    }
    if (!tooNarrow)
        return;
    const int left = (*row.begin())->x();
    const int right = (*(row.end() - 1))->geometry().right() + 1;
    if (row.size() == 1) {
        // Wider on both sides alike.
        QPushButton *b = *row.begin();
        b->setGeometry(std::max(0, left - (widths[0] - b->width()) / 2), b->y(), widths[0], b->height());
        return;
    }
    const int gaps = int(row.size()) - 1;
    const int gap = gaps > 0 ? std::max(kCaptionGap, (right - left - total) / gaps) : 0;
    const int span = total + gaps * gap;
    int x = span <= right - left ? left : std::max(0, right - span);
    int i = 0;
    for (QPushButton *b : row) {
        b->setGeometry(x, b->y(), widths[i], b->height());
        x += widths[i++] + gap;
    }
}

void makeTypedList(QComboBox *box, int maxLength)
{
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    box->setCompleter(nullptr);
    box->setDuplicatesEnabled(true);
    if (maxLength > 0)
        box->lineEdit()->setMaxLength(maxLength);
}

void limitToColumn(QWidget *box, const char *table, const char *column)
{
    const int width = db::textWidth(QLatin1String(table), QLatin1String(column));
    if (width <= 0)
        return;
    if (auto *phone = qobject_cast<PhoneEdit *>(box))
        phone->setWidth(width);
    else if (auto *multi = qobject_cast<MultiLineTextBox *>(box))
        multi->setMaxLength(width);
    else if (auto *combo = qobject_cast<QComboBox *>(box); combo && combo->lineEdit())
        combo->lineEdit()->setMaxLength(width);
    else if (auto *line = qobject_cast<QLineEdit *>(box))
        line->setMaxLength(width);
}

void fillList(QComboBox *box, const QStringList &entries)
{
    const QSignalBlocker block(box);
    box->clear();
    box->addItems(entries);
    box->setCurrentIndex(-1);
    if (box->isEditable())
        box->setEditText(QString());
}

void clearChosenEntry(QComboBox *box)
{
    if (box->currentIndex() < 0)
        return;
    QLineEdit *edit = box->lineEdit();
    const QString text = edit ? edit->text() : QString();
    const int cursor = edit ? edit->cursorPosition() : 0;
    const QSignalBlocker block(box);
    box->setCurrentIndex(-1);
    if (edit) {
        const QSignalBlocker blockEdit(edit);
        edit->setText(text);
        edit->setCursorPosition(cursor);
    }
}

QValidator::State WholeNumberValidator::validate(QString &input, int &) const
{
    return isValid(input) ? Acceptable : Invalid;
}

bool WholeNumberValidator::isValid(const QString &text) const
{
    if (text.isEmpty())
        return true;
    for (QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    bool ok = false;
    const qint64 v = text.toLongLong(&ok);
    return ok && v <= m_top && text.size() <= 10;
}

QValidator::State DecimalValidator::validate(QString &input, int &) const
{
    return isValid(input) ? Acceptable : Invalid;
}

bool DecimalValidator::isValid(const QString &text)
{
    bool point = false;
    for (QChar c : text) {
        if (c == QLatin1Char('.')) {
            if (point)
                return false;
            point = true;
        } else if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
            return false;
        }
    }
    return true;
}

MultiLineTextBox::MultiLineTextBox(QWidget *parent) : QPlainTextEdit(parent)
{
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setTabChangesFocus(true);
    connect(this, &QPlainTextEdit::textChanged, this, &MultiLineTextBox::enforceLimit);
}

void MultiLineTextBox::enforceLimit()
{
    if (m_maxLength <= 0)
        return;
    const QString t = toPlainText();
    if (t.size() <= m_maxLength)
        return;
    // Setting the cut text raises textChanged again, which then finds it short enough.
    const int pos = std::min(textCursor().position(), m_maxLength);
    setPlainText(t.left(m_maxLength));
    QTextCursor c = textCursor();
    c.setPosition(pos);
    setTextCursor(c);
}

namespace {
class WheelBlocker : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Wheel) {
            event->ignore();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }
};
} // namespace

void ignoreWheel(QComboBox *box)
{
    box->installEventFilter(new WheelBlocker(box));
}

QString storedDateText(const QString &stored)
{
    const QDate d = fromIsoDate(stored);
    return d.isValid() ? shortDate(d) : cellText(stored);
}

QDateEdit *datePicker(QWidget *parent, const char *name, int left, int top, int width, int height)
{
    auto *d = placeControl<DateBox>(parent, name, left, top, width, height);
    if (const int need = d->sizeHint().width(); need > d->width())
        d->resize(need, d->height());
    return d;
}
