#include "platform/core/Refusal.h"

Refusal::Refusal(const QString &text, const QString &title) : std::runtime_error(text.toStdString()), m_text(text), m_title(title)
{
}
