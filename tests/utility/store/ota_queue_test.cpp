// The queue of pending over-the-air status reports: its file layout, the
// matching rules of the item operations, the list form, the size limit, the
// safe rewrite and the locking.
#include "OutputCapture.h"
#include "PhoneTree.h"

#include "platform/J2ME_VEXU_Files.h"
#include "store/J2ME_VEXU_AuxQueue.h"

#include "SETUP_SET_Manager.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <sys/stat.h>

#include <thread>

namespace {

// One report as a test states it.
struct Report {
    // The defaults describe one valid install report. Tests change only the fields they are about
    // and rely on the others, such as code 900 and 20 attempts, in their expectations.
    int type = VEXU_AUX_TYPE_INSTALL;
    int sponsor = 1;
    QString name = "Game";
    QString vendor = "Acme";
    QString notifyUrl = "http://ota.example/notify";
    int resultCode = 900;
    int timesRetained = 20;
    int jarSize = 4096;
};

// Gives each test its own phone tree with an empty Java home, and the queue operations under short
// names. The operation counter and the rename hook live outside the fixture object, so they are
// reset here.
class OtaQueue : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The queue creates its file but not the directory above it, so the directory has to exist
        // before the first operation.
        ASSERT_TRUE(QDir().mkpath(tree.javaHomeFlash()));
        // The counter supplies the index of new items. Without the reset, an expected index such
        // as "0" would depend on which tests ran earlier in the process.
        J2ME_VEXU_Aux_SetOperationCounter(0);
    }
    // Clears the hook even when a test ends early on a failed ASSERT; otherwise the rewrites of
    // later tests would fail too.
    void TearDown() override { J2ME_VEXU_SetReplaceFileHook(nullptr); }

    QString auxPath() const { return tree.javaHomeFlash() + "/AuxFile.dat"; }
    QString mdPath() const { return tree.javaHomeFlash() + "/AuxFile_md.dat"; }

    // Runs one item operation; the report's out-values are updated.
    static int run(int op, Report& r)
    {
        // The result code and the retained count go in by reference, so after the call r holds
        // what the operation handed back. The three "AES" texts fill jadPath, jadUrl and jarUrl,
        // which these tests do not look at.
        return J2ME_VEXU_Aux_Item_Operation(op, r.type, r.sponsor, "AES", "AES", "AES", r.jarSize, r.name,
                                            r.vendor, r.notifyUrl, r.resultCode, r.timesRetained);
    }
    // Takes a copy, so the caller's report keeps its values and can be added again. A test that
    // needs the out-values calls run instead.
    static int add(Report r) { return run(VEXU_AUX_OP_ADD, r); }

    // Reads the queue file afresh on each call. A failed load is reported but still returns the
    // list, so a caller that indexes into it should check the size first.
    QList<auxDataItem> items()
    {
        QList<auxDataItem> list;
        EXPECT_EQ(J2ME_VEXU_Aux_Load(list, VEXU_AUX_OP_QUERY), 0);
        return list;
    }
    QStringList names()
    {
        QStringList out;
        for (const auxDataItem& item : items())
            out << item.name;
        return out;
    }

    PhoneTree tree;
};

// Gives a default report under another name. As the name takes part in the matching, reports made
// with different names stand side by side in the queue.
Report named(const QString& name, int type = VEXU_AUX_TYPE_INSTALL)
{
    Report r;
    r.name = name;
    r.type = type;
    return r;
}

// Returns the permission bits, or -1 when the path cannot be examined. stat follows links, so for
// a link this is the mode of its target.
int mode(const QString& path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return -1;
    return static_cast<int>(st.st_mode & 07777);
}

// Encodes a text as the queue file stores it: a four-byte big-endian count of bytes, then two
// bytes per character. "Game" becomes 00 00 00 08, 00 47, 00 61, 00 6d, 00 65. The high byte is
// fixed at zero, so only Latin-1 input fits.
QByteArray text16(const char* latin1)
{
    QByteArray out;
    const QByteArray s(latin1);
    const quint32 n = static_cast<quint32>(s.size()) * 2;
    out.append(char(n >> 24)).append(char(n >> 16)).append(char(n >> 8)).append(char(n));
    for (char c : s)
        out.append('\0').append(c);
    return out;
}

