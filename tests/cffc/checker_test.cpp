/*
 * Builds Java class files in memory, valid and broken, and compares the code and message that
 * checkClass returns with the expected ones. A ClassWriter starts as a small valid class, a test
 * changes it, and its bytes go to checkClass, mostly with the expected name left at a/B. Code 0 is
 * a pass with an empty message, -2 a malformed file, -3 an unsupported version and -4 a class of
 * another name. Most faults are table rows: edit wraps a change to the writer in a function, and
 * runRows builds and checks the classes one by one. A row should hold a single fault, because one
 * message is compared per class.
 */
#include "CheckClass.h"
#include "ClassWriter.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// One bit can mean different things by place: 0x0020 is SUPER on a class and SYNCHRONIZED on a
// method. The expected messages print these values added up in hexadecimal, so PUBLIC with PRIVATE
// reads 0x3.
enum {
    PUBLIC = 0x0001, PRIVATE = 0x0002, PROTECTED = 0x0004, STATIC = 0x0008, FINAL = 0x0010,
    SUPER = 0x0020, SYNCHRONIZED = 0x0020, VOLATILE = 0x0040, TRANSIENT = 0x0080, NATIVE = 0x0100,
    INTERFACE = 0x0200, ABSTRACT = 0x0400, STRICT = 0x0800
};
// Constant pool tags of the three member references. All three have the same layout, a class index
// and then a name-and-type index, so w.ref can write any of them from the tag.
enum { TAG_FIELDREF = 9, TAG_METHODREF = 10, TAG_INTERFACE_METHODREF = 11 };

// Body of a LineNumberTable: a two-byte count, then a start pc and a line number of two bytes
// each. Two entries give 2 + 2 * 4 = 10 bytes. The count comes from the list, so a test that needs
// a wrong length adds a byte afterwards or overrides the attribute's length.
QByteArray lineNumbers(const QList<QPair<int, int>>& entries)
{
    Bytes b;
    b.u2(unsigned(entries.size()));
    for (const auto& e : entries)
        b.u2(unsigned(e.first)).u2(unsigned(e.second));
    return b;
}

// One LocalVariableTable entry.
struct Local {
    // start and length are counted in bytes of code. name and descriptor are constant pool
    // indexes, not text, so a caller gets them from w.utf8 or passes a wrong index on purpose.
    int start, length, name, descriptor, slot;
};

// Body of a LocalVariableTable: a two-byte count, then five two-byte values per entry, so one
// entry gives 12 bytes. Nothing is checked here, which lets the rows write bad ranges and indexes.
QByteArray localVariables(const QList<Local>& entries)
{
    Bytes b;
    b.u2(unsigned(entries.size()));
    for (const Local& e : entries)
        b.u2(unsigned(e.start)).u2(unsigned(e.length)).u2(unsigned(e.name)).u2(unsigned(e.descriptor)).u2(unsigned(e.slot));
    return b;
}

// A StackMap with one frame at offset: the locals and stack items given as raw bytes.
QByteArray stackMapFrame(int offset, int localCount, const QByteArray& locals, int stackCount, const QByteArray& stack)
{
    // The leading 1 is the frame count. localCount and stackCount are written as given and not
    // worked out from the raw bytes; they count items, not slots, so a long is one item although
    // it fills two slots. The caller must keep count and bytes in step, or the reader takes later
    // bytes for the wrong field.
    return Bytes().u2(1).u2(unsigned(offset)).u2(unsigned(localCount)).raw(locals).u2(unsigned(stackCount)).raw(stack);
}

// Adds a method with its Code already attached and returns the member, so that a caller can append
// more attributes or alter the Code at attributes[0]. The defaults give a static method without
// arguments, which needs no local slots.
ClassMember& codeMethod(ClassWriter& w, const CodeBody& body, unsigned flags = STATIC,
                        const QByteArray& name = "m", const QByteArray& descriptor = "()V")
{
    ClassMember& m = w.addMethod(flags, name, descriptor);
    m.attributes.append(w.code(body));
    return m;
}

