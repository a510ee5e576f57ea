/*
 * Checks a Java class file held in memory, from its magic number to its last byte, in one forward
 * pass over the bytes. CFFC_verifyClass builds the state, run sets the jump target, and checkClass
 * takes the sections in file order. The readers advance state->pos, so the order of calls must
 * follow the file format. The constant pool is tabled first and then swept twice, for indices and
 * for names, because the later sections look up their names and signatures through it. Interfaces,
 * fields and methods in turn fill one shared pair list for their duplicate tests.
 */
#include "cffc/CFFC_Verify.h"

#include "cffc/CFFC_Names.h"
#include "cffc/CFFC_Pairs.h"
#include "cffc/CFFC_State.h"

#include <cstdlib>
#include <cstring>

namespace {

const u4 kMagic = 0xCAFEBABE;
// Both bounds are inclusive: majors 45 to 48 pass, whatever the minor.
const int kMinMajor = 45;
const int kMaxMajor = 48;
// Below 45.3 a Code attribute has the short header (u1, u1, u2).
const int kLongCodeHeaderMinor = 3;
const u4 kMaxCodeLength = 65535;
const int kMaxArgumentSlots = 255;

// What the class keeps of its access flags, and what fields and methods do.
const unsigned kClassFlagsMask = 0x0631;
// Bits outside a mask are dropped before the modifier tests, so they are ignored and not refused.
// This mask drops 0x0020 and everything from 0x0100 up; the method mask drops 0x0040, 0x0080 and
// 0x0200.
const unsigned kFieldFlagsMask = 0x00DF;
const unsigned kMethodFlagsMask = 0x0D3F;
const unsigned kAccessMask = CFFC_ACC_PUBLIC | CFFC_ACC_PRIVATE | CFFC_ACC_PROTECTED;

// StackMap verification types that need care.
enum { kItemDouble = 3, kItemLong = 4, kItemObject = 7, kItemUninitialized = 8 };

// Serves two ends: the pool keeps a Utf8 entry as such an offset, and the difference of two
// offsets gives the bytes an attribute really used.
inline u4 offsetOf(const CFFC_STATE_T* state) { return u4(state->pos - state->data); }

// The range is tested before the tag is read, so index 0 and an index past the pool give false and
// no read outside cpTags.
bool isTag(const CFFC_STATE_T* state, u4 index, int tag)
{
    return index > 0 && int(index) < state->cpCount && state->cpTags[index] == tag;
}

// Says nothing of the kind of entry: the second index of a Long or Double is in the pool too, with
// tag 0.
bool inPool(const CFFC_STATE_T* state, u4 index) { return index > 0 && int(index) < state->cpCount; }

// Valid only for an index known to be a Utf8 entry, since the value of other entries is no offset.
// Callers test the tag first.
const u8* utf8At(const CFFC_STATE_T* state, u4 index) { return state->data + state->cpValues[index]; }

bool beginsWithBracket(const u8* utf8) { return CFFC_utf8Length(utf8) > 0 && CFFC_utf8Bytes(utf8)[0] == '['; }

// At most one of public, private and protected.
bool oneAccess(unsigned flags)
{
    const unsigned a = flags & kAccessMask;
    // Subtracting one and masking clears the lowest set bit, so a remainder means two or more were
    // set. Public with private is 3, and 3 & 2 leaves 2: refused. Protected alone is 4, and 4 & 3
    // is 0: accepted. No bit at all, package access, gives 0 as well.
    return (a & (a - 1)) == 0;
}

// The pair list for count members: the fixed area, else one on the heap that
// CFFC_verifyClass frees.
CFFC_PAIR_T* pairList(CFFC_STATE_T* state, unsigned count)
{
    // Each section overwrites the list of the one before, so a caller must finish its duplicate
    // test before the next section asks for a list.
    if (count <= CFFC_FIXED_PAIRS)
        return state->pairs;
    // The heap list is replaced only when it is too small, and its old contents are not kept.
    // After 600 fields, 550 methods reuse it, while 700 methods get a new one.
    if (int(count) > state->pairsHeapSize) {
        std::free(state->pairsHeap);
        // The size goes to 0 and the pointer takes the result of malloc even when that is null, so
        // the final free in CFFC_verifyClass never sees the block released here.
        state->pairsHeapSize = 0;
        state->pairsHeap = static_cast<CFFC_PAIR_T*>(std::malloc(count * sizeof(CFFC_PAIR_T)));
        if (!state->pairsHeap)
            CFFC_outOfMemory(state);
        state->pairsHeapSize = int(count);
    }
    return state->pairsHeap;
}

// Accepts sequences of one to three bytes. A zero byte, a stray continuation byte and a lead byte
// from 0xF0 up are refused. The encoded value is not looked at, so 0xC0 0x80, the class-file form
// of U+0000, passes.
void checkUtf8Bytes(CFFC_STATE_T* state, const u8* p, unsigned length)
{
    unsigned i = 0;
    while (i < length) {
        const u8 b = p[i];
        if (b == 0)
            CFFC_formatError(state, "Illegal UTF8 string in constant pool");
        if (b < 0x80) {
            ++i;
            continue;
        }
        unsigned trailing;
        switch (b >> 4) {
        case 0xC: case 0xD: trailing = 1; break;
        case 0xE: trailing = 2; break;
        default: CFFC_formatError(state, "Illegal UTF8 string in constant pool");
        }
        // The last trailing byte must lie inside the string before it is read. With length 3, a
        // lead byte 0xE4 at index 0 passes (0 + 2 < 3), but at index 1 it is refused (1 + 2 >= 3).
        if (i + trailing >= length)
            CFFC_formatError(state, "Illegal UTF8 string in constant pool");
        for (unsigned k = 1; k <= trailing; ++k) {
            if ((p[i + k] & 0xC0) != 0x80)
                CFFC_formatError(state, "Illegal UTF8 string in constant pool");
        }
        i += trailing + 1;
    }
}

// Only records the entries. An entry may refer to a later one, so no index can be tested until the
// whole pool has been read; checkConstantPoolIndices does that.
void readConstantPool(CFFC_STATE_T* state)
{
    const int count = state->cpCount;
    for (int i = 1; i < count; ++i) {
        const unsigned tag = CFFC_readU1(state);
        switch (tag) {
        case CFFC_CONSTANT_Utf8: {
            // Taken before the length is read, because CFFC_utf8Length and CFFC_utf8Bytes expect a
            // pointer to the length field and not to the first character.
            const u4 at = offsetOf(state);
            const unsigned length = CFFC_readU2(state);
            const u8* bytes = state->pos;
            // The skip comes before the scan: it proves that all length bytes are in the file, so
            // checkUtf8Bytes can read them without testing against end.
            CFFC_skip(state, length);
            checkUtf8Bytes(state, bytes, length);
            state->cpValues[i] = at;
            break;
        }
        case CFFC_CONSTANT_Integer:
        case CFFC_CONSTANT_Float:
            CFFC_skip(state, 4);
            break;
        case CFFC_CONSTANT_Long:
        case CFFC_CONSTANT_Double:
            CFFC_skip(state, 8);
            // A Long or Double needs two indices. With a count of 5, one at index 4 would take
            // index 5, which is outside the pool.
            if (i + 1 >= count)
                CFFC_formatError(state, "Invalid constant pool entry");
            // Set here because the continue below passes over the common assignment at the end of
            // the loop.
            state->cpTags[i] = u8(tag);
            ++i;  // the second index belongs to the entry and keeps tag 0
            continue;
        case CFFC_CONSTANT_Class:
        case CFFC_CONSTANT_String:
            state->cpValues[i] = CFFC_readU2(state);
            break;
        case CFFC_CONSTANT_Fieldref:
        case CFFC_CONSTANT_Methodref:
        case CFFC_CONSTANT_InterfaceMethodref:
        case CFFC_CONSTANT_NameAndType: {
            // Read in a statement of its own: C++ does not fix the order in which the two operands
            // of | are evaluated, and the two reads must happen in file order. First 5 and second
            // 9 are stored as 0x00050009.
            const u4 first = CFFC_readU2(state);
            state->cpValues[i] = (first << 16) | CFFC_readU2(state);
            break;
        }
        default:
            CFFC_formatError(state, "Illegal constant pool type");
        }
        state->cpTags[i] = u8(tag);
    }
}

// After this sweep each Class, String, ref and NameAndType entry points to entries of the right
// kind, so checkConstantPoolNames can follow them without further tests.
void checkConstantPoolIndices(CFFC_STATE_T* state)
{
    for (int i = 1; i < state->cpCount; ++i) {
        const u4 value = state->cpValues[i];
        switch (state->cpTags[i]) {
        case CFFC_CONSTANT_Class:
        case CFFC_CONSTANT_String:
            if (!isTag(state, value, CFFC_CONSTANT_Utf8))
                CFFC_formatError(state, "Bad index in constant pool #%d", i);
            break;
        case CFFC_CONSTANT_Fieldref:
        case CFFC_CONSTANT_Methodref:
        case CFFC_CONSTANT_InterfaceMethodref:
            // The high half names the class, the low half the name and type. For 0x00050009, entry
            // 5 must be a Class and entry 9 a NameAndType.
            if (!isTag(state, value >> 16, CFFC_CONSTANT_Class) || !isTag(state, value & 0xFFFF, CFFC_CONSTANT_NameAndType))
                CFFC_formatError(state, "Bad index in constant pool #%d", i);
            break;
        case CFFC_CONSTANT_NameAndType:
            // Both halves must be in the pool before cpTags is read with them below. An index
            // outside the pool is reported with the entry number, a wrong tag without it.
            if (!inPool(state, value >> 16) || !inPool(state, value & 0xFFFF))
                CFFC_formatError(state, "Bad index in constant pool #%d", i);
            if (state->cpTags[value >> 16] != CFFC_CONSTANT_Utf8 || state->cpTags[value & 0xFFFF] != CFFC_CONSTANT_Utf8)
                CFFC_formatError(state, "Bad index in constant pool.");
            break;
        default:
            break;  // Long and Double skip their second index through tag 0
        }
    }
}

void checkConstantPoolNames(CFFC_STATE_T* state)
{
    for (int i = 1; i < state->cpCount; ++i) {
        const int tag = state->cpTags[i];
        if (tag == CFFC_CONSTANT_Class) {
            CFFC_checkName(state, utf8At(state, state->cpValues[i]), CFFC_NAME_CLASS);
        } else if (tag == CFFC_CONSTANT_Fieldref || tag == CFFC_CONSTANT_Methodref
                   || tag == CFFC_CONSTANT_InterfaceMethodref) {
            // Two steps lead to the text: the low half of the ref gives the NameAndType entry, and
            // the halves of that entry give the Utf8 entries of name and signature. Whether the
            // signature is read as a field or a method type depends on the tag of the ref, so it
            // is tested here and not at the NameAndType.
            const u4 nameAndType = state->cpValues[(state->cpValues[i] & 0xFFFF)];
            const u8* name = utf8At(state, nameAndType >> 16);
            const u8* signature = utf8At(state, nameAndType & 0xFFFF);
            if (tag == CFFC_CONSTANT_Fieldref) {
                CFFC_checkName(state, name, CFFC_NAME_FIELD);
                CFFC_checkFieldSignature(state, name, signature);
            } else {
                CFFC_checkName(state, name, CFFC_NAME_METHOD);
                CFFC_checkMethodSignature(state, name, signature);
            }
        }
    }
}

void CFFC_checkClassModifiers(CFFC_STATE_T* state, unsigned flags)
{
    // An interface counts as abstract even when the bit is missing, so 0x0200 becomes 0x0600 and
    // passes. The added bit also shows in the message: 0x0210, a final interface, is reported as
    // 0x610.
    if (flags & CFFC_ACC_INTERFACE)
        flags |= CFFC_ACC_ABSTRACT;
    const bool bad = ((flags & CFFC_ACC_INTERFACE) && (flags & CFFC_ACC_FINAL))
        || ((flags & CFFC_ACC_FINAL) && (flags & CFFC_ACC_ABSTRACT));
    if (bad)
        CFFC_formatError(state, "Illegal class modifiers: 0x%X", flags);
}

// Reads a class name through a Class index and tests it; arrays are refused
// with bracketMessage.
const u8* readClassReference(CFFC_STATE_T* state, unsigned index, const char* bracketMessage)
{
    const u8* name = CFFC_getClassName(state, index);
    CFFC_checkName(state, name, CFFC_NAME_CLASS);
    if (beginsWithBracket(name))
        CFFC_formatError(state, "%s", bracketMessage);
    return name;
}

void checkThisAndSuper(CFFC_STATE_T* state)
{
    const u8* name = readClassReference(state, CFFC_readU2(state), "Bad name");
    if (state->className) {
        const int length = CFFC_utf8Length(name);
        // The lengths are compared first. The pool string has no terminating NUL, and equal
        // lengths keep memcmp inside both texts.
        if (size_t(length) != std::strlen(state->className)
            || std::memcmp(CFFC_utf8Bytes(name), state->className, size_t(length)) != 0)
            CFFC_wrongName(state, name);
    }
    const unsigned superIndex = CFFC_readU2(state);
    // Index 0 means no superclass, which only java/lang/Object may have.
    if (superIndex == 0) {
        if (CFFC_compareUtf8(name, "java/lang/Object") != 0)
            CFFC_formatError(state, "Bad superclass index");
        return;
    }
    CFFC_checkCpIndex(state, superIndex, CFFC_CONSTANT_Class, "Superclass name");
    readClassReference(state, superIndex, "Bad superclass name");
}

void checkInterfaces(CFFC_STATE_T* state)
{
    const unsigned count = CFFC_readU2(state);
    CFFC_PAIR_T* pairs = pairList(state, count);
    for (unsigned i = 0; i < count; ++i) {
        const unsigned index = CFFC_readU2(state);
        CFFC_checkCpIndex(state, index, CFFC_CONSTANT_Class, "Interface name");
        pairs[i].name = readClassReference(state, index, "Bad interface name");
        // The pair area starts out uninitialised and is reused, so the null has to be written for
        // each interface.
        pairs[i].signature = nullptr;
    }
    if (CFFC_hasDuplicates(pairs, int(count)))
        CFFC_formatError(state, "Repetitive interface name");
}

void checkFieldModifiers(CFFC_STATE_T* state, unsigned flags, bool inInterface)
{
    bool ok;
    if (inInterface) {
        const unsigned required = CFFC_ACC_PUBLIC | CFFC_ACC_STATIC | CFFC_ACC_FINAL;
        const unsigned refused = CFFC_ACC_PRIVATE | CFFC_ACC_PROTECTED | CFFC_ACC_VOLATILE | CFFC_ACC_TRANSIENT;
        // Together the two sets cover the whole field mask, so 0x0019, public static final, is the
        // one value an interface field can have here.
        ok = (flags & required) == required && !(flags & refused);
    } else {
        ok = oneAccess(flags) && !((flags & CFFC_ACC_FINAL) && (flags & CFFC_ACC_VOLATILE));
    }
    if (!ok)
        CFFC_formatError(state, "Illegal field modifiers: 0x%X", flags);
}

void checkConstantValue(CFFC_STATE_T* state, const u8* signature)
{
    const unsigned index = CFFC_readU2(state);
    // Comes before the tag lookup, which would otherwise read outside cpTags for a bad index.
    if (!inPool(state, index))
        CFFC_formatError(state, "Bad initial value");
    const int tag = state->cpTags[index];
    int wanted;
    switch (CFFC_utf8Bytes(signature)[0]) {
    // The pool has no tag for types narrower than int, so byte, char, short and boolean constants
    // are held as Integer entries too.
    case 'B': case 'C': case 'I': case 'S': case 'Z': wanted = CFFC_CONSTANT_Integer; break;
    case 'D': wanted = CFFC_CONSTANT_Double; break;
    case 'F': wanted = CFFC_CONSTANT_Float; break;
    case 'J': wanted = CFFC_CONSTANT_Long; break;
    case 'L':
        // String is the only reference type that can have a constant; other classes are refused
        // here, and arrays fall to the default case.
        if (CFFC_compareUtf8(signature, "Ljava/lang/String;") != 0 || tag != CFFC_CONSTANT_String)
            CFFC_formatError(state, "Bad string initial value");
        return;
    default:
        CFFC_formatError(state, "Unable to set initial value");
    }
    if (tag != wanted)
        CFFC_formatError(state, "Bad index into constant pool");
}

void checkFields(CFFC_STATE_T* state, bool inInterface)
{
    const unsigned count = CFFC_readU2(state);
    CFFC_PAIR_T* pairs = pairList(state, count);
    for (unsigned i = 0; i < count; ++i) {
        const unsigned flags = CFFC_readU2(state) & kFieldFlagsMask;
        const u8* name = CFFC_readUtf8Index(state);
        const u8* signature = CFFC_readUtf8Index(state);
        checkFieldModifiers(state, flags, inInterface);
        CFFC_checkName(state, name, CFFC_NAME_FIELD);
        // Must run before the attributes, because checkConstantValue reads the first character of
        // the signature without testing that there is one.
        CFFC_checkFieldSignature(state, name, signature);
        pairs[i].name = name;
        pairs[i].signature = signature;

        bool haveValue = false;
        const unsigned attributes = CFFC_readU2(state);
        for (unsigned a = 0; a < attributes; ++a) {
            const u8* attributeName = CFFC_readUtf8Index(state);
            const u4 length = CFFC_readU4(state);
            // On a field that is not static the attribute is skipped like an unknown one, and its
            // contents are not tested.
            if ((flags & CFFC_ACC_STATIC) && CFFC_compareUtf8(attributeName, "ConstantValue") == 0) {
                // checkConstantValue reads one u2 whatever the declared length, so any other
                // length would leave the read position out of step with the attribute.
                if (length != 2)
                    CFFC_formatError(state, "Wrong size for VALUE attribute");
                if (haveValue)
                    CFFC_formatError(state, "Multiple ConstantValue attributes");
                haveValue = true;
                checkConstantValue(state, signature);
            } else {
                CFFC_skip(state, length);
            }
        }
    }
    if (CFFC_hasDuplicates(pairs, int(count)))
        CFFC_formatError(state, "Repetitive field name/signature");
}

void checkMethodModifiers(CFFC_STATE_T* state, unsigned flags, const u8* name, bool inInterface)
{
    bool ok = true;
    if (!inInterface) {
        if (CFFC_compareUtf8(name, "<init>") == 0) {
            // A constructor may carry an access flag, but none of these. The rule applies to
            // classes only; in an interface the test below covers every name passed here.
            ok = !(flags & (CFFC_ACC_STATIC | CFFC_ACC_FINAL | CFFC_ACC_SYNCHRONIZED | CFFC_ACC_NATIVE | CFFC_ACC_ABSTRACT));
        } else if (flags & CFFC_ACC_ABSTRACT) {
            ok = !(flags & (CFFC_ACC_FINAL | CFFC_ACC_NATIVE | CFFC_ACC_PRIVATE | CFFC_ACC_STATIC));
        }
    } else {
        ok = (flags & CFFC_ACC_ABSTRACT) && (flags & CFFC_ACC_PUBLIC);
    }
    // The access test applies in every case. An interface method of 0x0401, public abstract,
    // passes, while 0x0403 has the two required bits and still fails here because it is also
    // private.
    if (!ok || !oneAccess(flags))
        CFFC_formatError(state, "Illegal method modifiers: 0x%X", flags);
}

// The attributes of one Code attribute. A table whose size disagrees with its
// declared length is refused rather than resynchronised.
void parseCodeAttributes(CFFC_STATE_T* state, u4 maxStack, u4 maxLocals, u4 codeLength)
{
    bool haveStackMap = false;
    const unsigned attributes = CFFC_readU2(state);
    for (unsigned a = 0; a < attributes; ++a) {
        const u8* name = CFFC_readUtf8Index(state);
        if (CFFC_compareUtf8(name, "LineNumberTable") == 0) {
            const u4 length = CFFC_readU4(state);
            // The declared length counts the bytes after the length field, so the mark is taken
            // once that field has been read. A table of 3 lines must declare 2 + 3 * 4 = 14 bytes.
            const u4 start = offsetOf(state);
            const unsigned count = CFFC_readU2(state);
            for (unsigned i = 0; i < count; ++i) {
                if (CFFC_readU2(state) >= codeLength)
                    CFFC_formatError(state, "Invalid pc in line number table");
                // The source line number; it is read only to move on to the next entry.
                CFFC_readU2(state);
            }
            if (offsetOf(state) - start != length)
                CFFC_formatError(state, "Line number table has wrong length");
        } else if (CFFC_compareUtf8(name, "LocalVariableTable") == 0) {
            const u4 length = CFFC_readU4(state);
            const u4 start = offsetOf(state);
            const unsigned count = CFFC_readU2(state);
            for (unsigned i = 0; i < count; ++i) {
                const u4 startPc = CFFC_readU2(state);
                const u4 range = CFFC_readU2(state);
                const unsigned nameIndex = CFFC_readU2(state);
                const unsigned signatureIndex = CFFC_readU2(state);
                CFFC_readU2(state);  // slot
                // Both values are at most 65535 and are added as u4, so the sum cannot wrap. The
                // range may end exactly at the end of the code: with 10 bytes of code, start 4 and
                // length 6 pass, and length 7 is refused.
                if (startPc >= codeLength || startPc + range > codeLength)
                    CFFC_formatError(state, "Invalid start_pc/length in local var table");
                // Both indices must be proven Utf8 entries before utf8At turns them into pointers.
                CFFC_checkCpIndex(state, nameIndex, CFFC_CONSTANT_Utf8, "Local variable name");
                CFFC_checkCpIndex(state, signatureIndex, CFFC_CONSTANT_Utf8, "Local variable signature");
                const u8* variable = utf8At(state, nameIndex);
                CFFC_checkName(state, variable, CFFC_NAME_VARIABLE);
                CFFC_checkFieldSignature(state, variable, utf8At(state, signatureIndex));
            }
            if (offsetOf(state) - start != length)
                CFFC_formatError(state, "Local variables table has wrong length");
        } else if (CFFC_compareUtf8(name, "StackMap") == 0) {
            if (haveStackMap)
                CFFC_formatError(state, "Duplicate Stackmap Attribute");
            haveStackMap = true;
            const u4 length = CFFC_readU4(state);
            const u4 start = offsetOf(state);
            const unsigned frames = CFFC_readU2(state);
            for (unsigned f = 0; f < frames; ++f) {
                if (CFFC_readU2(state) >= codeLength)
                    CFFC_formatError(state, "StackMap has bad offset");
                // The locals, then the stack; a long or double takes two places.
                for (int list = 0; list < 2; ++list) {
                    const u4 limit = list == 0 ? maxLocals : maxStack;
                    const unsigned items = CFFC_readU2(state);
                    // Extra places taken by the longs and doubles already seen in this list. With
                    // a limit of 3, an int takes place 0 and a long places 1 and 2, so extra is 1;
                    // a third item then stands at 2 + 1 = 3 and is refused.
                    u4 extra = 0;
                    for (unsigned k = 0; k < items; ++k) {
                        const unsigned type = CFFC_readU1(state);
                        const u4 position = k + extra;
                        if (position >= limit)
                            CFFC_formatError(state, "StackMap has wrong size");
                        // Type 8 is followed by a u2 code offset and type 7 by a Class index; the
                        // other accepted types have no operand. Reading the right operand keeps
                        // the next item aligned.
                        if (type == kItemUninitialized) {
                            if (CFFC_readU2(state) >= codeLength)
                                CFFC_formatError(state, "StackMap has bad new object");
                        } else if (type == kItemDouble || type == kItemLong) {
                            // The second half of the value must fit as well, so a long in the last
                            // place is refused.
                            if (position + 1 >= limit)
                                CFFC_formatError(state, "StackMap is bad");
                            ++extra;
                        } else if (type == kItemObject) {
                            CFFC_checkCpIndex(state, CFFC_readU2(state), CFFC_CONSTANT_Class, "Stack Map Entry");
                        } else if (type > kItemUninitialized) {
                            CFFC_formatError(state, "StackMap is bad");
                        }
                    }
                }
            }
            if (offsetOf(state) - start != length)
                CFFC_formatError(state, "StackMap Attribute has wrong length");
        } else if (CFFC_compareUtf8(name, "stackmap") == 0) {
            // This spelling is an error, where other unknown names are passed over by their
            // length.
            CFFC_formatError(state, "Invalid Stackmap Attribute");
        } else {
            CFFC_skip(state, CFFC_readU4(state));
        }
    }
}

// Checks one Code attribute, starting at its length field. argumentSlots already includes the
// receiver of an instance method.
void CFFC_parseCode(CFFC_STATE_T* state, int argumentSlots)
{
    const u4 length = CFFC_readU4(state);
    const u4 start = offsetOf(state);
    u4 maxStack, maxLocals, codeLength;
    // Versions 45.0 to 45.2 use the short header; 45.3 and every later major use the long one.
    if (state->major == kMinMajor && state->minor < kLongCodeHeaderMinor) {
        maxStack = CFFC_readU1(state);
        maxLocals = CFFC_readU1(state);
        codeLength = CFFC_readU2(state);
    } else {
        maxStack = CFFC_readU2(state);
        maxLocals = CFFC_readU2(state);
        codeLength = CFFC_readU4(state);
    }
    // With this limit, each offset into the code fits the u2 fields that the attribute tables use
    // for it.
    if (codeLength > kMaxCodeLength)
        CFFC_formatError(state, "Code of a method longer than 65535 bytes");
    if (maxLocals < u4(argumentSlots))
        CFFC_formatError(state, "Arguments can't fit into locals");
    // The instructions are passed over unread; only their length matters to the tests that follow.
    CFFC_skip(state, codeLength);
    // Each entry is 8 bytes, and the count is at most 65535, so the product stays far below the u4
    // limit.
    CFFC_skip(state, 8 * u4(CFFC_readU2(state)));  // exception table, not tested
    parseCodeAttributes(state, maxStack, maxLocals, codeLength);
    // The length covers the header, code, exception table and nested attributes. With the long
    // header, 5 bytes of code and two empty tables it must be 8 + 5 + 2 + 2 = 17.
    if (offsetOf(state) - start != length)
        CFFC_formatError(state, "Code segment has wrong length");
}

void checkExceptions(CFFC_STATE_T* state)
{
    const u4 length = CFFC_readU4(state);
    const u4 start = offsetOf(state);
    const unsigned count = CFFC_readU2(state);
    for (unsigned i = 0; i < count; ++i)
        CFFC_checkCpIndex(state, CFFC_readU2(state), CFFC_CONSTANT_Class, "Exception name");
    // Two bytes for the count and two for each exception: three exceptions need a length of 8.
    if (offsetOf(state) - start != length)
        CFFC_formatError(state, "Exceptions attribute has wrong length");
}

void checkMethods(CFFC_STATE_T* state, bool inInterface)
{
    const unsigned count = CFFC_readU2(state);
    CFFC_PAIR_T* pairs = pairList(state, count);
    for (unsigned i = 0; i < count; ++i) {
        unsigned flags = CFFC_readU2(state) & kMethodFlagsMask;
        const u8* name = CFFC_readUtf8Index(state);
        const u8* signature = CFFC_readUtf8Index(state);
        // Both name and signature must match. The flags are replaced before they are used below,
        // so the initializer gets no receiver slot, and an abstract or native bit in the file does
        // not make its Code attribute an error.
        if (CFFC_compareUtf8(name, "<clinit>") == 0 && CFFC_compareUtf8(signature, "()V") == 0)
            flags = CFFC_ACC_STATIC;  // whatever it says, the initializer is static
        else
            checkMethodModifiers(state, flags, name, inInterface);
        CFFC_checkName(state, name, CFFC_NAME_METHOD);
        int slots = CFFC_checkMethodSignature(state, name, signature);
        if (!(flags & CFFC_ACC_STATIC))
            ++slots;  // the receiver
        // Tested after the receiver is added: a signature of 255 slots passes for a static method
        // but makes 256 for an instance method and is refused.
        if (slots > kMaxArgumentSlots)
            CFFC_formatError(state, "Too many arguments in signature");
        pairs[i].name = name;
        pairs[i].signature = signature;

        bool haveCode = false;
        bool haveExceptions = false;
        const unsigned attributes = CFFC_readU2(state);
        for (unsigned a = 0; a < attributes; ++a) {
            const u8* attributeName = CFFC_readUtf8Index(state);
            if (CFFC_compareUtf8(attributeName, "Code") == 0) {
                // Uses the masked flags, with the initializer already reduced to static.
                if (flags & (CFFC_ACC_NATIVE | CFFC_ACC_ABSTRACT))
                    CFFC_formatError(state, "Code attribute in native or abstract methods");
                if (haveCode)
                    CFFC_formatError(state, "Multiple Code attributes");
                haveCode = true;
                CFFC_parseCode(state, slots);
            } else if (CFFC_compareUtf8(attributeName, "Exceptions") == 0) {
                if (haveExceptions)
                    CFFC_formatError(state, "Multiple Exceptions attributes");
                haveExceptions = true;
                checkExceptions(state);
            } else if (CFFC_compareUtf8(attributeName, "StackMap") == 0) {
                CFFC_formatError(state, "Stack must be a sub-attribute of Code");
            } else {
                CFFC_skip(state, CFFC_readU4(state));
            }
        }
    }
    // Runs once the whole list is filled, and before checkClass moves on, since nothing keeps the
    // list afterwards.
    if (CFFC_hasDuplicates(pairs, int(count)))
        CFFC_formatError(state, "Repetitive method name/signature");
}

void checkInnerClasses(CFFC_STATE_T* state)
{
    const unsigned count = CFFC_readU2(state);
    for (unsigned i = 0; i < count; ++i) {
        const unsigned inner = CFFC_readU2(state);
        const unsigned outer = CFFC_readU2(state);
        const unsigned innerName = CFFC_readU2(state);
        const unsigned innerFlags = CFFC_readU2(state);
        CFFC_checkCpIndex(state, inner, CFFC_CONSTANT_Class, "inner_class_info_index");
        // Zero is allowed for the outer class and for the inner name, and means that there is
        // none; any other value must be an entry of the right kind.
        if (outer != 0)
            CFFC_checkCpIndex(state, outer, CFFC_CONSTANT_Class, "outer_class_info_index");
        if (innerName != 0)
            CFFC_checkCpIndex(state, innerName, CFFC_CONSTANT_Utf8, "inner_name_index");
        // inner has passed the Class test and so cannot be 0, which means an absent outer class
        // never matches it.
        if (outer == inner)
            CFFC_formatError(state, "Class is both outer and inner class");
        // These flags are not masked first, but only the interface, final and abstract bits affect
        // the outcome.
        CFFC_checkClassModifiers(state, innerFlags);
    }
}

void checkClassAttributes(CFFC_STATE_T* state)
{
    bool haveSourceFile = false;
    bool haveInnerClasses = false;
    const unsigned count = CFFC_readU2(state);
    for (unsigned a = 0; a < count; ++a) {
        const u8* name = CFFC_readUtf8Index(state);
        // Read ahead of the name tests because every branch has to get past it.
        const u4 length = CFFC_readU4(state);
        if (CFFC_compareUtf8(name, "SourceFile") == 0) {
            if (length != 2)
                CFFC_formatError(state, "Wrong size for VALUE attribute");
            if (haveSourceFile)
                CFFC_formatError(state, "Multiple SourceFile attributes");
            haveSourceFile = true;
            // The call is the test; the string itself is not needed.
            CFFC_readUtf8Index(state);
        } else if (CFFC_compareUtf8(name, "InnerClasses") == 0) {
            if (haveInnerClasses)
                CFFC_formatError(state, "Multiple InnerClasses attributes");
            haveInnerClasses = true;
            checkInnerClasses(state);  // its length is not compared with what was read
        } else {
            CFFC_skip(state, length);
        }
    }
}

void checkClass(CFFC_STATE_T* state)
{
    if (CFFC_readU4(state) != kMagic)
        CFFC_formatError(state, "Bad magic number");
    // The file holds minor before major. Both are kept in the state because CFFC_parseCode chooses
    // the header form by them.
    state->minor = int(CFFC_readU2(state));
    state->major = int(CFFC_readU2(state));
    if (state->major < kMinMajor || state->major > kMaxMajor)
        CFFC_versionError(state);

    state->cpCount = int(CFFC_readU2(state));
    // The count includes the unused index 0, so an empty pool has a count of 1 and 0 is
    // impossible.
    if (state->cpCount == 0)
        CFFC_formatError(state, "Illegal constant pool size");
    // One block: the values, then the tags.
    void* tables = std::calloc(size_t(state->cpCount), sizeof(u4) + 1);
    if (!tables)
        CFFC_outOfMemory(state);
    // Stored in the state before anything is read into it, so that a failure while reading the
    // pool still lets CFFC_verifyClass free the block. The values come first because they need u4
    // alignment: with 10 entries they fill bytes 0 to 39 and the tags bytes 40 to 49. The zero
    // fill supplies tag 0 for the indices that readConstantPool leaves out.
    state->cpValues = static_cast<u4*>(tables);
    state->cpTags = reinterpret_cast<u8*>(state->cpValues + state->cpCount);
    readConstantPool(state);
    // The order matters: the name sweep follows indices without testing them and depends on this
    // one.
    checkConstantPoolIndices(state);
    checkConstantPoolNames(state);

    const unsigned flags = CFFC_readU2(state) & kClassFlagsMask;
    CFFC_checkClassModifiers(state, flags);
    const bool inInterface = (flags & CFFC_ACC_INTERFACE) != 0;
    checkThisAndSuper(state);
    checkInterfaces(state);
    checkFields(state, inInterface);
    checkMethods(state, inInterface);
    checkClassAttributes(state);
    // The sections must use up the input exactly, so a valid class followed by even one byte is
    // refused.
    if (state->pos != state->end)
        CFFC_formatError(state, "Extra bytes at the end of the class file");
}

// The jump target lives here, not in CFFC_verifyClass, so that the state
// (in the caller's frame) is never a local of the function that called setjmp.
int run(CFFC_STATE_T* state)
{
    // setjmp gives 0 on the direct call and another value after a longjmp. The jump skips the
    // assignment below, so what the state holds at that moment is returned.
    if (setjmp(state->exit) == 0) {
        checkClass(state);
        state->result = CFFC_VALID;
    }
    return state->result;
}

} // namespace

// Returns CFFC_VALID or the result of the failure. className may be null, in which case the name
// of the class is not compared.
int CFFC_verifyClass(const char* className, const unsigned char* data, int length,
                     char* msgBuf, int msgSize)
{
    // Emptied at the start, so a message from an earlier call does not remain.
    if (msgBuf && msgSize > 0)
        msgBuf[0] = '\0';
    CFFC_STATE_T state;
    state.data = data;
    state.pos = data;
    // Null data or a length of 0 or less gives an empty range, so the first read of the magic
    // number fails as truncated.
    state.end = data && length > 0 ? data + length : data;
    state.cpCount = 0;
    state.cpValues = nullptr;
    state.cpTags = nullptr;
    state.major = 0;
    state.minor = 0;
    state.className = className;
    state.msgBuf = msgBuf;
    state.msgSize = msgSize;
    state.result = CFFC_VALID;
    // Must be null before the check starts, like cpValues: both are freed on every path, even when
    // the check fails before allocating anything.
    state.pairsHeap = nullptr;
    state.pairsHeapSize = 0;

    const int result = run(&state);
    // Frees the tags too, since they lie in the same block.
    std::free(state.cpValues);
    std::free(state.pairsHeap);
    return result;
}
