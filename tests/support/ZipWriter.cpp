/*
 * Assembles ZIP archives in memory. ZipWriter collects entries, bytes() turns each into a
 * ZipRecord with its body and checksum, and zipArchive() lays the records out. zipArchive() copies
 * the header fields without comparing them to the body, so wrong values reach the archive
 * unchanged. Numbers are written lowest byte first by shifting, whatever the host's byte order.
 */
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

// The reference points into entries_, so a later add() may invalidate it by reallocating; change
// the entry before adding the next.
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
    // A trailing slash is what marks a directory in a ZIP, so "res" becomes "res/".
    return add(name.endsWith('/') ? name : name + '/', QByteArray(), Stored);
}

quint32 ZipWriter::crc32(const QByteArray& data)
{
    quint32 crc = 0xFFFFFFFFu;
    for (const char c : data) {
        crc ^= static_cast<quint8>(c);
        // The subtraction gives all ones when the low bit is set and zero otherwise, which applies
        // the polynomial without a branch.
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
    // Six bytes go in front and four behind: a 30-byte z leaves the 20 bytes from offset 6.
    return z.mid(6, z.size() - 10);
}

QByteArray zipArchive(const QList<ZipRecord>& records, const QByteArray& prefix, const QByteArray& comment)
{
    QByteArray body;
    QByteArray central;
    for (const ZipRecord& r : records) {
        // Taken before the local header is written. That header is 30 bytes plus the name, so
        // after a first record with a 5-byte name and a 10-byte body the second gets offset 45.
        const quint32 offset = static_cast<quint32>(body.size());

        put32(body, 0x04034B50);
        put16(body, 20);
        put16(body, r.flags);
        put16(body, r.method);
        put32(body, 0);  // time and date
        put32(body, r.crc);
        put32(body, r.compressedSize);
        put32(body, r.size);
        put16(body, static_cast<quint32>(r.name.size()));
        put16(body, 0);
        body.append(r.name);
        body.append(r.body);

        put32(central, 0x02014B50);
        put16(central, 20);
        put16(central, 20);
        put16(central, r.flags);
        put16(central, r.method);
        put32(central, 0);
        put32(central, r.crc);
        put32(central, r.compressedSize);
        put32(central, r.size);
        put16(central, static_cast<quint32>(r.name.size()));
        put16(central, 0);  // extra
        put16(central, 0);  // comment
        put16(central, 0);  // disk
        put16(central, 0);  // internal attributes
        put32(central, 0);  // external attributes
        put32(central, offset);
        central.append(r.name);
    }
    QByteArray out = prefix + body + central;
    put32(out, 0x06054B50);
    put16(out, 0);
    put16(out, 0);
    put16(out, static_cast<quint32>(records.size()));
    put16(out, static_cast<quint32>(records.size()));
    put32(out, static_cast<quint32>(central.size()));
    // The central directory starts where the bodies end, counted without the prefix like the
    // record offsets.
    put32(out, static_cast<quint32>(body.size()));
    put16(out, static_cast<quint32>(comment.size()));
    out.append(comment);
    return out;
}

QByteArray ZipWriter::bytes() const
{
    QList<ZipRecord> records;
    for (const Entry& e : entries_) {
        ZipRecord r;
        r.name = e.name;
        r.body = e.method == Deflated ? rawDeflate(e.data) : e.data;
        r.method = static_cast<quint16>(e.method);
        r.flags = e.flags;
        // CRC and size describe the unpacked data, compressedSize the stored body; for Stored
        // entries both sizes agree.
        r.crc = crc32(e.data) ^ e.crcXor;
        r.size = static_cast<quint32>(e.data.size());
        r.compressedSize = static_cast<quint32>(r.body.size());
        records.append(r);
    }
    return zipArchive(records);
}

bool ZipWriter::writeTo(const QString& path) const
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const QByteArray data = bytes();
    // QFile buffers writes, so an error such as a full disk may show only at flush().
    return f.write(data) == data.size() && f.flush();
}