TEST_F(OtaQueue, FirstInstallReportIsWrittenByteForByte)
{
    int resultCode = 900;
    int times = 20;
    ASSERT_EQ(J2ME_VEXU_Aux_Item_Operation(VEXU_AUX_OP_ADD, 1, 2, "/p.jad", "http://d", "http://r", 77,
                                           QString::fromUtf8("N\xc3\xa9"), "V", "http://n", resultCode, times),
              VEXU_AUX_DONE);

    // Every field in file order, big-endian counts of UTF-16 bytes.
    const QByteArray expected = QByteArray()
        + QByteArray("\x00\x00\x00\x02\x00\x30", 6)              // index "0"
        + QByteArray("1200", 4)                                   // type, sponsor, obsolet, aux
        + QByteArray("\x00\x00\x00\x04\x00\x4e\x00\xe9", 8)      // name "Né"
        + QByteArray("\x00\x00\x00\x02\x00\x56", 6)              // vendor "V"
        + QByteArray("\x00\x00\x00\x0c\x00/\x00p\x00.\x00j\x00" "a\x00" "d", 16)  // jadPath
        + QByteArray("\x00\x00\x00\x10\x00h\x00t\x00t\x00p\x00:\x00/\x00/\x00" "d", 20)  // jadUrl
        + QByteArray("\x00\x00\x00\x10\x00h\x00t\x00t\x00p\x00:\x00/\x00/\x00r", 20)  // jarUrl
        + QByteArray("\x00\x00\x00\x04\x00" "7\x00" "7", 8)      // jarSize "77"
        + QByteArray("\x00\x00\x00\x10\x00h\x00t\x00t\x00p\x00:\x00/\x00/\x00n", 20)  // notifyInstallUrl
        + QByteArray("\x00\x00\x00\x00", 4)                      // notifyDeleteUrl ""
        + QByteArray("\x00\x00\x00\x06\x00" "9\x00" "0\x00" "0", 10)  // resultCode "900"
        + QByteArray("\x00\x00\x00\x04\x00" "2\x00" "0", 8)      // timesRetained "20"
        + QByteArray("\x00\x00\x00\x00", 4)                      // auxString ""
        + QByteArray("\x00\x00\x00\x02\x00\x0a", 6);             // endString "\n"
    // Compared as spaced hex so that a mismatch shows the differing bytes in readable form.
    EXPECT_EQ(PhoneTree::readFile(auxPath()).toHex(' '), expected.toHex(' '));
    EXPECT_EQ(mode(auxPath()), 0664);
    // The temporary file of the rewrite must be gone once the operation has succeeded.
    EXPECT_FALSE(QFileInfo::exists(mdPath()));
}

TEST_F(OtaQueue, DeleteReportKeepsItsUrlInTheDeleteField)
{
    Report r = named("Gone", VEXU_AUX_TYPE_DELETE);
    r.resultCode = 912;
    ASSERT_EQ(add(r), VEXU_AUX_DONE);
    const QList<auxDataItem> list = items();
    ASSERT_EQ(list.size(), 1);
    // The type is held as a digit character, not as a number.
    EXPECT_EQ(list[0].type, '2');
    // An item has two URL fields and the type decides which one is filled; the other stays empty.
    EXPECT_TRUE(list[0].notifyInstallUrl.isEmpty());
    EXPECT_EQ(list[0].notifyDeleteUrl, r.notifyUrl);
    EXPECT_EQ(list[0].resultCode, "912");
}

TEST_F(OtaQueue, TextsOutsideLatin1DoNotSurviveButStillMatch)
{
    const QString name = QString::fromUtf8("\xe4\xb8\xad");  // one CJK character
    // The character is stored as "?". The second add must still find that item, or the queue would
    // end up with two entries named "?".
    ASSERT_EQ(add(named(name)), VEXU_AUX_DONE);
    ASSERT_EQ(add(named(name)), VEXU_AUX_DONE);
    EXPECT_EQ(names(), QStringList{"?"});
}

