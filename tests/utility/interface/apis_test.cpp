// The exported entries that create the plug-in, read launch arguments and
// take a launch URI.
#include "interface/J2ME_VEXU_APIs.h"
#include "plugin/J2ME_VEXU_PackageManager.h"

#include "OutputCapture.h"
#include "PhoneTree.h"

#include "AM_AppRegistryEntry.h"
#include "AM_AppRegistryImpl.h"

#include <gtest/gtest.h>

#include <type_traits>

namespace {

// The string must begin with "-launch" and a blank. The rest is split at blanks: the first word
// becomes the suite ID, and the others are joined with single blanks, appended to what newArgs
// holds, and the whole is trimmed. So "p" with "-launch 1 q" gives "pq", with no blank put between
// old and new text.
TEST(ParseArgs, ReadsTheSuiteIdAndTheMidletArguments)
{
    struct Case {
        const char* name;
        QString args;
        QString before;  // what the caller's string holds
        int result;
        int suiteId;  // 77: untouched
        QString newArgs;
    } cases[] = {
        {"runs of blanks count as one", "-launch 00512 a  b ", "", 0, 512, "a b"},
        {"the ID alone", "-launch 512", "", 0, 512, ""},
        {"an ID that is no number reads as 0", "-launch x y", "", 0, 0, "y"},
        {"appended to what the string held", "-launch 1 q", "p", 0, 1, "pq"},
        {"the held text is trimmed too", "-launch 1", " p ", 0, 1, "p"},
        {"a tab separates nothing", "-launch 512\t3 a\tb", "", 0, 0, "a\tb"},
        {"blanks after the prefix only", "-launch    ", "keep", -1, 77, "keep"},
        {"no blank after the word", "-launch", "keep", -1, 77, "keep"},
        {"a tab is not the blank of the prefix", "-launch\t512", "keep", -1, 77, "keep"},
        {"the prefix is case-sensitive", "-Launch 512", "keep", -1, 77, "keep"},
        {"another word first", "run -launch 512", "keep", -1, 77, "keep"},
        {"an empty string", "", "keep", -1, 77, "keep"},
        {"a null string", QString(), "keep", -1, 77, "keep"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // 77 differs from 0, the value of an ID that is no number, so a refused string can be told
        // from a bad ID.
        int suiteId = 77;
        QString newArgs = c.before;
        EXPECT_EQ(J2ME_VEXU_ParseArgs(c.args, suiteId, newArgs), c.result);
        EXPECT_EQ(suiteId, c.suiteId);
        EXPECT_EQ(newArgs, c.newArgs);
    }
}

// A URI that is not empty is only acknowledged with 0 and leaves no log line. Empty and null are
// treated alike: -1 and one critical line.
TEST(LaunchJavaFromUri, LaunchesNothingAndRefusesAnEmptyUri)
{
    struct Case {
        const char* name;
        QString uri;
        int result;
    } cases[] = {
        {"a URI", "http://example.invalid/app.jad", 0},
        {"an empty URI", "", -1},
        {"a null URI", QString(), -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new capture for each case keeps the line of one refusal out of the next comparison.
        LogCapture log;
        EXPECT_EQ(J2ME_VEXU_LaunchJavaFromURI(c.uri), c.result);
        const QStringList lines = stripLogPrefixes(log.lines());
        if (c.result == 0)
            EXPECT_TRUE(lines.isEmpty()) << log.text().constData();
        else
            EXPECT_EQ(lines, QStringList{"[jCritical_port]J2ME_VEXU_LaunchJavaFromURI: needn't launch a java app!"});
    }
}

TEST(PluginFactory, DestroyThroughTheBaseRunsTheWholeDestructor)
{
    // Deleting a derived object through a base pointer is defined only with a virtual destructor,
    // so its loss should stop the build.
    static_assert(std::has_virtual_destructor_v<AM_PackageManager>);
    PhoneTree tree;
    // The count is compared with this starting value, not with zero, because other holders may
    // exist already.
    const int references = AM_AppRegistryImpl::referenceCount();
    J2ME_VEXU_PackageManager* plugin = CreateJ2MEVEXUPackageManager();
    ASSERT_NE(plugin, nullptr);
    EXPECT_TRUE(plugin->viaAppManager);
    AM_PackageManager* base = plugin;
    // Equal addresses mean that a pointer passed on without its type still names the same object.
    EXPECT_EQ(static_cast<void*>(base), static_cast<void*>(plugin));
    // Heap-held fields of the derived part: the leak checker reports them
    // unless its destructor runs.
    plugin->suiteName = QString(200, QLatin1Char('n'));
    plugin->installedUid = QString(200, QLatin1Char('u'));
    AM_JavaAppRegistryEntry entry;
    ASSERT_EQ(plugin->getAppRegistryEntry("no-such-uid", entry), 1);
    // By now the plug-in holds one registry reference, although the lookup found no entry; its
    // destructor has to give it back.
    EXPECT_EQ(AM_AppRegistryImpl::referenceCount(), references + 1);
    DestroyJ2MEVEXUPackageManager(base);
    EXPECT_EQ(AM_AppRegistryImpl::referenceCount(), references);
}

TEST(PluginFactory, DestroyOfNullDoesNothing)
{
    // There is nothing to compare: the test passes when the call returns.
    DestroyJ2MEVEXUPackageManager(nullptr);
}

}  // namespace
