/*
 * Finds duplicates by sorting, since equal pairs end up side by side and one pass over neighbours
 * is enough. The caller's array stays reordered; the strings it points to are only read.
 */
#include "cffc/CFFC_Pairs.h"

#include <cstring>

namespace {

// Length decides first, so "b" sorts before "aa". The order is not alphabetical, but it is total,
// and equal lengths let memcmp stay within both strings.
int compareStrings(const u8* a, const u8* b)
{
    const int la = CFFC_utf8Length(a);
    const int lb = CFFC_utf8Length(b);
    if (la != lb)
        return la < lb ? -1 : 1;
    return std::memcmp(CFFC_utf8Bytes(a), CFFC_utf8Bytes(b), size_t(la));
}

int comparePairs(const CFFC_PAIR_T& a, const CFFC_PAIR_T& b)
{
    const int byName = compareStrings(a.name, b.name);
    if (byName != 0 || !a.signature || !b.signature)
        return byName;
    return compareStrings(a.signature, b.signature);
}

void siftDown(CFFC_PAIR_T* pairs, int root, int count)
{
    for (;;) {
        int child = 2 * root + 1;
        if (child >= count)
            return;
        // Picks the larger child, so that after the swap the parent is not below either child.
        if (child + 1 < count && comparePairs(pairs[child], pairs[child + 1]) < 0)
            ++child;
        if (comparePairs(pairs[root], pairs[child]) >= 0)
            return;
        const CFFC_PAIR_T t = pairs[root];
        pairs[root] = pairs[child];
        pairs[child] = t;
        root = child;
    }
}

} // namespace

// A heap sort: in place, no allocation and no worst case beyond n log n, which
// matters for a class with thousands of members.
bool CFFC_hasDuplicates(CFFC_PAIR_T* pairs, int count)
{
    // Leaves are heaps already; for 5 pairs only roots 1 and 0 are sifted. With a count of 0 or 1
    // no loop runs and the answer is false.
    for (int i = count / 2 - 1; i >= 0; --i)
        siftDown(pairs, i, count);
    for (int last = count - 1; last > 0; --last) {
        const CFFC_PAIR_T t = pairs[0];
        pairs[0] = pairs[last];
        pairs[last] = t;
        siftDown(pairs, 0, last);
    }
    for (int i = 1; i < count; ++i) {
        if (comparePairs(pairs[i - 1], pairs[i]) == 0)
            return true;
    }
    return false;
}