TEST_F(OtaQueue, ReadsAnAllOnesCountAsAnEmptyText)
{
    // QDataStream writes this count for a null QString, as opposed to the count 0 of an empty one.
    const QByteArray none("\xff\xff\xff\xff", 4);
    // The fields follow the order of the byte test above: the index, the four single characters,
    // name, vendor, then jadPath to jarSize left out, the install URL, no delete URL, code, count,
    // no aux text and the end mark.
    const QByteArray item = none + QByteArray("1100", 4) + text16("Game") + text16("Acme") + none + none
        + none + none + text16("http://i") + none + text16("900") + text16("3") + none + text16("\n");
    ASSERT_TRUE(PhoneTree::writeFile(auxPath(), item));

    const QList<auxDataItem> list = items();
    ASSERT_EQ(list.size(), 1);
    EXPECT_TRUE(list[0].index.isEmpty());
    EXPECT_TRUE(list[0].notifyDeleteUrl.isEmpty());
    EXPECT_EQ(list[0].notifyInstallUrl, "http://i");
    EXPECT_EQ(list[0].timesRetained, "3");
    EXPECT_EQ(list[0].endString, "\n");
    // Such an item is matched like any other; rewritten, its empty texts get the count 0.
    Report r = named("Game");
    EXPECT_EQ(run(VEXU_AUX_OP_DECREASE, r), VEXU_AUX_DONE);
    EXPECT_FALSE(PhoneTree::readFile(auxPath()).contains(none));
    // value(0) yields an empty item when the list is empty, so a lost report shows up as a failed
    // comparison and not as an access past the end.
    EXPECT_EQ(items().value(0).timesRetained, "2");
}

TEST_F(OtaQueue, DamagedFileIsReadUpToItsLastCompleteItem)
{
    ASSERT_EQ(add(named("One")), VEXU_AUX_DONE);
    ASSERT_EQ(add(named("Two")), VEXU_AUX_DONE);
    const QByteArray whole = PhoneTree::readFile(auxPath());
    // The encoded length of the first item is also the offset at which the second one begins; the
    // damage below is placed relative to it.
    const qsizetype firstSize = J2ME_VEXU_Aux_EncodeItem(items().at(0)).size();

    QByteArray countPastEnd = whole;
    // The count 0x7f00 announces 32512 bytes, far more than these two short items leave in the
    // file.
    countPastEnd.replace(firstSize, 4, QByteArray("\x00\x00\x7f\x00", 4));
    QByteArray oddCount = whole;
    // Each character takes two bytes, so a text of three bytes cannot be valid.
    oddCount.replace(firstSize, 4, QByteArray("\x00\x00\x00\x03", 4));
    const struct {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"cut inside the first count", whole.left(firstSize + 2)},
        {"cut after the index", whole.left(firstSize + 6)},
        {"cut inside the chars", whole.left(firstSize + 8)},
        {"cut inside a text", whole.left(whole.size() - 7)},
        {"cut before the last byte", whole.left(whole.size() - 1)},
        {"count running past the end", countPastEnd},
        {"odd count", oddCount},
    };
    // The second item starts with a four-byte count and the two bytes of its index "1". Cutting at
    // +2 therefore splits the count, +6 ends right after the index, and +8 leaves two of the four
    // single characters. In each case the first item must still be read and nothing of the second
    // may appear.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(PhoneTree::writeFile(auxPath(), c.bytes));
        EXPECT_EQ(names(), QStringList{"One"});
    }

    // The next change writes the intact items back without the damage.
    ASSERT_EQ(add(named("Three")), VEXU_AUX_DONE);
    EXPECT_EQ(names(), (QStringList{"One", "Three"}));
}

TEST_F(OtaQueue, AddingTheSameReportAgainKeepsOneAtTheEnd)
{
    ASSERT_EQ(add(named("A")), VEXU_AUX_DONE);
    ASSERT_EQ(add(named("B")), VEXU_AUX_DONE);
    Report again = named("A");
    again.resultCode = 904;
    again.timesRetained = 5;
    // Type, sponsor, name and vendor are the same as in the first "A", so this add takes that item
    // out and appends the new one behind "B".
    ASSERT_EQ(run(VEXU_AUX_OP_ADD, again), VEXU_AUX_DONE);

    const QList<auxDataItem> list = items();
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list[0].name, "B");
    EXPECT_EQ(list[1].name, "A");
    EXPECT_EQ(list[1].resultCode, "904");
    EXPECT_EQ(list[1].timesRetained, "5");
    // The out-values hand back what the replaced item held.
    EXPECT_EQ(again.resultCode, 900);
    EXPECT_EQ(again.timesRetained, 20);
}

