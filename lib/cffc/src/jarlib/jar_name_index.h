#ifndef J2ME_JARLIB_JAR_NAME_INDEX_H
#define J2ME_JARLIB_JAR_NAME_INDEX_H

// The names of an archive's central headers, in directory order, with the
// first header of each name and, for each header, the next of the same
// name. Open addressing over one array of header numbers: an open builds it
// without an allocation per name.

#include <cstdint>
#include <string_view>
#include <vector>

class JarNameIndex {
public:
    static constexpr uint32_t npos = UINT32_MAX;

    // Indexes the names, which must stay valid while the index is used.
    void build(std::vector<std::string_view> names);

    // The first header called name, or npos.
    uint32_t first(std::string_view name) const;
    // The header after k called as k is, or npos.
    uint32_t next(uint32_t k) const { return next_[k]; }
    std::string_view name(uint32_t k) const { return names_[k]; }
    uint32_t size() const { return uint32_t(names_.size()); }

private:
    static uint64_t hash(std::string_view name);

    std::vector<std::string_view> names_;
    std::vector<uint32_t> next_;
    // Header number + 1 of the first of each name; 0 is an empty slot.
    std::vector<uint32_t> slots_;
    uint64_t mask_ = 0;
};

#endif
