/*
 * Builds class-file bytes in memory, with numbers written big-endian. Constant-pool calls append
 * finished entries and return their indices at once; members and attributes hold only those
 * indices, so they must come from the same writer whose bytes() is called. No index, count or
 * length is checked against the rest, so a broken class can be built too. bytes() joins the parts
 * and changes nothing, so public fields can be altered between calls.
 */
#include "ClassWriter.h"

Bytes& Bytes::u1(unsigned v)
{
    data.append(char(v & 0xFF));
    return *this;
}

// u1 keeps only the low eight bits, so 0x1234 becomes 12 34 and higher bits are dropped.
Bytes& Bytes::u2(unsigned v)
{
    return u1(v >> 8).u1(v);
}

Bytes& Bytes::u4(quint32 v)
{
    return u2(v >> 16).u2(v & 0xFFFF);
}

Bytes& Bytes::raw(const QByteArray& bytes)
{
    data.append(bytes);
    return *this;
}

namespace {

void writeAttributes(Bytes& out, const QList<ClassAttribute>& attributes)
{
    out.u2(unsigned(attributes.size()));
    for (const ClassAttribute& a : attributes) {
        out.u2(unsigned(a.name));
        // An override changes only the number written, not the body, so the two can disagree.
        out.u4(quint32(a.length >= 0 ? a.length : a.body.size()));
        out.raw(a.body);
    }
}

void writeMembers(Bytes& out, const QList<ClassMember>& members)
{
    out.u2(unsigned(members.size()));
    for (const ClassMember& m : members) {
        out.u2(m.flags).u2(unsigned(m.name)).u2(unsigned(m.descriptor));
        writeAttributes(out, m.attributes);
    }
}

} // namespace

QByteArray CodeBody::build() const
{
    Bytes out;
    const quint32 length = quint32(codeLength >= 0 ? codeLength : code.size());
    if (shortHeader)
        out.u1(maxStack).u1(maxLocals).u2(length);
    else
        out.u2(maxStack).u2(maxLocals).u4(length);
    out.raw(code);
    out.u2(unsigned(exceptionEntries));
    // Each entry has start 0, end 1, handler 0 and catch type 0, which catches everything.
    for (int i = 0; i < exceptionEntries; ++i)
        out.u2(0).u2(1).u2(0).u2(0);
    writeAttributes(out, attributes);
    return out;
}

// A name other than java/lang/Object fills four slots: its text at 1, its class at 2, then the
// superclass's text at 3 and class at 4.
ClassWriter::ClassWriter(const QByteArray& name)
{
    thisClass = cls(name);
    superClass = cls("java/lang/Object");
}

// The class-file format gives a long or double two indices: if one gets 5, the next entry gets 7,
// though the list grows by one.
int ClassWriter::rawEntry(const QByteArray& bytes, int slotCount)
{
    pool_.append(bytes);
    const int index = next_;
    next_ += slotCount;
    return index;
}

// The index is not recorded here; only utf8() does that, so a later utf8() with equal bytes won't
// return an index made by calling this directly.
int ClassWriter::newUtf8(const QByteArray& bytes)
{
    return rawEntry(Bytes().u1(1).u2(unsigned(bytes.size())).raw(bytes));
}

int ClassWriter::utf8(const QByteArray& bytes)
{
    auto it = utf8s_.constFind(bytes);
    if (it != utf8s_.constEnd())
        return *it;
    const int index = newUtf8(bytes);
    utf8s_.insert(bytes, index);
    return index;
}

int ClassWriter::newCls(int nameIndex)
{
    return rawEntry(Bytes().u1(7).u2(unsigned(nameIndex)));
}

int ClassWriter::cls(const QByteArray& name)
{
    auto it = classes_.constFind(name);
    if (it != classes_.constEnd())
        return *it;
    const int index = newCls(utf8(name));
    classes_.insert(name, index);
    return index;
}

int ClassWriter::string(const QByteArray& text)
{
    return rawEntry(Bytes().u1(8).u2(unsigned(utf8(text))));
}

int ClassWriter::integer(qint32 v)
{
    return rawEntry(Bytes().u1(3).u4(quint32(v)));
}

int ClassWriter::floating(quint32 bits)
{
    return rawEntry(Bytes().u1(4).u4(bits));
}

int ClassWriter::longValue(qint64 v)
{
    return rawEntry(Bytes().u1(5).u4(quint32(quint64(v) >> 32)).u4(quint32(v)), 2);
}

int ClassWriter::doubleValue(quint64 bits)
{
    return rawEntry(Bytes().u1(6).u4(quint32(bits >> 32)).u4(quint32(bits)), 2);
}

int ClassWriter::nameAndType(const QByteArray& name, const QByteArray& descriptor)
{
    const int n = utf8(name);
    const int d = utf8(descriptor);
    return rawEntry(Bytes().u1(12).u2(unsigned(n)).u2(unsigned(d)));
}

int ClassWriter::ref(int tag, const QByteArray& owner, const QByteArray& name, const QByteArray& descriptor)
{
    const int c = cls(owner);
    const int nt = nameAndType(name, descriptor);
    return rawEntry(Bytes().u1(unsigned(tag)).u2(unsigned(c)).u2(unsigned(nt)));
}

ClassAttribute ClassWriter::attribute(const QByteArray& name, const QByteArray& body)
{
    ClassAttribute a;
    a.name = utf8(name);
    a.body = body;
    return a;
}

ClassAttribute ClassWriter::code(const CodeBody& body)
{
    return attribute("Code", body.build());
}

// The reference points into the list, so finish with it before adding another field.
ClassMember& ClassWriter::addField(unsigned flags, const QByteArray& name, const QByteArray& descriptor)
{
    ClassMember m;
    m.flags = flags;
    m.name = utf8(name);
    m.descriptor = utf8(descriptor);
    fields.append(m);
    return fields.last();
}

ClassMember& ClassWriter::addMethod(unsigned flags, const QByteArray& name, const QByteArray& descriptor)
{
    ClassMember m;
    m.flags = flags;
    m.name = utf8(name);
    m.descriptor = utf8(descriptor);
    methods.append(m);
    return methods.last();
}

QByteArray ClassWriter::bytes() const
{
    Bytes out;
    out.u4(magic).u2(minor).u2(major);
    // next_ is one past the last slot used, which is the count the format wants: 5 after four
    // single-slot entries.
    out.u2(unsigned(poolCount >= 0 ? poolCount : next_));
    for (const QByteArray& entry : pool_)
        out.raw(entry);
    out.u2(accessFlags).u2(unsigned(thisClass)).u2(unsigned(superClass));
    out.u2(unsigned(interfaces.size()));
    for (int i : interfaces)
        out.u2(unsigned(i));
    writeMembers(out, fields);
    writeMembers(out, methods);
    writeAttributes(out, attributes);
    out.raw(trailing);
    return out;
}