// Type, name and vendor must be equal, including case. Sponsors 1 and 2 count as the same, while
// sponsor 3 matches only itself.
TEST_F(OtaQueue, MatchingFollowsTypeSponsorNameAndVendor)
{
    const struct {
        const char* what;
        int storedSponsor;
        int callerSponsor;
        int callerType;
        const char* callerName;
        const char* callerVendor;
        bool found;
    } cases[] = {
        {"sponsor 2 found by sponsor 1", 2, 1, 1, "Game", "Acme", true},
        {"sponsor 1 found by sponsor 2", 1, 2, 1, "Game", "Acme", true},
        {"same sponsor", 1, 1, 1, "Game", "Acme", true},
        {"sponsor 3 only by sponsor 3", 3, 3, 1, "Game", "Acme", true},
        {"sponsor 3 not by sponsor 1", 3, 1, 1, "Game", "Acme", false},
        {"sponsor 1 not by sponsor 3", 1, 3, 1, "Game", "Acme", false},
        {"other type", 1, 1, 2, "Game", "Acme", false},
        {"name differs in case", 1, 1, 1, "game", "Acme", false},
        {"other vendor", 1, 1, 1, "Game", "Acme Ltd", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from an empty queue, so the item counts below are 0 or 1 and do not
        // depend on the case before.
        QFile::remove(auxPath());
        Report stored;
        stored.sponsor = c.storedSponsor;
        ASSERT_EQ(add(stored), VEXU_AUX_DONE);

        Report caller;
        caller.sponsor = c.callerSponsor;
        caller.type = c.callerType;
        caller.name = c.callerName;
        caller.vendor = c.callerVendor;
        // A value no stored report has here: if it is still -1 after the query, the operation left
        // the out-values alone.
        caller.resultCode = -1;
        caller.timesRetained = -1;
        EXPECT_EQ(run(VEXU_AUX_OP_QUERY, caller), c.found ? VEXU_AUX_FOUND : VEXU_AUX_QUERY_MISSING);
        EXPECT_EQ(caller.resultCode, c.found ? 900 : -1);
        EXPECT_EQ(caller.timesRetained, c.found ? 20 : -1);
        // Remove follows the same matching rules as query but has its own code for a miss.
        EXPECT_EQ(run(VEXU_AUX_OP_REMOVE, caller), c.found ? VEXU_AUX_DONE : VEXU_AUX_NOT_FOUND);
        EXPECT_EQ(items().size(), c.found ? 0 : 1);
    }
}

TEST_F(OtaQueue, SponsorsOneAndTwoShareOneReport)
{
    Report sponsor1 = named("Game");
    sponsor1.resultCode = 901;
    Report sponsor2 = named("Game");
    sponsor2.sponsor = 2;
    sponsor2.resultCode = 902;
    // Sponsor 2 does not replace sponsor 1's item, it matches it.
    ASSERT_EQ(add(sponsor1), VEXU_AUX_DONE);
    ASSERT_EQ(add(sponsor2), VEXU_AUX_DONE);
    ASSERT_EQ(items().size(), 1);
    // One item is left, and it carries the sponsor and the code of the later add.
    EXPECT_EQ(items().at(0).sponsor, '2');
    EXPECT_EQ(items().at(0).resultCode, "902");
}

TEST_F(OtaQueue, QueryChangesNothingAndOnlyChangesAdvanceTheCounter)
{
    ASSERT_EQ(add(named("A")), VEXU_AUX_DONE);  // index 0
    const QByteArray before = PhoneTree::readFile(auxPath());
    Report query = named("A");
    EXPECT_EQ(run(VEXU_AUX_OP_QUERY, query), VEXU_AUX_FOUND);
    Report missing = named("Missing");
    EXPECT_EQ(run(VEXU_AUX_OP_QUERY, missing), VEXU_AUX_QUERY_MISSING);
    EXPECT_EQ(PhoneTree::readFile(auxPath()), before);

    EXPECT_EQ(run(VEXU_AUX_OP_REMOVE, missing), VEXU_AUX_NOT_FOUND);  // advances to 2
    EXPECT_EQ(PhoneTree::readFile(auxPath()), before);
    EXPECT_EQ(run(VEXU_AUX_OP_DECREASE, missing), VEXU_AUX_FAILED);   // advances to 3
    ASSERT_EQ(add(named("B")), VEXU_AUX_DONE);

    // "A" took index 0 and left the counter at 1. The two queries did not move it, while the
    // remove and the decrease that found nothing took it to 3, which is the index "B" gets. Gaps
    // in the numbering are therefore normal.
    const QList<auxDataItem> list = items();
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list[0].index, "0");
    EXPECT_EQ(list[1].index, "3");
}

