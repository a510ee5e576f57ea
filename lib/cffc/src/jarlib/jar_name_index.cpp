/*
 * Hash table with linear probing over the names, in which headers that share a name are chained
 * through next_. build must run before next or name is used, and a second call replaces the
 * earlier contents. first repeats the probe sequence of build, so both rely on the same hash and
 * mask_.
 */
#include "jarlib/jar_name_index.h"

#include <cstring>
#include <utility>

uint64_t JarNameIndex::hash(std::string_view name)
{
    // Eight bytes a step; names are short paths.
    const char* p = name.data();
    size_t n = name.size();
    // Seeding with the length separates names that differ only in trailing zero bytes, which the
    // zero-padded tail would hide.
    uint64_t h = 0x9E3779B97F4A7C15ull ^ n;
    for (; n >= sizeof(uint64_t); p += sizeof(uint64_t), n -= sizeof(uint64_t)) {
        uint64_t w;
        std::memcpy(&w, p, sizeof w);
        h = (h ^ w) * 0xBF58476D1CE4E5B9ull;
        h ^= h >> 31;
    }
    uint64_t w = 0;
    if (n != 0)
        std::memcpy(&w, p, n);
    h = (h ^ w) * 0x94D049BB133111EBull;
    return h ^ (h >> 29);
}

void JarNameIndex::build(std::vector<std::string_view> names)
{
    names_ = std::move(names);
    const size_t count = names_.size();
    next_.assign(count, npos);
    // At most half full, so that probes stay short.
    size_t slots = 16;
    // A power of two lets & mask_ wrap the probe: 9 names give 32 slots, mask 31. The empty slots
    // also end a search for an absent name.
    while (slots < 2 * count)
        slots *= 2;
    slots_.assign(slots, 0);
    mask_ = slots - 1;
    std::vector<uint32_t> last(count);  // of each first header, the last of its name so far
    for (uint32_t k = 0; k < count; ++k) {
        const std::string_view name = names_[k];
        for (uint64_t i = hash(name) & mask_;; i = (i + 1) & mask_) {
            if (slots_[i] == 0) {
                slots_[i] = k + 1;
                last[k] = k;
                break;
            }
            const uint32_t f = slots_[i] - 1;
            if (names_[f] == name) {
                // Appends without walking the chain: a name at headers 0, 2 and 3 links 0 to 2 to
                // 3, then npos.
                next_[last[f]] = k;
                last[f] = k;
                break;
            }
        }
    }
}

uint32_t JarNameIndex::first(std::string_view name) const
{
    if (slots_.empty())
        return npos;
    for (uint64_t i = hash(name) & mask_;; i = (i + 1) & mask_) {
        const uint32_t s = slots_[i];
        if (s == 0)
            return npos;
        if (names_[s - 1] == name)
            return s - 1;
    }
}
