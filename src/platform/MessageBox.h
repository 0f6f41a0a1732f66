#pragma once
// Every message box of the system goes through here, so tests can script the answers.

#include <QString>
#include <functional>

class QWidget;

namespace Msg {

enum class Buttons { OK, OKCancel, YesNo, YesNoCancel };
enum class Icon { None, Information, Exclamation, Critical, Question };
enum class Answer { OK, Cancel, Yes, No };

struct Request {
    QString text;
    QString title;
    Buttons buttons = Buttons::OK;
    Icon icon = Icon::None;
};

using Handler = std::function<Answer(const Request &)>;

Answer show(const QString &text, const QString &title = {}, Buttons buttons = Buttons::OK, Icon icon = Icon::None);
// The common shapes.
inline void warn(const QString &text, const QString &title)
{
    show(text, title, Buttons::OK, Icon::Exclamation);
}
inline void info(const QString &text, const QString &title)
{
    show(text, title, Buttons::OK, Icon::None);
}
inline bool askYesNo(const QString &text, const QString &title, Icon icon = Icon::Question)
{
    return show(text, title, Buttons::YesNo, icon) == Answer::Yes;
}
// A failure the user must see; the save it belongs to has been rolled back.
void error(const QString &detail);
// The failure of work that only reads (a search, a report, a record looked up): it changed nothing.
void readError(const QString &detail);
// A failure after the command had saved a change (a list read again after its save, say): the
// change is stored, and nothing says otherwise.
inline constexpr const char *kSavedBeforeFailure =
    "The change was saved; what followed it failed, so the window may not show it yet. Look at it (it shows at the next "
    "search) before making it again.";
void errorAfterSave(const QString &detail);
// The standard refusal, titled "Invalid Permission" with the exclamation icon.
void refuse(const char *text);

// Replaces the real boxes (tests); an empty handler restores them.
void setHandler(Handler handler);

} // namespace Msg