TEST_F(OtaQueue, CountdownRemovesTheReportWhenNoAttemptIsLeft)
{
    Report r = named("Game");
    r.timesRetained = 2;
    ASSERT_EQ(add(r), VEXU_AUX_DONE);

    Report call = named("Game");
    // Differs from the stored 2, so the value checked after the call must come from the queue.
    call.timesRetained = 0;
    EXPECT_EQ(run(VEXU_AUX_OP_DECREASE, call), VEXU_AUX_DONE);
    EXPECT_EQ(call.timesRetained, 2);  // the count before this attempt
    ASSERT_EQ(items().size(), 1);
    EXPECT_EQ(items().at(0).timesRetained, "1");

    // The stored count is 1 now. Using up the last attempt deletes the item and still reports
    // success; only the next call, which finds nothing, fails.
    EXPECT_EQ(run(VEXU_AUX_OP_DECREASE, call), VEXU_AUX_DONE);
    EXPECT_TRUE(items().isEmpty());
    EXPECT_EQ(run(VEXU_AUX_OP_DECREASE, call), VEXU_AUX_FAILED);

    // A count of zero or less is used up already.
    for (int start : {0, -3}) {
        SCOPED_TRACE(start);
        Report none = named("Game");
        none.timesRetained = start;
        // Adding accepts such a count without complaint. The item stays in the queue until the
        // first decrease removes it.
        ASSERT_EQ(add(none), VEXU_AUX_DONE);
        EXPECT_EQ(run(VEXU_AUX_OP_DECREASE, call), VEXU_AUX_DONE);
        EXPECT_TRUE(items().isEmpty());
    }
}

TEST_F(OtaQueue, ListFormAppendsFourTextsPerReportOfTheType)
{
    Report a = named("A");
    a.notifyUrl = "http://a/i";
    Report gone = named("Gone", VEXU_AUX_TYPE_DELETE);
    gone.notifyUrl = "http://g/d";
    gone.resultCode = 912;
    Report b = named("B");
    b.notifyUrl = "http://b/i";
    b.resultCode = 905;
    ASSERT_EQ(add(a), VEXU_AUX_DONE);
    ASSERT_EQ(add(gone), VEXU_AUX_DONE);
    ASSERT_EQ(add(b), VEXU_AUX_DONE);

    // The existing entry shows that the list form appends to the caller's list and does not clear
    // it.
    QList<QString> out{"kept"};
    // The sponsor plays no part in listing: 9 is passed, and the reports stored with sponsor 1 are
    // returned all the same, in queue order.
    EXPECT_EQ(J2ME_VEXU_Aux_Item_Operation(VEXU_AUX_OP_LIST, 1, 9, out), VEXU_AUX_DONE);
    EXPECT_EQ(out, (QList<QString>{"kept", "http://a/i", "A", "Acme", "900", "http://b/i", "B", "Acme", "905"}));

    // Type 1 selects the install reports; the other values tried here, even 0 and 7, give the
    // delete reports.
    for (int type : {2, 0, 7}) {
        SCOPED_TRACE(type);
        QList<QString> deletes;
        EXPECT_EQ(J2ME_VEXU_Aux_Item_Operation(VEXU_AUX_OP_LIST, type, 1, deletes), VEXU_AUX_DONE);
        EXPECT_EQ(deletes, (QList<QString>{"http://g/d", "Gone", "Acme", "912"}));
    }

    // These codes are not accepted by the list form, which fails and leaves the caller's list as
    // it was.
    for (int op : {1, 2, 3, 6}) {
        SCOPED_TRACE(op);
        QList<QString> untouched{"x"};
        EXPECT_EQ(J2ME_VEXU_Aux_Item_Operation(op, 1, 1, untouched), VEXU_AUX_FAILED);
        EXPECT_EQ(untouched, QList<QString>{"x"});
    }
}

TEST_F(OtaQueue, ListOfAnOverflowingFileFailsAndAppendsNothing)
{
    // A file of exactly the limit already counts as too large; the largest one that is read is a
    // byte shorter.
    ASSERT_TRUE(PhoneTree::writeFile(auxPath(), QByteArray(VEXU_AUX_FILE_LIMIT, '\0')));
    QList<QString> out;
    EXPECT_EQ(J2ME_VEXU_Aux_Item_Operation(VEXU_AUX_OP_LIST, 1, 1, out), VEXU_AUX_FAILED);
    EXPECT_TRUE(out.isEmpty());
}