// A class with every kind of constant, field, method and attribute that the
// checker looks into, all valid.
QByteArray richClass()
{
    // The result must stay free of faults, because the prefix test relies on truncation being the
    // one thing wrong with a cut copy. An addition here also widens that test, since it cuts the
    // class at each byte.
    ClassWriter w("a/B");
    // 45.3 is the lowest version that uses the long Code header; 45.2 still takes the short one.
    // The CodeBody objects below leave the header form at its default, so the version must not
    // drop below this.
    w.minor = 3;
    w.major = 45;
    w.interfaces = {w.cls("a/I"), w.cls("a/J")};
    w.ref(TAG_FIELDREF, "a/B", "count", "I");
    // This index is kept because the constructor's code calls it; the other references are there
    // just to be checked as pool entries.
    const int objectInit = w.ref(TAG_METHODREF, "java/lang/Object", "<init>", "()V");
    w.ref(TAG_INTERFACE_METHODREF, "a/I", "run", "(JD[Ljava/lang/String;)Z");
    // An array name is legal in a Class entry as such. It is refused where the entry serves as
    // this class, the superclass or an interface, as later rows show.
    w.cls("[Ljava/lang/String;");
    w.newUtf8(QByteArray("\xC0\x80", 2));  // the two-byte form of U+0000 is allowed in a string
    const int i42 = w.integer(42);
    // Float and double entries take raw IEEE 754 bits, not numbers: this is 1.0 and the double
    // below is 0.5, matching the fields ONE and HALF.
    const int f1 = w.floating(0x3F800000);
    // The cast comes before the shift because shifting a 32-bit int by 40 is undefined. The value
    // needs more than the low 32 bits, so both halves of the entry are not simply small numbers.
    const int big = w.longValue(qint64(1) << 40);
    const int half = w.doubleValue(0x3FE0000000000000ull);
    const int text = w.string("caf\xC3\xA9");

    // A ConstantValue body is just a two-byte pool index. The kind of entry it names must fit the
    // field's descriptor, which is why each field below gets its own kind of value.
    auto value = [&w](int index) { return w.attribute("ConstantValue", Bytes().u2(unsigned(index))); };
    w.addField(PUBLIC | STATIC | FINAL, "MAX", "I").attributes = {value(i42)};
    w.addField(STATIC | FINAL, "BIG", "J").attributes = {value(big)};
    w.addField(STATIC, "ONE", "F").attributes = {value(f1)};
    w.addField(STATIC, "HALF", "D").attributes = {value(half)};
    w.addField(STATIC, "NAME", "Ljava/lang/String;").attributes = {value(text)};
    // A boolean takes its value from an Integer entry, as int, byte, char and short do. The entry
    // holds 42 and still passes, so the kind of entry counts here and not its number.
    w.addField(STATIC, "flag", "Z").attributes = {value(i42)};
    // Not static: its ConstantValue is skipped whatever it holds.
    w.addField(PRIVATE, "count", "I").attributes = {w.attribute("Synthetic", ""),
                                                    w.attribute("ConstantValue", "\xFF\xFF\xFF")};
    // Names may hold characters outside ASCII: here a two-byte form inside the name, and in the
    // next field a three-byte form as the whole name.
    w.addField(PROTECTED | VOLATILE, "caf\xC3\xA9", "[[J");
    w.addField(PUBLIC | TRANSIENT, "\xE4\xB8\x80", "La/B;");
    w.addField(0, "count", "J");  // same name, other type

    CodeBody init;
    init.maxStack = 1;
    init.maxLocals = 1;
    // Five bytes: load the receiver at pc 0, call the superclass constructor at pc 1 with a
    // two-byte index, return at pc 4. The tables below depend on this length: line entries at 0
    // and 4, a variable covering 0 to 5 and a frame at 4. Shorter code would make them invalid.
    init.code = Bytes().u1(0x2A).u1(0xB7).u2(unsigned(objectInit)).u1(0xB1);
    init.exceptionEntries = 1;
    init.attributes = {
        w.attribute("LineNumberTable", lineNumbers({{0, 10}, {4, 11}})),
        w.attribute("LocalVariableTable", localVariables({{0, 5, w.utf8("this"), w.utf8("La/B;"), 0}})),
        w.attribute("StackMap", stackMapFrame(4, 1, Bytes().u1(7).u2(unsigned(w.cls("a/B"))), 0, "")),
        w.attribute("Custom", "\x01\x02"),
    };
    // Exceptions belongs to the method and not to its Code, so it is appended to the returned
    // member rather than put into init.attributes.
    codeMethod(w, init, PUBLIC, "<init>", "()V")
        .attributes.append(w.attribute("Exceptions", Bytes().u2(1).u2(unsigned(w.cls("java/io/IOException")))));

    CodeBody clinit;
    // Zero stack and zero locals are legal here: a static method without arguments has nothing to
    // place in a slot.
    clinit.maxStack = 0;
    clinit.maxLocals = 0;
    codeMethod(w, clinit, STATIC, "<clinit>", "()V");

    w.addMethod(PUBLIC | STATIC | NATIVE, "nat", "(IJ)V");

    // Receiver, int, long, double: six slots. The frame's locals fill them.
    CodeBody sum;
    // One more than the frame needs: its three stack items take one slot each.
    sum.maxStack = 4;
    sum.maxLocals = 6;
    // Only the length matters: the class passes although these bytes are mere filler, so the
    // instructions themselves are not judged. Eight bytes make 7 the last valid pc, and the frame
    // below uses exactly that as the offset of its new object.
    sum.code = QByteArray(8, '\0');
    // Four local items fill six slots: object 1, int 1, long 2 and double 2, equal to maxLocals.
    // Object (7) and new object (8) items carry two extra bytes, a class index or a code offset;
    // the other item types are a single byte.
    sum.attributes = {w.attribute("StackMap",
        stackMapFrame(0, 4, Bytes().u1(7).u2(unsigned(w.cls("a/B"))).u1(1).u1(4).u1(3),
                      3, Bytes().u1(8).u2(7).u1(0).u1(2)))};
    codeMethod(w, sum, PUBLIC | FINAL | SYNCHRONIZED | STRICT, "sum", "(IJD)J");

    // Neither native nor abstract, and without Code, yet the class passes. Many rows below rely on
    // this when they add a bare method just to test its flags, name or signature.
    w.addMethod(PROTECTED, "get", "()La/B;").attributes = {
        w.attribute("Exceptions", Bytes().u2(2).u2(unsigned(w.cls("java/io/IOException"))).u2(unsigned(w.cls("a/E")))),
        w.attribute("Deprecated", "")};

    // An InnerClasses entry has four two-byte parts: inner class, outer class, simple name and
    // flags. The second entry has outer class and name 0, the form of an anonymous class, so 0
    // must be accepted in those two places.
    w.attributes = {
        w.attribute("SourceFile", Bytes().u2(unsigned(w.utf8("B.java")))),
        w.attribute("InnerClasses", Bytes().u2(2)
            .u2(unsigned(w.cls("a/B$C"))).u2(unsigned(w.cls("a/B"))).u2(unsigned(w.utf8("C"))).u2(PUBLIC | STATIC)
            .u2(unsigned(w.cls("a/B$1"))).u2(0).u2(0).u2(0)),
        w.attribute("Deprecated", ""),
    };
    return w.bytes();
}

QByteArray richInterface()
{
    ClassWriter w("a/I");
    // ABSTRACT is left out on purpose to show that an interface passes without it.
    w.accessFlags = PUBLIC | INTERFACE;
    w.interfaces = {w.cls("a/J")};
    // An interface field has to be public, static and final together; the Fields rows show that
    // dropping one of them, or adding transient, is an error.
    w.addField(PUBLIC | STATIC | FINAL, "K", "I").attributes = {
        w.attribute("ConstantValue", Bytes().u2(unsigned(w.integer(7))))};
    w.addMethod(PUBLIC | ABSTRACT, "run", "(JD[Ljava/lang/String;)Z");
    CodeBody clinit;
    // The class initializer is exempt from the rule that interface methods are public and
    // abstract, and it may carry Code in an interface.
    codeMethod(w, clinit, STATIC, "<clinit>", "()V");
    return w.bytes();
}

// Guards the base of the other tests: if these two classes failed, a failure elsewhere would say
// little about the fault under test.
TEST(ClassCheck, RichClassesPassWithAndWithoutAnExpectedName)
{
    const CheckOutcome named = checkClass(richClass());
    EXPECT_EQ(named.code, 0) << named.message;
    EXPECT_EQ(named.message, "");
    // A null name turns off the comparison with the class's own name; the rest of the checking
    // still applies.
    EXPECT_EQ(checkClass(richClass(), nullptr).code, 0);
    const CheckOutcome iface = checkClass(richInterface(), "a/I");
    EXPECT_EQ(iface.code, 0) << iface.message;
}

// Cuts both valid classes at each length from 0 up to one byte short of the whole. A cut must be
// reported as truncation, so no other check may complain about a value that could not be read in
// full.
TEST(ClassCheck, EveryStrictPrefixIsTruncated)
{
    for (const QByteArray& whole : {richClass(), richInterface()}) {
        for (int n = 0; n < whole.size(); ++n) {
            const CheckOutcome r = checkClass(whole.left(n), nullptr);
            // ASSERT rather than EXPECT, so the first bad length ends the test instead of
            // repeating the failure for a long run of prefixes.
            ASSERT_EQ(r.code, -2) << "prefix of " << n << " bytes";
            ASSERT_EQ(r.message, "Truncated class file") << "prefix of " << n << " bytes";
        }
    }
    // The same error for empty input, now with the default name, which puts the class name in
    // front and the text in brackets.
    EXPECT_EQ(checkClass(QByteArray()).message, "a/B (Truncated class file)");
}

