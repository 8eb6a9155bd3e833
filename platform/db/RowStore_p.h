#pragma once

// Internal: the compact store that holds the fetched rows of a query.

#include "RowCells.h"
#include "db/Driver.h"

#include <QString>
#include <algorithm>
#include <bit>
#include <cstddef>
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

// Writing a cell as RowCells.h lays it out: the one encoder both writers of
// the store use (the Writer of the SQLite driver's fetch loop, the RowSink
// calls of the ODBC driver).
struct CellEncoder : CellFormat {
    // The widest cell of fixed size (a whole number or date-time in 8 bytes,
    // a float) takes kWidest bytes.
    static constexpr std::size_t kWidest = 9;

    // Writes a whole number or date-time cell at `at`, which has room for
    // kWidest bytes (all of them may be written: the narrow forms are the low
    // bytes of the wide one); returns the cell's size.
    static std::size_t EncodeWhole(char* at, std::uint8_t baseTag, qint64 value) {
        // Width code 0..3 for 1, 2, 4 or 8 bytes: from the significant bits
        // of the value (of its complement when negative), plus one for the
        // sign.
        const auto v = static_cast<std::int64_t>(value);
        const auto magnitude = static_cast<std::uint64_t>(v ^ (v >> 63));
        const int code = kWidthCode[std::bit_width(magnitude)];
        at[0] = static_cast<char>(baseTag + code);
        std::memcpy(at + 1, &v, 8);
        return 1 + (std::size_t(1) << code);
    }
    static void EncodeFloat(char* at, double value) {
        at[0] = static_cast<char>(TagFloat);
        std::memcpy(at + 1, &value, sizeof(double));
    }
    // The size of a text or blob cell of n bytes.
    static std::size_t BytesCellSize(std::size_t n) { return 1 + LengthBytes(n) + n; }
    // Writes a text or blob cell at `at`, which has room for BytesCellSize(n).
    static void EncodeBytes(char* at, std::uint8_t tag, const char* data, std::size_t n) {
        at[0] = static_cast<char>(tag);
        copyBytes(WriteLength(at + 1, n), data, n);
    }
    // The tag of a text: texts of ASCII characters only are marked as such,
    // they become QStrings by widening, without UTF-8 decoding.
    static std::uint8_t TextTag(const char* utf8, qsizetype bytes) {
        return IsAscii(utf8, bytes) ? TagAscii : TagText;
    }
    static bool IsAscii(const char* p, qsizetype bytes) {
        // Words of 8 bytes, the last one read again from the end (overlapping
        // the one before it); short texts in two overlapping halves.
        constexpr std::uint64_t kHigh = 0x8080808080808080ULL;
        if (bytes >= 8) {
            std::uint64_t bits = 0, word;
            for (qsizetype i = 0; i + 8 < bytes; i += 8) {
                std::memcpy(&word, p + i, 8);
                bits |= word;
            }
            std::memcpy(&word, p + bytes - 8, 8);
            return ((bits | word) & kHigh) == 0;
        }
        if (bytes >= 4) {
            std::uint32_t a, b;
            std::memcpy(&a, p, 4);
            std::memcpy(&b, p + bytes - 4, 4);
            return ((a | b) & 0x80808080U) == 0;
        }
        std::uint8_t bits = 0;
        for (qsizetype i = 0; i < bytes; ++i)
            bits |= static_cast<std::uint8_t>(p[i]);
        return (bits & 0x80) == 0;
    }
    static std::size_t LengthBytes(std::size_t n) {
        std::size_t bytes = 1;
        while (n >= 0x80) {
            n >>= 7;
            ++bytes;
        }
        return bytes;
    }
    static char* WriteLength(char* at, std::size_t n) {
        while (n >= 0x80) {
            *at++ = static_cast<char>((n & 0x7f) | 0x80);
            n >>= 7;
        }
        *at++ = static_cast<char>(n);
        return at;
    }

private:
    // Width code by the significant bits of a value's magnitude: 1 byte
    // holds 7 of them beside the sign, 2 bytes 15, 4 bytes 31.
    static constexpr std::uint8_t kWidthCode[65] = {
        0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2,
        2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3,
        3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3};

    // Most texts are a few words long: copied inline, in words that may
    // overlap, reading and writing no byte outside either range.
    static void copyBytes(char* to, const char* from, std::size_t n) {
        if (n > 16)
            std::memcpy(to, from, n);
        else if (n >= 8)
            copyEnds<std::uint64_t>(to, from, n);
        else if (n >= 4)
            copyEnds<std::uint32_t>(to, from, n);
        else
            for (std::size_t i = 0; i < n; ++i)
                to[i] = from[i];
    }
    // The first and the last word of n bytes, sizeof(Word) <= n <= 2 words.
    template <class Word>
    static void copyEnds(char* to, const char* from, std::size_t n) {
        Word first, last;
        std::memcpy(&first, from, sizeof(Word));
        std::memcpy(&last, from + n - sizeof(Word), sizeof(Word));
        std::memcpy(to, &first, sizeof(Word));
        std::memcpy(to + n - sizeof(Word), &last, sizeof(Word));
    }
};