TEST_F(OtaQueue, BadArgumentsFailEveryOperation)
{
    ASSERT_EQ(add(named("Game")), VEXU_AUX_DONE);
    const QByteArray before = PhoneTree::readFile(auxPath());
    for (int op : {1, 2, 3, 6}) {
        // Field 0 empties the name, 1 the vendor and 2 the notify URL. With four operation codes
        // this makes twelve calls, and one empty text is enough to fail each of them.
        for (int field = 0; field < 3; ++field) {
            SCOPED_TRACE(QString("op %1, empty field %2").arg(op).arg(field).toStdString());
            Report r = named("Game");
            (field == 0 ? r.name : field == 1 ? r.vendor : r.notifyUrl).clear();
            r.resultCode = -7;
            EXPECT_EQ(run(op, r), VEXU_AUX_FAILED);
            // The out-values must not be touched when the arguments are refused.
            EXPECT_EQ(r.resultCode, -7);
        }
    }
    // Codes that are no operation of the item form fail even with a complete report.
    for (int op : {0, 4, 5, 7, -1}) {
        SCOPED_TRACE(op);
        Report r = named("Game");
        EXPECT_EQ(run(op, r), VEXU_AUX_FAILED);
    }
    EXPECT_EQ(PhoneTree::readFile(auxPath()), before);
}

TEST_F(OtaQueue, FirstOperationCreatesTheFile)
{
    Report r = named("Game");
    // Remove fails when the queue file was not there, unlike the not-found code it gives when a
    // file exists without the report. It leaves an empty file behind all the same. A query treats
    // the absent file as a plain miss.
    EXPECT_EQ(run(VEXU_AUX_OP_REMOVE, r), VEXU_AUX_FAILED);
    ASSERT_TRUE(QFileInfo::exists(auxPath()));
    EXPECT_EQ(QFileInfo(auxPath()).size(), 0);
    EXPECT_EQ(mode(auxPath()), 0664);

    QFile::remove(auxPath());
    EXPECT_EQ(run(VEXU_AUX_OP_QUERY, r), VEXU_AUX_QUERY_MISSING);
    EXPECT_TRUE(QFileInfo::exists(auxPath()));
}

