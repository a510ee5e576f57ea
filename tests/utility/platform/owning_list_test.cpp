// The owning record list: each record is deleted exactly once, by the list
// that owns it last.
#include "platform/J2ME_VEXU_OwningList.h"

#include <gtest/gtest.h>

namespace {

// Each destruction adds one to the caller's int through the reference, so that int must outlive
// every record.
struct Counted {
    explicit Counted(int& deletions) : deleted(deletions) {}
    ~Counted() { ++deleted; }
    int& deleted;
};

TEST(OwningList, DeletesItsRecordsOnClearAndDestruction)
{
    int deleted = 0;
    {
        J2ME_VEXU_OwningList<Counted> list;
        list.append(new Counted(deleted));
        list.append(nullptr);  // not stored
        list.append(new Counted(deleted));
        // The null append leaves the size at 2, not 3.
        EXPECT_EQ(list.size(), 2);
        list.clear();
        EXPECT_EQ(deleted, 2);
        EXPECT_TRUE(list.isEmpty());
        // This record is still in the list when the scope ends, so the third deletion can only
        // come from the destructor.
        list.append(new Counted(deleted));
    }
    EXPECT_EQ(deleted, 3);
}

TEST(OwningList, HandingRecordsOnMovesTheOwnership)
{
    int deleted = 0;
    auto* theirs = new J2ME_VEXU_OwningList<Counted>();
    {
        J2ME_VEXU_OwningList<Counted> mine;
        mine.append(new Counted(deleted));
        mine.append(new Counted(deleted));
        // This must come before clear(), which would otherwise delete the two records that the
        // other list now holds as well.
        mine.setAutoDelete(false);
        for (Counted* c : mine)
            theirs->append(c);
        mine.clear();
        EXPECT_TRUE(mine.isEmpty());
    }
    EXPECT_EQ(deleted, 0);
    ASSERT_EQ(theirs->size(), 2);

    // takeAt() passes the record to the caller: deleting the list then deletes only the one left
    // in it, and the taken one needs its own delete.
    Counted* taken = theirs->takeAt(0);
    delete theirs;
    EXPECT_EQ(deleted, 1);
    delete taken;
    EXPECT_EQ(deleted, 2);
}

}  // namespace