// Versions 45 to 48 are accepted with any minor number tried here, up to 65535. Below 45.3 the
// Code header is short and from 45.3 on it is long, so the version must be known before a method
// can be read.
TEST(ClassCheck, VersionsAndTheCodeHeaderTheySelect)
{
    struct Row {
        unsigned major, minor;
        // The header form the writer uses, set apart from the version so that the two can
        // disagree.
        bool shortHeader;
        int code;
        const char* message;
    };
    // For the rejected versions the header form has no effect, since the version error is reported
    // and not a Code error. 50.3 shows that the message prints both parts of the number.
    const Row rows[] = {
        {44, 0, false, -3, "a/B (Unsupported major.minor version 44.0)"},
        {49, 0, false, -3, "a/B (Unsupported major.minor version 49.0)"},
        {50, 3, true, -3, "a/B (Unsupported major.minor version 50.3)"},
        {45, 0, true, 0, ""},
        {45, 2, true, 0, ""},
        {45, 3, false, 0, ""},
        {46, 0, false, 0, ""},
        {47, 0, false, 0, ""},
        {48, 65535, false, 0, ""},
        // The wrong header for the version: a short one read long takes the
        // code bytes as the length, a long one read short takes code bytes as attribute names.
        {45, 3, true, -2, "a/B (Code of a method longer than 65535 bytes)"},
        {48, 0, true, -2, "a/B (Code of a method longer than 65535 bytes)"},
        {45, 2, false, -2, "a/B (Illegal constant pool index)"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.major << "." << row.minor << (row.shortHeader ? " short" : " long"));
        ClassWriter w;
        w.major = row.major;
        w.minor = row.minor;
        CodeBody body;
        body.shortHeader = row.shortHeader;
        // The attribute follows the code bytes, so a reader that used the wrong header width is
        // also out of step when it gets here.
        body.attributes = {w.attribute("LineNumberTable", lineNumbers({{0, 1}}))};
        codeMethod(w, body);
        const CheckOutcome r = checkClass(w.bytes());
        EXPECT_EQ(r.code, row.code);
        EXPECT_EQ(r.message, row.message);
    }
}

// With a name, a message reads name, space, bracketed text; without one it is the bare text. The
// buffer size limits the length of the message and does not change the code.
TEST(ClassCheck, MessageFrameAndBuffer)
{
    ClassWriter w("a/C");
    const QByteArray other = w.bytes();
    // The class is named a/C, so it can pass only because no name is asked for.
    EXPECT_EQ(checkClass(other, nullptr).code, 0);
    const CheckOutcome wrong = checkClass(other, "a/B");
    EXPECT_EQ(wrong.code, -4);
    EXPECT_EQ(wrong.message, "a/B (wrong name: a/C)");
    // A prefix of the name is another name.
    EXPECT_EQ(checkClass(other, "a/").message, "a/ (wrong name: a/C)");
    // The name must match over its full length: neither a shorter nor a longer one sharing the
    // same start is accepted.
    EXPECT_EQ(checkClass(other, "a/CD").code, -4);

    ClassWriter bad;
    bad.magic = 0xCAFEBABF;
    EXPECT_EQ(checkClass(bad.bytes(), nullptr).message, "Bad magic number");
    EXPECT_EQ(checkClass(bad.bytes(), "a/B").message, "a/B (Bad magic number)");
    // Cut to the buffer, always terminated; no buffer at all is allowed.
    EXPECT_EQ(checkClass(bad.bytes(), "a/B", 6).message, "a/B (");
    // A buffer of one byte has room for the terminator alone. Likewise six bytes leave five
    // characters, which is where the message above is cut.
    EXPECT_EQ(checkClass(bad.bytes(), "a/B", 1).message, "");
    // With size 0 there is no message to read, so the code must still tell the failure.
    EXPECT_EQ(checkClass(bad.bytes(), "a/B", 0).code, -2);
    // The expected name alone is longer than the buffer. Of the 100 bytes one is the terminator,
    // so the first 99 characters of the name remain and the reason is lost.
    const std::string longName(3000, 'q');
    const CheckOutcome cut = checkClass(bad.bytes(), longName.c_str(), 100);
    EXPECT_EQ(cut.message, longName.substr(0, 99));
    // A valid class leaves the empty text, whatever the buffer held before.
    EXPECT_EQ(checkClass(ClassWriter().bytes(), "a/B").message, "");
}

TEST(ClassCheck, WrongNameMessageCutsTheOwnNameTo255Bytes)
{
    // The name has 302 bytes, so the cut leaves a/ and 253 of the 300 letters.
    const QByteArray own = "a/" + QByteArray(300, 'z');
    // The large buffer keeps the two limits apart. The message needs 17 bytes before the name, 255
    // of the name, a bracket and the terminator, 274 in all, so a cut at 255 cannot come from the
    // buffer.
    const CheckOutcome r = checkClass(ClassWriter(own).bytes(), "a/B", 2048);
    EXPECT_EQ(r.code, -4);
    EXPECT_EQ(r.message, "a/B (wrong name: " + own.left(255).toStdString() + ")");
}

// Superclass index 0 means no superclass. It is accepted for the one class java/lang/Object and is
// an error for any other, so the check depends on the class's own name.
TEST(ClassCheck, ObjectAloneMayHaveNoSuperclass)
{
    ClassWriter object("java/lang/Object");
    object.superClass = 0;
    // The name is given because the default a/B would end in a wrong-name error.
    EXPECT_EQ(checkClass(object.bytes(), "java/lang/Object").code, 0);
    ClassWriter other;
    other.superClass = 0;
    EXPECT_EQ(checkClass(other.bytes()).message, framed("Bad superclass index"));
}

TEST(ClassCheck, ManyMembersUseTheLargerPairList)
{
    // Above 512 pairs the list is allocated; a duplicate at the far ends of
    // the list must still be found after sorting.
    for (bool duplicate : {false, true}) {
        SCOPED_TRACE(duplicate ? "with duplicate" : "distinct");
        ClassWriter w;
        // 700 fields and 600 methods put both lists above 512, so each kind goes through the
        // larger list. The distinct run shows that sorting does not bring up a false duplicate.
        for (int i = 0; i < 700; ++i)
            w.addField(0, "f" + QByteArray::number(i), "I");
        for (int i = 0; i < 600; ++i)
            w.addMethod(0, "m" + QByteArray::number(i), "()V");
        // m0 is also the first method, so the two equal pairs stand at positions 0 and 600 before
        // sorting. Comparing neighbours in the unsorted list would miss them.
        if (duplicate)
            w.addMethod(0, "m0", "()V");
        const CheckOutcome r = checkClass(w.bytes());
        EXPECT_EQ(r.code, duplicate ? -2 : 0);
        EXPECT_EQ(r.message, duplicate ? framed("Repetitive method name/signature") : "");
    }
}

// One case of a table test. build is a function and not finished bytes, so the class is made while
// its row runs and its label is in the failure trace.
struct ErrorRow {
    const char* label;
    std::function<QByteArray()> build;
    const char* text;  // framed with "a/B"; nullptr when the class passes
};

// Checks each row under its label. A row with text must give -2 and that text framed with a/B; a
// row without text must pass with an empty message. Version and name errors have other codes and
// so need tests of their own.
void runRows(const std::vector<ErrorRow>& rows)
{
    for (const ErrorRow& row : rows) {
        // Since the checks below are EXPECTs, the later rows still run after a failure, and this
        // label tells which row failed.
        SCOPED_TRACE(row.label);
        const CheckOutcome r = checkClass(row.build());
        if (row.text) {
            EXPECT_EQ(r.code, -2);
            EXPECT_EQ(r.message, framed(row.text));
        } else {
            EXPECT_EQ(r.code, 0);
            EXPECT_EQ(r.message, "");
        }
    }
}