// Rows as one byte string each, in chunks that never move: their cells one
// after another, as RowCells.h lays them out. Rows are addressed through a table of pointers, so
// any row is reached at once and a cell by skipping the cells before it.
//
// The writing side is inline: the driver's fetch loop calls it for every cell.
class RowStore final : public RowSink, public CellEncoder {
public:
    RowStore() = default;
    ~RowStore() override { freeChunks(); }
    RowStore(const RowStore&) = delete;
    RowStore& operator=(const RowStore&) = delete;

    int Count() const { return static_cast<int>(rows_.size()); }
    void Clear();

    // The number of cells a row has. While rows are written, the store notes
    // where each cell of the row starts, so the last row fetched (the current
    // one of a forward walk) is read without skipping through its cells.
    void SetColumns(int columns) {
        starts_.assign(static_cast<std::size_t>(std::max(columns, 0)), 0);
        startsRow_ = -1;
    }

    // A row is written between BeginRow and CommitRow; AbortRow drops it.
    void BeginRow() {
        rowStart_ = pos_;
        cell_ = 0;
        startsRow_ = -1;
    }
    void CommitRow() {
        rows_.push_back(rowStart_);
        if (cell_ == starts_.size())
            startsRow_ = static_cast<int>(rows_.size()) - 1;
    }
    void AbortRow() { pos_ = rowStart_; }

    // All cells of a row, columns 0 .. columns - 1.
    void DecodeRow(int row, int columns, std::vector<Cell>& cells) const;
    // The start of a row, and where each of its cells starts from there:
    // noted while the last row was written, else found by skipping through
    // the cells into `own`. The offsets of the last row are good until the
    // next row is begun.
    const char* RowStart(int row) const { return rows_[static_cast<std::size_t>(row)]; }
    // The starts of this row's cells when they were noted while it was
    // written (the last row fetched), else nullptr.
    const std::uint32_t* NotedStarts(int row) const {
        return row == startsRow_ ? starts_.data() : nullptr;
    }
    const std::uint32_t* CellOffsets(int row, int columns, std::vector<std::uint32_t>& own) const {
        if (const std::uint32_t* noted = NotedStarts(row);
            noted && starts_.size() == static_cast<std::size_t>(columns))
            return noted;
        own.resize(static_cast<std::size_t>(columns));
        const char* start = RowStart(row);
        const char* p = start;
        for (std::uint32_t& offset : own) {
            offset = static_cast<std::uint32_t>(p - start);
            p = Skip(p);
        }
        return own.data();
    }
    // One cell at its start; the start of the next cell is returned.
    static const char* Decode(const char* start, Cell& cell);
    // The start of the cell after this one.
    static const char* Skip(const char* cell) {
        const auto tag = static_cast<std::uint8_t>(*cell);
        if (tag < TagFloat)
            return tag == TagNull ? cell + 1 : cell + 1 + (std::size_t(1) << ((tag - 1) & 3));
        if (tag == TagFloat)
            return cell + 1 + sizeof(double);
        qsizetype length = 0;
        const char* p = ReadLength(cell + 1, length);
        return p + length;
    }

    Cell At(int row, int column) const;

    // Bytes held (chunks and row table), for measurements.
    std::size_t Bytes() const;

    // Lets go of the chunks that hold only rows before `row` (a walk that
    // never goes back). Those rows must not be read any more.
    void ReleaseBefore(int row);

    void AddNull() override { *reserve(1) = static_cast<char>(TagNull); }
    void AddInteger(qint64 value) override { addWhole(TagInt, value); }
    void AddFloat(double value) override { EncodeFloat(reserve(1 + sizeof(double)), value); }
    void AddText(const char* utf8, qsizetype bytes) override {
        addBytes(TextTag(utf8, bytes), utf8, bytes);
    }
    void AddDateTime(qint64 wallClockSeconds) override { addWhole(TagDateTime, wallClockSeconds); }
    void AddBlob(const void* data, qsizetype bytes) override { addBytes(TagBlob, data, bytes); }

