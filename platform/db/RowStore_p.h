#pragma once

// Internal: the compact store that holds the fetched rows of a query.

#include "db/Driver.h"

#include <QString>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace db::detail {

// Memory for big stores. Blocks of 2 MiB and more are mapped 2 MiB-aligned and
// offered to the kernel for huge pages: a million-row result then costs tens
// of page faults instead of tens of thousands (each fault is dear, on virtual
// machines above all). Smaller blocks come from the heap.
void* allocateBlock(std::size_t bytes);
void freeBlock(void* block, std::size_t bytes) noexcept;

// The table of row starts: a first small block, then blocks of 2 MiB that
// never move (growing a vector would copy and map the table twice over).
class RowIndex {
public:
    RowIndex() = default;
    ~RowIndex() { clear(); }
    RowIndex(const RowIndex&) = delete;
    RowIndex& operator=(const RowIndex&) = delete;

    std::size_t size() const { return count_; }
    void push_back(const char* row) {
        if (next_ == end_)
            addBlock();
        *next_++ = row;
        ++count_;
    }
    const char* operator[](std::size_t row) const {
        if (row < kFirst)
            return blocks_[0][row];
        const std::size_t rest = row - kFirst;
        return blocks_[1 + rest / kBlock][rest % kBlock];
    }
    void clear() noexcept;
    std::size_t bytes() const;

private:
    static constexpr std::size_t kFirst = 4096;   // 32 KiB
    static constexpr std::size_t kBlock = 262144; // 2 MiB
    void addBlock();

    std::vector<const char**> blocks_;
    const char** next_ = nullptr;
    const char** end_ = nullptr;
    std::size_t count_ = 0;
};

// One decoded cell: a view into the store, valid while the store lives.
struct Cell {
    enum Kind : std::uint8_t { Null, Integer, Float, DateTime, Text, Blob };
    Kind kind = Null;
    qint64 integer = 0;         // Integer; DateTime as wall-clock seconds
    double real = 0;            // Float
    bool ascii = false;         // Text of ASCII characters only
    const char* data = nullptr; // Text (UTF-8) and Blob
    qsizetype size = 0;
};

// Rows as one byte string each, in chunks that never move: a tag byte per cell
// followed by its payload (whole numbers and date-times in the fewest of 1, 2,
// 4 or 8 bytes that hold them, floats in 8 bytes, texts and blobs as a varint
// length and their bytes). Rows are addressed through a table of pointers, so
// any row is reached at once and a cell by skipping the cells before it.
//
// The writing side is inline: the driver's fetch loop calls it for every cell.
class RowStore final : public RowSink {
public:
    RowStore() = default;
    ~RowStore() override { freeChunks(); }
    RowStore(const RowStore&) = delete;
    RowStore& operator=(const RowStore&) = delete;

    int Count() const { return static_cast<int>(rows_.size()); }
    void Clear();

    // A row is written between BeginRow and CommitRow; AbortRow drops it.
    void BeginRow() { rowStart_ = pos_; }
    void CommitRow() { rows_.push_back(rowStart_); }
    void AbortRow() { pos_ = rowStart_; }

    // All cells of a row, columns 0 .. columns - 1.
    void DecodeRow(int row, int columns, std::vector<Cell>& cells) const;
    // One cell at its start; the start of the next cell is returned.
    static const char* Decode(const char* start, Cell& cell);
    // The start of the cell after this one.
    static const char* Skip(const char* cell);
    Cell At(int row, int column) const;

    // Bytes held (chunks and row table), for measurements.
    std::size_t Bytes() const;

    // Lets go of the chunks that hold only rows before `row` (a walk that
    // never goes back). Those rows must not be read any more.
    void ReleaseBefore(int row);

