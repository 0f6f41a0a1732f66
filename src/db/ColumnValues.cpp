#include "db/ColumnValues.h"
#include "db/Database.h"

namespace db {

void ColumnValues::set(const QString &column, const QVariant &value)
{
    m_columns << column;
    m_values << value;
}

void ColumnValues::setIfNotEmpty(const QString &column, const QString &value)
{
    if (!value.isEmpty())
        set(column, value);
}

qint64 ColumnValues::insert(const QString &table) const
{
    if (m_columns.isEmpty())
        return lastInsertId(exec(QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(ident(table))));
    QStringList names;
    for (const QString &c : m_columns)
        names << ident(c);
    const QStringList marks(m_columns.size(), QStringLiteral("?"));
    return lastInsertId(exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                 .arg(ident(table), names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
                             m_values));
}

void ColumnValues::update(const QString &table, const QString &keyColumn, const QVariant &key) const
{
    if (m_columns.isEmpty())
        return;
    QStringList sets;
    for (const QString &c : m_columns)
        sets << ident(c) + QStringLiteral(" = ?");
    exec(QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?").arg(ident(table), sets.join(QStringLiteral(", ")), ident(keyColumn)),
         m_values + QVariantList{key});
}

} // namespace db
