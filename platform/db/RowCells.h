#pragma once

// Internal: how one cell of a fetched row is laid out in a query's row store.
// The store writes cells (RowStore_p.h); the getters of a field read the
// usual kinds inline (db/Query.h), since a walk over a big result reads
// millions of them.

#include <QtGlobal>
#include <bit>
#include <cstdint>
#include <cstring>

namespace db::detail {

// A tag byte followed by its payload: whole numbers and date-times in the
// fewest of 1, 2, 4 or 8 bytes that hold them (tag = base + width code, the
// payload 1 << code bytes, little-endian), floats in 8 bytes, texts and blobs
// as a varint length and their bytes.
struct CellFormat {
    enum Tag : std::uint8_t {
        TagNull = 0,
        TagInt = 1,      // 1..4
        TagDateTime = 5, // 5..8
        TagFloat = 9,
        TagText = 10, // UTF-8
        TagBlob = 11,
        TagAscii = 12, // a text of ASCII characters only
    };

    static std::uint8_t TagOf(const char* cell) { return static_cast<std::uint8_t>(*cell); }
    static bool IsWhole(std::uint8_t tag) { return tag >= TagInt && tag < TagDateTime; }
    static bool IsDateTime(std::uint8_t tag) { return tag >= TagDateTime && tag < TagFloat; }
    static bool IsText(std::uint8_t tag) { return tag == TagAscii || tag == TagText; }

    // The payload of a whole number or date-time cell.
    static qint64 WholeOf(const char* cell) {
        static_assert(std::endian::native == std::endian::little);
        const char* p = cell + 1;
        switch ((static_cast<std::uint8_t>(*cell) - 1) & 3) {
        case 0:
            return static_cast<std::int8_t>(*p);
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
    static double FloatOf(const char* cell) {
        double v;
        std::memcpy(&v, cell + 1, sizeof(double));
        return v;
    }
    // The bytes of a text or blob cell.
    static const char* BytesOf(const char* cell, qsizetype& length) {
        return ReadLength(cell + 1, length);
    }
    static const char* ReadLength(const char* p, qsizetype& length) {
        auto b = static_cast<std::uint8_t>(*p++);
        if (!(b & 0x80)) [[likely]] { // nearly every text is shorter than 128 bytes
            length = b;
            return p;
        }
        return readLongLength(b, p, length);
    }

private:
    static const char* readLongLength(std::uint8_t first, const char* p, qsizetype& length) {
        std::uint64_t v = first & 0x7f;
        int shift = 7;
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
};

// Where the cells of a query's current row start: the row's first byte and
// each cell's offset from it. Null while they are still to be found (the
// query moved, fetched or closed); the fields read it on every call.
struct CurrentRow {
    const char* start = nullptr;
    const std::uint32_t* offsets = nullptr;
};

// Whether the n bytes at a and b are the same, for short texts: a few word
// compares instead of a call, reading no byte outside either range.
inline bool SameShortBytes(const char* a, const char* b, qsizetype n) {
    if (n >= 8) {
        std::uint64_t x, y, diff = 0;
        for (qsizetype i = 0; i + 8 < n; i += 8) {
            std::memcpy(&x, a + i, 8);
            std::memcpy(&y, b + i, 8);
            diff |= x ^ y;
        }
        std::memcpy(&x, a + n - 8, 8); // the last word, overlapping the one before
        std::memcpy(&y, b + n - 8, 8);
        return (diff | (x ^ y)) == 0;
    }
    if (n >= 4) {
        std::uint32_t x1, x2, y1, y2;
        std::memcpy(&x1, a, 4);
        std::memcpy(&x2, a + n - 4, 4);
        std::memcpy(&y1, b, 4);
        std::memcpy(&y2, b + n - 4, 4);
        return ((x1 ^ y1) | (x2 ^ y2)) == 0;
    }
    unsigned diff = 0;
    for (qsizetype i = 0; i < n; ++i)
        diff |= static_cast<unsigned char>(a[i]) ^ static_cast<unsigned char>(b[i]);
    return diff == 0;
}

} // namespace db::detail
