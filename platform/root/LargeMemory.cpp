#include "LargeMemory.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <sys/mman.h>
#include <utility>

namespace VexuPlatform {

namespace {

// Below this a block comes from the heap: mapping it costs more than its faults.
constexpr size_t kMapped = 256 * 1024;
// A mapped block takes whole steps of this size, so that the texts of one
// store, a little longer or shorter from one write to the next, take blocks
// of one size.
constexpr size_t kStep = 64 * 1024;

size_t mappedSize(size_t bytes)
{
    return (bytes + kStep - 1) / kStep * kStep;
}

// Blocks given back, kept for the next block of their size: a fresh one
// costs the zeroing of every page it takes, and a read or write of a large
// store makes and drops several of one size.
struct KeptBlock {
    void* block = nullptr;
    size_t size = 0;
};
constexpr int kKeptBlocks = 4;
std::mutex g_keptMutex;
KeptBlock g_kept[kKeptBlocks];

void* takeKept(size_t size)
{
    std::lock_guard<std::mutex> lock(g_keptMutex);
    for (KeptBlock& kept : g_kept) {
        if (kept.block != nullptr && kept.size == size)
            return std::exchange(kept.block, nullptr);
    }
    return nullptr;
}

bool keep(void* block, size_t size)
{
    std::lock_guard<std::mutex> lock(g_keptMutex);
    for (KeptBlock& kept : g_kept) {
        if (kept.block == nullptr) {
            kept = KeptBlock{block, size};
            return true;
        }
    }
    return false;
}

}  // namespace

void* allocateLarge(size_t bytes, bool filled)
{
    if (bytes < kMapped)
        return ::operator new(bytes);
    const size_t size = mappedSize(bytes);
    if (void* kept = takeKept(size))
        return kept;
    // No huge pages: one is cleared whole, 2 MB for a store of a few hundred
    // KB, which costs more than the faults of the pages the store takes.
    const int populate = filled ? MAP_POPULATE : 0;
    void* mapped = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | populate, -1, 0);
    if (mapped == MAP_FAILED)
        throw std::bad_alloc();
    return mapped;
}

void freeLarge(void* block, size_t bytes)
{
    if (block == nullptr)
        return;
    if (bytes < kMapped)
        ::operator delete(block);
    else if (!keep(block, mappedSize(bytes)))
        ::munmap(block, mappedSize(bytes));
}

LargeText::LargeText(size_t capacity)
    : data_(capacity > 0 ? static_cast<char*>(allocateLarge(capacity, true)) : nullptr)
    , capacity_(capacity)
{
}

LargeText::~LargeText()
{
    freeLarge(data_, capacity_);
}

LargeText::LargeText(LargeText&& other) noexcept
    : data_(std::exchange(other.data_, nullptr))
    , size_(std::exchange(other.size_, 0))
    , capacity_(std::exchange(other.capacity_, 0))
{
}

LargeText& LargeText::operator=(LargeText&& other) noexcept
{
    if (this != &other) {
        freeLarge(data_, capacity_);
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
        capacity_ = std::exchange(other.capacity_, 0);
    }
    return *this;
}

void LargeText::reserveMore(size_t n)
{
    if (capacity_ - size_ >= n)
        return;
    LargeText bigger(std::max(size_ + n, capacity_ + capacity_ / 2 + 4096));
    if (size_ > 0)
        std::memcpy(bigger.data_, data_, size_);
    bigger.size_ = size_;
    *this = std::move(bigger);
}

}  // namespace VexuPlatform
