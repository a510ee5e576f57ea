/*
 * Builds small class files in memory, hands them to checkClass, and compares the result code and
 * message with tables of names and descriptors, each row marked legal or not. For an illegal row
 * the exact message text is expected, so rewording a message in the checker means changing it here
 * too. Each row gets a ClassWriter of its own, so no row depends on another, and a SCOPED_TRACE
 * tells which one failed. The comparison of strings and the table of character classes are called
 * directly instead, without a class around them.
 */
#include "CheckClass.h"
#include "ClassWriter.h"

#include "cffc/CFFC_State.h"
#include "cffc/CFFC_UnicodeTable.h"

#include <gtest/gtest.h>

namespace {

// The values index the word list in kindWord, so a new kind needs its word at the same position
// there and a case in withName.
enum Kind { Class, Field, Method, Variable };

// A class a/B that holds `name` as a name of the kind: a Class entry, a
// field of type I, an instance method ()V, or a local variable of type I.
QByteArray withName(Kind kind, const QByteArray& name)
{
    ClassWriter w;
    switch (kind) {
    // The entry stands alone: withName makes no other use of its index, so the name has to be
    // judged as a constant pool entry.
    case Class:
        w.cls(name);
        break;
    case Field:
        w.addField(0, name, "I");
        break;
    case Method:
        w.addMethod(0, name, "()V");
        break;
    // The table is one entry: count 1, start 0, length 1, the name's index, the descriptor's
    // index, slot 0. It must be in the body before w.code(body) makes the Code attribute from it.
    case Variable: {
        CodeBody body;
        body.attributes = {w.attribute("LocalVariableTable",
            Bytes().u2(1).u2(0).u2(1).u2(unsigned(w.utf8(name))).u2(unsigned(w.utf8("I"))).u2(0))};
        // 0x0008 is the static flag. Without a receiver or arguments, slot 0 is free for the
        // variable.
        w.addMethod(0x0008, "m", "()V").attributes = {w.code(body)};
        break;
    }
    }
    return w.bytes();
}

const char* kindWord(Kind kind)
{
    // These words are also part of the expected "Illegal ... name" messages, so their spelling and
    // capitals matter.
    static const char* const words[] = {"Class", "Field", "Method", "Variable"};
    return words[kind];
}

TEST(Names, LegalAndIllegalNamesOfEachKind)
{
    struct Row {
        Kind kind;
        QByteArray name;
        bool legal;
    };
    // A slash must follow a name character, so "a/" passes while "/a" and "a//b" do not. A Class
    // name that begins with '[' is read as an array descriptor: "[I" passes, but "[V" has no legal
    // element type and "[" has none at all. The same "[I" is refused as a Field name, and <init>
    // is legal for a Method alone.
    const Row rows[] = {
        {Class, "java/lang/Object", true},
        {Class, "a/", true},
        {Class, "$", true},
        {Class, "_x", true},
        {Class, "a1/b2$3", true},
        {Class, "[I", true},
        {Class, "[[Ljava/lang/String;", true},
        {Class, "/a", false},
        {Class, "a//b", false},
        {Class, "", false},
        {Class, "9a", false},
        {Class, "[V", false},
        {Class, "[", false},
        {Class, "[La;x", false},
        {Class, "a.b", false},
        {Class, "a b", false},
        {Class, "a;", false},
        {Class, "<init>", false},
        {Field, "x1", true},
        {Field, "$_", true},
        {Field, "a/b", false},
        {Field, "1x", false},
        {Field, "<init>", false},
        {Field, "", false},
        {Field, "[I", false},
        {Field, "a-b", false},
        {Method, "<init>", true},
        {Method, "<clinit>", true},
        {Method, "run", true},
        {Method, "<foo>", false},
        {Method, "<init", false},
        {Method, "<init>x", false},
        {Method, "a/b", false},
        {Variable, "i", true},
        {Variable, "<init>", false},
        {Variable, "a/b", false},
        {Variable, "2", false},
        // Beyond ASCII: letters, ideographs, currency and connector signs may
        // begin a name; digits and combining marks only follow; format
        // characters, symbols and characters newer than the table never.
        {Field, "\xC3\xA9", true},                  // U+00E9 small e with acute
        {Field, "\xE4\xB8\x80\xE4\xBA\x8C", true},  // U+4E00 U+4E8C ideographs
        {Field, "\xCC\x81", false},                 // U+0301 combining acute first
        {Field, "e\xCC\x81", true},                 // ... after a letter
        {Field, "\xC2\xA2", true},                  // U+00A2 cent sign
        {Field, "\xE2\x80\xBF", true},              // U+203F undertie (connector)
        {Field, "\xE2\x85\xA0", true},              // U+2160 roman numeral one
        {Field, "\xD9\xA0", false},                 // U+0660 Arabic-Indic digit first
        {Field, "a\xD9\xA0", true},                 // ... after a letter
        {Field, "a\xE0\xA4\x83", true},             // U+0903 spacing mark after a letter
        {Field, "\xE2\x80\x8C", false},             // U+200C zero-width non-joiner
        {Field, "a\xE2\x80\x8C", false},
        {Field, "a\xC3\x97", false},                // U+00D7 multiplication sign
        {Field, "a\xC2\xA0", false},                // U+00A0 no-break space
        {Field, "\xC8\xA1", false},                 // U+0221, a letter added after the table's version
        {Field, "a\xEF\xBF\xBF", false},            // U+FFFF
        {Field, "a\xED\xA0\x80", false},            // a surrogate half
        {Field, QByteArray("a\xC0\x80", 3), false}, // two-byte U+0000
        {Class, "\xC3\xA9/\xE4\xB8\x80", true},
    };
    for (const Row& row : rows) {
        // The name is traced as hex bytes, since some rows are empty or hold bytes that would not
        // print: "a/" shows as 61 2f.
        SCOPED_TRACE(testing::Message() << kindWord(row.kind) << " '" << row.name.toHex(' ').constData() << "'");
        const CheckOutcome r = checkClass(withName(row.kind, row.name));
        if (row.legal) {
            EXPECT_EQ(r.code, 0) << r.message;
        } else {
            EXPECT_EQ(r.code, -2);
            // The message repeats the name byte for byte, including bytes that are not well-formed
            // UTF-8.
            EXPECT_EQ(r.message, framed(std::string("Illegal ") + kindWord(row.kind) + " name \"" + row.name.toStdString() + "\""));
        }
    }
}

// The field name "f" is legal throughout, so the descriptor alone decides the outcome.
TEST(Names, FieldSignatures)
{
    struct Row {
        QByteArray descriptor;
        bool legal;
    };
    // One type must use up the whole descriptor, hence "II" and "La;I" are refused though each
    // begins with a legal type. V is no field type, not even as an array element. "La/;" passes by
    // the same slash rule as the class name "a/".
    const Row rows[] = {
        {"I", true}, {"B", true}, {"C", true}, {"D", true}, {"F", true}, {"J", true}, {"S", true}, {"Z", true},
        {"[I", true}, {"[[[D", true}, {"Ljava/lang/String;", true}, {"La/;", true}, {"[Ljava/lang/Object;", true},
        {"L\xC3\xA9;", true},
        {"", false}, {"V", false}, {"[V", false}, {"[", false}, {"[[", false}, {"II", false}, {"Q", false},
        {"Ljava/lang/String", false}, {"L;", false}, {"L", false}, {"La//b;", false}, {"L/a;", false},
        {"La;I", false}, {"La.b;", false}, {"i", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.descriptor.constData());
        ClassWriter w;
        w.addField(0, "f", row.descriptor);
        const CheckOutcome r = checkClass(w.bytes());
        if (row.legal) {
            EXPECT_EQ(r.code, 0) << r.message;
        } else {
            EXPECT_EQ(r.message, framed("Field \"f\" has illegal signature \"" + row.descriptor.toStdString() + "\""));
        }
    }
}

TEST(Names, MethodSignaturesAndTheirArgumentSlots)
{
    struct Row {
        QByteArray name;
        QByteArray descriptor;
        // Counts the arguments only: long and double take two slots, other types and arrays of any
        // element type one, and the receiver is added later in the test.
        int argSlots;  // -1: illegal
    };
    const Row rows[] = {
        {"m", "()V", 0},
        {"m", "(IJ)V", 3},
        {"m", "([J)V", 1},
        {"m", "(D)I", 2},
        {"m", "(Ljava/lang/String;D[[I)J", 4},
        {"m", "([D[J)[D", 2},
        {"m", "()Ljava/lang/String;", 0},
        {"m", "(ZBCSIFJDLa;[La;)[[La;", 12},
        {"<init>", "()V", 0},
        {"<init>", "(J)V", 2},
        {"<clinit>", "()V", 0},
        {"m", "(D)", -1},
        {"m", "()[V", -1},
        {"m", "(V)V", -1},
        {"m", "", -1},
        {"m", "V", -1},
        {"m", "I()V", -1},
        {"m", "(I", -1},
        {"m", "(", -1},
        {"m", "()VV", -1},
        {"m", "()II", -1},
        {"m", "(La)V", -1},
        {"m", "(Ljava/lang/String)V", -1},
        {"m", "((I)V", -1},
        {"<init>", "()I", -1},
        {"<init>", "()VV", -1},
        {"<init>", "()", -1},
        {"<clinit>", "()[V", -1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.name.constData() << " " << row.descriptor.constData());
        // An illegal descriptor has no slot count to try, so the method is added without a Code
        // body and only the signature message is compared.
        if (row.argSlots < 0) {
            ClassWriter w;
            w.addMethod(0, row.name, row.descriptor);
            EXPECT_EQ(checkClass(w.bytes()).message,
                      framed("Method \"" + row.name.toStdString() + "\" has illegal signature \"" + row.descriptor.toStdString() + "\""));
            continue;
        }
        // The slots must fit into the Code's max_locals; static methods have
        // no receiver, and only <init> cannot be static.
        const bool isStatic = row.name != "<init>";
        // For <init> with (J)V this is 2 + 1 = 3, so the loop expects 2 locals to be refused and 3
        // to be accepted.
        const int need = row.argSlots + (isStatic ? 0 : 1);
        for (int locals : {need - 1, need}) {
            // A static method without arguments needs 0 slots. There is no smaller size to try,
            // and -1 would turn into a huge unsigned maxLocals.
            if (locals < 0)
                continue;
            ClassWriter w;
            CodeBody body;
            body.maxLocals = unsigned(locals);
            w.addMethod(isStatic ? 0x0008 : 0, row.name, row.descriptor).attributes = {w.code(body)};
            const CheckOutcome r = checkClass(w.bytes());
            if (locals == need) {
                EXPECT_EQ(r.code, 0) << r.message;
            } else {
                EXPECT_EQ(r.message, framed("Arguments can't fit into locals"));
            }
        }
    }
}

TEST(Names, MessagesCutNamesTo99Bytes)
{
    // The '-' that makes the name illegal is byte 151, past the cut. The message therefore shows
    // 99 legal characters, and the refusal proves that the whole name was examined.
    const QByteArray name = QByteArray(150, 'n') + "-";
    // Illegal because the closing ';' is missing. With the 'L' it is 151 bytes, so its cut form is
    // 'L' and 98 times 's'.
    const QByteArray descriptor = "L" + QByteArray(150, 's');
    const std::string n99 = name.left(99).toStdString();
    const std::string s99 = descriptor.left(99).toStdString();

    ClassWriter byName;
    byName.addField(0, name, "I");
    EXPECT_EQ(checkClass(byName.bytes()).message, framed("Illegal Field name \"" + n99 + "\""));

    ClassWriter bySignature;
    // left(150) drops the '-', making the name legal so that the check gets as far as the
    // signature. Name and signature are each cut to 99 bytes on their own.
    bySignature.addField(0, name.left(150), descriptor);
    EXPECT_EQ(checkClass(bySignature.bytes()).message, framed("Field \"" + n99 + "\" has illegal signature \"" + s99 + "\""));

    ClassWriter byMethod;
    // The added '(' counts towards the 99 bytes, which leaves 98 for the descriptor in the
    // expected text.
    byMethod.addMethod(0, name.left(150), "(" + descriptor);
    EXPECT_EQ(checkClass(byMethod.bytes()).message,
              framed("Method \"" + n99 + "\" has illegal signature \"(" + descriptor.left(98).toStdString() + "\""));
}

TEST(Names, CompareUtf8IsUnsignedAndByLength)
{
    struct Row {
        QByteArray string;
        const char* text;
        int result;
    };
    // The result is exactly -1, 0 or 1, not just a sign. When one string is the beginning of the
    // other, the shorter is less. In the unsigned row 0xC3 is 195, above 'z' at 122; as a signed
    // char it would be -61 and sort below.
    const Row rows[] = {
        {"Code", "Code", 0},
        {"", "", 0},
        {"Cod", "Code", -1},
        {"Codes", "Code", 1},
        {"Coda", "Code", -1},
        {"Codf", "Code", 1},
        {"\xC3\xA9", "z", 1},  // bytes compare unsigned
        {"", "a", -1},
        {"a", "", 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.string.constData());
        // The first argument is laid out as in a constant pool: a two-byte big-endian length, then
        // the bytes. "Code" becomes 00 04 43 6F 64 65. The array is a named variable because the
        // call gets a pointer into it.
        const QByteArray utf8 = QByteArray(Bytes().u2(unsigned(row.string.size())).raw(row.string));
        EXPECT_EQ(CFFC_compareUtf8(reinterpret_cast<const u8*>(utf8.constData()), row.text), row.result);
    }
}

TEST(UnicodeTable, ClassesOfCharactersStableAcrossVersions)
{
    struct Row {
        unsigned c;
        int cls;
    };
    // Start characters carry both bits, and the rows compare for equality, so a character with the
    // start bit alone would fail.
    const int S = CFFC_UNICODE_START | CFFC_UNICODE_PART;
    const int P = CFFC_UNICODE_PART;
    // The last row, 0x10000, is one past the 16-bit range and must give 0 like any character
    // without a class.
    const Row rows[] = {
        {'A', S}, {'z', S}, {'$', S}, {'_', S}, {'0', P}, {' ', 0}, {'/', 0},
        {0x00A2, S}, {0x00C0, S}, {0x00E9, S}, {0x0391, S}, {0x0430, S}, {0x05D0, S},
        {0x3042, S}, {0x4E00, S}, {0x9FA5, S}, {0xAC00, S}, {0xD7A3, S}, {0xFF21, S},
        {0x203F, S}, {0x2160, S}, {0x20AC, S},
        {0x0301, P}, {0x0660, P}, {0x0903, P}, {0x0966, P}, {0xFF10, P},
        {0x0080, 0}, {0x00A0, 0}, {0x00D7, 0}, {0x200C, 0}, {0x2028, 0}, {0xD800, 0}, {0xE000, 0},
        {0xFEFF, 0}, {0xFFFD, 0}, {0xFFFF, 0}, {0x0221, 0}, {0x10000, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << std::hex << "U+" << row.c);
        EXPECT_EQ(CFFC_unicodeClass(row.c), row.cls);
    }
}

// Characters that later Unicode versions moved to another category keep their
// old class: identifiers legal on older phones stay legal, and no new ones.
TEST(UnicodeTable, CharactersMovedByLaterVersionsKeepTheirOldClass)
{
    struct Row {
        unsigned c;
        int cls;
    };
    const int S = CFFC_UNICODE_START | CFFC_UNICODE_PART;
    const int P = CFFC_UNICODE_PART;
    // A table regenerated from current Unicode data would fail these rows.
    const Row rows[] = {
        {0x30FB, S}, {0xFF65, S},  // katakana middle dots: connector punctuation, later other punctuation
        {0x1369, P}, {0x1371, P},  // Ethiopic digits: decimal digits, later other numbers
        {0x2132, 0}, {0x02B9, 0},  // a symbol and a modifier symbol, later letters
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << std::hex << "U+" << row.c);
        EXPECT_EQ(CFFC_unicodeClass(row.c), row.cls);
    }
}

TEST(UnicodeTable, EveryStartCharacterIsAlsoAPart)
{
    // Counted so that a table without start characters cannot pass: the loop would then assert
    // nothing.
    int starts = 0;
    // The counter must be wider than 16 bits, or c <= 0xFFFF would hold forever.
    for (unsigned c = 0; c <= 0xFFFF; ++c) {
        const int cls = CFFC_unicodeClass(c);
        if (cls & CFFC_UNICODE_START) {
            ++starts;
            ASSERT_TRUE(cls & CFFC_UNICODE_PART) << std::hex << "U+" << c;
        }
    }
    // Unicode 3.0 has over 40,000 letters in the Basic Multilingual Plane.
    EXPECT_GT(starts, 40000);
}

} // namespace
