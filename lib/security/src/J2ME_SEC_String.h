#ifndef J2ME_SEC_STRING_H
#define J2ME_SEC_STRING_H

#include <QByteArray>

// The security library's owned byte string. `data` holds `length` bytes and a
// terminating 0 (null when empty); `pos` is the read position of readLine.
//
// Strings travel as owning pointers passed by reference: a producer creates a
// new object, deletes the one the pointer held (unless it is the same) and
// stores the new one; the caller deletes the last one.
class J2ME_SEC_String {
public:
    unsigned char* data;
    int length;
    int pos;

    J2ME_SEC_String();
    J2ME_SEC_String(const J2ME_SEC_String& other);
    J2ME_SEC_String(const void* bytes, int len);
    virtual ~J2ME_SEC_String();
    J2ME_SEC_String& operator=(const J2ME_SEC_String&) = delete;

    // Allocates `length` + 1 bytes, the last one 0; -1 (and empty) without memory.
    int alloc();
    // Drops the bytes and allocates `n` uninitialised ones; nothing for n < 1.
    int resize(int n);
    int remove(int at, int n);
    int append(const void* bytes, int n);
    J2ME_SEC_String& append(const J2ME_SEC_String& other);
    J2ME_SEC_String& append(char c);
    int equals(const J2ME_SEC_String& other) const;
    int setPos(int p);
    bool atEnd() const;
    // The bytes from `pos` to the next line feed become `line`; always 0.
    int readLine(J2ME_SEC_String*& line);

protected:
    // Frees the bytes; the string is then empty.
    void clear();
};

// Replaces the object `out` holds by `value` (deleting the old one unless it
// is the same object).
void J2ME_SEC_StoreString(J2ME_SEC_String*& out, J2ME_SEC_String* value);

// A copy of the string's bytes; empty for a null or empty string.
QByteArray J2ME_SEC_StringBytes(const J2ME_SEC_String* s);

#endif