// Edits a plain valid class a/B and returns its bytes.
std::function<QByteArray()> edit(std::function<void(ClassWriter&)> change)
{
    // change is captured by value because edit has returned by the time runRows calls this
    // function. The writer is created inside, so each call starts from a fresh class and no row
    // sees another's edits.
    return [change] {
        ClassWriter w;
        change(w);
        return w.bytes();
    };
}

// Faults in the magic number, the pool entries, the names and signatures that references lead to,
// and the end of the file.
TEST(ClassCheck, HeaderAndConstantPool)
{
    // The numbers in the messages follow from the writer's pool: entries 1 to 4 are taken, 1 a
    // Utf8 and 2 the class a/B, so a row's first entry is #5. The fieldref row adds two texts and
    // a name-and-type as 5 to 7 and fails at #8. A long takes two indexes: one at 5 moves the next
    // entry to #7. Setting the count to the long's index plus 1 leaves no room for the second,
    // hence the error for a long or double in last place.
    runRows({
        {"bad magic", edit([](ClassWriter& w) { w.magic = 0xCAFED00D; }), "Bad magic number"},
        {"pool count 0", edit([](ClassWriter& w) { w.poolCount = 0; }), "Illegal constant pool size"},
        {"pool count 1", [] { return QByteArray(Bytes().u4(0xCAFEBABE).u2(0).u2(47).u2(1).u2(0x21).u2(1).u2(0).u2(0).u2(0).u2(0).u2(0)); },
         "Illegal constant pool index"},
        {"tag 0", edit([](ClassWriter& w) { w.rawEntry(Bytes().u1(0)); }), "Illegal constant pool type"},
        {"tag 2", edit([](ClassWriter& w) { w.rawEntry(Bytes().u1(2)); }), "Illegal constant pool type"},
        {"tag 13", edit([](ClassWriter& w) { w.rawEntry(Bytes().u1(13)); }), "Illegal constant pool type"},
        {"long last", edit([](ClassWriter& w) { w.poolCount = w.longValue(1) + 1; }),
         "Invalid constant pool entry"},
        {"double last", edit([](ClassWriter& w) { w.poolCount = w.doubleValue(1) + 1; }),
         "Invalid constant pool entry"},
        {"long in the middle", edit([](ClassWriter& w) { w.longValue(1); w.integer(2); }), nullptr},
        {"class names an integer", edit([](ClassWriter& w) { w.newCls(w.integer(1)); }), "Bad index in constant pool #6"},
        {"class index 0", edit([](ClassWriter& w) { w.newCls(0); }), "Bad index in constant pool #5"},
        {"class index past the pool", edit([](ClassWriter& w) { w.newCls(99); }), "Bad index in constant pool #5"},
        {"string names a class", edit([](ClassWriter& w) { w.rawEntry(Bytes().u1(8).u2(2)); }), "Bad index in constant pool #5"},
        {"long's second index as target", edit([](ClassWriter& w) { w.longValue(1); w.rawEntry(Bytes().u1(8).u2(5)); }),
         "Bad index in constant pool #7"},
        {"fieldref owner not a class",
         edit([](ClassWriter& w) { const int nt = w.nameAndType("x", "I"); w.rawEntry(Bytes().u1(9).u2(1).u2(unsigned(nt))); }),
         "Bad index in constant pool #8"},
        {"methodref type not a name-and-type", edit([](ClassWriter& w) { w.rawEntry(Bytes().u1(10).u2(2).u2(2)); }),
         "Bad index in constant pool #5"},
        {"interface methodref index past the pool", edit([](ClassWriter& w) { w.rawEntry(Bytes().u1(11).u2(2).u2(500)); }),
         "Bad index in constant pool #5"},
        {"name-and-type index 0", edit([](ClassWriter& w) { w.rawEntry(Bytes().u1(12).u2(0).u2(1)); }),
         "Bad index in constant pool #5"},
        {"name-and-type names a class", edit([](ClassWriter& w) { w.rawEntry(Bytes().u1(12).u2(1).u2(2)); }),
         "Bad index in constant pool."},
        {"class name illegal", edit([](ClassWriter& w) { w.cls("a//b"); }), "Illegal Class name \"a//b\""},
        {"fieldref name illegal", edit([](ClassWriter& w) { w.ref(TAG_FIELDREF, "a/B", "a/b", "I"); }),
         "Illegal Field name \"a/b\""},
        {"fieldref signature illegal", edit([](ClassWriter& w) { w.ref(TAG_FIELDREF, "a/B", "x", "V"); }),
         "Field \"x\" has illegal signature \"V\""},
        {"methodref name illegal", edit([](ClassWriter& w) { w.ref(TAG_METHODREF, "a/B", "<foo>", "()V"); }),
         "Illegal Method name \"<foo>\""},
        {"interface methodref signature illegal", edit([](ClassWriter& w) { w.ref(TAG_INTERFACE_METHODREF, "a/I", "run", "(I"); }),
         "Method \"run\" has illegal signature \"(I\""},
        {"extra bytes", edit([](ClassWriter& w) { w.trailing = QByteArray(1, '\0'); }),
         "Extra bytes at the end of the class file"},
    });
}

