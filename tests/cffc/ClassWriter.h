#ifndef CFFC_TEST_CLASS_WRITER_H
#define CFFC_TEST_CLASS_WRITER_H

#include <QByteArray>
#include <QHash>
#include <QList>

// Big-endian byte builder for class-file pieces.
struct Bytes {
    QByteArray data;
    Bytes& u1(unsigned v);
    Bytes& u2(unsigned v);
    Bytes& u4(quint32 v);
    Bytes& raw(const QByteArray& bytes);
    operator QByteArray() const { return data; }
};

// One attribute: name index, body, and the length written before the body
// (the body's size unless overridden).
struct ClassAttribute {
    int name = 0;
    QByteArray body;
    qint64 length = -1;
};

struct ClassMember {
    unsigned flags = 0;
    int name = 0;
    int descriptor = 0;
    QList<ClassAttribute> attributes;
};

// The body of a Code attribute. The header is written short (u1, u1, u2) or
// long (u2, u2, u4); codeLength overrides the length written in it.
struct CodeBody {
    unsigned maxStack = 1;
    unsigned maxLocals = 1;
    QByteArray code = QByteArray("\xB1", 1);  // return
    int exceptionEntries = 0;
    QList<ClassAttribute> attributes;
    bool shortHeader = false;
    qint64 codeLength = -1;
    QByteArray build() const;
};

// Writes a class file field by field. Every value can be overridden, so that
// a test reaches each check of the checker with an otherwise valid class.
class ClassWriter {
public:
    // A valid public class `name` extending java/lang/Object.
    explicit ClassWriter(const QByteArray& name = "a/B");

    // Constant-pool entries, each returning its index. utf8 and cls reuse an
    // equal entry; the others always add one.
    int utf8(const QByteArray& bytes);
    int newUtf8(const QByteArray& bytes);
    int cls(const QByteArray& name);
    int newCls(int nameIndex);
    int string(const QByteArray& text);
    int integer(qint32 v);
    int floating(quint32 bits);
    int longValue(qint64 v);
    int doubleValue(quint64 bits);
    int nameAndType(const QByteArray& name, const QByteArray& descriptor);
    int ref(int tag, const QByteArray& owner, const QByteArray& name, const QByteArray& descriptor);
    // Any entry: its tag and body as bytes; slotCount 2 for a long or double.
    int rawEntry(const QByteArray& bytes, int slotCount = 1);

    ClassAttribute attribute(const QByteArray& name, const QByteArray& body);
    ClassAttribute code(const CodeBody& body);
    ClassMember& addField(unsigned flags, const QByteArray& name, const QByteArray& descriptor);
    ClassMember& addMethod(unsigned flags, const QByteArray& name, const QByteArray& descriptor);

    QByteArray bytes() const;

    quint32 magic = 0xCAFEBABE;
    unsigned minor = 0;
    unsigned major = 47;
    int poolCount = -1;  // -1: the real count
    unsigned accessFlags = 0x0021;  // public, super
    int thisClass = 0;
    int superClass = 0;
    QList<int> interfaces;
    QList<ClassMember> fields;
    QList<ClassMember> methods;
    QList<ClassAttribute> attributes;
    QByteArray trailing;

private:
    QList<QByteArray> pool_;
    int next_ = 1;
    QHash<QByteArray, int> utf8s_;
    QHash<QByteArray, int> classes_;
};

#endif
