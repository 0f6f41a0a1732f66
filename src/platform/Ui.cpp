#include "platform/Ui.h"
#include "platform/MessageBox.h"
#include "platform/TransactionWatch.h"
#include "db/Database.h"
#include "platform/core/Refusal.h"

#include <exception>

bool guarded(const std::function<void()> &body)
{
    TransactionWatch::CommandScope command("a command");
    try {
        body();
        return true;
    } catch (const Refusal &r) {
        Msg::warn(r.text(), r.title());
    } catch (const db::Error &e) {
        if (db::cutOff())
            TransactionWatch::recoverCutOff(QStringLiteral("The operation failed and nothing was saved.\n\n") + e.message());
        else
            Msg::error(e.message());
    } catch (const std::exception &e) {
        // Anything else (out of memory, a library's own error) is shown as a failure too.
        Msg::error(QString::fromUtf8(e.what()));
    }
    return false;
}

bool permitted(const QString &permission, const char *refusal)
{
    if (AppState::HasPermission(permission))
        return true;
    Msg::refuse(refusal);
    return false;
}
