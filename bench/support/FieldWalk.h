#pragma once

// What the fetch benchmarks read of a field: its value through the getter of
// its type, as report code reads it (NULL reads as 0 or empty), folded into a
// checksum: numbers as they are, dates as seconds, texts by length and first
// character.

#include "db/Query.h"

#include <vector>

namespace bench {

inline double FieldChecksum(const db::TField& f) {
    switch (f.DataType()) {
    case db::FieldType::Integer:
        return static_cast<double>(f.AsInteger());
    case db::FieldType::Float:
        return f.AsFloat();
    case db::FieldType::Date:
    case db::FieldType::DateTime:
        return static_cast<double>(f.AsDateTime().toSecsSinceEpoch());
    default: {
        const QString text = f.AsString();
        return text.isEmpty() ? 0 : text.size() + text[0].unicode();
    }
    }
}

// Adds each field of the current row to its column's sum.
inline void AddFields(const std::vector<db::TField*>& fields, double* sums) {
    for (std::size_t i = 0; i < fields.size(); ++i)
        sums[i] += FieldChecksum(*fields[i]);
}

} // namespace bench
