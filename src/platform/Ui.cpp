#include "platform/Ui.h"
#include "platform/MessageBox.h"
#include "db/Database.h"
#include "db/Schema.h"

#include <exception>

bool guarded(const std::function<void()> &body)
{
    try {
        body();
        return true;
    } catch (const db::TextTooLong &e) {
        Msg::warn(e.message(), QStringLiteral("Text Too Long"));
    } catch (const db::Error &e) {
        Msg::error(e.message());
    } catch (const std::exception &e) {
        Msg::error(QString::fromUtf8(e.what()));
    }
    return false;
}
