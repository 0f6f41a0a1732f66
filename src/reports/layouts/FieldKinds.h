#pragma once
// Short names for the field kinds that the layouts' field lists are written with.
#include "platform/report/ReportLayout.h"

namespace ReportLayouts {
constexpr report::FieldType L = report::FieldType::Long, N = report::FieldType::Number,
                            D = report::FieldType::Date, S = report::FieldType::String,
                            T = report::FieldType::DateTime;
} // namespace ReportLayouts
