/*
 * Every message box passes through show(), which packs its arguments into a Request. The Request
 * goes to the handler set by setHandler when there is one, and to a real modal QMessageBox
 * otherwise. error, errorAfterSave, readError and refuse build on show() and fix the title,
 * buttons and icon for their kind of message, so callers pass only the detail text.
 */
#include "platform/MessageBox.h"

#include <QApplication>
#include <QMessageBox>

namespace Msg {

namespace {
Handler g_handler;

Answer realBox(const Request &r)
{
    // The box is parented to whatever window is active at the moment, which may be none.
    QMessageBox box(QApplication::activeWindow());
    box.setText(r.text);
    box.setWindowTitle(r.title.isEmpty() ? QStringLiteral(" ") : r.title);
    switch (r.icon) {
    case Icon::None: box.setIcon(QMessageBox::NoIcon); break;
    case Icon::Information: box.setIcon(QMessageBox::Information); break;
    case Icon::Exclamation: box.setIcon(QMessageBox::Warning); break;
    case Icon::Critical: box.setIcon(QMessageBox::Critical); break;
    case Icon::Question: box.setIcon(QMessageBox::Question); break;
    }
    switch (r.buttons) {
    case Buttons::OK: box.setStandardButtons(QMessageBox::Ok); break;
    case Buttons::OKCancel: box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel); break;
    case Buttons::YesNo: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No); break;
    case Buttons::YesNoCancel: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel); break;
    }
    // Any result other than Yes, No or Cancel lands in the default branch. That includes Ok and a
    // box closed another way. It answers OK when the buttons include OK and Cancel otherwise, so a
    // YesNo box closed without a button gives Cancel.
    switch (box.exec()) {
    case QMessageBox::Yes: return Answer::Yes;
    case QMessageBox::No: return Answer::No;
    case QMessageBox::Cancel: return Answer::Cancel;
    default: return r.buttons == Buttons::OKCancel || r.buttons == Buttons::OK ? Answer::OK : Answer::Cancel;
    }
}
} // namespace

Answer show(const QString &text, const QString &title, Buttons buttons, Icon icon)
{
    const Request r{text, title, buttons, icon};
    // An empty std::function tests false, so after setHandler with an empty handler every call
    // reaches realBox again.
    return g_handler ? g_handler(r) : realBox(r);
}

void error(const QString &detail)
{
    show(QStringLiteral("The operation failed and nothing was saved.\n\n%1").arg(detail), QStringLiteral("Database Error"),
        Buttons::OK, Icon::Critical);
}

void errorAfterSave(const QString &detail)
{
    // The saved-before-failure sentence comes first and the detail after a blank line, under the
    // same title and icon as error().
    show(QStringLiteral("%1\n\n%2").arg(QLatin1String(kSavedBeforeFailure), detail), QStringLiteral("Database Error"),
        Buttons::OK, Icon::Critical);
}

void readError(const QString &detail)
{
    show(QStringLiteral("The search or report could not finish; nothing was changed by it.\n\n%1").arg(detail),
        QStringLiteral("Database Error"), Buttons::OK, Icon::Critical);
}

void refuse(const char *text)
{
    // The text is read as UTF-8. The refusal always has a single OK button, so its answer is
    // ignored.
    show(QString::fromUtf8(text), QStringLiteral("Invalid Permission"), Buttons::OK, Icon::Exclamation);
}

void setHandler(Handler handler)
{
    g_handler = std::move(handler);
}

} // namespace Msg
