#ifndef CFFC_STATE_H
#define CFFC_STATE_H

#include <csetjmp>
#include <cstdint>

// Internals of the class-file checker, shared by its source files.
//
// Every failure leaves the check at once through longjmp back to
// CFFC_verifyClass. Nothing between the two may own a resource or have a
// destructor: what the check allocates hangs off the state and is freed by
// CFFC_verifyClass on every exit.

typedef unsigned char u8;
typedef std::uint16_t u2;
typedef std::uint32_t u4;

enum {
    CFFC_CONSTANT_Utf8 = 1,
    CFFC_CONSTANT_Integer = 3,
    CFFC_CONSTANT_Float = 4,
    CFFC_CONSTANT_Long = 5,
    CFFC_CONSTANT_Double = 6,
    CFFC_CONSTANT_Class = 7,
    CFFC_CONSTANT_String = 8,
    CFFC_CONSTANT_Fieldref = 9,
    CFFC_CONSTANT_Methodref = 10,
    CFFC_CONSTANT_InterfaceMethodref = 11,
    CFFC_CONSTANT_NameAndType = 12
};

enum {
    CFFC_ACC_PUBLIC = 0x0001,
    CFFC_ACC_PRIVATE = 0x0002,
    CFFC_ACC_PROTECTED = 0x0004,
    CFFC_ACC_STATIC = 0x0008,
    CFFC_ACC_FINAL = 0x0010,
    CFFC_ACC_SUPER = 0x0020,
    CFFC_ACC_SYNCHRONIZED = 0x0020,
    CFFC_ACC_VOLATILE = 0x0040,
    CFFC_ACC_TRANSIENT = 0x0080,
    CFFC_ACC_NATIVE = 0x0100,
    CFFC_ACC_INTERFACE = 0x0200,
    CFFC_ACC_ABSTRACT = 0x0400,
    CFFC_ACC_STRICT = 0x0800
};

// One (name, signature) pair for the duplicate tests: constant-pool strings
// (pointers to their length field); signature null for interface names.
struct CFFC_PAIR_T {
    const u8* name;
    const u8* signature;
};

enum { CFFC_FIXED_PAIRS = 512 };

struct CFFC_STATE_T {
    // Read position and end of the class bytes; pos never passes end.
    const u8* data;
    const u8* pos;
    const u8* end;

    // Constant pool: count entries, tags and values allocated as one block of
    // count * 5 bytes. tag 0 for index 0 and for the second index of a Long or
    // Double. value: Utf8 the offset of its length field in data; Class and
    // String their index; the ref kinds and NameAndType first * 65536 + second.
    int cpCount;
    u4* cpValues;
    u8* cpTags;

    int major;
    int minor;

    const char* className;  // expected name, or null
    char* msgBuf;
    int msgSize;
    int result;

    // Pairs of the duplicate tests: the fixed area, or pairsHeap when a class
    // has more than CFFC_FIXED_PAIRS interfaces, fields or methods.
    CFFC_PAIR_T pairs[CFFC_FIXED_PAIRS];
    CFFC_PAIR_T* pairsHeap;
    int pairsHeapSize;

    std::jmp_buf exit;
};

// Readers: each tests that enough bytes remain, else "Truncated class file".
unsigned CFFC_readU1(CFFC_STATE_T* state);
unsigned CFFC_readU2(CFFC_STATE_T* state);
u4 CFFC_readU4(CFFC_STATE_T* state);
void CFFC_skip(CFFC_STATE_T* state, u4 n);

// Error exits; they do not return.
[[noreturn]] void CFFC_formatError(CFFC_STATE_T* state, const char* format, ...)
    __attribute__((format(printf, 2, 3)));
[[noreturn]] void CFFC_versionError(CFFC_STATE_T* state);
[[noreturn]] void CFFC_wrongName(CFFC_STATE_T* state, const u8* ownName);
[[noreturn]] void CFFC_outOfMemory(CFFC_STATE_T* state);

// Constant-pool strings: a pointer to the u2 length, the bytes follow.
inline int CFFC_utf8Length(const u8* utf8) { return (utf8[0] << 8) | utf8[1]; }
inline const u8* CFFC_utf8Bytes(const u8* utf8) { return utf8 + 2; }

// Byte-wise unsigned comparison with a NUL-terminated text: 0 equal, 1 when
// the string is greater, -1 when it is smaller or the text is longer.
int CFFC_compareUtf8(const u8* utf8, const char* text);
// At most size - 1 bytes of the string and a NUL.
void CFFC_copyUtf8(char* buffer, int size, const u8* utf8);

// Constant-pool access with the checker's messages.
const u8* CFFC_readUtf8Index(CFFC_STATE_T* state);
void CFFC_checkCpIndex(CFFC_STATE_T* state, unsigned index, int tag, const char* label);
const u8* CFFC_getClassName(CFFC_STATE_T* state, unsigned index);

#endif