// The class format uses its own UTF-8: zero is written in two bytes, a plain zero byte is illegal,
// surrogate halves pass and four-byte forms do not. Cut sequences and trailing bytes that do not
// start with the bits 10 are refused.
TEST(ClassCheck, Utf8Forms)
{
    struct Row {
        const char* label;
        // Text with a zero byte inside needs an explicit length, as a plain literal would end at
        // that byte.
        QByteArray bytes;
        bool legal;
    };
    const Row rows[] = {
        {"ascii", "abc", true},
        {"two-byte", "\xC3\xA9", true},
        {"three-byte", "\xE4\xB8\x80", true},
        {"overlong zero", QByteArray("\xC0\x80", 2), true},
        {"surrogate half", "\xED\xA0\x80", true},
        {"empty", "", true},
        {"zero byte", QByteArray("a\0b", 3), false},
        {"lone trailing byte", "\x80", false},
        {"lead 0xB", "\xBF", false},
        {"four-byte lead", "\xF0\x9F\x98\x80", false},
        {"two-byte cut at the end", "a\xC3", false},
        {"three-byte cut at the end", "\xE4\xB8", false},
        {"bad trailing byte", "\xC3\x41", false},
        {"bad second trailing byte", "\xE4\xB8\x41", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        ClassWriter w;
        // Nothing else in the class refers to this entry, so only its byte form is judged. That is
        // why the empty text passes here although it would not do as a name.
        w.newUtf8(row.bytes);
        const CheckOutcome r = checkClass(w.bytes());
        EXPECT_EQ(r.code, row.legal ? 0 : -2);
        EXPECT_EQ(r.message, row.legal ? "" : framed("Illegal UTF8 string in constant pool"));
    }
}

// Class flags first, then the indexes of this class, the superclass and the interfaces. For the
// last two, an index outside the pool and an index to the wrong kind of entry give different
// messages; for this class both give the same one.
TEST(ClassCheck, ClassModifiersThisSuperAndInterfaces)
{
    // Interfaces have ABSTRACT added before the test, and the message shows the result: PUBLIC,
    // INTERFACE and FINAL make 0x211, reported as 0x611. Bits that mean nothing on a class are
    // dropped first, so PRIVATE and STATIC are no error here. The pair a/I and a/Ia checks that a
    // shared start does not count as a repeat.
    runRows({
        {"interface final", edit([](ClassWriter& w) { w.accessFlags = PUBLIC | INTERFACE | FINAL; }),
         "Illegal class modifiers: 0x611"},
        {"final abstract", edit([](ClassWriter& w) { w.accessFlags = FINAL | ABSTRACT; }), "Illegal class modifiers: 0x410"},
        {"unknown bits dropped", edit([](ClassWriter& w) { w.accessFlags = 0xF000 | PUBLIC | PRIVATE | STATIC; }), nullptr},
        {"abstract interface", edit([](ClassWriter& w) { w.accessFlags = INTERFACE | ABSTRACT; }), nullptr},
        {"this 0", edit([](ClassWriter& w) { w.thisClass = 0; }), "Illegal constant pool index"},
        {"this names a Utf8", edit([](ClassWriter& w) { w.thisClass = 1; }), "Illegal constant pool index"},
        {"this past the pool", edit([](ClassWriter& w) { w.thisClass = 900; }), "Illegal constant pool index"},
        {"this an array", edit([](ClassWriter& w) { w.thisClass = w.cls("[La/B;"); }), "Bad name"},
        {"super past the pool", edit([](ClassWriter& w) { w.superClass = 900; }), "Superclass name has bad constant pool index"},
        {"super names a Utf8", edit([](ClassWriter& w) { w.superClass = 1; }), "Superclass name has bad constant type"},
        {"super an array", edit([](ClassWriter& w) { w.superClass = w.cls("[I"); }), "Bad superclass name"},
        {"interface 0", edit([](ClassWriter& w) { w.interfaces = {0}; }), "Interface name has bad constant pool index"},
        {"interface names a Utf8", edit([](ClassWriter& w) { w.interfaces = {1}; }), "Interface name has bad constant type"},
        {"interface an array", edit([](ClassWriter& w) { w.interfaces = {w.cls("[La/I;")}; }), "Bad interface name"},
        {"interface twice", edit([](ClassWriter& w) { w.interfaces = {w.cls("a/I"), w.cls("a/J"), w.cls("a/I")}; }),
         "Repetitive interface name"},
        // Two Class entries of one name are still one interface.
        {"interface twice by two entries",
         edit([](ClassWriter& w) { w.interfaces = {w.cls("a/I"), w.newCls(w.utf8("a/I"))}; }), "Repetitive interface name"},
        {"two interfaces", edit([](ClassWriter& w) { w.interfaces = {w.cls("a/I"), w.cls("a/Ia")}; }), nullptr},
    });
}

// Flags, name, descriptor and repeats of fields. Two fields clash when name and descriptor both
// match; differing flags do not tell them apart.
TEST(ClassCheck, Fields)
{
    auto field = [](unsigned flags, const QByteArray& name, const QByteArray& descriptor, unsigned classFlags = PUBLIC | SUPER) {
        // Everything is captured by value since the change runs later, from runRows, when the
        // arguments of this call are gone.
        return edit([=](ClassWriter& w) { w.accessFlags = classFlags; w.addField(flags, name, descriptor); });
    };
    const unsigned iface = PUBLIC | INTERFACE | ABSTRACT;
    // Bits that are not field flags are dropped before the test and from the message. What is left
    // is printed as the sum: public, static, final and transient give 0x1 + 0x8 + 0x10 + 0x80 =
    // 0x99. Rows that set name or descriptor after addField replace a good pool index with a bad
    // one.
    runRows({
        {"public private", field(PUBLIC | PRIVATE, "x", "I"), "Illegal field modifiers: 0x3"},
        {"private protected", field(PRIVATE | PROTECTED, "x", "I"), "Illegal field modifiers: 0x6"},
        {"final volatile", field(FINAL | VOLATILE, "x", "I"), "Illegal field modifiers: 0x50"},
        {"other bits dropped", field(PUBLIC | NATIVE | ABSTRACT | 0x8000, "x", "I"), nullptr},
        {"interface constant", field(PUBLIC | STATIC | FINAL, "x", "I", iface), nullptr},
        {"interface field not final", field(PUBLIC | STATIC, "x", "I", iface), "Illegal field modifiers: 0x9"},
        {"interface field not public", field(STATIC | FINAL, "x", "I", iface), "Illegal field modifiers: 0x18"},
        {"interface field transient", field(PUBLIC | STATIC | FINAL | TRANSIENT, "x", "I", iface),
         "Illegal field modifiers: 0x99"},
        {"interface field private", field(PUBLIC | PRIVATE | STATIC | FINAL, "x", "I", iface),
         "Illegal field modifiers: 0x1B"},
        {"name index not a Utf8", edit([](ClassWriter& w) { w.addField(0, "x", "I").name = 2; }), "Illegal constant pool index"},
        {"descriptor index 0", edit([](ClassWriter& w) { w.addField(0, "x", "I").descriptor = 0; }), "Illegal constant pool index"},
        {"bad name", field(0, "1x", "I"), "Illegal Field name \"1x\""},
        {"bad descriptor", field(0, "x", "Ljava/lang/String"), "Field \"x\" has illegal signature \"Ljava/lang/String\""},
        {"same name, other type", edit([](ClassWriter& w) { w.addField(0, "x", "I"); w.addField(0, "x", "J"); }), nullptr},
        {"same name and type", edit([](ClassWriter& w) { w.addField(0, "x", "I"); w.addField(STATIC, "x", "I"); }),
         "Repetitive field name/signature"},
    });
}

// Matches the kind of pool entry with the field's descriptor. int, byte, char, short and boolean
// share the Integer entry; long, float and double need their own; of the object types String alone
// takes a value, and arrays take none.
TEST(ClassCheck, ConstantValues)
{
    // A static field of the descriptor with one ConstantValue naming the entry made by makeEntry.
    auto constant = [](const QByteArray& descriptor, std::function<int(ClassWriter&)> makeEntry, unsigned flags = STATIC) {
        return edit([=](ClassWriter& w) {
            // Runs on the row's own writer, because a pool index has meaning only in the class it
            // was made for. The rows with a bad index return a fixed number instead of adding an
            // entry.
            const int index = makeEntry(w);
            w.addField(flags, "v", descriptor).attributes = {w.attribute("ConstantValue", Bytes().u2(unsigned(index)))};
        });
    };
    auto integer = [](ClassWriter& w) { return w.integer(1); };
    auto longValue = [](ClassWriter& w) { return w.longValue(1); };
    auto floating = [](ClassWriter& w) { return w.floating(0); };
    auto doubleValue = [](ClassWriter& w) { return w.doubleValue(0); };
    auto string = [](ClassWriter& w) { return w.string("s"); };
    runRows({
        {"byte", constant("B", integer), nullptr},
        {"char", constant("C", integer), nullptr},
        {"short", constant("S", integer), nullptr},
        {"boolean", constant("Z", integer), nullptr},
        {"int from a long", constant("I", longValue), "Bad index into constant pool"},
        {"long from an int", constant("J", integer), "Bad index into constant pool"},
        {"float from a double", constant("F", doubleValue), "Bad index into constant pool"},
        {"double from a float", constant("D", floating), "Bad index into constant pool"},
        {"double", constant("D", doubleValue), nullptr},
        {"string", constant("Ljava/lang/String;", string), nullptr},
        {"string from an int", constant("Ljava/lang/String;", integer), "Bad string initial value"},
        {"object", constant("Ljava/lang/Object;", string), "Bad string initial value"},
        {"array", constant("[I", integer), "Unable to set initial value"},
        {"index 0", constant("I", [](ClassWriter&) { return 0; }), "Bad initial value"},
        {"index past the pool", constant("I", [](ClassWriter&) { return 300; }), "Bad initial value"},
        {"not static: skipped", constant("Ljava/lang/Object;", string, FINAL), nullptr},
        {"wrong size", edit([](ClassWriter& w) {
             // Four bytes instead of two. The index in them is real, so the size is the only
             // fault.
             w.addField(STATIC, "v", "I").attributes = {w.attribute("ConstantValue", Bytes().u4(unsigned(w.integer(1))))};
         }),
         "Wrong size for VALUE attribute"},
        {"two", edit([](ClassWriter& w) {
             const ClassAttribute a = w.attribute("ConstantValue", Bytes().u2(unsigned(w.integer(1))));
             // Both copies are valid by themselves, so the error can come only from there being
             // two.
             w.addField(STATIC, "v", "I").attributes = {a, a};
         }),
         "Multiple ConstantValue attributes"},
        {"other attribute skipped by its length", edit([](ClassWriter& w) {
             w.addField(STATIC, "v", "I").attributes = {w.attribute("Signature", "\x00\x01\x02\x03\x04")};
         }),
         nullptr},
    });
}

// Flags by kind of method, argument slots, repeats, and the attributes that belong to a method. As
// with fields, two methods clash when name and signature both match.
TEST(ClassCheck, Methods)
{
    auto method = [](unsigned flags, const QByteArray& name, const QByteArray& descriptor, unsigned classFlags = PUBLIC | SUPER) {
        return edit([=](ClassWriter& w) { w.accessFlags = classFlags; w.addMethod(flags, name, descriptor); });
    };
    const unsigned iface = PUBLIC | INTERFACE | ABSTRACT;
    // The limit is 255 slots and a receiver counts as one. These 255 ints fit a static method,
    // while an instance method would need 256.
    const QByteArray ints255 = "(" + QByteArray(255, 'I') + ")V";
    // Slots are counted, not arguments: 127 longs take 254 and the int one more, 255 in all from
    // 128 arguments.
    const QByteArray longs255 = "(" + QByteArray(127, 'J') + "I)V";
    // For a class initializer the flag rules are skipped, but its STATIC bit still decides whether
    // a receiver is counted, so with flags 0 and 255 ints it fails. A constructor may have an
    // access flag but not static, final, synchronized or native. An abstract method may be public
    // or protected, not private, static, final or native.
    runRows({
        {"static init", method(STATIC, "<init>", "()V"), "Illegal method modifiers: 0x8"},
        {"final init", method(FINAL, "<init>", "()V"), "Illegal method modifiers: 0x10"},
        {"synchronized init", method(SYNCHRONIZED, "<init>", "()V"), "Illegal method modifiers: 0x20"},
        {"native init", method(NATIVE, "<init>", "()V"), "Illegal method modifiers: 0x100"},
        {"private init", method(PRIVATE, "<init>", "(I)V"), nullptr},
        {"abstract final", method(ABSTRACT | FINAL, "m", "()V"), "Illegal method modifiers: 0x410"},
        {"abstract native", method(ABSTRACT | NATIVE, "m", "()V"), "Illegal method modifiers: 0x500"},
        {"abstract private", method(ABSTRACT | PRIVATE, "m", "()V"), "Illegal method modifiers: 0x402"},
        {"abstract static", method(ABSTRACT | STATIC, "m", "()V"), "Illegal method modifiers: 0x408"},
        {"abstract protected", method(ABSTRACT | PROTECTED, "m", "()V"), nullptr},
        {"public protected", method(PUBLIC | PROTECTED, "m", "()V"), "Illegal method modifiers: 0x5"},
        {"other bits dropped", method(PUBLIC | 0xF000 | VOLATILE | TRANSIENT | INTERFACE, "m", "()V"), nullptr},
        {"interface method", method(PUBLIC | ABSTRACT, "m", "()V", iface), nullptr},
        {"interface method not abstract", method(PUBLIC, "m", "()V", iface), "Illegal method modifiers: 0x1"},
        {"interface method not public", method(ABSTRACT, "m", "()V", iface), "Illegal method modifiers: 0x400"},
        {"interface method public private", method(PUBLIC | PRIVATE | ABSTRACT, "m", "()V", iface),
         "Illegal method modifiers: 0x403"},
        {"initializer flags ignored", method(0xFFFF, "<clinit>", "()V"), nullptr},
        {"initializer in an interface", method(0, "<clinit>", "()V", iface), nullptr},
        {"bad name", method(0, "<foo>", "()V"), "Illegal Method name \"<foo>\""},
        {"bad signature", method(0, "m", "(V)V"), "Method \"m\" has illegal signature \"(V)V\""},
        {"static with 255 slots", method(STATIC, "m", ints255), nullptr},
        {"static with 255 slots of longs", method(STATIC, "m", longs255), nullptr},
        {"instance with 255 slots", method(0, "m", ints255), "Too many arguments in signature"},
        {"initializer with arguments is not static", method(0, "<clinit>", ints255),
         "Too many arguments in signature"},
        {"same name, other signature", edit([](ClassWriter& w) { w.addMethod(0, "m", "()V"); w.addMethod(0, "m", "(I)V"); }),
         nullptr},
        {"same name and signature", edit([](ClassWriter& w) { w.addMethod(0, "m", "()V"); w.addMethod(STATIC, "m", "()V"); }),
         "Repetitive method name/signature"},
        {"code in native", edit([](ClassWriter& w) { codeMethod(w, CodeBody(), NATIVE); }),
         "Code attribute in native or abstract methods"},
        {"code in abstract", edit([](ClassWriter& w) { codeMethod(w, CodeBody(), ABSTRACT); }),
         "Code attribute in native or abstract methods"},
        {"two codes", edit([](ClassWriter& w) { codeMethod(w, CodeBody()).attributes.append(w.code(CodeBody())); }),
         "Multiple Code attributes"},
        {"exceptions", edit([](ClassWriter& w) {
             w.addMethod(0, "m", "()V").attributes = {w.attribute("Exceptions", Bytes().u2(1).u2(unsigned(w.cls("a/E"))))};
         }),
         nullptr},
        {"two exceptions attributes", edit([](ClassWriter& w) {
             // An empty list is a valid attribute, so the repetition is what fails.
             const ClassAttribute a = w.attribute("Exceptions", Bytes().u2(0));
             w.addMethod(0, "m", "()V").attributes = {a, a};
         }),
         "Multiple Exceptions attributes"},
        {"exception index 0", edit([](ClassWriter& w) {
             w.addMethod(0, "m", "()V").attributes = {w.attribute("Exceptions", Bytes().u2(1).u2(0))};
         }),
         "Exception name has bad constant pool index"},
        {"exception names a Utf8", edit([](ClassWriter& w) {
             w.addMethod(0, "m", "()V").attributes = {w.attribute("Exceptions", Bytes().u2(1).u2(1))};
         }),
         "Exception name has bad constant type"},
        {"exceptions longer than said", edit([](ClassWriter& w) {
             // The count of 1 accounts for 2 + 2 = 4 bytes, while the body has 6. The spare two
             // must be noticed rather than skipped.
             ClassAttribute a = w.attribute("Exceptions", Bytes().u2(1).u2(unsigned(w.cls("a/E"))).u2(0));
             w.addMethod(0, "m", "()V").attributes = {a};
         }),
         "Exceptions attribute has wrong length"},
        {"stack map on a method", edit([](ClassWriter& w) {
             // The content is a valid map without frames; it is refused for its place, since it
             // belongs inside Code.
             w.addMethod(0, "m", "()V").attributes = {w.attribute("StackMap", Bytes().u2(0))};
         }),
         "Stack must be a sub-attribute of Code"},
        {"other attribute skipped", edit([](ClassWriter& w) {
             // In lower case the name is just an unknown attribute here and is skipped, whatever
             // it holds. Inside Code the same spelling is an error.
             w.addMethod(0, "m", "()V").attributes = {w.attribute("stackmap", "\xFF")};
         }),
         nullptr},
    });
}

// Maxima and code length, then each table within Code. Positions are measured against the code
// length and slots against the maxima, so the base body's numbers decide which values sit on the
// edge.
TEST(ClassCheck, CodeAndItsTables)
{
    // A static ()V method whose Code has the given maxima, code length and attributes.
    auto code = [](std::function<void(ClassWriter&, CodeBody&)> change, unsigned flags = STATIC,
                   const QByteArray& descriptor = "()V") {
        return edit([=](ClassWriter& w) {
            CodeBody body;
            body.maxStack = 2;
            body.maxLocals = 2;
            // With four bytes of code the valid positions are 0 to 3, and 4 is the end. Many rows
            // use 3 or 4 for this reason.
            body.code = QByteArray(4, '\0');
            // Runs after the defaults are set, so a row states just what differs, and before
            // codeMethod, which turns the body into an attribute.
            change(w, body);
            codeMethod(w, body, flags, "m", descriptor);
        });
    };
    // For tables whose bytes are known beforehand. Pool indexes in them must be fixed ones, such
    // as 1 for a Utf8 or 2 for a class, because the row's writer does not exist yet.
    auto attr = [code](const char* name, QByteArray body) {
        return code([=](ClassWriter& w, CodeBody& c) { c.attributes.append(w.attribute(name, body)); });
    };
    // The name and descriptor are turned into indexes inside the inner function, since they have
    // to enter the pool of the class being built.
    auto local = [code](int start, int length, QByteArray name, QByteArray descriptor) {
        return code([=](ClassWriter& w, CodeBody& c) {
            c.attributes.append(w.attribute("LocalVariableTable",
                localVariables({{start, length, w.utf8(name), w.utf8(descriptor), 0}})));
        });
    };
    auto stack = [attr](QByteArray frame) { return attr("StackMap", frame); };
    // A length of 65536 is refused for its size although four bytes follow, so the limit is tested
    // before the code is read. (J)V on an instance needs 1 + 2 = 3 locals. A variable may end at
    // 4, but may not start there even with length 0. In a stack map a long fills both slots and
    // leaves none for an int after it, while a double after an int has one slot where it needs
    // two; the messages differ.
    runRows({
        {"code length 65536", code([](ClassWriter&, CodeBody& c) { c.codeLength = 65536; }),
         "Code of a method longer than 65535 bytes"},
        {"code length 0", code([](ClassWriter&, CodeBody& c) { c.code.clear(); }), nullptr},
        {"locals too few for (J)V", code([](ClassWriter&, CodeBody& c) { c.maxLocals = 2; }, 0, "(J)V"),
         "Arguments can't fit into locals"},
        {"locals enough for (J)V", code([](ClassWriter&, CodeBody& c) { c.maxLocals = 3; }, 0, "(J)V"), nullptr},
        {"code longer than said", code([](ClassWriter&, CodeBody& c) { c.codeLength = 3; }), "Code segment has wrong length"},
        {"attribute length too long", edit([](ClassWriter& w) {
             ClassMember& m = codeMethod(w, CodeBody());
             // One spare byte at the end of an otherwise complete Code attribute, after its last
             // inner part.
             m.attributes[0].body.append('\0');
         }),
         "Code segment has wrong length"},
        {"exception table", code([](ClassWriter&, CodeBody& c) { c.exceptionEntries = 3; }), nullptr},
        {"line numbers", attr("LineNumberTable", lineNumbers({{0, 1}, {3, 2}})), nullptr},
        {"line number pc at the end", attr("LineNumberTable", lineNumbers({{4, 1}})), "Invalid pc in line number table"},
        {"line numbers longer than said", attr("LineNumberTable", lineNumbers({{0, 1}}) + QByteArray(1, '\0')),
         "Line number table has wrong length"},
        {"line numbers shorter than said", [] {
             ClassWriter w;
             CodeBody c;
             ClassAttribute a = w.attribute("LineNumberTable", lineNumbers({{0, 1}}));
             // The body has 2 + 4 = 6 bytes. The stated length falls one short, so the count in
             // the table and the attribute's length disagree.
             a.length = 5;
             c.attributes = {a};
             codeMethod(w, c);
             return w.bytes();
         },
         "Line number table has wrong length"},
        {"local variable", local(0, 4, "i", "I"), nullptr},
        {"local variable start at the end", local(4, 0, "i", "I"), "Invalid start_pc/length in local var table"},
        {"local variable past the end", local(1, 4, "i", "I"), "Invalid start_pc/length in local var table"},
        {"local variable name 0", attr("LocalVariableTable", localVariables({{0, 1, 0, 1, 0}})),
         "Local variable name has bad constant pool index"},
        {"local variable name a class", attr("LocalVariableTable", localVariables({{0, 1, 2, 1, 0}})),
         "Local variable name has bad constant type"},
        {"local variable signature past the pool", attr("LocalVariableTable", localVariables({{0, 1, 1, 999, 0}})),
         "Local variable signature has bad constant pool index"},
        {"local variable signature a class", attr("LocalVariableTable", localVariables({{0, 1, 1, 2, 0}})),
         "Local variable signature has bad constant type"},
        {"local variable bad name", local(0, 1, "<init>", "I"), "Illegal Variable name \"<init>\""},
        {"local variable bad signature", local(0, 1, "v", "V"), "Field \"v\" has illegal signature \"V\""},
        {"local variables longer than said", [] {
             ClassWriter w;
             CodeBody c;
             ClassAttribute a = w.attribute("LocalVariableTable", localVariables({{0, 1, w.utf8("i"), w.utf8("I"), 0}}));
             // Covers the entry count alone, while the count promises one entry of ten bytes.
             a.length = 2;
             c.attributes = {a};
             codeMethod(w, c);
             return w.bytes();
         },
         "Local variables table has wrong length"},
        {"stack map", stack(stackMapFrame(3, 2, Bytes().u1(7).u2(4).u1(1), 1, Bytes().u1(4))), nullptr},
        {"stack map no frames", stack(Bytes().u2(0)), nullptr},
        {"stack map bad offset", stack(stackMapFrame(4, 0, "", 0, "")), "StackMap has bad offset"},
        {"stack map too many locals", stack(stackMapFrame(0, 3, Bytes().u1(1).u1(1).u1(1), 0, "")), "StackMap has wrong size"},
        {"stack map long fills the stack", stack(stackMapFrame(0, 0, "", 1, Bytes().u1(4))), nullptr},
        {"stack map long then int", stack(stackMapFrame(0, 0, "", 2, Bytes().u1(4).u1(1))), "StackMap has wrong size"},
        {"stack map double in the last slot", stack(stackMapFrame(0, 2, Bytes().u1(1).u1(3), 0, "")), "StackMap is bad"},
        {"stack map type 9", stack(stackMapFrame(0, 1, Bytes().u1(9), 0, "")), "StackMap is bad"},
        {"stack map new object", stack(stackMapFrame(0, 1, Bytes().u1(8).u2(3), 0, "")), nullptr},
        {"stack map bad new object", stack(stackMapFrame(0, 1, Bytes().u1(8).u2(4), 0, "")), "StackMap has bad new object"},
        {"stack map object index 0", stack(stackMapFrame(0, 1, Bytes().u1(7).u2(0), 0, "")),
         "Stack Map Entry has bad constant pool index"},
        {"stack map object not a class", stack(stackMapFrame(0, 1, Bytes().u1(7).u2(1), 0, "")),
         "Stack Map Entry has bad constant type"},
        {"stack map longer than said", stack(stackMapFrame(0, 0, "", 0, "") + QByteArray(1, '\0')),
         "StackMap Attribute has wrong length"},
        {"two stack maps", [] {
             ClassWriter w;
             CodeBody c;
             // A map without frames is valid, so this row fails for the second copy and nothing
             // else.
             const ClassAttribute a = w.attribute("StackMap", Bytes().u2(0));
             c.attributes = {a, a};
             codeMethod(w, c);
             return w.bytes();
         },
         "Duplicate Stackmap Attribute"},
        {"stack maps in two methods", [] {
             ClassWriter w;
             CodeBody c;
             // The counterpart of the row above: one map per method is fine, so the memory of
             // having seen one must not carry over from the first method to the second.
             c.attributes = {w.attribute("StackMap", Bytes().u2(0))};
             codeMethod(w, c, STATIC, "m");
             codeMethod(w, c, STATIC, "n");
             return w.bytes();
         },
         nullptr},
        {"lower-case stackmap", attr("stackmap", Bytes().u2(0)), "Invalid Stackmap Attribute"},
        {"other attribute skipped", attr("Custom", "\xFF\xFF\xFF"), nullptr},
    });
}

// Attributes of the class itself: SourceFile, InnerClasses, unknown ones, and a name index that
// leads to no text.
TEST(ClassCheck, ClassAttributes)
{
    // Makes the attributes with the row's own writer, since their names and indexes live in its
    // pool.
    auto attrs = [](std::function<QList<ClassAttribute>(ClassWriter&)> make) {
        return edit([=](ClassWriter& w) { w.attributes = make(w); });
    };
    auto inner = [](unsigned innerIndex, unsigned outerIndex, unsigned nameIndex, unsigned flags) {
        return [=](ClassWriter& w) {
            // Has to come before w.attribute, whose name also needs a pool entry. The text goes to
            // 5 and the class to 6, the fixed index the rows pass in; in another order they would
            // point elsewhere.
            w.cls("a/B$C");  // index 6
            return QList<ClassAttribute>{w.attribute("InnerClasses",
                Bytes().u2(1).u2(innerIndex).u2(outerIndex).u2(nameIndex).u2(flags))};
        };
    };
    // Outer class and name may be 0, the inner class may not, and a class cannot be its own outer
    // class. Inner flags are tested with all sixteen bits kept, so 0xFFFF is reported whole,
    // unlike the class's own flags. An inner interface also has ABSTRACT added: 0x210 becomes
    // 0x610.
    runRows({
        {"source file", attrs([](ClassWriter& w) { return QList<ClassAttribute>{w.attribute("SourceFile", Bytes().u2(1))}; }),
         nullptr},
        {"source file wrong size", attrs([](ClassWriter& w) {
             return QList<ClassAttribute>{w.attribute("SourceFile", Bytes().u2(1).u1(0))};
         }),
         "Wrong size for VALUE attribute"},
        {"two source files", attrs([](ClassWriter& w) {
             const ClassAttribute a = w.attribute("SourceFile", Bytes().u2(1));
             return QList<ClassAttribute>{a, a};
         }),
         "Multiple SourceFile attributes"},
        {"source file names a class", attrs([](ClassWriter& w) {
             return QList<ClassAttribute>{w.attribute("SourceFile", Bytes().u2(2))};
         }),
         "Illegal constant pool index"},
        {"inner class", attrs(inner(6, 2, 1, PUBLIC | STATIC | FINAL)), nullptr},
        {"anonymous inner class", attrs(inner(6, 0, 0, 0)), nullptr},
        {"inner index 0", attrs(inner(0, 2, 1, 0)), "inner_class_info_index has bad constant pool index"},
        {"inner index a Utf8", attrs(inner(1, 2, 1, 0)), "inner_class_info_index has bad constant type"},
        {"outer index past the pool", attrs(inner(6, 77, 1, 0)), "outer_class_info_index has bad constant pool index"},
        {"outer index a Utf8", attrs(inner(6, 1, 1, 0)), "outer_class_info_index has bad constant type"},
        {"inner name a class", attrs(inner(6, 2, 2, 0)), "inner_name_index has bad constant type"},
        {"outer is inner", attrs(inner(6, 6, 0, 0)), "Class is both outer and inner class"},
        {"inner interface final", attrs(inner(6, 2, 0, INTERFACE | FINAL)), "Illegal class modifiers: 0x610"},
        {"inner flags, all sixteen bits", attrs(inner(6, 2, 0, 0xFFFF)), "Illegal class modifiers: 0xFFFF"},
        {"inner classes length not compared", attrs([](ClassWriter& w) {
             ClassAttribute a = w.attribute("InnerClasses", Bytes().u2(0));
             // The body has two bytes, yet a length of 40 passes: this attribute is read by its
             // entry count and the length is not compared, unlike that of the tables in Code.
             a.length = 40;
             return QList<ClassAttribute>{a};
         }),
         nullptr},
        {"two inner classes attributes", attrs([](ClassWriter& w) {
             const ClassAttribute a = w.attribute("InnerClasses", Bytes().u2(0));
             return QList<ClassAttribute>{a, a};
         }),
         "Multiple InnerClasses attributes"},
        {"attribute name not a Utf8", attrs([](ClassWriter&) {
             ClassAttribute a;
             // Entry 2 is a Class, so the attribute has no readable name. This must fail before
             // its kind can be decided.
             a.name = 2;
             return QList<ClassAttribute>{a};
         }),
         "Illegal constant pool index"},
        {"other attribute skipped", attrs([](ClassWriter& w) { return QList<ClassAttribute>{w.attribute("X", "abc")}; }),
         nullptr},
        {"other attribute longer than the file", attrs([](ClassWriter& w) {
             ClassAttribute a = w.attribute("X", "abc");
             // An unknown attribute is skipped by its stated length. Class attributes come last in
             // the file, so one byte too many runs past the end.
             a.length = 4;
             return QList<ClassAttribute>{a};
         }),
         "Truncated class file"},
    });
}

} // namespace
