// Whether a suite fits, and the memory-full offer to delete applications.
#include "PreviewFixture.h"

#include "platform/J2ME_VEXU_Device.h"
#include "preview/J2ME_VEXU_InstallSpace.h"

#include "MainMenuApp.h"

#include <algorithm>
#include <climits>
#include <iterator>

namespace {

struct NeedRow {
    int programSpace, dataSpace, jarSize, dataSize;
    long long needed;
};

TEST(InstallSpaceNeeded, DescriptorRequirementsWinOverTheJarSize)
{
    const NeedRow rows[] = {
        {1000, 500, 999999, 7, 21980},      // the JAR size does not count
        {0, 0, 20480, 100, 41060},          // 0 and 0 count as absent
        {0, 0, 20481, 0, 40962},
        {0, 0, 102400, 3, 204803},
        {0, 0, 102401, 0, 204801},
        {5000, 0, 1, 0, 25480},
        {INT_MAX, INT_MAX, 0, 0, 2LL * INT_MAX + 20480},  // no wrap into a small need
        {0, 0, INT_MAX, INT_MAX, static_cast<long long>(INT_MAX) * 2},
    };
    for (const NeedRow& row : rows) {
        SCOPED_TRACE(testing::Message() << row.programSpace << "/" << row.dataSpace << "/" << row.jarSize << "/"
                                        << row.dataSize);
        EXPECT_EQ(J2ME_VEXU_InstallSpaceNeeded(row.programSpace, row.dataSpace, row.jarSize, row.dataSize),
                  row.needed);
    }
}

// The offer to delete applications is the uninstall picker; the rows it
// lists tell the kinds and devices asked: Java suites on every device.
class InstallSpaceTest : public PreviewTest {
protected:
    void SetUp() override
    {
        PreviewTest::SetUp();
        presetMainMenuApp(tree, "phone", 5, 600, 1, "On phone");
        presetMainMenuApp(tree, "card", 5, 20001, 2, "On card");
        presetMainMenuApp(tree, "sim", 5, 60001, 5, "On MegaSIM");
        presetMainMenuApp(tree, "other", 4, 0, 1, "Not Java");
    }

