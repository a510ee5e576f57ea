/*
 * Pins down how suite ids and device values turn into storage devices, root paths, Java home
 * paths, mount state and free space. Most tests set environment variables and telephony state
 * through a PhoneTree, call a helper, and compare the returned path or number with the text a
 * LogCapture has collected. Paths come from the environment first and from built-in defaults
 * otherwise. The IMEI matters only to the home on the first memory card.
 */
#include "OutputCapture.h"
#include "PhoneTree.h"

#include "platform/J2ME_VEXU_Device.h"

#include "VexuPlatform.h"

#include <gtest/gtest.h>

#include <QFileInfo>

namespace {

TEST(Device, EveryIdRangeBoundary)
{
    // The rows stand on both sides of each boundary: 499 is refused and 500 accepted, 19999 is
    // device 1 and 20000 device 2, 89999 is device 5 and 90000 refused. A refused id gives -4.
    struct Case {
        int id;
        int result;
        int device;
    } cases[] = {
        {499, -4, -1},    {500, 0, 1},      {19999, 0, 1},    {20000, 0, 2}, {59999, 0, 2},
        {60000, 0, 5},    {89999, 0, 5},    {90000, -4, -1},  {-1, -4, -1},  {0, -4, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // The start value is a real device, so a refused id passes only if the call overwrites it
        // with -1.
        AM_Global::Device device = AM_Global::PhoneMemory;
        LogCapture log;
        EXPECT_EQ(J2ME_VEXU_GetDeviceById(c.id, device), c.result);
        EXPECT_EQ(static_cast<int>(device), c.device);
        // The log line must appear for refused ids and stay away for accepted ones.
        EXPECT_EQ(log.contains(" Invalid suite ID!"), c.result != 0);
    }
}

TEST(Device, SlotsAndIndexes)
{
    EXPECT_EQ(J2ME_VEXU_GetDeviceIndex(AM_Global::PhoneMemory), 0);
    EXPECT_EQ(J2ME_VEXU_GetDeviceIndex(AM_Global::MemoryCard1), 1);
    EXPECT_EQ(J2ME_VEXU_GetDeviceIndex(AM_Global::MegaSim), 2);
    LogCapture log;
    // The preload area has no slot in the index list, so it gives -1 and a log line naming its
    // numeric value.
    EXPECT_EQ(J2ME_VEXU_GetDeviceIndex(AM_Global::PreloadArea), -1);
    EXPECT_TRUE(log.contains(":jCritical_port>Device(=4) is not in the available list!"));
    EXPECT_EQ(J2ME_VEXU_GetMegaSimDevice(), AM_Global::MegaSim);
}

TEST(Device, NeedSpaceRules)
{
    // The rows fit the jar size plus a reserve equal to that size, held between 20480 and 102400.
    // So 0 needs 0 + 20480, 20481 needs twice itself, 40962, and 102401 needs 102401 + 102400 =
    // 204801. The last row would overflow an int and stops at 2147483647.
    struct Case {
        int jar;
        int need;
    } cases[] = {
        {0, 20480},         {20480, 40960},          {20481, 40962},      {102400, 204800},
        {102401, 204801},   {2147483600, 2147483647},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.jar);
        EXPECT_EQ(J2ME_VEXU_GetNeedSpace(c.jar), c.need);
    }
}

// The defaults without any variable set; the telephony stand-in gives the IMEI.
TEST(JavaHome, DefaultsWithoutEnvironment)
{
    PhoneTree tree;
    tree.setState("tapi", "imei", "356938035643809");
    // A variable left set here would replace the default being checked, so each one is removed.
    for (const char* v : {"VEXU_PLATFORM_ROOT", "TQ_DATA_VISIBLE", "JAVA_HOME_FLASH", "JAVA_HOME_PRELOAD",
                          "CARD1_MOUNT_PATH", "JAVA_HOME_CARD1", "CARD2_MOUNT_PATH", "JAVA_HOME_CARD2",
                          "MEGASIM1_MOUNT_PATH", "JAVA_HOME_MEGASIM1", "J2ME_SECURITY_DIR", "MIDP_SYSDIR",
                          "KAV_LOCAL_APP_WRITE_PATH"})
        tree.unsetEnv(v);
    // The stand-in's state file lives under the root; keep reading it there.
    qputenv("VEXU_PLATFORM_ROOT", "");
    EXPECT_EQ(J2ME_VEXU_GetJavaHome(AM_Global::PhoneMemory), QString("/diska/.system/java"));
    // The second card gets no IMEI suffix, though an IMEI is available.
    EXPECT_EQ(J2ME_VEXU_GetJavaHome(AM_Global::MemoryCard2), QString("/mmc/mmcb1/.system/java"));
    EXPECT_EQ(J2ME_VEXU_GetJavaHome(AM_Global::MegaSim), QString("/mmc/megasim1/.system/java"));
    EXPECT_EQ(J2ME_VEXU_GetJavaHome(AM_Global::PreloadArea), QString("/diska/.preload"));
    EXPECT_EQ(J2ME_VEXU_GetDeviceRoot(AM_Global::PhoneMemory), QString("/kavlocal/download/mystuff/"));
    EXPECT_EQ(J2ME_VEXU_GetDeviceRoot(AM_Global::MemoryCard1), QString("/mmc/mmca1"));
    EXPECT_EQ(J2ME_VEXU_GetMidpHome(), QString("/kavlocal/download/java"));
    EXPECT_EQ(J2ME_VEXU_GetMidpSysDir(), QString("/kavlocal/download//java"));
    LogCapture log;
    // Values outside the known devices give an empty string. The log check below is met by a line
    // from either of the two calls.
    EXPECT_EQ(J2ME_VEXU_GetJavaHome(static_cast<AM_Global::Device>(6)), QString());
    EXPECT_EQ(J2ME_VEXU_GetDeviceRoot(static_cast<AM_Global::Device>(0)), QString());
    EXPECT_TRUE(log.contains(" Error: Invalid device!"));
}

TEST(JavaHome, DefaultsMoveUnderThePlatformRoot)
{
    PhoneTree tree;
    tree.setState("tapi", "imei", "111");
    tree.unsetEnv("JAVA_HOME_CARD1");
    tree.unsetEnv("CARD1_MOUNT_PATH");
    tree.unsetEnv("JAVA_HOME_FLASH");
    // The default home is the mount path, then "/.system/java", then an underscore and the IMEI.
    // The device root below carries no suffix.
    EXPECT_EQ(J2ME_VEXU_GetJavaHome(AM_Global::MemoryCard1), tree.path("/mmc/mmca1/.system/java_111"));
    EXPECT_EQ(J2ME_VEXU_GetJavaHome(AM_Global::PhoneMemory), tree.path("/diska/.system/java"));
    EXPECT_EQ(J2ME_VEXU_GetDeviceRoot(AM_Global::MemoryCard1), tree.path("/mmc/mmca1"));
}

TEST(JavaHome, MemoryCardHomeEndsInTheImei)
{
    PhoneTree tree;
    tree.setEnv("JAVA_HOME_CARD1", "/x");
    tree.setState("tapi", "imei", "356938035643809");
    // A home given by the environment is used as it stands, not moved under the tree; only the
    // suffix is added.
    EXPECT_EQ(J2ME_VEXU_GetJavaHome(AM_Global::MemoryCard1), QString("/x_356938035643809"));
    // Cached for the life of the process.
    tree.setState("tapi", "imei", "000000000000000");
    EXPECT_EQ(J2ME_VEXU_GetJavaHome(AM_Global::MemoryCard1), QString("/x_356938035643809"));
    EXPECT_EQ(J2ME_VEXU_GetJavaHome(AM_Global::MemoryCard2), tree.path("/mmc/mmcb1/.system/java"));
}

TEST(JavaHome, EmptyImeiGivesABareSuffixAndIsAskedAgain)
{
    PhoneTree tree;
    tree.setEnv("JAVA_HOME_CARD1", "/x");
    tree.setState("tapi", "imei", "");
    // An empty IMEI that was read successfully still adds the underscore, unlike a failed read,
    // which leaves "/x".
    EXPECT_EQ(J2ME_VEXU_GetJavaHome(AM_Global::MemoryCard1), QString("/x_"));
    tree.setState("tapi", "imei", "42");
    // An empty answer must not be cached, or the home would stay "/x_".
    EXPECT_EQ(J2ME_VEXU_GetJavaHome(AM_Global::MemoryCard1), QString("/x_42"));
}

TEST(JavaHome, FullSixteenByteImeiIsNotReadPastItsBuffer)
{
    PhoneTree tree;
    // Nineteen digits overfill the 16-byte buffer and leave no room for a terminator, so the
    // reader has to stop by length: the first 16 characters come back.
    tree.setState("tapi", "imei", "1234567890123456789");
    QString imei;
    ASSERT_TRUE(J2ME_VEXU_GetPhoneIMEI(imei));
    EXPECT_EQ(imei, QString("1234567890123456"));
}

TEST(JavaHome, UninitialisedTelephonyIsInitialisedAndAskedOnceMore)
{
    PhoneTree tree;
    tree.setEnv("JAVA_HOME_CARD1", "/x");
    // With this set, the IMEI query answers 12 until the telephony has been initialised.
    tree.setState("tapi", "requireInit", true);
    tree.setState("tapi", "initResult", -1);
    tree.setState("tapi", "traceCalls", true);
    LogCapture log;
    EXPECT_EQ(J2ME_VEXU_GetJavaHome(AM_Global::MemoryCard1), QString("/x"));
    EXPECT_TRUE(log.contains("Error when get phone IMEI data\n"));
    // When initialising fails there is no second query and no Fini, and the home stays without a
    // suffix.
    EXPECT_EQ(VexuPlatform::state("tapi", "trace").toString(), QString("GetImei=12,Init=-1,"));

    // Clearing the trace makes the next check see only the calls of the second attempt.
    tree.setState("tapi", "trace", QVariant());
    tree.setState("tapi", "initResult", 0);
    tree.setState("tapi", "imei", "77");
    EXPECT_EQ(J2ME_VEXU_GetJavaHome(AM_Global::MemoryCard1), QString("/x_77"));
    // After a good Init the query is repeated once, and Fini then closes what Init opened.
    EXPECT_EQ(VexuPlatform::state("tapi", "trace").toString(), QString("GetImei=12,Init=0,GetImei=0,Fini=0,"));
}

TEST(JavaHome, OtherTelephonyFailureKeepsTheHome)
{
    PhoneTree tree;
    tree.setEnv("JAVA_HOME_CARD1", "/x");
    // A result other than 12 does not lead to a usable IMEI, and the home gets not even the
    // underscore.
    tree.setState("tapi", "imeiResult", 3);
    QString imei;
    EXPECT_FALSE(J2ME_VEXU_GetPhoneIMEI(imei));
    EXPECT_EQ(J2ME_VEXU_GetJavaHome(AM_Global::MemoryCard1), QString("/x"));
}

TEST(DeviceRoot, DataVisibleIsCutBeforeDotSystem)
{
    PhoneTree tree;
    tree.setEnv("TQ_DATA_VISIBLE", "/diska/.system/data");
    // Everything from ".system" on is dropped and the slash before it stays: "/diska/.system/data"
    // becomes "/diska/".
    EXPECT_EQ(J2ME_VEXU_GetDeviceRoot(AM_Global::PhoneMemory), QString("/diska/"));
    EXPECT_EQ(J2ME_VEXU_GetDeviceRoot(AM_Global::PreloadArea), QString("/diska/"));
    tree.setEnv("TQ_DATA_VISIBLE", "/data");
    LogCapture log;
    // Without ".system" the value is used whole, and a critical line reports it.
    EXPECT_EQ(J2ME_VEXU_GetDeviceRoot(AM_Global::PhoneMemory), QString("/data"));
    EXPECT_TRUE(log.contains(":jCritical_port><J2ME_VEXU_GetDeviceRoot> TQ_DATA_VISIBLE is: /data, no .system found, Maybe it is wrong!"));
    tree.unsetEnv("MEGASIM1_MOUNT_PATH");
    tree.unsetEnv("JAVA_HOME_MEGASIM1");
    // The megaSIM root ignores TQ_DATA_VISIBLE, which is still set here.
    EXPECT_EQ(J2ME_VEXU_GetDeviceRoot(AM_Global::MegaSim), tree.path("/mmc/megasim1"));
    EXPECT_EQ(J2ME_VEXU_GetJavaHome(AM_Global::MegaSim), tree.path("/mmc/megasim1/.system/java"));
}

TEST(Mount, MountTestCreatesDotSystem)
{
    PhoneTree tree;
    tree.setEnv("CARD2_MOUNT_PATH", tree.path("/mmc/new"));
    // Asking whether a device is mounted has a side effect: it makes the ".system" directory, with
    // its parents.
    EXPECT_TRUE(J2ME_VEXU_IsDeviceMounted(AM_Global::MemoryCard2));
    EXPECT_TRUE(QFileInfo(tree.path("/mmc/new/.system")).isDir());
}

TEST(Mount, NoStorageIsNotMounted)
{
    PhoneTree tree;
    ASSERT_TRUE(PhoneTree::writeFile(tree.path("/mmc/file"), "x"));
    // No directory can be made below a regular file, even by root, so the mount test has to fail.
    tree.setEnv("CARD2_MOUNT_PATH", tree.path("/mmc/file"));
    EXPECT_FALSE(J2ME_VEXU_IsDeviceMounted(AM_Global::MemoryCard2));
    // A device without a root is not mounted (and "/.system" is not made).
    EXPECT_FALSE(J2ME_VEXU_IsDeviceMounted(static_cast<AM_Global::Device>(0)));
}

TEST(FreeSpace, IsComputedIn64BitsAndCapped)
{
    PhoneTree tree;
    LogCapture log;
    const unsigned long free = J2ME_VEXU_GetFreeSpace(AM_Global::PhoneMemory);
    EXPECT_GT(free, 0ul);
    // The result is capped at 32 bits even where unsigned long is wider.
    EXPECT_LE(free, 0xFFFFFFFFul);
    EXPECT_TRUE(log.contains(" blocksize\tfreeblocks\tavailblocks\ttotalblocks\n"));
    EXPECT_EQ(J2ME_VEXU_HasEnoughSpace(1), 1);
    // The search covers several devices while free is that of the phone memory alone, so this
    // equality holds when they share one file system.
    EXPECT_EQ(J2ME_VEXU_HasEnoughSpace(0xFFFFFFFFul) == 1, free == 0xFFFFFFFFul);
    // A root that does not exist counts as no space and is logged, with the path already cut
    // before ".system".
    tree.setEnv("TQ_DATA_VISIBLE", tree.path("/none/.system"));
    EXPECT_EQ(J2ME_VEXU_GetFreeSpace(AM_Global::PhoneMemory), 0ul);
    EXPECT_TRUE(log.contains(" Unable to get disk space of " + tree.path("/none/")));
}

// Any device with room is enough; the devices are asked in table order and
// the search stops at the first that has it.
TEST(FreeSpace, EnoughSpaceOnAnyDevice)
{
    PhoneTree tree;
    // Phone memory now has no space, which forces the search on to the memory card.
    tree.setEnv("TQ_DATA_VISIBLE", tree.path("/none/.system"));
    LogCapture log;
    EXPECT_EQ(J2ME_VEXU_HasEnoughSpace(1), 1);
    EXPECT_TRUE(log.contains(":jInfo_port> neededSpace=[1]\n\n"));
    EXPECT_TRUE(log.contains(":jInfo_port>device = phone memory, freespace=[0]\n\n"));
    EXPECT_TRUE(log.contains(":jInfo_port>device = memory card, freespace=["));
    // This has to be checked before the second search, because the log keeps growing and that
    // search does reach the megaSIM.
    EXPECT_FALSE(log.contains("device = megaSIM card"));

    // With the cards' roots missing as well, the search runs to the end of the table and answers
    // 0.
    tree.setEnv("CARD1_MOUNT_PATH", tree.path("/none/card"));
    tree.setEnv("MEGASIM1_MOUNT_PATH", tree.path("/none/sim"));
    EXPECT_EQ(J2ME_VEXU_HasEnoughSpace(1), 0);
    EXPECT_TRUE(log.contains("device = megaSIM card, freespace=[0]"));
}

}  // namespace
