#include "platform/DateBox.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>

namespace {

bool isTypedDigit(const QKeyEvent *event)
{
    const QString text = event->text();
    return text.size() == 1 && text.at(0).isDigit() && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
}

bool isTypedSeparator(const QKeyEvent *event)
{
    const QString text = event->text();
    return text == QLatin1String("/") || text == QLatin1String("-") || text == QLatin1String(".");
}

} // namespace

DateBox::DateBox(QWidget *parent) : QDateEdit(parent)
{
    setCalendarPopup(true);
    setDisplayFormat(QStringLiteral("M/d/yyyy"));
    lineEdit()->installEventFilter(this);
}

void DateBox::focusInEvent(QFocusEvent *event)
{
    QDateEdit::focusInEvent(event);
    // Coming back from the calendar or from another application continues where it was.
    if (event->reason() != Qt::PopupFocusReason && event->reason() != Qt::ActiveWindowFocusReason) {
        m_startsDate = true;
        m_movedOn = false;
    }
}

bool DateBox::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == lineEdit() && event->type() == QEvent::MouseButtonPress) {
        m_startsDate = true;
        m_movedOn = false;
    }
    return QDateEdit::eventFilter(watched, event);
}

void DateBox::keyPressEvent(QKeyEvent *event)
{
    const bool digit = isTypedDigit(event);
    const bool separator = isTypedSeparator(event);
    if (!digit && !separator) {
        // Arrows, Home and the like: the user goes on part by part from here.
        m_startsDate = false;
        m_movedOn = false;
        QDateEdit::keyPressEvent(event);
        return;
    }
    if (separator && m_movedOn) {
        m_movedOn = false;
        event->accept();
        return;
    }
    if (digit && m_startsDate)
        setSelectedSection(MonthSection);
    m_startsDate = false;
    const Section before = currentSection();
    if (separator) {
        // Any of the usual separators moves on as the box's own one does.
        QKeyEvent slash(QEvent::KeyPress, Qt::Key_Slash, event->modifiers(), QStringLiteral("/"));
        QDateEdit::keyPressEvent(&slash);
        event->setAccepted(slash.isAccepted());
    } else {
        QDateEdit::keyPressEvent(event);
    }
    m_movedOn = digit && currentSection() != before;
}
