#include "LargeMemory.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <sys/mman.h>
#include <utility>

namespace VexuPlatform {

namespace {

// Below this a block comes from the heap: mapping it costs more than its faults.
constexpr size_t kMapped = 256 * 1024;
// The size of a huge page on the machines this runs on; a mapped block is
// aligned to it and takes whole ones.
constexpr size_t kHuge = 2 * 1024 * 1024;

size_t mappedSize(size_t bytes)
{
    return (bytes + kHuge - 1) / kHuge * kHuge;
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

void* allocateLarge(size_t bytes)
{
    if (bytes < kMapped)
        return ::operator new(bytes);
    const size_t size = mappedSize(bytes);
    if (void* kept = takeKept(size))
        return kept;
    // Mapped with a huge page's worth to spare, then cut to an aligned block.
    void* mapped = ::mmap(nullptr, size + kHuge, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        throw std::bad_alloc();
    const auto start = reinterpret_cast<std::uintptr_t>(mapped);
    const std::uintptr_t aligned = (start + kHuge - 1) & ~std::uintptr_t(kHuge - 1);
    if (aligned > start)
        ::munmap(mapped, aligned - start);
    const std::uintptr_t end = start + size + kHuge;
    if (end > aligned + size)
        ::munmap(reinterpret_cast<void*>(aligned + size), end - (aligned + size));
#ifdef MADV_HUGEPAGE
    ::madvise(reinterpret_cast<void*>(aligned), size, MADV_HUGEPAGE);  // a hint: without it, pages as usual
#endif
    return reinterpret_cast<void*>(aligned);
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
    : data_(capacity > 0 ? static_cast<char*>(allocateLarge(capacity)) : nullptr)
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

void LargeText::append(const char* bytes, size_t n)
{
    if (n == 0)
        return;
    reserveMore(n);
    std::memcpy(data_ + size_, bytes, n);
    size_ += n;
}

}  // namespace VexuPlatform
