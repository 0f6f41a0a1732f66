#pragma once
// Reads of the item's optional money and measure columns: an empty or null column is no value,
// so windows can show it empty rather than as 0.

#include "db/RowReader.h"
#include "platform/core/Money.h"

#include <QVariant>
#include <optional>

namespace ItemColumns {

inline std::optional<Money> amount(const QVariant &v)
{
    if (v.isNull() || (v.typeId() == QMetaType::QString && v.toString().isEmpty()))
        return std::nullopt;
    return Money::fromVariant(v);
}

inline std::optional<double> measure(const QVariant &v)
{
    if (v.isNull())
        return std::nullopt;
    bool ok = false;
    const double d = v.toDouble(&ok);
    return ok ? std::optional<double>(d) : std::nullopt;
}

// The same reads from a row reader's cell; a number needs no value object.
inline std::optional<Money> amount(const db::RowReader &r, int col)
{
    switch (r.type(col)) {
    case db::RowReader::Type::Null: return std::nullopt;
    case db::RowReader::Type::Real: return Money::fromDouble(r.real(col));
    case db::RowReader::Type::Integer: return Money::fromTicks(Money::kScale) * r.integer(col);
    default: return amount(r.value(col));
    }
}

inline std::optional<double> measure(const db::RowReader &r, int col)
{
    switch (r.type(col)) {
    case db::RowReader::Type::Null: return std::nullopt;
    case db::RowReader::Type::Real: return r.real(col);
    case db::RowReader::Type::Integer: return double(r.integer(col));
    default: return measure(r.value(col));
    }
}

} // namespace ItemColumns
