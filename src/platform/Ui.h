#pragma once
// Small shared pieces of the windows: twips, the hourglass, safe handlers.

#include "platform/core/AppState.h"

#include <QApplication>
#include <QCursor>
#include <QWidget>
#include <functional>

class QWidget;

// Positions and sizes are given in twips, 15 to a pixel.
constexpr int twips(int t)
{
    return t / 15;
}

// Creates a control, its objectName the name of the window's member that keeps it
// (cmbCustomer, txtZip), placed in twips (left, top, width, height) inside its parent.
template <class W> W *placeControl(QWidget *parent, const char *name, int left, int top, int width, int height)
{
    auto *w = new W(parent);
    w->setObjectName(QLatin1String(name));
    w->setGeometry(twips(left), twips(top), twips(width), twips(height));
    return w;
}

// Shows the hourglass for the lifetime of the guard.
class HourglassGuard {
public:
    HourglassGuard() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~HourglassGuard() { QApplication::restoreOverrideCursor(); }
    HourglassGuard(const HourglassGuard &) = delete;
    HourglassGuard &operator=(const HourglassGuard &) = delete;
};

// Runs a handler body; a Refusal is shown as a warning under its own title, a db::Error
// as "Database Error" (that nothing was saved; of a read, that it could not finish and changed
// nothing; where the body had committed a save before it failed, that the change was saved and
// what followed failed), and the program goes on. Returns false when either happened. The body
// is a command: it may not leave a transaction open (platform/TransactionWatch.h). As it ends,
// what the command found of the database for the user to know is said once (its saves no
// longer marked: db::unmarkedSavesNoticeToSay).
bool guarded(const std::function<void()> &body);

// The permission check at the top of a handler: true when the user holds the permission,
// else the refusal is shown (titled "Invalid Permission") and false.
bool permitted(const QString &permission, const char *refusal = AppState::kRefuseSave);
