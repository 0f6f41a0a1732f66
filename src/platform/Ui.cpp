#include "platform/Ui.h"
#include "platform/MessageBox.h"
#include "platform/TransactionWatch.h"
#include "db/Database.h"
#include "db/LockHolders.h"
#include "platform/core/Refusal.h"

#include <exception>

bool guarded(const std::function<void()> &body)
{
    TransactionWatch::CommandScope command("a command");
    // A command that had saved something before it failed (its save committed, then the list
    // read again) is never told that nothing was saved or changed.
    const quint64 commits = db::commitsMade();
    const auto savedBefore = [commits] { return db::commitsMade() != commits; };
    bool done = false;
    try {
        body();
        done = true;
    } catch (const Refusal &r) {
        Msg::warn(r.text(), r.title());
    } catch (const db::Error &caught) {
        // A wait that ran out names what held it, as the server tells once the transaction has ended.
        const db::Error e = db::lockWaitNamed(caught);
        // A failure found once the commit had completed says what to look at, never that nothing was saved.
        if (db::cutOff() && e.afterCommit())
            TransactionWatch::recoverCutOff(e.message(), false);
        else if (db::cutOff() && savedBefore())
            TransactionWatch::recoverCutOff(QLatin1String(Msg::kSavedBeforeFailure) + QStringLiteral("\n\n") + e.message(), false);
        else if (db::cutOff())
            TransactionWatch::recoverCutOff(QStringLiteral("The operation failed and nothing was saved.\n\n") + e.message());
        else if (e.afterCommit())
            Msg::show(e.message(), QStringLiteral("Database Error"), Msg::Buttons::OK, Msg::Icon::Critical);
        else if (savedBefore())
            Msg::errorAfterSave(e.message());
        else if (e.readFailed())
            Msg::readError(e.message());
        else
            Msg::error(e.message());
    } catch (const std::exception &e) {
        // Anything else (out of memory, a library's own error) is shown as a failure too.
        if (savedBefore())
            Msg::errorAfterSave(QString::fromUtf8(e.what()));
        else
            Msg::error(QString::fromUtf8(e.what()));
    }
    // What the command found of the database that the user is to know, once, as it ends.
    if (!db::inTransaction())
        if (const QString unmarked = db::unmarkedSavesNoticeToSay(); !unmarked.isEmpty())
            Msg::show(unmarked, QStringLiteral("Varnock"), Msg::Buttons::OK, Msg::Icon::Exclamation);
    return done;
}

bool permitted(const QString &permission, const char *refusal)
{
    if (AppState::HasPermission(permission))
        return true;
    Msg::refuse(refusal);
    return false;
}
