#include "platform/core/StoredRecord.h"

namespace storedrecord {

namespace {
std::function<void()> &hook()
{
    static std::function<void()> h;
    return h;
}
} // namespace

void setCheckedHook(std::function<void()> h)
{
    hook() = std::move(h);
}

void checked()
{
    if (hook())
        hook()();
}

void hold(const StoredRow &row)
{
    db::holdName(row.table, row.nameColumn, row.kind ? QVariant(db::uniquenames::asSaved(row.name.toString())) : row.name);
    if (!row.keyColumn.isEmpty())
        db::lockDocument(row.table, row.keyColumn, row.key);
}

bool names(db::uniquenames::Kind kind, const QString &typed, const QVariant &key)
{
    // Looked up as the window looked it up: of older names apart by blanks or letter case, the
    // one typed or chosen.
    const QVariant found = db::uniquenames::find(kind, typed);
    // A number as the key's type reads it (an int or a 64-bit number), a kit's name exactly as stored.
    return key.isValid() ? found.isValid() && found.toString() == key.toString() : !found.isValid();
}

void checkNamed(const StoredRow &row, const QString &document, const QString &title)
{
    if (!row.kind)
        return;
    if (!names(*row.kind, row.name.toString(), row.key))
        throw notNamedBy(document, db::uniquenames::asSaved(row.name.toString()), title);
}

} // namespace storedrecord
