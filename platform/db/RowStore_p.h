#pragma once

// Internal: the compact store that holds the fetched rows of a query.

#include "db/Driver.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

namespace db::detail {

// One decoded cell: a view into the store, valid while the store lives.
struct Cell {
    enum Kind : std::uint8_t { Null, Integer, Float, DateTime, Text, Blob };
    Kind kind = Null;
    qint64 integer = 0;         // Integer; DateTime as wall-clock seconds
    double real = 0;            // Float
    const char* data = nullptr; // Text (UTF-8) and Blob
    qsizetype size = 0;
};

// Rows as one byte string each, in chunks that never move: a tag byte per cell
// followed by its payload (whole numbers and date-times in the fewest bytes
// that hold them, floats in 8 bytes, texts and blobs as a length and their
// bytes). Rows are addressed through a table of pointers, so any row is
// reached at once and a cell by skipping the cells before it.
class RowStore final : public RowSink {
public:
    RowStore() = default;
    RowStore(const RowStore&) = delete;
    RowStore& operator=(const RowStore&) = delete;

    int Count() const { return static_cast<int>(rows_.size()); }
    void Clear();

    // A row is written between BeginRow and CommitRow; AbortRow drops it.
    void BeginRow() { staging_.clear(); }
    void CommitRow();
    void AbortRow() { staging_.clear(); }

    // Start of each cell of a row, for columns 0 .. columns - 1.
    void CellStarts(int row, int columns, std::vector<const char*>& starts) const;
    static Cell Decode(const char* start);
    Cell At(int row, int column) const;

    // Bytes held (chunks and row table), for measurements.
    std::size_t Bytes() const;

    void AddNull() override;
    void AddInteger(qint64 value) override;
    void AddFloat(double value) override;
    void AddText(const char* utf8, qsizetype bytes) override;
    void AddDateTime(qint64 wallClockSeconds) override;
    void AddBlob(const void* data, qsizetype bytes) override;

private:
    void addWhole(std::uint8_t baseTag, qint64 value);
    void addBytes(std::uint8_t tag, const void* data, qsizetype bytes);
    static const char* skip(const char* cell);

    std::vector<char> staging_;
    std::vector<std::unique_ptr<char[]>> chunks_;
    std::size_t chunkBytes_ = 0; // size of the last chunk
    std::size_t chunkUsed_ = 0;  // bytes used in the last chunk
    std::size_t totalChunkBytes_ = 0;
    std::vector<const char*> rows_;
};

} // namespace db::detail
