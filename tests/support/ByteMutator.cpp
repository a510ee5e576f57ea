/*
 * Damages a copy of some bytes in small random steps. mutate draws how many steps to take, and
 * changeOnce picks one of eight kinds of damage for each. Every draw goes through next and so
 * advances the one generator: adding, dropping or reordering a draw changes all later mutants of a
 * seed.
 */
#include "ByteMutator.h"

#include <QFile>

namespace {

const char kMeaningful[] = {'\n', '\r', ':', ' ', '\t', '|', ',', '-', '0', '9', '\0', '\x7F', '\x80', '\xA0', '\xFF'};

}  // namespace

QByteArray ByteMutator::mutate(const QByteArray& original, int maxChanges)
{
    QByteArray bytes = original;
    // With maxChanges 3 the draw is 0 to 2, giving 1 to 3 steps.
    const int changes = 1 + int(next(unsigned(maxChanges)));
    for (int i = 0; i < changes; ++i)
        changeOnce(bytes);
    return bytes;
}

void ByteMutator::changeOnce(QByteArray& bytes)
{
    // An earlier truncate at 0 can leave nothing to index, so one byte is added instead.
    if (bytes.isEmpty()) {
        bytes.append(char(next(256)));
        return;
    }
    const qsizetype size = bytes.size();
    const qsizetype at = qsizetype(next(unsigned(size)));
    switch (next(8)) {
    case 0:
        bytes[at] = char(uchar(bytes[at]) ^ uchar(1u << next(8)));
        break;
    case 1:
        bytes[at] = kMeaningful[next(sizeof kMeaningful)];
        break;
    case 2:
        bytes.insert(at, kMeaningful[next(sizeof kMeaningful)]);
        break;
    case 3:
        bytes[at] = char(next(256));
        break;
    case 4:
        bytes.remove(at, 1 + qsizetype(next(16)));
        break;
    case 5: {
        // A piece doubled in place: repeated lines, fields and separators.
        const qsizetype length = 1 + qsizetype(next(unsigned(qMin<qsizetype>(size - at, 64))));
        // mid makes a copy first; with size 10 and at 7, length is 1 to 3.
        bytes.insert(at, bytes.mid(at, length));
        break;
    }
    case 6: {
        const qsizetype from = qsizetype(next(unsigned(size)));
        const qsizetype length = 1 + qsizetype(next(unsigned(qMin<qsizetype>(size - from, 32))));
        const QByteArray piece = bytes.mid(from, length);
        bytes.insert(qsizetype(next(unsigned(size))), piece);
        break;
    }
    default:
        bytes.truncate(at);
        break;
    }
}

bool writeAfresh(const QString& path, const QByteArray& bytes)
{
    QFile::remove(path);
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}
