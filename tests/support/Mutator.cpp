/*
 * Damages byte arrays at random for reader tests. mutate() applies a random number of edits in
 * sequence, each working on the result of the one before, and every choice is drawn from the one
 * seeded generator. The order and number of draws therefore decide what a seed produces: adding,
 * removing or reordering a draw changes all later mutants.
 */
#include "Mutator.h"

#include <QFile>

#include <algorithm>

namespace {

const unsigned char kBinary[] = {0x00, 0x01, 0x02, 0x7f, 0x80, 0x81, 0x82, 0x83,
                                 0x84, 0xff, 0x30, 0x0a, 0x3d, 0x2c, 0x3a, 0x20};
const unsigned char kText[] = {'\n', '\r', ':', ' ', '\t', '|', ',', '-', '0', '9', 0x00, 0x7F, 0x80, 0xA0, 0xFF};

}  // namespace

char Mutator::meaningful()
{
    if (format_ == Text)
        return static_cast<char>(kText[below(sizeof kText)]);
    return static_cast<char>(kBinary[below(sizeof kBinary)]);
}

QByteArray Mutator::mutate(QByteArray bytes, int maxEdits)
{
    // The count is 1 to maxEdits; a maxEdits below 1 is treated as 1.
    const int edits = 1 + static_cast<int>(below(static_cast<uint32_t>(std::max(maxEdits, 1))));
    for (int e = 0; e < edits; ++e)
        edit(bytes);
    return bytes;
}

void Mutator::edit(QByteArray& b)
{
    const qsizetype size = b.size();
    // An earlier edit may have emptied the array, and there is then no position to pick, so one
    // random byte is appended instead.
    if (size == 0) {
        b.append(static_cast<char>(below(256)));
        return;
    }
    const qsizetype at = static_cast<qsizetype>(below(static_cast<uint32_t>(size)));
    switch (below(8)) {
    case 0:
        b[at] = static_cast<char>(b[at] ^ (1 << below(8)));
        break;
    case 1:
        b[at] = meaningful();
        break;
    case 2:
        b.insert(at, QByteArray(1 + static_cast<int>(below(4)), meaningful()));
        break;
    case 3:
        b[at] = static_cast<char>(below(256));
        break;
    case 4:
        // The length may run past the end; QByteArray::remove then drops only what is there.
        b.remove(at, 1 + static_cast<qsizetype>(below(16)));
        break;
    case 5: {
        // A piece doubled in place: repeated lines, fields and separators.
        const qsizetype length = 1 + static_cast<qsizetype>(below(static_cast<uint32_t>(std::min<qsizetype>(size - at, 64))));
        // The length stays within the bytes left: with size 100 and at 90 it is 1 to 10.
        b.insert(at, b.mid(at, length));
        break;
    }
    case 6: {
        const qsizetype from = static_cast<qsizetype>(below(static_cast<uint32_t>(size)));
        const qsizetype length = 1 + static_cast<qsizetype>(below(static_cast<uint32_t>(std::min<qsizetype>(size - from, 32))));
        // The piece is copied out before the insertion and its original stays in place, so the
        // array grows.
        const QByteArray piece = b.mid(from, length);
        b.insert(static_cast<qsizetype>(below(static_cast<uint32_t>(size))), piece);
        break;
    }
    default:
        // Position 0 empties the array.
        b.truncate(at);
        break;
    }
}

bool writeAfresh(const QString& path, const QByteArray& bytes)
{
    QFile::remove(path);
    QFile file(path);
    // The result of the removal is not needed: on the first mutant there is no file yet, and
    // open() decides success.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}
