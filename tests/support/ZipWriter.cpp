#include "ZipWriter.h"

#include <QFile>

namespace {

void put16(QByteArray& out, quint32 v)
{
    out.append(static_cast<char>(v & 0xFF));
    out.append(static_cast<char>((v >> 8) & 0xFF));
}

void put32(QByteArray& out, quint32 v)
{
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

}  // namespace

ZipWriter::Entry& ZipWriter::add(const QByteArray& name, const QByteArray& data, Method method)
{
    Entry e;
    e.name = name;
    e.data = data;
    e.method = method;
    entries_.append(e);
    return entries_.last();
}

ZipWriter::Entry& ZipWriter::addDirectory(const QByteArray& name)
{
    return add(name.endsWith('/') ? name : name + '/', QByteArray(), Stored);
}

quint32 ZipWriter::crc32(const QByteArray& data)
{
    quint32 crc = 0xFFFFFFFFu;
    for (const char c : data) {
        crc ^= static_cast<quint8>(c);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

QByteArray ZipWriter::rawDeflate(const QByteArray& data)
{
    // An empty input: one final fixed block holding only its end code.
    if (data.isEmpty())
        return QByteArray("\x03\x00", 2);
    // qCompress: 4-byte length, 2-byte zlib header, deflate, 4-byte Adler-32.
    const QByteArray z = qCompress(data, 9);
    return z.mid(6, z.size() - 10);
}

QByteArray ZipWriter::bytes() const
{
    QByteArray out;
    QByteArray central;
    for (const Entry& e : entries_) {
        const QByteArray body = e.method == Deflated ? rawDeflate(e.data) : e.data;
        const quint32 crc = crc32(e.data) ^ e.crcXor;
        const quint32 offset = static_cast<quint32>(out.size());

        put32(out, 0x04034B50);
        put16(out, 20);
        put16(out, e.flags);
        put16(out, e.method);
        put32(out, 0);  // time and date
        put32(out, crc);
        put32(out, static_cast<quint32>(body.size()));
        put32(out, static_cast<quint32>(e.data.size()));
        put16(out, static_cast<quint32>(e.name.size()));
        put16(out, 0);
        out.append(e.name);
        out.append(body);

        put32(central, 0x02014B50);
        put16(central, 20);
        put16(central, 20);
        put16(central, e.flags);
        put16(central, e.method);
        put32(central, 0);
        put32(central, crc);
        put32(central, static_cast<quint32>(body.size()));
        put32(central, static_cast<quint32>(e.data.size()));
        put16(central, static_cast<quint32>(e.name.size()));
        put16(central, 0);  // extra
        put16(central, 0);  // comment
        put16(central, 0);  // disk
        put16(central, 0);  // internal attributes
        put32(central, 0);  // external attributes
        put32(central, offset);
        central.append(e.name);
    }
    const quint32 centralOffset = static_cast<quint32>(out.size());
    out.append(central);
    put32(out, 0x06054B50);
    put16(out, 0);
    put16(out, 0);
    put16(out, static_cast<quint32>(entries_.size()));
    put16(out, static_cast<quint32>(entries_.size()));
    put32(out, static_cast<quint32>(central.size()));
    put32(out, centralOffset);
    put16(out, 0);
    return out;
}

bool ZipWriter::writeTo(const QString& path) const
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const QByteArray data = bytes();
    return f.write(data) == data.size() && f.flush();
}
