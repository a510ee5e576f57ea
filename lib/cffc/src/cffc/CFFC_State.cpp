/*
 * Reads big-endian values from a bounded cursor, resolves constant-pool entries and ends the check
 * on an error. Each error function puts its message in the caller's buffer, stores a result code
 * and jumps to state->exit, so it does not return to the reader that called it. That jump target
 * must therefore be set before any of these functions can fail.
 */
#include "cffc/CFFC_State.h"

#include "platform/J2ME_VEXU_Results.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

// Longest message text before framing: two names of 99 bytes and some words.
enum { kTextSize = 512 };
// Own class name in the wrong-name message.
enum { kWrongNameSize = 256 };

void writeMessage(CFFC_STATE_T* state, const char* text)
{
    // Without a buffer the message is dropped, but the result code is still set by leave.
    if (!state->msgBuf || state->msgSize <= 0)
        return;
    if (state->className)
        std::snprintf(state->msgBuf, size_t(state->msgSize), "%s (%s)", state->className, text);
    else
        std::snprintf(state->msgBuf, size_t(state->msgSize), "%s", text);
}

[[noreturn]] void leave(CFFC_STATE_T* state, int result)
{
    state->result = result;
    std::longjmp(state->exit, 1);
}

void need(CFFC_STATE_T* state, u4 n)
{
    // Compares with the bytes left instead of computing pos + n, so a huge n taken from the file
    // cannot move the pointer past the end.
    if (u4(state->end - state->pos) < n)
        CFFC_formatError(state, "Truncated class file");
}

} // namespace

unsigned CFFC_readU1(CFFC_STATE_T* state)
{
    need(state, 1);
    return *state->pos++;
}

unsigned CFFC_readU2(CFFC_STATE_T* state)
{
    need(state, 2);
    const u8* p = state->pos;
    state->pos += 2;
    // The high byte comes first: 01 02 gives 0x0102 = 258.
    return (unsigned(p[0]) << 8) | p[1];
}

u4 CFFC_readU4(CFFC_STATE_T* state)
{
    need(state, 4);
    const u8* p = state->pos;
    state->pos += 4;
    return (u4(p[0]) << 24) | (u4(p[1]) << 16) | (u4(p[2]) << 8) | u4(p[3]);
}

void CFFC_skip(CFFC_STATE_T* state, u4 n)
{
    need(state, n);
    state->pos += n;
}

void CFFC_formatError(CFFC_STATE_T* state, const char* format, ...)
{
    char text[kTextSize];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    // Must precede leave, which does not come back here.
    va_end(args);
    writeMessage(state, text);
    leave(state, CFFC_ERR_FORMAT);
}

void CFFC_versionError(CFFC_STATE_T* state)
{
    char text[kTextSize];
    std::snprintf(text, sizeof text, "Unsupported major.minor version %d.%d", state->major, state->minor);
    writeMessage(state, text);
    leave(state, CFFC_ERR_VERSION);
}

void CFFC_wrongName(CFFC_STATE_T* state, const u8* ownName)
{
    char own[kWrongNameSize];
    CFFC_copyUtf8(own, sizeof own, ownName);
    if (state->msgBuf && state->msgSize > 0)
        std::snprintf(state->msgBuf, size_t(state->msgSize), "%s (wrong name: %s)", state->className, own);
    leave(state, CFFC_ERR_WRONG_CLASS);
}

void CFFC_outOfMemory(CFFC_STATE_T* state)
{
    // Empties the buffer so that the caller does not read an old message.
    if (state->msgBuf && state->msgSize > 0)
        state->msgBuf[0] = '\0';
    leave(state, CFFC_ERR_NO_MEMORY);
}

int CFFC_compareUtf8(const u8* utf8, const char* text)
{
    const int length = CFFC_utf8Length(utf8);
    const u8* bytes = CFFC_utf8Bytes(utf8);
    const u8* t = reinterpret_cast<const u8*>(text);
    for (int i = 0; i < length; ++i) {
        // Stops at the text's terminator before reading beyond it: "Code" against "Cod" gives 1 at
        // the fourth byte, while "Cod" against "Code" runs out first and gives -1 below.
        if (t[i] == 0)
            return 1;  // the string is longer
        if (bytes[i] != t[i])
            return bytes[i] > t[i] ? 1 : -1;
    }
    return t[length] == 0 ? 0 : -1;
}

void CFFC_copyUtf8(char* buffer, int size, const u8* utf8)
{
    if (size <= 0)
        return;
    int n = CFFC_utf8Length(utf8);
    // Keeps one byte for the terminator: a size of 100 cuts a 120-byte string to 99. The cut
    // counts bytes, so it may split a multi-byte character.
    if (n > size - 1)
        n = size - 1;
    std::memcpy(buffer, CFFC_utf8Bytes(utf8), size_t(n));
    buffer[n] = '\0';
}

const u8* CFFC_readUtf8Index(CFFC_STATE_T* state)
{
    const unsigned index = CFFC_readU2(state);
    // Index 0 is no valid entry, and the range is tested before the tag table is read.
    if (index == 0 || int(index) >= state->cpCount || state->cpTags[index] != CFFC_CONSTANT_Utf8)
        CFFC_formatError(state, "Illegal constant pool index");
    // For a Utf8 entry cpValues holds an offset from data, not the text itself.
    return state->data + state->cpValues[index];
}

void CFFC_checkCpIndex(CFFC_STATE_T* state, unsigned index, int tag, const char* label)
{
    if (index == 0 || int(index) >= state->cpCount)
        CFFC_formatError(state, "%s has bad constant pool index", label);
    if (state->cpTags[index] != tag)
        CFFC_formatError(state, "%s has bad constant type", label);
}

const u8* CFFC_getClassName(CFFC_STATE_T* state, unsigned index)
{
    if (index == 0 || int(index) >= state->cpCount || state->cpTags[index] != CFFC_CONSTANT_Class)
        CFFC_formatError(state, "Illegal constant pool index");
    // For a Class entry cpValues holds another pool index, which gets the same range and tag tests
    // before it is followed to the name.
    const u4 nameIndex = state->cpValues[index];
    if (nameIndex == 0 || int(nameIndex) >= state->cpCount || state->cpTags[nameIndex] != CFFC_CONSTANT_Utf8)
        CFFC_formatError(state, "Illegal constant pool index");
    return state->data + state->cpValues[nameIndex];
}
