#pragma once
// Reads of the item's optional money and measure columns: an empty or null column is no value,
// so windows can show it empty rather than as 0.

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

} // namespace ItemColumns
