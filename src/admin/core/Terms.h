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
    qint64 id = 0;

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
// The term the name finds, typed or chosen from a list (db::uniquenames::findRow: as the name
// column compares, letter case and the blanks around it aside, its exact spelling first).
std::optional<TermView> find(const QString &name);
inline const char *kChangedTitle = "Term Changed";
// Updates the term the window loaded, by its number (its name kept), or, where it loaded none,
// adds the term under the trimmed name, in one transaction. `loaded` is the term as the window
// showed it (find(); nothing when there was none): when the term is no longer stored so
// (changed or removed at another workstation since), the save is refused with changedElsewhere
// ("Term Changed"), and where none was loaded and the name finds a term, with nameStored ("Term
// Exists"), nothing written. Throws db::Error, or db::TextTooLong for a text longer than its
// column.
void save(const TermInput &term, const std::optional<TermView> &loaded);

} // namespace Terms
