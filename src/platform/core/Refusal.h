#pragma once
// A rule refused what was asked, and nothing was changed: the text and the title of the
// message the user sees. Core functions throw it; the window's handler (guarded, in
// platform/Ui.h) shows it as a warning and the program goes on. A failure of the database
// or of anything a save needs is a db::Error instead (db/Database.h).

#include <QString>
#include <stdexcept>

class Refusal : public std::runtime_error {
public:
    Refusal(const QString &text, const QString &title);
    QString text() const { return m_text; }
    QString title() const { return m_title; }

private:
    QString m_text;
    QString m_title;
};

// Another workstation saved the document after this window opened it: "This order was changed
// at another workstation after you opened it. ..." under the given title ("Order Changed").
Refusal changedElsewhere(const QString &document, const QString &title);

// The name a save or a delete was given does not find the record the window shows: "\"Net 45\"
// does not name the term this window shows ..." under the given title ("Term Changed").
Refusal notNamedBy(const QString &document, const QString &name, const QString &title);

// A new record's save found its name stored (added at another workstation, or never opened in
// this window, its look-up having failed): "A term with this name already exists. ..." under
// the title "Term Exists".
Refusal nameStored(const QString &document);
