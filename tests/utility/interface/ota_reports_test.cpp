// The downloading program's answers about queued over-the-air reports, over
// the real queue file of a phone tree.
#include "PhoneTree.h"
#include "ScriptedUser.h"

#include "interface/J2ME_VEXU_APIs.h"
#include "store/J2ME_VEXU_AuxQueue.h"

#include "CLI_AMClient.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <functional>

namespace {

// Zero cannot serve here, because a report may be queued with a retry count of 0.
constexpr int NOT_QUEUED = -1;

// Each test gets its own phone tree and so starts with an empty queue. The flash directory must
// exist before the first report is added, as the queue file is created inside it.
class OtaReportsTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(QDir().mkpath(tree.javaHomeFlash())); }

    // Queues a report as the install or the uninstall does, with its own
    // JAD path, URLs and size.
    static void queue(int type, const QString& name, int times, int sponsor = 1)
    {
        // The status differs by type, 900 for an install and 912 for a delete, so the two kinds
        // are queued with different contents even under one name.
        int status = type == VEXU_AUX_TYPE_INSTALL ? 900 : 912;
        const int jarSize = 4096;
        // A failed ASSERT in this helper leaves only the helper; the calling test goes on and
        // fails at its next count.
        ASSERT_EQ(J2ME_VEXU_Aux_Item_Operation(VEXU_AUX_OP_ADD, type, sponsor, "/phone/g.jad",
                                               "http://example.com/g.jad", "http://example.com/g.jar", jarSize,
                                               name, "Acme", "http://example.com/notify", status, times),
                  VEXU_AUX_DONE);
    }

    // The retry count of the queued report, NOT_QUEUED when there is none.
    static int timesLeft(int type, const QString& name)
    {
        int status = 0, times = 0;
        const int jarSize = 0;
        // The type, sponsor, name and vendor pick the report. The "AES" arguments only fill the
        // remaining text fields, which differ from the queued ones without spoiling the match. The
        // query writes the count into times.
        const int found = J2ME_VEXU_Aux_Item_Operation(VEXU_AUX_OP_QUERY, type, 1, "AES", "AES", "AES", jarSize, name,
                                                       "Acme", "AES", status, times);
        return found == VEXU_AUX_FOUND ? times : NOT_QUEUED;
    }

    PhoneTree tree;
};

// The four forms of the answer go through the same steps: a report leaves the queue only after a
// successful post of its own type, and a post without a matching report gives -1.
TEST_F(OtaReportsTest, postResultsRemoveOnlyTheirOwnType)
{
    const int noSize = 0;
    const struct {
        const char* form;
        int type;
        std::function<int(bool)> post;
    } rows[] = {
        {"install, by name", VEXU_AUX_TYPE_INSTALL,
         [](bool posted) { return J2ME_VEXU_Notify_PostResult_Install(posted, "Game", "Acme"); }},
        {"delete, by name", VEXU_AUX_TYPE_DELETE,
         [](bool posted) { return J2ME_VEXU_Notify_PostResult_Delete(posted, "Game", "Acme"); }},
        // The full forms match on name and vendor too, whatever the other fields say.
        {"install, full", VEXU_AUX_TYPE_INSTALL,
         [&](bool posted) {
             return J2ME_VEXU_Notify_PostResult_Install(posted, "/other.jad", "u1", "u2", noSize, "Game", "Acme",
                                                        "http://other/notify");
         }},
        {"delete, full", VEXU_AUX_TYPE_DELETE,
         [&](bool posted) {
             return J2ME_VEXU_Notify_PostResult_Delete(posted, "/other.jad", "u1", "u2", noSize, "Game", "Acme",
                                                       "http://other/notify");
         }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.form);
        // The report of the other type has the same name and vendor, so only the type can keep the
        // two apart.
        const int other = row.type == VEXU_AUX_TYPE_INSTALL ? VEXU_AUX_TYPE_DELETE : VEXU_AUX_TYPE_INSTALL;
        EXPECT_EQ(row.post(true), -1) << "nothing queued";
        queue(other, "Game", 5);
        EXPECT_EQ(row.post(true), -1) << "a report of the other type is not this one";
        queue(row.type, "Game", 5);
        EXPECT_EQ(row.post(false), 0) << "a failed post";
        EXPECT_EQ(timesLeft(row.type, "Game"), 5) << "stays for the next attempt";
        EXPECT_EQ(row.post(true), 0);
        EXPECT_EQ(timesLeft(row.type, "Game"), NOT_QUEUED);
        EXPECT_EQ(row.post(true), -1) << "removed already";
        EXPECT_EQ(timesLeft(other, "Game"), 5);
        // The other type's report is still queued here. Without this removal the delete row would
        // find the delete report left by the install row, and its first post would return 0
        // instead of -1.
        ASSERT_TRUE(QFile::remove(tree.javaHomeFlash() + "/" VEXU_AUX_FILE_NAME));
    }
}

