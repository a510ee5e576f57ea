#ifndef VEXU_TEST_BYTE_MUTATOR_H
#define VEXU_TEST_BYTE_MUTATOR_H

#include <QByteArray>
#include <QString>

#include <random>

// Seeded damage of a valid file for the readers' mutation tests: bits
// flipped, bytes replaced by those the text formats give a meaning (line
// ends, separators, NUL, bytes above 0x7F), pieces cut, doubled or moved,
// the end cut off. The same seed gives the same run.
class ByteMutator {
public:
    explicit ByteMutator(unsigned seed) : rng_(seed) {}

    // One to `maxChanges` changes of `original`.
    QByteArray mutate(const QByteArray& original, int maxChanges = 3);

    unsigned next(unsigned bound) { return bound == 0 ? 0 : unsigned(rng_() % bound); }

private:
    void changeOnce(QByteArray& bytes);

    std::mt19937 rng_;
};

// Writes a mutant over the previous one. The old file is removed first:
// truncating a file that holds data makes the file system flush it at the
// close, which costs many times what the reader under test does.
bool writeAfresh(const QString& path, const QByteArray& bytes);

#endif
