#ifndef VEXU_PLATFORM_LARGE_MEMORY_H
#define VEXU_PLATFORM_LARGE_MEMORY_H

// Memory for a large state file's text and table. Every fresh page costs a
// fault at its first use, and a store of a thousand entries takes hundreds
// of them in each process that reads or writes it; a block of many pages is
// mapped on its own, and one that is about to be filled takes its pages in
// one step instead of a fault each. A small block comes from the heap.

#include <QByteArray>

#include <cstddef>
#include <new>

namespace VexuPlatform {

// `filled`: the caller writes every byte soon; throws std::bad_alloc.
void* allocateLarge(size_t bytes, bool filled = false);
void freeLarge(void* block, size_t bytes);

template <class T>
struct LargeAllocator {
    using value_type = T;
    LargeAllocator() = default;
    template <class U>
    LargeAllocator(const LargeAllocator<U>&)
    {
    }
    T* allocate(size_t n) { return static_cast<T*>(allocateLarge(n * sizeof(T))); }
    void deallocate(T* p, size_t n) { freeLarge(p, n * sizeof(T)); }
    template <class U>
    bool operator==(const LargeAllocator<U>&) const
    {
        return true;
    }
    template <class U>
    bool operator!=(const LargeAllocator<U>&) const
    {
        return false;
    }
};

// A text in such memory, filled by reading into it.
class LargeText {
public:
    LargeText() = default;
    explicit LargeText(size_t capacity);
    ~LargeText();
    LargeText(LargeText&& other) noexcept;
    LargeText& operator=(LargeText&& other) noexcept;
    LargeText(const LargeText&) = delete;
    LargeText& operator=(const LargeText&) = delete;

    char* data() { return data_; }
    const char* data() const { return data_; }
    size_t size() const { return size_; }
    size_t capacity() const { return capacity_; }
    bool isEmpty() const { return size_ == 0; }
    // Makes room for `n` more bytes; the caller writes them at data() + size()
    // and then calls grow(written).
    void reserveMore(size_t n);
    void grow(size_t n) { size_ += n; }
    // The bytes without a copy: valid while this text lives unchanged.
    QByteArray view() const { return QByteArray::fromRawData(data_ != nullptr ? data_ : "", qsizetype(size_)); }

private:
    char* data_ = nullptr;
    size_t size_ = 0;
    size_t capacity_ = 0;
};

}  // namespace VexuPlatform

#endif