// An empty name or vendor, and in the full form an empty notify URL, makes a successful post
// return -1 and leaves the queued report as it was. With posted false the result is 0 even for
// empty names.
TEST_F(OtaReportsTest, postResultsRefuseWhatTheQueueRefuses)
{
    queue(VEXU_AUX_TYPE_INSTALL, "Game", 5);
    const int noSize = 0;
    EXPECT_EQ(J2ME_VEXU_Notify_PostResult_Install(true, "", "Acme"), -1);
    EXPECT_EQ(J2ME_VEXU_Notify_PostResult_Install(true, "Game", ""), -1);
    EXPECT_EQ(J2ME_VEXU_Notify_PostResult_Install(true, "", "", "", noSize, "Game", "Acme", ""), -1)
        << "the full form passes the caller's empty notify URL on";
    EXPECT_EQ(timesLeft(VEXU_AUX_TYPE_INSTALL, "Game"), 5);
    EXPECT_EQ(J2ME_VEXU_Notify_PostResult_Install(false, "", ""), 0) << "not posted: nothing is asked";
}

// Each finished attempt takes one from the retry count, and a report with no attempts left is
// removed: 3 becomes 2, 1 would become 0 and goes, and a count that is already 0 goes too instead
// of turning negative.
TEST_F(OtaReportsTest, postDoneCountsAttemptsDown)
{
    queue(VEXU_AUX_TYPE_INSTALL, "Three", 3);
    queue(VEXU_AUX_TYPE_INSTALL, "One", 1);
    queue(VEXU_AUX_TYPE_INSTALL, "Zero", 0);
    queue(VEXU_AUX_TYPE_DELETE, "Three", 3);
    queue(VEXU_AUX_TYPE_INSTALL, "Other", 3, 3);  // a sponsor that neither side uses

    const struct {
        const char* name;
        int before, after;
    } rows[] = {
        {"Three", 3, 2},
        {"One", 1, NOT_QUEUED},
        {"Zero", 0, NOT_QUEUED},
        {"Missing", NOT_QUEUED, NOT_QUEUED},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(timesLeft(VEXU_AUX_TYPE_INSTALL, row.name), row.before);
        // The result is 0 for "Missing" as well: having no report to count down is not an error.
        EXPECT_EQ(J2ME_VEXU_Notify_Install_Post_Done(row.name, "Acme"), 0);
        EXPECT_EQ(timesLeft(VEXU_AUX_TYPE_INSTALL, row.name), row.after);
    }
    EXPECT_EQ(timesLeft(VEXU_AUX_TYPE_DELETE, "Three"), 3) << "delete reports are not counted here";

    // A refused call must not cost an attempt, so the count of "Three" stays at 2.
    EXPECT_EQ(J2ME_VEXU_Notify_Install_Post_Done("Three", ""), -1);
    EXPECT_EQ(J2ME_VEXU_Notify_Install_Post_Done("", "Acme"), -1);
    EXPECT_EQ(timesLeft(VEXU_AUX_TYPE_INSTALL, "Three"), 2);
    QList<QString> installs;
    ASSERT_EQ(J2ME_VEXU_Aux_Item_Operation(VEXU_AUX_OP_LIST, VEXU_AUX_TYPE_INSTALL, 1, installs), VEXU_AUX_DONE);
    // The list has four strings for each report. "One" and "Zero" are gone and the delete report
    // is of another type, which leaves two reports and 8 strings. The one queued with sponsor 3 is
    // listed although sponsor 1 was passed.
    EXPECT_EQ(installs.size(), 2 * 4) << "Three and the other sponsor's report";
}

TEST_F(OtaReportsTest, downloadSuccessNotice)
{
    for (const int answer : {1, 0}) {
        SCOPED_TRACE(answer);
        // The recorded displays are static and outlast a loop pass, so the size check below needs
        // them cleared first.
        CLI::AMClient::clearRecorded();
        ScriptedUser user;
        user.answer(answer);
        // The result matches the answer for 1 and 0, but it is a yes or no and not the raw key:
        // the answer 2 further down also gives 0.
        EXPECT_EQ(J2ME_VEXU_Show_DownloadSuccess(QString::fromUtf8("Spiel ü")), answer);
        ASSERT_EQ(user.transcript().size(), 1);
        const ZDialogInfo& info = user.transcript().first().info;
        EXPECT_EQ(info.header, "Download Successful");
        EXPECT_EQ(info.text, QString::fromUtf8("The following application was successfully downloaded: Spiel ü. "
                                               "Installation will begin momentarily."));
        EXPECT_EQ(info.leftKey, "OK");
        const QList<CLI::DisplayRecord> shown = CLI::AMClient::recorded();
        ASSERT_EQ(shown.size(), 1);
        EXPECT_EQ(shown.first().text, QString::fromUtf8("Spiel ü")) << "the name on the outer display";
    }
    ScriptedUser user;
    user.answer(2);
    EXPECT_EQ(J2ME_VEXU_Show_DownloadSuccess("Game"), 0) << "only the left soft key confirms";
}

}  // namespace
