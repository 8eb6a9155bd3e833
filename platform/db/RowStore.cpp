#include "RowStore_p.h"

#include <cstring>

namespace db::detail {

namespace {

// Cell tags. Whole numbers and date-times take 1, 2, 4 or 8 payload bytes:
// tag = base + 0..3.
enum Tag : std::uint8_t {
    TagNull = 0,
    TagInt = 1,      // 1..4
    TagDateTime = 5, // 5..8
    TagFloat = 9,
    TagText = 10,
    TagBlob = 11,
};

constexpr std::size_t kFirstChunk = 4 * 1024;
constexpr std::size_t kLargestChunk = 1024 * 1024;

inline int wholeWidthCode(qint64 v) {
    if (v >= INT8_MIN && v <= INT8_MAX)
        return 0;
    if (v >= INT16_MIN && v <= INT16_MAX)
        return 1;
    if (v >= INT32_MIN && v <= INT32_MAX)
        return 2;
    return 3;
}

inline qint64 readWhole(const char* p, int code) {
    switch (code) {
    case 0: {
        std::int8_t v;
        std::memcpy(&v, p, 1);
        return v;
    }
    case 1: {
        std::int16_t v;
        std::memcpy(&v, p, 2);
        return v;
    }
    case 2: {
        std::int32_t v;
        std::memcpy(&v, p, 4);
        return v;
    }
    default: {
        std::int64_t v;
        std::memcpy(&v, p, 8);
        return v;
    }
    }
}

// Lengths as a base-128 varint.
inline const char* readLength(const char* p, qsizetype& length) {
    std::uint64_t v = 0;
    int shift = 0;
    for (;;) {
        const auto b = static_cast<std::uint8_t>(*p++);
        v |= static_cast<std::uint64_t>(b & 0x7f) << shift;
        if (!(b & 0x80))
            break;
        shift += 7;
    }
    length = static_cast<qsizetype>(v);
    return p;
}

} // namespace

void RowStore::Clear() {
    staging_.clear();
    staging_.shrink_to_fit();
    chunks_.clear();
    rows_.clear();
    rows_.shrink_to_fit();
    chunkBytes_ = chunkUsed_ = totalChunkBytes_ = 0;
}

void RowStore::CommitRow() {
    const std::size_t n = staging_.size();
    if (chunks_.empty() || chunkUsed_ + n > chunkBytes_) {
        // Chunks grow from small (a one-row lookup costs little) to a fixed
        // size, so a big result never copies what it already holds.
        std::size_t size = chunks_.empty() ? kFirstChunk : std::min(chunkBytes_ * 2, kLargestChunk);
        if (size < n)
            size = n;
        chunks_.push_back(std::unique_ptr<char[]>(new char[size]));
        chunkBytes_ = size;
        chunkUsed_ = 0;
        totalChunkBytes_ += size;
    }
    char* at = chunks_.back().get() + chunkUsed_;
    if (n)
        std::memcpy(at, staging_.data(), n);
    chunkUsed_ += n;
    rows_.push_back(at);
    staging_.clear();
}

void RowStore::AddNull() {
    staging_.push_back(static_cast<char>(TagNull));
}

void RowStore::addWhole(std::uint8_t baseTag, qint64 value) {
    const int code = wholeWidthCode(value);
    const std::size_t width = std::size_t(1) << code;
    const std::size_t at = staging_.size();
    staging_.resize(at + 1 + width);
    staging_[at] = static_cast<char>(baseTag + code);
    switch (code) {
    case 0: {
        const auto v = static_cast<std::int8_t>(value);
        std::memcpy(&staging_[at + 1], &v, 1);
        break;
    }
    case 1: {
        const auto v = static_cast<std::int16_t>(value);
        std::memcpy(&staging_[at + 1], &v, 2);
        break;
    }
    case 2: {
        const auto v = static_cast<std::int32_t>(value);
        std::memcpy(&staging_[at + 1], &v, 4);
        break;
    }
    default: {
        const auto v = static_cast<std::int64_t>(value);
        std::memcpy(&staging_[at + 1], &v, 8);
        break;
    }
    }
}

void RowStore::AddInteger(qint64 value) {
    addWhole(TagInt, value);
}

void RowStore::AddDateTime(qint64 wallClockSeconds) {
    addWhole(TagDateTime, wallClockSeconds);
}

void RowStore::AddFloat(double value) {
    const std::size_t at = staging_.size();
    staging_.resize(at + 1 + sizeof(double));
    staging_[at] = static_cast<char>(TagFloat);
    std::memcpy(&staging_[at + 1], &value, sizeof(double));
}

void RowStore::addBytes(std::uint8_t tag, const void* data, qsizetype bytes) {
    if (bytes < 0)
        bytes = 0;
    char length[10];
    int lengthBytes = 0;
    auto v = static_cast<std::uint64_t>(bytes);
    do {
        auto b = static_cast<std::uint8_t>(v & 0x7f);
        v >>= 7;
        if (v)
            b |= 0x80;
        length[lengthBytes++] = static_cast<char>(b);
    } while (v);
    const std::size_t at = staging_.size();
    staging_.resize(at + 1 + lengthBytes + static_cast<std::size_t>(bytes));
    staging_[at] = static_cast<char>(tag);
    std::memcpy(&staging_[at + 1], length, lengthBytes);
    if (bytes)
        std::memcpy(&staging_[at + 1 + lengthBytes], data, static_cast<std::size_t>(bytes));
}

void RowStore::AddText(const char* utf8, qsizetype bytes) {
    addBytes(TagText, utf8, bytes);
}

void RowStore::AddBlob(const void* data, qsizetype bytes) {
    addBytes(TagBlob, data, bytes);
}

const char* RowStore::skip(const char* cell) {
    const auto tag = static_cast<std::uint8_t>(*cell);
    if (tag == TagNull)
        return cell + 1;
    if (tag < TagFloat)
        return cell + 1 + (std::size_t(1) << ((tag - 1) & 3));
    if (tag == TagFloat)
        return cell + 1 + sizeof(double);
    qsizetype length = 0;
    const char* p = readLength(cell + 1, length);
    return p + length;
}

Cell RowStore::Decode(const char* start) {
    Cell c;
    const auto tag = static_cast<std::uint8_t>(*start);
    if (tag == TagNull)
        return c;
    if (tag < TagDateTime) {
        c.kind = Cell::Integer;
        c.integer = readWhole(start + 1, tag - TagInt);
    } else if (tag < TagFloat) {
        c.kind = Cell::DateTime;
        c.integer = readWhole(start + 1, tag - TagDateTime);
    } else if (tag == TagFloat) {
        c.kind = Cell::Float;
        std::memcpy(&c.real, start + 1, sizeof(double));
    } else {
        c.kind = tag == TagText ? Cell::Text : Cell::Blob;
        c.data = readLength(start + 1, c.size);
    }
    return c;
}

void RowStore::CellStarts(int row, int columns, std::vector<const char*>& starts) const {
    starts.resize(static_cast<std::size_t>(columns));
    const char* p = rows_[static_cast<std::size_t>(row)];
    for (int i = 0; i < columns; ++i) {
        starts[static_cast<std::size_t>(i)] = p;
        if (i + 1 < columns)
            p = skip(p);
    }
}

Cell RowStore::At(int row, int column) const {
    const char* p = rows_[static_cast<std::size_t>(row)];
    for (int i = 0; i < column; ++i)
        p = skip(p);
    return Decode(p);
}

std::size_t RowStore::Bytes() const {
    return totalChunkBytes_ + rows_.capacity() * sizeof(const char*);
}

} // namespace db::detail
