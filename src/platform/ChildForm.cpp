/*
 * Places, sizes, closes and raises a child window whether it sits in a QMdiSubWindow frame or
 * stands alone. Each method first asks subWindow() and acts on that frame when there is one,
 * otherwise on the widget itself. placeTwips moves the window and then clamps it with
 * keepInsideWorkArea. fitToControls grows the client area to hold its visible children. closeEvent
 * asks queryClose before running closeActions, unless skipClosingActions was called.
 */
#include "platform/ChildForm.h"
#include "platform/Ui.h"

#include <QCloseEvent>
#include <QMdiArea>
#include <QMdiSubWindow>

#include <algorithm>
#include <limits>

Qt::WindowFlags closableFrameFlags(bool minimiseButton)
{
    Qt::WindowFlags flags = Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                            | Qt::WindowCloseButtonHint;
    if (minimiseButton)
        flags |= Qt::WindowMinimizeButtonHint;
    return flags;
}

ChildForm::ChildForm(QWidget *parent) : QWidget(parent)
{
}

QMdiSubWindow *ChildForm::subWindow() const
{
    return qobject_cast<QMdiSubWindow *>(parentWidget());
}

void ChildForm::placeTwips(int left, int top)
{
    // The frame is moved rather than the form, so the position counts the title bar and borders.
    QWidget *frame = subWindow() ? static_cast<QWidget *>(subWindow()) : this;
    frame->move(twips(left), twips(top));
    keepInsideWorkArea();
}

void ChildForm::fitToControls()
{
    QRect extent;
    int left = std::numeric_limits<int>::max(), top = std::numeric_limits<int>::max();
    for (QObject *o : children()) {
        auto *w = qobject_cast<QWidget *>(o);
        if (!w || w->isWindow() || w->isHidden())
            continue;
        extent |= w->geometry();
        left = std::min(left, w->x());
        top = std::min(top, w->y());
    }
    if (extent.isEmpty())
        return;
    // The frame's inside: the window itself is laid out into it only once the frame is shown.
    QMdiSubWindow *sub = subWindow();
    const QSize client = !sub || sub->isVisible() ? size() : sub->contentsRect().size();
    // A window the user cannot enlarge keeps its layout's margin; a sizeable one, whose controls
    // follow its size, only has to hold them.
    const bool fixed = sub ? sub->minimumSize() == sub->maximumSize() : minimumSize() == maximumSize();
    const QSize margin = fixed ? QSize(std::max(0, left), std::max(0, top)) : QSize(0, 0);
    // Example: in a fixed window, controls spanning from (120, 90) to a right edge of 499 and a
    // bottom of 299 need 620 by 390; with a 600 by 400 client, grow is 20 by 0.
    const QSize need(extent.right() + 1 + margin.width(), extent.bottom() + 1 + margin.height());
    const QSize grow(std::max(0, need.width() - client.width()), std::max(0, need.height() - client.height()));
    if (grow.isNull())
        return;
    // A form of fixed size is fixed again at the larger size; otherwise its own minimum and
    // maximum would hold it back when its frame grows.
    if (minimumSize() == maximumSize())
        setFixedSize(client + grow);
    if (!sub) {
        resize(size() + grow);
        return;
    }
    const QSize outer = sub->size() + grow;
    if (sub->minimumSize() == sub->maximumSize())
        sub->setFixedSize(outer);
    else
        sub->resize(outer);
}

void ChildForm::keepInsideWorkArea()
{
    QMdiSubWindow *sub = subWindow();
    QMdiArea *area = sub ? sub->mdiArea() : nullptr;
    // Until the main window is shown its client area has no size yet.
    if (!area || !area->isVisible())
        return;
    const QSize room = area->viewport()->size();
    // Example: with 800 of room, a 300-wide frame at x 600 moves to 500; a 900-wide one gets
    // min(x, -100), which max lifts to 0.
    const QPoint at(std::max(0, std::min(sub->x(), room.width() - sub->width())),
        std::max(0, std::min(sub->y(), room.height() - sub->height())));
    if (at != sub->pos())
        sub->move(at);
}

void ChildForm::closeForm()
{
    // Closing the frame sends the form its close event, so closeEvent still asks queryClose and
    // runs the closing actions.
    if (QMdiSubWindow *sub = subWindow())
        sub->close();
    else
        close();
}

void ChildForm::bringToFront()
{
    QMdiSubWindow *sub = subWindow();
    if (!sub) {
        raise();
        activateWindow();
        return;
    }
    if (QMdiArea *area = sub->mdiArea())
        area->setActiveSubWindow(sub);
    sub->raise();
}

void ChildForm::closeEvent(QCloseEvent *event)
{
    // After File > Exit the window closes without queryClose or closeActions.
    if (m_skipClosingActions) {
        event->accept();
        return;
    }
    if (!queryClose()) {
        event->ignore();
        return;
    }
    guarded([this] { closeActions(); });
    event->accept();
}
