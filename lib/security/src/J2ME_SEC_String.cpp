/*
 * Holds a run of bytes with a 0 kept behind the last one, and changes it by swapping buffers. The
 * constructors and resize set `length` and let alloc make the buffer, while remove and append
 * build the new buffer beside the old one and then free the old. A failed allocation leaves either
 * the old bytes or an empty string, so `length` does not outlive its buffer. readLine walks the
 * bytes through `pos`, which setPos can move.
 */
#include "J2ME_SEC_String.h"

#include "platform/J2ME_VEXU_Results.h"

#include <cstring>
#include <new>

J2ME_SEC_String::J2ME_SEC_String()
    : data(nullptr), length(0), pos(0)
{
}

// The read position is not taken over: the copy starts at 0.
J2ME_SEC_String::J2ME_SEC_String(const J2ME_SEC_String& other)
    : J2ME_SEC_String(other.data, other.length)
{
}

J2ME_SEC_String::J2ME_SEC_String(const void* bytes, int len)
    : data(nullptr), length(0), pos(0)
{
    if (bytes == nullptr || len < 1)
        return;
    // alloc takes its size from `length`, so this comes first; on failure alloc sets it back to 0.
    length = len;
    if (alloc() == 0)
        std::memcpy(data, bytes, static_cast<size_t>(len));
}

J2ME_SEC_String::~J2ME_SEC_String()
{
    clear();
}

void J2ME_SEC_String::clear()
{
    // `pos` is left alone. On the emptied string any position from 0 up counts as the end, because
    // atEnd and readLine compare with >=.
    delete[] data;
    data = nullptr;
    length = 0;
}

int J2ME_SEC_String::alloc()
{
    delete[] data;
    data = nullptr;
    if (length < 0)
        length = 0;
    data = new (std::nothrow) unsigned char[static_cast<size_t>(length) + 1];
    if (data == nullptr) {
        length = 0;
        return J2ME_VEXU_ERR_FAILED;
    }
    data[length] = 0;
    return 0;
}

int J2ME_SEC_String::resize(int n)
{
    if (n < 1)
        return 0;
    clear();
    length = n;
    return alloc();
}

int J2ME_SEC_String::remove(int at, int n)
{
    // Written as a subtraction because at + n could overflow.
    if (at < 0 || at >= length || n < 0 || n > length - at)
        return J2ME_VEXU_ERR_FAILED;
    if (n == 0)
        return 0;
    const int remaining = length - n;
    if (remaining == 0) {
        clear();
        return 0;
    }
    unsigned char* bytes = new (std::nothrow) unsigned char[static_cast<size_t>(remaining) + 1];
    if (bytes == nullptr) {
        clear();
        return J2ME_VEXU_ERR_FAILED;
    }
    // Taking 2 bytes at 1 out of "abcdef" leaves 4: one byte is copied from the front, then 3 from
    // index 3, giving "adef".
    std::memcpy(bytes, data, static_cast<size_t>(at));
    std::memcpy(bytes + at, data + at + n, static_cast<size_t>(remaining - at));
    bytes[remaining] = 0;
    delete[] data;
    data = bytes;
    length = remaining;
    if (pos > length)
        pos = length;
    return 0;
}

int J2ME_SEC_String::append(const void* bytes, int n)
{
    if (bytes == nullptr || n < 1)
        return 0;
    // The bytes may lie inside this string, so they are copied first.
    unsigned char* copy = new (std::nothrow) unsigned char[static_cast<size_t>(n)];
    if (copy == nullptr)
        return J2ME_VEXU_ERR_FAILED;
    std::memcpy(copy, bytes, static_cast<size_t>(n));
    unsigned char* bigger = nullptr;
    // Keeps the new length plus its terminator within an int. A sum that is too large leaves
    // `bigger` null and so ends like a failed allocation.
    if (n <= 0x7fffffff - 1 - length)
        bigger = new (std::nothrow) unsigned char[static_cast<size_t>(length) + static_cast<size_t>(n) + 1];
    if (bigger == nullptr) {
        delete[] copy;
        clear();
        return J2ME_VEXU_ERR_FAILED;
    }
    if (length > 0)
        std::memcpy(bigger, data, static_cast<size_t>(length));
    std::memcpy(bigger + length, copy, static_cast<size_t>(n));
    delete[] copy;
    delete[] data;
    data = bigger;
    length += n;
    data[length] = 0;
    return 0;
}

J2ME_SEC_String& J2ME_SEC_String::append(const J2ME_SEC_String& other)
{
    append(other.data, other.length);
    return *this;
}

J2ME_SEC_String& J2ME_SEC_String::append(char c)
{
    append(&c, 1);
    return *this;
}

int J2ME_SEC_String::equals(const J2ME_SEC_String& other) const
{
    if (length != other.length)
        return 0;
    // Two empty strings may both have null data, which memcmp must not be given.
    if (length == 0)
        return 1;
    return std::memcmp(data, other.data, static_cast<size_t>(length)) == 0 ? 1 : 0;
}

int J2ME_SEC_String::setPos(int p)
{
    if (p < 0 || p > length)
        return J2ME_VEXU_ERR_FAILED;
    pos = p;
    return 0;
}

bool J2ME_SEC_String::atEnd() const
{
    return pos >= length;
}

// At the end `line` keeps its old object and the result is still 0, so a loop has to ask atEnd to
// stop. Without memory for the new object, `line` becomes null.
int J2ME_SEC_String::readLine(J2ME_SEC_String*& line)
{
    // At or past the end there is nothing to read: after a last line without
    // a line feed `pos` stands one past `length`.
    if (pos >= length)
        return 0;
    int end = pos;
    while (end < length && data[end] != '\n')
        ++end;
    J2ME_SEC_StoreString(line, new (std::nothrow) J2ME_SEC_String(data + pos, end - pos));
    // Steps over the line feed: "ab\ncd" gives "ab" and position 3, then "cd" and position 6, one
    // past the length of 5.
    pos = end + 1;
    return 0;
}

void J2ME_SEC_StoreString(J2ME_SEC_String*& out, J2ME_SEC_String* value)
{
    if (out != value)
        delete out;
    out = value;
}

QByteArray J2ME_SEC_StringBytes(const J2ME_SEC_String* s)
{
    if (s == nullptr || s->data == nullptr || s->length <= 0)
        return QByteArray();
    return QByteArray(reinterpret_cast<const char*>(s->data), s->length);
}
