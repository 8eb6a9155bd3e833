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

// The sum of a row's fields, added up on its own before it joins a walk's
// sum (as the bare sides add up their rows).
inline double RowChecksum(const std::vector<db::TField*>& fields) {
    double sum = 0;
    for (const db::TField* f : fields)
        sum += FieldChecksum(*f);
    return sum;
}

} // namespace bench
