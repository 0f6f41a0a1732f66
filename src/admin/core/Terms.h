#pragma once
// Payment terms: the names, one term's figures, and storing a term.

#include <QString>
#include <QStringList>
#include <optional>

namespace Terms {

// A stored term as the window shows it: figures as plain decimal text, a missing
// description or due days as an empty text, missing discount figures as "0".
struct TermView {
    QString Name;
    QString Description;
    QString DueDays;
    QString DiscountDays;
    QString Discount;

    bool operator==(const TermView &) const = default;
};

// What a save stores. An empty description keeps the stored one.
struct TermInput {
    QString Name;
    QString Description;
    int DueDays = 0;
    int DiscountDays = 0;
    double Discount = 0;
};

QStringList names();
// The term of that name (blanks around the text ignored, any letter case).
std::optional<TermView> find(const QString &name);
inline const char *kChangedTitle = "Term Changed";
// Adds the term under the trimmed name, or updates the stored term of that name (whose
// name is kept), in one transaction. `loaded` is the term of that name as the window showed it
// (find(); nothing when there was none): when the term is no longer stored so, another
// workstation changed, added or removed it since, and the save is refused with changedElsewhere
// ("Term Changed"), nothing written. Throws db::Error, or db::TextTooLong for a text longer than
// its column.
void save(const TermInput &term, const std::optional<TermView> &loaded);

} // namespace Terms
