#ifndef VEXU_TEST_ZIP_WRITER_H
#define VEXU_TEST_ZIP_WRITER_H

#include <QByteArray>
#include <QList>
#include <QString>

// One entry exactly as its two headers describe it; the fields need not be
// true, so tests can write damaged archives.
struct ZipRecord {
    QByteArray name;
    QByteArray body;  // the bytes as stored (already compressed for method 8)
    quint16 method = 0;
    quint16 flags = 0;
    quint32 crc = 0;
    quint32 size = 0;            // uncompressed size field
    quint32 compressedSize = 0;  // compressed size field
};

// A ZIP archive: `prefix`, then each record's local header and body, the
// central directory and the end record with `comment`. Offsets count from the
// end of the prefix, as in an archive appended to other data.
QByteArray zipArchive(const QList<ZipRecord>& records, const QByteArray& prefix = QByteArray(),
                      const QByteArray& comment = QByteArray());

// Builds small ZIP archives (JARs) for tests: stored and deflated entries,
// directories, and the few damages a test needs, written as one byte array.
// Deflate comes from Qt's qCompress with its zlib framing taken off, so the
// archives do not depend on the system's own inflater being right.
class ZipWriter {
public:
    enum Method { Stored = 0, Deflated = 8 };

    struct Entry {
        QByteArray name;
        QByteArray data;
        Method method = Deflated;
        quint16 flags = 0;
        // XORed into the CRC written to both headers (0: the true CRC).
        quint32 crcXor = 0;
    };

    // Appends an entry; the reference lets a test damage it before bytes().
    Entry& add(const QByteArray& name, const QByteArray& data, Method method = Deflated);
    Entry& addDirectory(const QByteArray& name);

    QByteArray bytes() const;
    bool writeTo(const QString& path) const;

    static quint32 crc32(const QByteArray& data);
    static QByteArray rawDeflate(const QByteArray& data);

private:
    QList<Entry> entries_;
};

#endif
