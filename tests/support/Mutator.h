#ifndef VEXU_TEST_MUTATOR_H
#define VEXU_TEST_MUTATOR_H

#include <QByteArray>

#include <cstdint>
#include <random>

// Seeded damage to a valid fixture for the readers' mutation tests: each
// call applies one to four edits (bit flips, boundary bytes, inserted,
// deleted or repeated runs, a cut), the kinds that break lengths and
// counts. mt19937's output is fixed by the standard, so a seed gives the
// same inputs everywhere; the distributions of <random> are not used.
class Mutator {
public:
    explicit Mutator(uint32_t seed) : rng(seed) {}

    uint32_t below(uint32_t n) { return n == 0 ? 0 : static_cast<uint32_t>(rng() % n); }

    QByteArray mutate(QByteArray bytes)
    {
        const int edits = 1 + static_cast<int>(below(4));
        for (int e = 0; e < edits; ++e)
            edit(bytes);
        return bytes;
    }

private:
    std::mt19937 rng;

    // Bytes that sit on the edges of DER lengths, signed bytes and levels.
    char boundary()
    {
        static const unsigned char values[] = {0x00, 0x01, 0x02, 0x7f, 0x80, 0x81, 0x82, 0x83,
                                               0x84, 0xff, 0x30, 0x0a, 0x3d, 0x2c, 0x3a, 0x20};
        return static_cast<char>(values[below(sizeof values)]);
    }

    void edit(QByteArray& b)
    {
        const int size = static_cast<int>(b.size());
        const int at = static_cast<int>(below(static_cast<uint32_t>(size + 1)));
        switch (below(7)) {
        case 0:
            if (at < size)
                b[at] = static_cast<char>(b[at] ^ (1 << below(8)));
            break;
        case 1:
            if (at < size)
                b[at] = boundary();
            break;
        case 2:
            if (at < size)
                b[at] = static_cast<char>(below(256));
            break;
        case 3:
            b.insert(at, QByteArray(1 + static_cast<int>(below(4)), boundary()));
            break;
        case 4:
            b.remove(at, 1 + static_cast<int>(below(16)));
            break;
        case 5:
            if (at < size)
                b.insert(at, b.mid(at, 1 + static_cast<int>(below(32))));
            break;
        default:
            b.truncate(at);
            break;
        }
    }
};

#endif
