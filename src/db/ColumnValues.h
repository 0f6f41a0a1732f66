#pragma once
// The columns one save writes, built up one by one, then written as one INSERT or UPDATE
// with bound parameters. Most optional text columns are written only when their box is
// not empty, so emptying such a box keeps the stored value. A text longer than its column
// takes is refused (db::TextTooLong) before anything is written.

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <optional>

namespace db {

class ColumnValues {
public:
    void set(const QString &column, const QVariant &value);
    void setIfNotEmpty(const QString &column, const QString &value);
    template <class T> void setIfGiven(const QString &column, const std::optional<T> &value)
    {
        if (value)
            set(column, QVariant::fromValue(*value));
    }

    bool isEmpty() const { return m_columns.isEmpty(); }
    const QStringList &columns() const { return m_columns; }
    const QVariantList &values() const { return m_values; }

    // Throws db::TextTooLong when a text is longer than its column of the table takes.
    void checkWidths(const QString &table) const;
    // Adds a row and gives its autonumber.
    qint64 insert(const QString &table) const;
    // Updates the row whose key column holds the key; nothing to write does nothing.
    void update(const QString &table, const QString &keyColumn, const QVariant &key) const;

private:
    QStringList m_columns;
    QVariantList m_values;
};

} // namespace db