    // Writes the `cells` cells of one row, between BeginRow and CommitRow,
    // keeping the write position in locals of the caller's loop (the store's
    // members would be reloaded after every byte written, as a byte store may
    // alias anything). The driver's fetch loop writes through it; the store is
    // brought up to date when the writer goes, also when a cell fails.
    //
    // Room for every cell at its widest fixed size (9 bytes) is made once, up
    // front: numbers, dates and NULLs are written without a check, and a text
    // or blob makes room for itself and for the fixed cells still to come.
    class Writer {
    public:
        Writer(RowStore& store, std::size_t cells)
            : store_(store), pos_(store.pos_), end_(store.end_), rowStart_(store.rowStart_) {
            // A row wider than the columns set (never, from the drivers) is
            // still written whole; its cells are then found by skipping, as
            // the noted starts no longer match the columns.
            if (store.starts_.size() < store.cell_ + cells)
                store.starts_.resize(store.cell_ + cells);
            nextStart_ = store.starts_.data() + store.cell_;
            makeRoom(kWidest * cells);
        }
        ~Writer() {
            store_.pos_ = pos_;
            store_.cell_ = static_cast<std::size_t>(nextStart_ - store_.starts_.data());
        }
        Writer(const Writer&) = delete;
        Writer& operator=(const Writer&) = delete;

        void AddNull() { *fixed(1) = static_cast<char>(TagNull); }
        void AddInteger(qint64 value) { addWhole(TagInt, value); }
        void AddDateTime(qint64 wallClockSeconds) { addWhole(TagDateTime, wallClockSeconds); }
        void AddFloat(double value) { EncodeFloat(fixed(1 + sizeof(double)), value); }
        void AddText(const char* utf8, qsizetype bytes) {
            addBytes(TextTag(utf8, bytes), utf8, bytes);
        }
        void AddBlob(const void* data, qsizetype bytes) { addBytes(TagBlob, data, bytes); }

    private:
        void makeRoom(std::size_t n) {
            if (static_cast<std::size_t>(end_ - pos_) < n) {
                store_.pos_ = pos_;
                store_.grow(n);
                pos_ = store_.pos_;
                end_ = store_.end_;
                rowStart_ = store_.rowStart_;
            }
        }
        // The place of the next cell, n <= kWidest bytes long: its room was
        // made with the row's or after the last text's.
        char* fixed(std::size_t n) {
            char* at = pos_;
            pos_ += n;
            *nextStart_++ = static_cast<std::uint32_t>(at - rowStart_);
            return at;
        }
        void addWhole(std::uint8_t baseTag, qint64 value) {
            char* at = fixed(kWidest);
            pos_ -= kWidest - EncodeWhole(at, baseTag, value);
        }
        void addBytes(std::uint8_t tag, const void* data, qsizetype bytes) {
            const auto n = static_cast<std::size_t>(bytes < 0 ? 0 : bytes);
            const std::size_t size = BytesCellSize(n);
            // Room for this cell and, again, for the fixed cells after it
            // (the starts still to note count them).
            const std::size_t after = static_cast<std::size_t>(
                store_.starts_.data() + store_.starts_.size() - nextStart_ - 1);
            makeRoom(size + kWidest * after);
            char* at = pos_;
            pos_ += size;
            *nextStart_++ = static_cast<std::uint32_t>(at - rowStart_);
            EncodeBytes(at, tag, static_cast<const char*>(data), n);
        }

        RowStore& store_;
        char* pos_;
        char* end_;
        char* rowStart_;
        std::uint32_t* nextStart_; // where the next cell's start is noted
    };

private:
    // Room for n more bytes of the current row. A row never spans two chunks:
    // when the chunk is full, the part of the row written so far moves on.
    // Each cell reserves its room once: the place of the cell is noted here.
    char* reserve(std::size_t n) {
        if (static_cast<std::size_t>(end_ - pos_) < n)
            grow(n);
        char* at = pos_;
        pos_ += n;
        if (cell_ < starts_.size())
            starts_[cell_] = static_cast<std::uint32_t>(at - rowStart_);
        ++cell_;
        return at;
    }
    void grow(std::size_t n);

    // A cell of fixed size reserves the widest room and gives back what it
    // does not use.
    void addWhole(std::uint8_t baseTag, qint64 value) {
        char* at = reserve(kWidest);
        pos_ -= kWidest - EncodeWhole(at, baseTag, value);
    }
    void addBytes(std::uint8_t tag, const void* data, qsizetype bytes) {
        const auto n = static_cast<std::size_t>(bytes < 0 ? 0 : bytes);
        EncodeBytes(reserve(BytesCellSize(n)), tag, static_cast<const char*>(data), n);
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
    std::size_t cell_ = 0;     // cells of that row written so far
    // Where the cells of row startsRow_ (the last one written whole) start,
    // from the row's start; -1 when no row has them.
    std::vector<std::uint32_t> starts_;
    int startsRow_ = -1;
    RowIndex rows_;
};

} // namespace db::detail
