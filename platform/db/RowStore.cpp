#include "RowStore_p.h"

#include <algorithm>
#include <cstdlib>
#include <new>
#include <sys/mman.h>

namespace db::detail {

namespace {

constexpr std::size_t kFirstChunk = 4 * 1024;
constexpr std::size_t kHeapChunks = 256 * 1024;
constexpr std::size_t kLargestChunk = 8 * 1024 * 1024;
constexpr std::size_t kHugePage = 2 * 1024 * 1024;

inline std::size_t hugeRounded(std::size_t bytes) {
    return (bytes + kHugePage - 1) / kHugePage * kHugePage;
}

} // namespace

void* allocateBlock(std::size_t bytes) {
    if (bytes < kHugePage) {
        void* p = std::malloc(bytes ? bytes : 1);
        if (!p)
            throw std::bad_alloc();
        return p;
    }
    const std::size_t size = hugeRounded(bytes);
    // Map one huge page more than needed and keep the aligned part.
    void* raw =
        mmap(nullptr, size + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED)
        throw std::bad_alloc();
    const auto start = reinterpret_cast<std::uintptr_t>(raw);
    const std::uintptr_t aligned = (start + kHugePage - 1) / kHugePage * kHugePage;
    if (aligned > start)
        munmap(raw, aligned - start);
    const std::uintptr_t tail = start + size + kHugePage - (aligned + size);
    if (tail)
        munmap(reinterpret_cast<void*>(aligned + size), tail);
    void* block = reinterpret_cast<void*>(aligned);
#ifdef MADV_HUGEPAGE
    madvise(block, size, MADV_HUGEPAGE);
#endif
    return block;
}

void freeBlock(void* block, std::size_t bytes) noexcept {
    if (!block)
        return;
    if (bytes < kHugePage)
        std::free(block);
    else
        munmap(block, hugeRounded(bytes));
}

void RowIndex::addBlock() {
    const std::size_t entries = blocks_.empty() ? kFirst : kBlock;
    blocks_.reserve(blocks_.size() + 1);
    auto* block = static_cast<const char**>(allocateBlock(entries * sizeof(const char*)));
    blocks_.push_back(block);
    next_ = block;
    end_ = block + entries;
}

void RowIndex::clear() noexcept {
    for (std::size_t i = 0; i < blocks_.size(); ++i)
        freeBlock(blocks_[i], (i == 0 ? kFirst : kBlock) * sizeof(const char*));
    blocks_.clear();
    blocks_.shrink_to_fit();
    next_ = end_ = nullptr;
    count_ = 0;
}

std::size_t RowIndex::bytes() const {
    return blocks_.empty() ? 0 : (kFirst + (blocks_.size() - 1) * kBlock) * sizeof(const char*);
}

void RowStore::freeChunks() noexcept {
    for (std::size_t i = released_; i < chunks_.size(); ++i)
        freeBlock(chunks_[i].data, chunks_[i].size);
    chunks_.clear();
    released_ = 0;
}

void RowStore::ReleaseBefore(int row) {
    // Chunk i holds the rows from its first row up to the next chunk's first;
    // the last chunk, being written, always stays.
    const auto before = static_cast<std::size_t>(std::max(row, 0));
    while (released_ + 1 < chunks_.size() && chunks_[released_ + 1].firstRow <= before) {
        Chunk& c = chunks_[released_];
        freeBlock(c.data, c.size);
        totalChunkBytes_ -= c.size;
        c.data = nullptr;
        ++released_;
    }
}

void RowStore::Clear() {
    freeChunks();
    rows_.clear();
    chunkBytes_ = totalChunkBytes_ = 0;
    pos_ = end_ = rowStart_ = nullptr;
    startsRow_ = -1;
}

void RowStore::grow(std::size_t n) {
    const auto partial = static_cast<std::size_t>(pos_ - rowStart_);
    // Chunks grow from small (a one-row lookup costs little) to a fixed size,
    // so a big result never copies what it already holds; from 256 KiB on
    // straight to huge-page blocks.
    std::size_t size = kFirstChunk;
    if (!chunks_.empty())
        size = chunkBytes_ < kHeapChunks
                   ? chunkBytes_ * 4
                   : std::max(kHugePage, std::min(chunkBytes_ * 2, kLargestChunk));
    if (size < partial + n)
        size = partial + n;
    chunks_.reserve(chunks_.size() + 1);
    auto* chunk = static_cast<char*>(allocateBlock(size));
    chunks_.push_back({chunk, size, rows_.size()});
    if (partial)
        std::memcpy(chunk, rowStart_, partial);
    rowStart_ = chunk;
    pos_ = rowStart_ + partial;
    end_ = rowStart_ + size;
    chunkBytes_ = size;
    totalChunkBytes_ += size;
}

const char* RowStore::Decode(const char* start, Cell& c) {
    // Only the members of the cell's kind are set; the others are never read.
    const auto tag = static_cast<std::uint8_t>(*start);
    if (tag == TagNull) {
        c.kind = Cell::Null;
        return start + 1;
    }
    if (tag < TagFloat) {
        const int code = (tag - 1) & 3;
        c.kind = tag < TagDateTime ? Cell::Integer : Cell::DateTime;
        c.integer = WholeOf(start);
        return start + 1 + (std::size_t(1) << code);
    }
    if (tag == TagFloat) {
        c.kind = Cell::Float;
        std::memcpy(&c.real, start + 1, sizeof(double));
        return start + 1 + sizeof(double);
    }
    c.kind = tag == TagBlob ? Cell::Blob : Cell::Text;
    c.ascii = tag == TagAscii;
    c.data = ReadLength(start + 1, c.size);
    return c.data + c.size;
}

void RowStore::DecodeRow(int row, int columns, std::vector<Cell>& cells) const {
    cells.resize(static_cast<std::size_t>(columns));
    const char* p = rows_[static_cast<std::size_t>(row)];
    for (Cell& c : cells)
        p = Decode(p, c);
}

Cell RowStore::At(int row, int column) const {
    const char* p = rows_[static_cast<std::size_t>(row)];
    for (int i = 0; i < column; ++i)
        p = Skip(p);
    Cell c;
    Decode(p, c);
    return c;
}

std::size_t RowStore::Bytes() const {
    return totalChunkBytes_ + rows_.bytes();
}

} // namespace db::detail
