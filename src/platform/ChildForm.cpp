#include "platform/ChildForm.h"
#include "platform/Ui.h"

#include <QCloseEvent>
#include <QMdiSubWindow>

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
    QWidget *frame = subWindow() ? static_cast<QWidget *>(subWindow()) : this;
    frame->move(twips(left), twips(top));
}

void ChildForm::closeForm()
{
    if (QMdiSubWindow *sub = subWindow())
        sub->close();
    else
        close();
}

void ChildForm::closeEvent(QCloseEvent *event)
{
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
