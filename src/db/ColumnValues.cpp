/*
 * Collects column and value pairs for one row and turns them into a parameterised INSERT or
 * UPDATE, checking each text value's width against the table first. Columns and values sit in two
 * parallel lists, in the order set was called.
 */
#include "db/ColumnValues.h"
#include "db/Database.h"
#include "db/Schema.h"

namespace db {

void ColumnValues::set(const QString &column, const QVariant &value)
{
    // Index i of m_columns pairs with index i of m_values; setting the same column twice lists it
    // twice.
    m_columns << column;
    m_values << value;
}

void ColumnValues::setIfNotEmpty(const QString &column, const QString &value)
{
    if (!value.isEmpty())
        set(column, value);
}

void ColumnValues::checkWidths(const QString &table) const
{
    for (int i = 0; i < m_columns.size(); ++i)
        if (m_values.at(i).typeId() == QMetaType::QString)
            checkWidth(table, m_columns.at(i), m_values.at(i).toString());
}

qint64 ColumnValues::insert(const QString &table) const
{
    checkWidths(table);
    // With no columns an INSERT still adds a row, with every column taking its default.
    if (m_columns.isEmpty())
        return db::insert(table, QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(ident(table)));
    QStringList names;
    for (const QString &c : m_columns)
        names << ident(c);
    const QStringList marks(m_columns.size(), QStringLiteral("?"));
    return db::insert(table,
        QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
            .arg(ident(table), names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
        m_values);
}

void ColumnValues::update(const QString &table, const QString &keyColumn, const QVariant &key) const
{
    // With no columns the update does nothing and no width is checked.
    if (m_columns.isEmpty())
        return;
    checkWidths(table);
    QStringList sets;
    for (const QString &c : m_columns)
        sets << ident(c) + QStringLiteral(" = ?");
    // The key is bound after all the SET values, matching the final placeholder in the WHERE
    // clause.
    execCached(QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?").arg(ident(table), sets.join(QStringLiteral(", ")), ident(keyColumn)),
        m_values + QVariantList{key});
}

} // namespace db
