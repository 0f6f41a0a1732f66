#include "platform/core/Refusal.h"

Refusal::Refusal(const QString &text, const QString &title) : std::runtime_error(text.toStdString()), m_text(text), m_title(title)
{
}

Refusal changedElsewhere(const QString &document, const QString &title)
{
    return Refusal(QStringLiteral("This %1 was changed at another workstation after you opened it. Open it again to see the "
                                  "changes; nothing was saved.")
                       .arg(document),
        title);
}
