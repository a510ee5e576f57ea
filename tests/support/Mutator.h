#ifndef VEXU_TEST_MUTATOR_H
#define VEXU_TEST_MUTATOR_H

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <random>

// Seeded damage to a valid fixture for the readers' mutation tests: each call
// applies one to `maxEdits` edits (bits flipped, bytes replaced by ones the
// format gives a meaning, pieces inserted, cut, doubled or moved, the end cut
// off), the kinds that break lengths, counts and separators. mt19937's output
// is fixed by the standard and the distributions of <random> are not used, so
// a seed gives the same inputs everywhere.
class Mutator {
public:
    // The bytes that mean something to the reader under test.
    enum Format {
        Binary,  // the edges of DER lengths, signed bytes and levels
        Text,    // line ends, separators, NUL and bytes above 0x7F
    };

    explicit Mutator(uint32_t seed, Format format = Binary) : rng_(seed), format_(format) {}

    uint32_t below(uint32_t n) { return n == 0 ? 0 : static_cast<uint32_t>(rng_() % n); }

    QByteArray mutate(QByteArray bytes, int maxEdits = 4);

private:
    char meaningful();
    void edit(QByteArray& bytes);

    std::mt19937 rng_;
    Format format_;
};

// Writes a mutant over the previous one. The old file is removed first:
// truncating a file that holds data makes the file system flush it at the
// close, which costs many times what the reader under test does.
bool writeAfresh(const QString& path, const QByteArray& bytes);

#endif