    // The rows of each picker shown.
    static QList<QStringList> offers(const ScriptedUser& user)
    {
        QList<QStringList> listed;
        for (const ShownDialog& d : user.transcript())
            if (d.info.className == QStringLiteral("AM_UninstallAppDlg"))
                listed.append(d.info.rows);
        return listed;
    }
};

TEST_F(InstallSpaceTest, ASmallSuiteFitsWithoutAQuestion)
{
    ScriptedUser user;
    int code = 12345;
    EXPECT_EQ(checkInstallSpace(1000, 500, 1000, 0, code), 1);
    EXPECT_EQ(checkInstallSpace(0, 0, 20480, 100, code), 1);
    EXPECT_EQ(code, 12345);
    EXPECT_TRUE(user.transcript().isEmpty());
}

// A negative figure is what the parser keeps for one it could not take (not
// a number, or too large for an int): never a small need.
TEST_F(InstallSpaceTest, ANegativeRequirementIsAnInvalidFileWithoutMeasuring)
{
    struct Spaces {
        int program, data, dataSize;
    };
    for (const Spaces& spaces : {Spaces{-1, 5000, 0}, Spaces{5000, -1, 0}, Spaces{0, 0, -1}, Spaces{-1, 1, 0}}) {
        SCOPED_TRACE(testing::Message() << spaces.program << "/" << spaces.data << "/" << spaces.dataSize);
        ScriptedUser user;
        user.answer(1, QStringLiteral("invalid file"));
        int code = 0;
        EXPECT_EQ(checkInstallSpace(spaces.program, spaces.data, 10, spaces.dataSize, code), 0);
        EXPECT_EQ(code, 906);
        ASSERT_EQ(user.transcript().size(), 1);
        EXPECT_EQ(user.transcript()[0].info.header, QStringLiteral("Download Failed"));
        EXPECT_TRUE(offers(user).isEmpty());
    }
}

TEST_F(InstallSpaceTest, MemoryFullOffersTheUninstallPickerUntilTheUserDeclines)
{
    ScriptedUser user;
    user.answer(1, QStringLiteral("Memory Full")).answer(0, QStringLiteral("Delete"));
    user.answer(1, QStringLiteral("Memory Full")).answer(0, QStringLiteral("Delete"));
    user.answer(0, QStringLiteral("Memory Full"));
    int code = 0;
    // More than an int holds: never fits, however much is free.
    EXPECT_EQ(checkInstallSpace(INT_MAX, INT_MAX, 0, 0, code), 0);
    EXPECT_EQ(code, 901);
    ASSERT_EQ(user.transcript().size(), 5);
    const ZDialogInfo& info = user.transcript()[0].info;
    EXPECT_EQ(info.className, QStringLiteral("ZMessageDlg"));
    EXPECT_EQ(info.type, 1);
    EXPECT_EQ(info.header, QStringLiteral("Memory Full"));
    EXPECT_EQ(info.text, QStringLiteral("Your memory is full.\n\n"
                                        "Additional memory required:4294987774bytes\n"
                                        "Data space:2147483647bytes\n"
                                        "Program space:2147483647bytes\n\n"
                                        "Would you like to delete any existing applications?"));
    const QStringList java = {"On phone", "On card", "On MegaSIM"};
    EXPECT_EQ(offers(user), (QList<QStringList>{java, java}));
}

TEST_F(InstallSpaceTest, WithoutDescriptorRequirementsTheTextHasNoDetailLines)
{
    ScriptedUser user;
    user.answer(0, QStringLiteral("Memory Full"));
    int code = 0;
    EXPECT_EQ(checkInstallSpace(0, 0, INT_MAX, 0, code), 0);
    EXPECT_EQ(code, 901);
    ASSERT_EQ(user.transcript().size(), 1);
    EXPECT_EQ(user.transcript()[0].info.text,
              QStringLiteral("Your memory is full.\n\nWould you like to delete any existing applications?"));
}

// Free bytes per device as the test sets them, by device number (phone
// memory 1, card 2, MegaSIM 5); every other device has none.
unsigned long g_free[6];

unsigned long scriptedFree(AM_Global::Device device)
{
    const int d = static_cast<int>(device);
    return d >= 0 && d < 6 ? g_free[d] : 0;
}

class ScriptedSpaceTest : public InstallSpaceTest {
protected:
    void SetUp() override
    {
        InstallSpaceTest::SetUp();
        std::fill(std::begin(g_free), std::end(g_free), 0ul);
        J2ME_VEXU_SetFreeSpaceHook(scriptedFree);
    }
    void TearDown() override
    {
        J2ME_VEXU_SetFreeSpaceHook(nullptr);
        InstallSpaceTest::TearDown();
    }
};

TEST_F(ScriptedSpaceTest, OneDeviceWithRoomIsEnoughAndSpaceIsNotSummed)
{
    struct Row {
        unsigned long phone, card, megaSim;
        int fits;
    } rows[] = {
        {21980, 0, 0, 1},
        {0, 21980, 0, 1},
        {0, 0, 21980, 1},
        {21979, 21979, 21979, 0},
        {0xFFFFFFFFul, 0, 0, 1},  // a large free figure is not cut to a small one
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.phone << "/" << row.card << "/" << row.megaSim);
        g_free[1] = row.phone;
        g_free[2] = row.card;
        g_free[5] = row.megaSim;
        ScriptedUser user;
        if (!row.fits)
            user.answer(0, QStringLiteral("Memory Full"));
        int code = 0;
        EXPECT_EQ(checkInstallSpace(1000, 500, 0, 0, code), row.fits);
        EXPECT_EQ(code, row.fits ? 0 : 901);
    }
}

TEST_F(ScriptedSpaceTest, TheLoopEndsOnceTheDeletedApplicationsMadeRoom)
{
    ScriptedUser user;
    user.answer(1, QStringLiteral("Memory Full")).answer(0, QStringLiteral("Delete"));
    // While the second picker is up, the user's deletions free enough on the card.
    user.answer(1, QStringLiteral("Memory Full")).answer(0, QStringLiteral("Delete")).setMeanwhile([] {
        g_free[2] = 41060;
    });
    int code = 0;
    EXPECT_EQ(checkInstallSpace(0, 0, 20480, 100, code), 1);
    EXPECT_EQ(code, 0);
    const QStringList java = {"On phone", "On card", "On MegaSIM"};
    EXPECT_EQ(offers(user), (QList<QStringList>{java, java}));
    ASSERT_EQ(user.transcript().size(), 4);
    EXPECT_EQ(user.transcript()[2].info.text,
              QStringLiteral("Your memory is full.\n\nWould you like to delete any existing applications?"));
}

}  // namespace
