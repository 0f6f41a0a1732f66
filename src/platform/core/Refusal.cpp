/*
 * Builds the stock refusals the save paths throw, each from a document noun and a title. The text
 * and title are kept as QString for the message box, and the text also becomes the
 * std::runtime_error message.
 */
#include "platform/core/Refusal.h"

// what() gives the text converted to a std::string, for handlers that catch std::exception.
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

Refusal notNamedBy(const QString &document, const QString &name, const QString &title)
{
    // arg(document, name) fills every %1 with the document noun and %2 with the name, so "term"
    // and "Net 45" appear in all their places.
    return Refusal(QStringLiteral("\"%2\" does not name the %1 this window shows: it was renamed or removed at another "
                                  "workstation, or the name was changed without the %1 it names being opened. Open the %1 "
                                  "again by its name; nothing was changed.")
                       .arg(document, name),
        title);
}

Refusal nameStored(const QString &document)
{
    // The title capitalises only the first letter of the noun: "term" gives "Term Exists".
    return Refusal(QStringLiteral("A %1 with this name already exists.  Open it by its name to change it; nothing was saved.")
                       .arg(document),
        document.left(1).toUpper() + document.mid(1) + QStringLiteral(" Exists"));
}