    void AddNull() override { *reserve(1) = static_cast<char>(TagNull); }
    void AddInteger(qint64 value) override { addWhole(TagInt, value); }
    void AddFloat(double value) override {
        char* at = reserve(1 + sizeof(double));
        at[0] = static_cast<char>(TagFloat);
        std::memcpy(at + 1, &value, sizeof(double));
    }
    // Texts of ASCII characters only are marked as such: they become QStrings
    // by widening, without UTF-8 decoding.
    void AddText(const char* utf8, qsizetype bytes) override {
        addBytes(isAscii(utf8, bytes) ? TagAscii : TagText, utf8, bytes);
    }
    void AddDateTime(qint64 wallClockSeconds) override { addWhole(TagDateTime, wallClockSeconds); }
    void AddBlob(const void* data, qsizetype bytes) override { addBytes(TagBlob, data, bytes); }

    // Cell tags. Whole numbers and date-times: tag = base + width code, the
    // payload 1 << code bytes.
    enum Tag : std::uint8_t {
        TagNull = 0,
        TagInt = 1,      // 1..4
        TagDateTime = 5, // 5..8
        TagFloat = 9,
        TagText = 10,
        TagBlob = 11,
        TagAscii = 12,
    };

private:
    // Room for n more bytes of the current row. A row never spans two chunks:
    // when the chunk is full, the part of the row written so far moves on.
    char* reserve(std::size_t n) {
        if (static_cast<std::size_t>(end_ - pos_) < n)
            grow(n);
        char* at = pos_;
        pos_ += n;
        return at;
    }
    void grow(std::size_t n);

    void addWhole(std::uint8_t baseTag, qint64 value) {
        if (value >= INT8_MIN && value <= INT8_MAX) {
            char* at = reserve(2);
            at[0] = static_cast<char>(baseTag);
            at[1] = static_cast<char>(static_cast<std::int8_t>(value));
        } else if (value >= INT16_MIN && value <= INT16_MAX) {
            const auto v = static_cast<std::int16_t>(value);
            char* at = reserve(3);
            at[0] = static_cast<char>(baseTag + 1);
            std::memcpy(at + 1, &v, 2);
        } else if (value >= INT32_MIN && value <= INT32_MAX) {
            const auto v = static_cast<std::int32_t>(value);
            char* at = reserve(5);
            at[0] = static_cast<char>(baseTag + 2);
            std::memcpy(at + 1, &v, 4);
        } else {
            const auto v = static_cast<std::int64_t>(value);
            char* at = reserve(9);
            at[0] = static_cast<char>(baseTag + 3);
            std::memcpy(at + 1, &v, 8);
        }
    }

    void addBytes(std::uint8_t tag, const void* data, qsizetype bytes) {
        const auto n = static_cast<std::size_t>(bytes < 0 ? 0 : bytes);
        char length[10];
        std::size_t lengthBytes = 0;
        std::size_t v = n;
        do {
            auto b = static_cast<std::uint8_t>(v & 0x7f);
            v >>= 7;
            if (v)
                b |= 0x80;
            length[lengthBytes++] = static_cast<char>(b);
        } while (v);
        char* at = reserve(1 + lengthBytes + n);
        at[0] = static_cast<char>(tag);
        std::memcpy(at + 1, length, lengthBytes);
        if (n)
            std::memcpy(at + 1 + lengthBytes, data, n);
    }

    static bool isAscii(const char* p, qsizetype bytes) {
        std::uint64_t bits = 0;
        qsizetype i = 0;
        for (; i + 8 <= bytes; i += 8) {
            std::uint64_t word;
            std::memcpy(&word, p + i, 8);
            bits |= word;
        }
        for (; i < bytes; ++i)
            bits |= static_cast<std::uint8_t>(p[i]);
        return (bits & 0x8080808080808080ULL) == 0;
    }

    struct Chunk {
        char* data;
        std::size_t size;
        std::size_t firstRow; // the first row that starts in it
    };
    void freeChunks() noexcept;

    std::vector<Chunk> chunks_;
    std::size_t released_ = 0;   // chunks let go of, from the first
    std::size_t chunkBytes_ = 0; // size of the last chunk
    std::size_t totalChunkBytes_ = 0;
    char* pos_ = nullptr;      // next free byte of the last chunk
    char* end_ = nullptr;      // end of the last chunk
    char* rowStart_ = nullptr; // the row being written
    RowIndex rows_;
};

} // namespace db::detail
