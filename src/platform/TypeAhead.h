#pragma once
// Type-ahead of the searchable drop-down lists: keys typed in quick succession build a
// search text, and the first entry that begins with it is chosen as a mouse choice would be.

class QComboBox;
class QString;

namespace TypeAhead {
// Handles one typed key of a searchable list. The key's text is appended to the search (or
// starts a new one) and then emptied: the typed key never reaches the list itself.
void ComboTypeAhead(QComboBox *list, QString &keyText);
// Forgets the search in progress.
void resetTypeAhead();
} // namespace TypeAhead

// Makes a drop-down list searchable: every typed key goes to TypeAhead::ComboTypeAhead.
// Choosing an entry this way emits activated() and textActivated() exactly as a mouse
// choice does (and currentIndexChanged() when the index moves), so a window handles
// "the user chose an entry" on activated(). Tab, Enter, Escape and Alt keys are left
// to the window.
void installTypeAhead(QComboBox *list);
