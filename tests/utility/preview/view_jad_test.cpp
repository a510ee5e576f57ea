// The preview of a JAD on the phone: the install and update questions as the
// user reads them, and the code of each refusal.
#include "PreviewFixture.h"

#include "preview/J2ME_VEXU_ViewJad.h"


namespace {

// Serves both as the text given with a scripted answer and as the header that the shown dialog is
// checked against.
const char* const kInstallHeader = "Install Application";
const char* const kInvalidFile = "The installation you are attempting failed due to an invalid file. Please try again.";

// Gives the whole text of the install question for a suite named Game from Acme. The default size
// and version are the ones the unchanged JAD of jadWith({}) leads to, so a test passes only what
// it changes.
QString installText(const QString& location, const QString& size = QStringLiteral("1000"),
                    const QString& version = QStringLiteral("1.0"))
{
    return QStringLiteral("Game is not currently installed. Would you like to install this application?\n"
                          "Vendor: Acme\nVersion: ")
        + version + QStringLiteral("\nSize: ") + size + QStringLiteral(" bytes\nStatus: ") + location;
}

struct Outcome {
    int result;
    QString jarName;
    int jarSize;
    bool accepted;
};

// Runs the preview once and returns its result together with its three out-values, so that a test
// can check them side by side.
Outcome preview(const QString& jadPath)
{
    // The starting values differ from what the tests expect back. A jarName of "stale", a size of
    // -7 or an accepted of true that survives the call shows that the preview left that out-value
    // unwritten.
    Outcome out{-100, QStringLiteral("stale"), -7, true};
    out.result = J2ME_VEXU_ViewJad(jadPath, out.jarName, out.jarSize, out.accepted, 7);
    return out;
}

using ViewJadTest = PreviewTest;

TEST_F(ViewJadTest, ANewSuiteIsOfferedForInstall)
{
    ScriptedUser user;
    user.answer(1, QString::fromLatin1(kInstallHeader));
    const Outcome out = preview(writeJad(jadWith({{"MIDlet-Jar-URL", "http://host/dir/Game.JAR?id=3"}})));
    EXPECT_EQ(out.result, 0);
    EXPECT_TRUE(out.accepted);
    EXPECT_EQ(out.jarName, QStringLiteral("Game.JAR"));
    EXPECT_EQ(out.jarSize, 1000);
    ASSERT_EQ(user.transcript().size(), 1);
    const ZDialogInfo& info = user.transcript()[0].info;
    EXPECT_EQ(info.header, QString::fromLatin1(kInstallHeader));
    EXPECT_EQ(info.text, installText(QStringLiteral("Phone")));
    EXPECT_EQ(info.leftKey, QStringLiteral("Install"));
    EXPECT_EQ(info.rightKey, QStringLiteral("Cancel"));
}

TEST_F(ViewJadTest, CancelInstallsNothing)
{
    ScriptedUser user;
    user.answer(0, QString::fromLatin1(kInstallHeader));
    const Outcome out = preview(writeJad(jadWith({})));
    // Cancelling is not an error: the result is 0, as after Install, and only accepted tells the
    // two apart. The JAR name is filled in either way.
    EXPECT_EQ(out.result, 0);
    EXPECT_FALSE(out.accepted);
    EXPECT_EQ(out.jarName, QStringLiteral("Game.jar"));
}

// The Status line depends on the directory the JAD lies in. Outside the known root the location is
// empty, so the question ends with "Status: " and nothing behind it.
TEST_F(ViewJadTest, TheLocationFollowsTheDeviceRoot)
{
    struct Row {
        QString dir;
        QString shown;
    } rows[] = {
        {tree.path("/tmp/incoming"), QStringLiteral("Phone")},
        {tree.path("/elsewhere"), QString()},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(qPrintable(row.dir));
        QByteArray text;
        // The JAD text is put together here because the file has to lie in the directory of the
        // row.
        for (const auto& attribute : jadWith({}))
            text += attribute.first + ": " + attribute.second + "\n";
        ASSERT_TRUE(PhoneTree::writeFile(row.dir + "/game.jad", text));
        ScriptedUser user;
        user.answer(0);
        preview(row.dir + "/game.jad");
        ASSERT_EQ(user.transcript().size(), 1);
        EXPECT_EQ(user.transcript()[0].info.text, installText(row.shown));
    }
}

// Once the install question is answered, the offered version is compared with the installed 1.0.
// An equal or newer one leads to a second question, where No gives 902 and Yes gives 0; an older
// one leads to a notice and 999.
TEST_F(ViewJadTest, AnInstalledVersionIsComparedAfterTheInstallQuestion)
{
    installGame();  // Game 1.0
    struct Row {
        const char* what;
        QByteArray version;
        int updateAnswer;   // -1: no update question
        QString updateText;
        int result;
        const char* notice;  // shown last; null for none
    } rows[] = {
        {"same version, No", "1.0", 0,
         QStringLiteral("The currently installed version of Game is the same as the new one."), 902, nullptr},
        {"same version, Yes", "1.0", 1,
         QStringLiteral("The currently installed version of Game is the same as the new one."), 0, nullptr},
        {"newer offered, Yes", "2.0", 1,
         QStringLiteral("A newer version of Game is available.\nCurrent version: 1.0\nNew version: 2.0\n"
                        "Would you like to update to the newer version?"),
         0, nullptr},
        {"newer offered, No", "1.1", 0,
         QStringLiteral("A newer version of Game is available.\nCurrent version: 1.0\nNew version: 1.1\n"
                        "Would you like to update to the newer version?"),
         902, nullptr},
        {"older offered", "0.9", -1, QString(), 999, "This application already exists on your phone."},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ScriptedUser user;
        // The answers are queued in the order the dialogs appear: install question, then update
        // question or notice.
        user.answer(1, QString::fromLatin1(kInstallHeader));
        if (row.updateAnswer >= 0)
            user.answer(row.updateAnswer, QStringLiteral("Update Version"));
        if (row.notice)
            user.answer(1, QString::fromLatin1(row.notice));
        const Outcome out = preview(writeJad(jadWith({}, row.version)));
        EXPECT_EQ(out.result, row.result);
        // The flag records the answer to the install question only. It stays true when the update
        // is declined (902) or the version is older (999), so a caller has to look at the result
        // as well.
        EXPECT_TRUE(out.accepted);
        ASSERT_GE(user.transcript().size(), 1);
        EXPECT_EQ(user.transcript()[0].info.text, installText(QStringLiteral("Phone"), "1000", row.version));
        if (row.updateAnswer >= 0) {
            ASSERT_EQ(user.transcript().size(), 2);
            EXPECT_EQ(user.transcript()[1].info.text, row.updateText);
            EXPECT_EQ(user.transcript()[1].info.leftKey, QStringLiteral("Yes"));
            EXPECT_EQ(user.transcript()[1].info.rightKey, QStringLiteral("No"));
        }
    }
}

// The offered 2.0 is newer than the installed 1.0 and would normally lead to two questions. With
// the suite marked as running there is one notice and 999, and accepted is false because the
// install question never came up.
TEST_F(ViewJadTest, ARunningSuiteIsRefusedBeforeAnyQuestion)
{
    installGame();
    markRunning(512);
    ScriptedUser user;
    user.answer(1, QStringLiteral("running"));
    const Outcome out = preview(writeJad(jadWith({}, "2.0")));
    EXPECT_EQ(out.result, 999);
    EXPECT_FALSE(out.accepted);
    EXPECT_EQ(user.transcript().size(), 1);
}

TEST_F(ViewJadTest, RefusalsAndTheirCodes)
{
    struct Row {
        const char* what;
        // A null path and an empty one mean different things in this table: QString() asks for a
        // JAD to be written, while QStringLiteral("") is not null and goes to the preview as an
        // empty path.
        QString path;        // empty: the JAD written from `changes`
        Attributes changes;
        const char* jadText;  // when not null, the JAD's whole text
        int result;
        int jarSize;
        bool notice;
    } rows[] = {
        {"empty path", QStringLiteral(""), {}, nullptr, 906, 0, true},
        {"no .jad ending", QStringLiteral("x.JAD"), {}, nullptr, 906, 0, true},
        {"no such file", QStringLiteral("missing.jad"), {}, nullptr, 906, 0, true},
        {"cannot be parsed", QString(), {}, "MIDlet-Name Game\n", 906, 0, true},
        {"no attribute", QString(), {}, "\n", 906, 0, true},
        {"no name", QString(), {{"MIDlet-Name", ""}}, nullptr, 906, 0, true},
        {"no version", QString(), {{"MIDlet-Version", ""}}, nullptr, 906, 0, true},
        {"no vendor", QString(), {{"MIDlet-Vendor", ""}}, nullptr, 906, 0, true},
        {"no JAR URL", QString(), {{"MIDlet-Jar-URL", ""}}, nullptr, 906, 0, true},
        {"no size", QString(), {{"MIDlet-Jar-Size", ""}}, nullptr, 906, 0, true},
        {"a JAR URL without a JAR name", QString(), {{"MIDlet-Jar-URL", "get?file=7"}}, nullptr, 0, 1000, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        QString path = row.path;
        // This has to test isNull() and not isEmpty(), or the "empty path" row would get a written
        // JAD and no longer try an empty path.
        if (path.isNull()) {
            if (row.jadText) {
                path = phoneDir() + "/raw.jad";
                ASSERT_TRUE(PhoneTree::writeFile(path, row.jadText));
            } else {
                path = writeJad(jadWith(row.changes));
            }
        } else if (!path.isEmpty()) {
            path = phoneDir() + "/" + path;
            // The file x.JAD really exists, so its row is about the ending in capitals and not a
            // second case of a missing file. Nothing creates missing.jad.
            PhoneTree::writeFile(phoneDir() + "/x.JAD", "MIDlet-Name: Game\n");
        }
        ScriptedUser user;
        if (row.notice)
            user.answer(1, QString::fromLatin1(kInvalidFile));
        const Outcome out = preview(path);
        EXPECT_EQ(out.result, row.result);
        EXPECT_FALSE(out.accepted);
        // Refused files report size 0, which also shows that the starting -7 was overwritten.
        EXPECT_EQ(out.jarSize, row.jarSize);
        // Only the last row gets here. From "get?file=7" no JAR name can be taken, so the preview
        // ends with result 0, an empty name and the size 1000 already read, but without
        // acceptance.
        if (row.result == 0) {
            EXPECT_TRUE(out.jarName.isEmpty());
        }
    }
}

TEST_F(ViewJadTest, APackageSizeStandsInForTheJarSize)
{
    ScriptedUser user;
    user.answer(0);
    // The JAD still carries its usual JAR size of 1000. The package size of 500 wins, both in the
    // out-value and in the question.
    const Outcome out = preview(writeJad(jadWith({{"Oma-Drm-Package-Size", "500"}})));
    EXPECT_EQ(out.jarSize, 500);
    ASSERT_EQ(user.transcript().size(), 1);
    EXPECT_EQ(user.transcript()[0].info.text, installText(QStringLiteral("Phone"), QStringLiteral("500")));
}

TEST_F(ViewJadTest, MemoryShortAfterTheQuestionsEndsInTheSpaceCheck)
{
    ScriptedUser user;
    user.answer(1, QString::fromLatin1(kInstallHeader)).answer(0, QStringLiteral("Memory Full"));
    // The two requirements add up to 2147483648, one more than a signed 32-bit integer holds. A
    // sum that wrapped round would turn negative and seem to fit; the expected outcome is the
    // memory dialog and 901.
    const Outcome out = preview(writeJad(jadWith({{"Qel-Program-Space-Requirement", "2147483647"},
                                                  {"Qel-Data-Space-Requirement", "1"}})));
    EXPECT_EQ(out.result, 901);
    // Acceptance was given before the space check, so it stays true although the result is a
    // refusal.
    EXPECT_TRUE(out.accepted);
}

}  // namespace