TEST_F(OtaQueue, PlantedLinksAreNotFollowedNorTheirTargetsChanged)
{
    const QString victim = tree.path("/victim");
    struct Case {
        const char* name;
        bool atTemporary;   // the link stands at AuxFile_md.dat; else at AuxFile.dat
        bool victimExists;
        int result;         // of adding a report with the link in place
    } cases[] = {
        {"a link at the temporary file", true, true, VEXU_AUX_DONE},
        {"a dangling link at the temporary file", true, false, VEXU_AUX_DONE},
        {"a link at the queue file", false, true, VEXU_AUX_DONE},
        // Not created through the link: the queue stays unusable until the
        // link is gone.
        {"a dangling link at the queue file", false, false, VEXU_AUX_FAILED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // QFile::remove deletes a link itself and not its target, so the victim needs its own
        // call.
        QFile::remove(auxPath());
        QFile::remove(mdPath());
        QFile::remove(victim);
        if (c.atTemporary) {
            // A real queue has to exist in these cases, so that the add that follows rewrites it
            // by way of the temporary file.
            ASSERT_EQ(add(named("A")), VEXU_AUX_DONE);
        }
        if (c.victimExists) {
            ASSERT_TRUE(PhoneTree::writeFile(victim, "precious"));
            // The mode differs from the 0664 that the queue gives its own file, so a change of
            // mode made through the link would be noticed.
            ASSERT_EQ(::chmod(QFile::encodeName(victim).constData(), 0600), 0);
        }
        ASSERT_TRUE(QFile::link(victim, c.atTemporary ? mdPath() : auxPath()));
        EXPECT_EQ(add(named("B")), c.result);
        if (c.victimExists) {
            EXPECT_EQ(PhoneTree::readFile(victim), QByteArray("precious"));
            EXPECT_EQ(mode(victim), 0600);
        } else {
            // A dangling link must not cause its target to be created.
            EXPECT_FALSE(QFileInfo::exists(victim));
        }
        // Also holds when the temporary file no longer exists, which is the usual state after a
        // rewrite.
        EXPECT_FALSE(QFileInfo(mdPath()).isSymLink());
        if (c.result == VEXU_AUX_DONE) {
            // The rename puts a regular file in the place of the link, which is how the queue gets
            // free of it.
            EXPECT_FALSE(QFileInfo(auxPath()).isSymLink());
            EXPECT_EQ(mode(auxPath()), 0664);
            EXPECT_TRUE(names().contains("B"));
        }
    }
}

TEST_F(OtaQueue, WithoutItsDirectoryTheQueueFails)
{
    // Undoes the directory made in SetUp. The queue does not create it again but fails and logs
    // the reason.
    ASSERT_TRUE(QDir(tree.javaHomeFlash()).removeRecursively());
    LogCapture log;
    EXPECT_EQ(add(named("Game")), VEXU_AUX_FAILED);
    EXPECT_TRUE(log.contains("J2ME_VEXU_AUX: open create new aux storage file: fatal fail !"));
}

TEST_F(OtaQueue, FileAtTheSizeLimitIsDroppedAndTheQueueStartsAgain)
{
    ASSERT_TRUE(PhoneTree::writeFile(auxPath(), QByteArray(VEXU_AUX_FILE_LIMIT, 'x')));
    // The add that meets the oversized file fails and deletes it, so report "A" is lost along with
    // the old content. Only the next add starts a new queue.
    EXPECT_EQ(add(named("A")), VEXU_AUX_FAILED);
    EXPECT_FALSE(QFileInfo::exists(auxPath()));
    EXPECT_EQ(add(named("B")), VEXU_AUX_DONE);
    EXPECT_EQ(names(), QStringList{"B"});
}

TEST_F(OtaQueue, FileJustBelowTheLimitIsRead)
{
    ASSERT_EQ(add(named("A")), VEXU_AUX_DONE);
    QByteArray bytes = PhoneTree::readFile(auxPath());
    // The filler reads as a count of 0xeeeeeeee, which runs past the end, so reading stops after
    // "A". The file is one byte below the limit and must therefore not be dropped.
    bytes.append(QByteArray(VEXU_AUX_FILE_LIMIT - 1 - bytes.size(), '\xee'));  // a damaged tail
    ASSERT_TRUE(PhoneTree::writeFile(auxPath(), bytes));
    EXPECT_EQ(names(), QStringList{"A"});
}

TEST_F(OtaQueue, ChangeThatWouldReachTheLimitIsRefused)
{
    // Reports of one size until the next would make the file too large.
    Report big = named("X");
    // The long vendor adds 400 bytes to each item, so the limit is reached well within the 100
    // rounds of the loop.
    big.vendor = QString(200, 'v');
    LogCapture log;
    int n = 0;
    for (; n < 100; ++n) {
        // Three digits keep all names the same length, so the items differ in size only by the
        // digits of their index.
        big.name = QString("Suite%1").arg(n, 3, 10, QChar('0'));
        if (add(big) != VEXU_AUX_DONE)
            break;
    }
    ASSERT_LT(n, 100);
    // Guards against a loop that stopped early for some reason other than the size.
    ASSERT_GT(n, 10);
    const QByteArray before = PhoneTree::readFile(auxPath());
    // Rebuilds the item that was turned away in order to learn its size. The counter began at 0
    // and each add took one number, so after n stored items the refused one had the index n.
    auxDataItem refused = items().last();
    refused.index = QString::number(n);
    refused.name = big.name;
    EXPECT_LT(before.size(), VEXU_AUX_FILE_LIMIT);
    // The old file plus the refused item must reach the limit, which proves that the refusal did
    // not come too early.
    EXPECT_GE(before.size() + J2ME_VEXU_Aux_EncodeItem(refused).size(), VEXU_AUX_FILE_LIMIT)
        << "refused while it still fitted";
    EXPECT_EQ(items().size(), n);
    EXPECT_TRUE(log.contains("refused")) << log.text().constData();

    // The old file stays, and removing makes room again.
    EXPECT_EQ(add(big), VEXU_AUX_FAILED);
    EXPECT_EQ(PhoneTree::readFile(auxPath()), before);
    Report first = big;
    first.name = "Suite000";
    EXPECT_EQ(run(VEXU_AUX_OP_REMOVE, first), VEXU_AUX_DONE);
    EXPECT_EQ(add(big), VEXU_AUX_DONE);
    EXPECT_EQ(items().size(), n);
}

// Takes the place of the rename when installed as the hook and reports failure each time.
int failRename(const QString&)
{
    return -1;
}

TEST_F(OtaQueue, FailedRenameLeavesThePreviousQueue)
{
    ASSERT_EQ(add(named("A")), VEXU_AUX_DONE);
    const QByteArray before = PhoneTree::readFile(auxPath());

    J2ME_VEXU_SetReplaceFileHook(failRename);
    LogCapture log;
    EXPECT_EQ(add(named("B")), VEXU_AUX_FAILED);
    Report a = named("A");
    // Removing goes through the same rewrite as adding, so it fails as well and the report stays.
    EXPECT_EQ(run(VEXU_AUX_OP_REMOVE, a), VEXU_AUX_FAILED);
    EXPECT_TRUE(log.contains("J2ME_VEXU_AUX: aux storage file rename fail !"));
    // The hook has to be cleared before the last add, which is expected to succeed.
    J2ME_VEXU_SetReplaceFileHook(nullptr);

    EXPECT_EQ(PhoneTree::readFile(auxPath()), before);
    // A failed rewrite cleans up its temporary file.
    EXPECT_FALSE(QFileInfo::exists(mdPath()));
    EXPECT_EQ(names(), QStringList{"A"});
    EXPECT_EQ(add(named("B")), VEXU_AUX_DONE);
    EXPECT_EQ(names(), (QStringList{"A", "B"}));
}

TEST_F(OtaQueue, LeftoverTemporaryFileIsReplaced)
{
    // A file like this is what a rewrite that was cut short would leave behind. It must neither
    // block the next one nor get into the queue.
    ASSERT_TRUE(PhoneTree::writeFile(mdPath(), "stale"));
    EXPECT_EQ(add(named("A")), VEXU_AUX_DONE);
    EXPECT_FALSE(QFileInfo::exists(mdPath()));
    EXPECT_EQ(names(), QStringList{"A"});

    // One that cannot be removed stops the rewrite.
    ASSERT_TRUE(PhoneTree::writeFile(mdPath() + "/inside", "x"));
    const QByteArray before = PhoneTree::readFile(auxPath());
    LogCapture log;
    EXPECT_EQ(add(named("B")), VEXU_AUX_FAILED);
    EXPECT_TRUE(log.contains("J2ME_VEXU_AUX: aux storage file refresh fail ! md exist !"));
    EXPECT_EQ(PhoneTree::readFile(auxPath()), before);
}

TEST_F(OtaQueue, TwoThreadsLoseNoReport)
{
    // Both threads' reports must fit into one queue file, so a much larger number would run into
    // the size limit and make adds fail.
    constexpr int kEach = 25;
    auto worker = [](const QString& prefix) {
        for (int i = 0; i < kEach; ++i) {
            // The prefixes keep the names of the two threads apart. With equal names an add would
            // replace the other thread's report, and the total would no longer show a loss.
            Report r = named(prefix + QString::number(i));
            EXPECT_EQ(add(r), VEXU_AUX_DONE);
            QList<QString> listed;
            // Listing between the adds makes reads overlap with the other thread's rewrites; a
            // list call must not fail because of that.
            EXPECT_EQ(J2ME_VEXU_Aux_Item_Operation(VEXU_AUX_OP_LIST, 1, 1, listed), VEXU_AUX_DONE);
        }
    };
    std::thread first(worker, QString("a"));
    std::thread second(worker, QString("b"));
    first.join();
    second.join();

    const QList<auxDataItem> list = items();
    // Each add reads, changes and rewrites the whole file. Without a lock around these steps one
    // thread could overwrite the other's addition, leaving fewer than 50 items.
    ASSERT_EQ(list.size(), 2 * kEach);
    QSet<QString> indexes;
    for (const auxDataItem& item : list)
        indexes.insert(item.index);
    EXPECT_EQ(indexes.size(), 2 * kEach) << "each item numbered once";
}

TEST(OtaPostTimes, ComesFromThePlatformSettingOrDefaultsTo20)
{
    PhoneTree tree;
    const struct {
        const char* setting;  // null: absent
        int times;
    } cases[] = {
        {nullptr, 20},
        {"5", 5},
        {"0", 0},
        {"-2", -2},
        {"lots", 20},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setting ? c.setting : "absent");
        // A null QString stands for the absent setting here.
        SETUP_SET_Manager::setSetting("SYS_JAVA", "Ota-Post-Times", c.setting ? QString(c.setting) : QString());
        // Differs from each expected value, so the function has to write its result even when it
        // falls back to the default.
        int times = -99;
        J2ME_VEXU_GetOtaPostTimes(times);
        // Text that is no number gives the default of 20, but 0 and negative numbers are passed on
        // unchanged. A report added with such a count is removed by its first decrease, as the
        // countdown test shows.
        EXPECT_EQ(times, c.times);
    }
}

}  // namespace
