// The registry queries over a small tree of installed suites on the phone
// memory, one suite per registry shape.
#include "OutputCapture.h"
#include "PhoneTree.h"
#include "RegistryFixture.h"
#include "ZipWriter.h"

#include "platform/J2ME_VEXU_Files.h"
#include "store/J2ME_VEXU_RegistryQueries.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>

#include <climits>
#include <functional>

namespace {

// The tree's suites.
enum {
    // The values are suite IDs, and the ID decides which home directory a suite has. A new shape
    // needs an ID of its own, a place in the list in SetUp and, unless it is meant to lack one, a
    // registry file.
    GAME = 512,         // as the install engine writes it, with its JAR and JAD
    UNTRUSTED = 513,    // Is-Trusted 0 with a signer, no Jar-URL
    NO_PERM_PATH = 514,
    NO_MIDLETS = 515,   // Num-MIDlets: 0
    NO_COUNT = 516,     // no Num-MIDlets line
    EMPTY_FILE = 517,   // registry.txt of size 0
    NOT_INSTALLED = 518,  // an index line but no registry.txt
    SCRATCH = 520,      // written by the test that uses it
    NO_DEVICE = 100,    // in no device's range
};

// The manifest and kJad carry the same name on purpose. The lookup of a suite's name by ID reads
// both files of GAME and fails when their names differ.
const QByteArray kManifest = "Manifest-Version: 1.0\nMIDlet-Name: Game\nMIDlet-Vendor: Acme\nMIDlet-Version: 1.0\n";
const QByteArray kJad = "MIDlet-Name: Game\nMIDlet-Vendor: Acme\nMIDlet-Version: 1.0\nMIDlet-Jar-URL: Game.jar\n";

// Each test gets a new fixture object and so a new tree, which lets a test rewrite the registry of
// GAME or SCRATCH without disturbing the others.
class RegistryQueriesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Suites without a registry file get an index line too. The Java properties query takes
        // vendor and version from that line, so NOT_INSTALLED can still yield Acme and 1.0 while
        // its registry is missing. NO_DEVICE gets no line.
        for (int id : {GAME, UNTRUSTED, NO_PERM_PATH, NO_MIDLETS, NO_COUNT, EMPTY_FILE, NOT_INSTALLED, SCRATCH})
            addIndexLine(tree, id, "Game" + QByteArray::number(id), "Acme", "1.0");
        // The paths in this registry point into the suite's home, so the JAR and JAD have to be
        // written at just those places for the queries that open the files or add up their sizes.
        writeRegistryFile(tree, GAME, installedRegistry(home(GAME)));
        ZipWriter jar;
        jar.add("META-INF/MANIFEST.MF", kManifest);
        ASSERT_TRUE(PhoneTree::writeFile(home(GAME) + "/Files/Game.jar", jar.bytes()));
        ASSERT_TRUE(PhoneTree::writeFile(home(GAME) + "/Files/Game.jad", kJad));

        writeRegistryFile(tree, UNTRUSTED,
                          "Jar-Path: /j/U.jar\nPerm-Path: /p\nIs-Trusted: 0\nSigner-Name: CN=Someone\n"
                          "Num-MIDlets: 1\nMIDlet-1: U, , u.U\n");
        // The Jad-Path is there for the failure test: its jad output keeps "old", which shows that
        // the query stopped at the missing Perm-Path before it handed the JAD path out.
        writeRegistryFile(tree, NO_PERM_PATH, "Jar-Path: /j/N.jar\nJad-Path: /j/N.jad\nNum-MIDlets: 1\nMIDlet-1: N, , n.N\n");
        // A count of 0 is valid for the parse, so queries of single fields work on such a suite.
        // The queries that need MIDlets are the ones that fail on it.
        writeRegistryFile(tree, NO_MIDLETS, "Jar-Path: /j/Z.jar\nPerm-Path: /p\nNum-MIDlets: 0\n");
        // The MIDlet-1 line does not make up for the missing count: the parse gives -1 whatever
        // lines follow.
        writeRegistryFile(tree, NO_COUNT, "Jar-Path: /j/C.jar\nPerm-Path: /p\nMIDlet-1: C, , c.C\n");
        writeRegistryFile(tree, EMPTY_FILE, "");
    }

    QString home(int id) const { return phoneSuiteHome(tree, id); }
    QString registryPath(int id) const { return home(id) + "/registry.txt"; }
    // QFileInfo gives 0 for a missing file as well as for an empty one.
    qint64 sizeOf(const QString& path) const { return QFileInfo(path).size(); }

    PhoneTree tree;
};

// Every query on the four broken suites: which check it makes shows in the
// code it gives for an empty file and an ID that no device owns.
TEST_F(RegistryQueriesTest, ErrorCodesOfEveryQuery)
{
    // The lambdas bring queries with different parameters to one shape, from suite ID to code, so
    // that one loop can run them on the same four IDs. The four numbers are the codes expected for
    // these IDs, in the order of the calls below.
    struct Row {
        const char* query;
        std::function<int(int)> call;
        int noDevice, notInstalled, emptyFile, noCount;
    };
    // Shared by the rows as a place for output. The loop compares return codes, so it does not
    // matter that some rows pass s for several parameters at once.
    QString s;
    int n = 0;
    bool b = false;
    QList<QString> names;
    // In the emptyFile column -4 means that the query refuses a file of size 0 before parsing, and
    // -1 that it parses the file and fails on the missing count. The MIDlet list queries return a
    // count, so their failures read 0. getRealFile returns a bool; its false is mapped to -100,
    // which no other row uses.
    const Row rows[] = {
        {"GetConnectionProfileFromReg", [&](int id) { return J2ME_VEXU_GetConnectionProfileFromReg(id, s); }, -4, -4, -1, -1},
        {"GetJadConnectionProfileFromReg", [&](int id) { return J2ME_VEXU_GetJadConnectionProfileFromReg(id, s); }, -4, -4, -1, -1},
        {"GetPreferConnectionProfileFromReg", [&](int id) { return J2ME_VEXU_GetPreferConnectionProfileFromReg(id, s); }, -4, -4, -1, -1},
        {"SetPreferConnectionProfileFromReg", [&](int id) { QString p = "X"; return J2ME_VEXU_SetPreferConnectionProfileFromReg(id, p); }, -4, -4, -1, -1},
        {"GetDeleteNotifyUrl", [&](int id) { return J2ME_VEXU_GetDeleteNotifyUrl(id, s); }, -4, -4, -1, -1},
        {"GetSecurityInfo", [&](int id) { return J2ME_VEXU_GetSecurityInfo(id, n, s, s); }, -4, -4, -1, -1},
        {"IsTrusted", [&](int id) { return J2ME_VEXU_IsTrusted(id, b); }, -4, -4, -1, -1},
        {"GetDeleteConfirm", [&](int id) { return J2ME_VEXU_GetDeleteConfirm(id, s); }, -4, -4, -4, -1},
        {"GetMIDletDataSize", [&](int id) { return J2ME_VEXU_GetMIDletDataSize(id, n); }, -4, -4, -4, -1},
        {"GetSimpleRegistry", [&](int id) { return J2ME_VEXU_GetSimpleRegistry(id, s, s, n); }, -4, -4, -4, -1},
        {"GetRegistry_New", [&](int id) {
             J2ME_VEXU_OwningList<J2ME_VEXU_MidletInfo> list;
             return J2ME_VEXU_GetRegistry_New(id, s, s, s, s, n, list); }, -4, -4, -4, -1},
        {"getRealFile", [&](int id) { return getRealFile(id, s, s) ? 0 : -100; }, -100, -100, -100, -100},
        {"GetMIDlets", [&](int id) { return J2ME_VEXU_GetMIDlets(id, names); }, 0, 0, 0, 0},
        {"GetMIDletClass", [&](int id) { return J2ME_VEXU_GetMIDletClass(id, names); }, 0, 0, 0, 0},
        {"GetSuiteNameBySuiteID", [&](int id) { return J2ME_VEXU_GetSuiteNameBySuiteID(id, s); }, -1, -1, -1, -1},
        {"GetInstalledSuiteInformation", [&](int id) { return J2ME_VEXU_GetInstalledSuiteInformation(id, n, s, s, s); }, -1, -1, -1, -1},
        {"GetJavaProperties", [&](int id) { return J2ME_VEXU_GetJavaProperties(id, s, s, s, s, s, s); }, -4, -4, -4, -1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.query);
        EXPECT_EQ(row.call(NO_DEVICE), row.noDevice);
        EXPECT_EQ(row.call(NOT_INSTALLED), row.notInstalled);
        EXPECT_EQ(row.call(EMPTY_FILE), row.emptyFile);
        EXPECT_EQ(row.call(NO_COUNT), row.noCount);
    }
    // Two rows append to this list, each for four suites. It is still empty after these eight
    // calls because a failing query adds nothing.
    EXPECT_TRUE(names.isEmpty());
    // Nothing was written for the refused suites.
    EXPECT_FALSE(QFileInfo::exists(registryPath(NOT_INSTALLED)));
    EXPECT_EQ(sizeOf(registryPath(EMPTY_FILE)), 0);
}

TEST_F(RegistryQueriesTest, EachCheckLogsItsOwnLine)
{
    // Start values that a failed query must leave alone; they are compared again at the end, after
    // all five calls.
    QString s = "untouched";
    int n = 7;
    bool b = true;
    LogCapture log;
    J2ME_VEXU_GetConnectionProfileFromReg(NOT_INSTALLED, s);
    J2ME_VEXU_IsTrusted(NOT_INSTALLED, b);
    J2ME_VEXU_GetDeleteConfirm(EMPTY_FILE, s);
    J2ME_VEXU_GetMIDletDataSize(EMPTY_FILE, n);
    J2ME_VEXU_GetDeleteConfirm(NO_DEVICE, s);  // no home: only the device lookup's line
    // Six entries for five calls, since an empty one follows the second message. The texts are
    // compared to the blank: the first has "518 !" and the second "518!", so a change to one
    // message must not be copied to the others.
    EXPECT_EQ(stripLogPrefixes(log.lines()),
              QStringList({"[jError_port]Invalid suite id: 518 !", "[jError_port] Invalid suite id: 518!", "",
                           "[jError_port] Invalid suite id: 517 !",
                           "[jError_port]<J2ME_VEXU_GetMIDletDataSize> Invalid suite id: 517 !",
                           "[jError_port] Invalid suite ID!"}));
    EXPECT_EQ(s, "untouched");
    EXPECT_EQ(n, 7);
    EXPECT_TRUE(b);
}

TEST_F(RegistryQueriesTest, SingleFieldQueries)
{
    QString s;
    EXPECT_EQ(J2ME_VEXU_GetConnectionProfileFromReg(GAME, s), 0);
    EXPECT_EQ(s, "Home");
    // Both profiles are "Home" in this registry. Without the reset, the value left by the first
    // query would satisfy the check of the second.
    s = "x";
    EXPECT_EQ(J2ME_VEXU_GetJadConnectionProfileFromReg(GAME, s), 0);
    EXPECT_EQ(s, "Home");
    // The installed registry has no line for the preferred profile. That is a success with an
    // empty value, and s has to lose the "Home" of the query before.
    EXPECT_EQ(J2ME_VEXU_GetPreferConnectionProfileFromReg(GAME, s), 0);
    EXPECT_TRUE(s.isEmpty());
    EXPECT_EQ(J2ME_VEXU_GetDeleteNotifyUrl(GAME, s), 0);
    EXPECT_EQ(s, "http://example.com/deleted");
    EXPECT_EQ(J2ME_VEXU_GetDeleteConfirm(GAME, s), 0);
    EXPECT_EQ(s, "Delete the game?");
    int dataSize = 0;
    EXPECT_EQ(J2ME_VEXU_GetMIDletDataSize(GAME, dataSize), 0);
    EXPECT_EQ(dataSize, 4096);

    QString jar, jad;
    int heap = -1;
    EXPECT_EQ(J2ME_VEXU_GetSimpleRegistry(GAME, jar, jad, heap), 0);
    EXPECT_EQ(jar, home(GAME) + "/Files/Game.jar");
    EXPECT_EQ(jad, home(GAME) + "/Files/Game.jad");
    EXPECT_EQ(heap, 2);
    jar = jad = QString();
    // The JAD comes first here, the JAR second, the other way round from the simple registry query
    // above. Swapped arguments would compile, as both are strings.
    EXPECT_TRUE(getRealFile(GAME, jad, jar));
    EXPECT_EQ(jar, home(GAME) + "/Files/Game.jar");
    EXPECT_EQ(jad, home(GAME) + "/Files/Game.jad");
}

TEST_F(RegistryQueriesTest, AnEmptyJarPathFailsAfterTheJadPath)
{
    writeRegistryFile(tree, SCRATCH, "Jar-Path:\nJad-Path: /j/S.jad\nQel-JavaVM-Heapsize: 5\nNum-MIDlets: 0\n");
    QString jar = "old", jad;
    int heap = -1;
    LogCapture log;
    // The order of assignment shows in the outputs: the JAR path becomes empty and the JAD path is
    // set before the check fails, while the heap size, 5 in the file, is not reached and stays -1.
    EXPECT_EQ(J2ME_VEXU_GetSimpleRegistry(SCRATCH, jar, jad, heap), -1);
    EXPECT_TRUE(log.contains(" Jar path is empty!"));
    EXPECT_EQ(jar, "");
    EXPECT_EQ(jad, "/j/S.jad");
    EXPECT_EQ(heap, -1);
}

TEST_F(RegistryQueriesTest, SecurityInfoAndTrust)
{
    int trusted = -1;
    QString signer, jarUrl;
    EXPECT_EQ(J2ME_VEXU_GetSecurityInfo(GAME, trusted, signer, jarUrl), 0);
    EXPECT_EQ(trusted, 1);
    EXPECT_EQ(signer, "CN=Acme Signer");
    EXPECT_EQ(jarUrl, "http://example.com/game.jar");

    // An untrusted suite has no signer whatever the file says.
    EXPECT_EQ(J2ME_VEXU_GetSecurityInfo(UNTRUSTED, trusted, signer, jarUrl), 0);
    EXPECT_EQ(trusted, 0);
    EXPECT_EQ(signer, "");
    // A null QString compares equal to "", so the comparison below cannot tell the two apart and
    // null needs its own check.
    EXPECT_FALSE(jarUrl.isNull());
    EXPECT_EQ(jarUrl, "");

    writeRegistryFile(tree, SCRATCH, "Is-Trusted: 1\nSigner-Name: CN=S\nNum-MIDlets: 0\n");
    EXPECT_EQ(J2ME_VEXU_GetSecurityInfo(SCRATCH, trusted, signer, jarUrl), 0);
    EXPECT_EQ(trusted, 1);
    EXPECT_EQ(signer, "CN=S");
    EXPECT_FALSE(jarUrl.isNull());

    // Trust needs the exact text 1. The value 01 is the same number but counts as untrusted, and
    // so does a registry without the line.
    const struct {
        QByteArray line;
        bool trusted;
    } cases[] = {{"Is-Trusted: 1\n", true},   {"Is-Trusted: 01\n", false}, {"Is-Trusted: true\n", false},
                 {"Is-Trusted: 0\n", false},  {"", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line.constData());
        writeRegistryFile(tree, SCRATCH, c.line + "Num-MIDlets: 0\n");
        // Starts as the opposite of the expected value, so a call that returned 0 without setting
        // it would fail the next check.
        bool isTrusted = !c.trusted;
        EXPECT_EQ(J2ME_VEXU_IsTrusted(SCRATCH, isTrusted), 0);
        EXPECT_EQ(isTrusted, c.trusted);
    }
}

// Takes the place of the step that puts the new file over the old one, and reports a failure
// without touching either.
int failRename(const QString&)
{
    return -1;
}

// The steps build on each other: the first stores Work, and stored keeps the bytes of that file.
// The calls after it, one without a change, one with a failing rename and one refused, must all
// leave exactly these bytes.
TEST_F(RegistryQueriesTest, SettingThePreferredProfile)
{
    QString work = "Work";
    EXPECT_EQ(J2ME_VEXU_SetPreferConnectionProfileFromReg(GAME, work), 0);
    QString got;
    EXPECT_EQ(J2ME_VEXU_GetPreferConnectionProfileFromReg(GAME, got), 0);
    EXPECT_EQ(got, "Work");
    const QByteArray stored = PhoneTree::readFile(registryPath(GAME));
    // A rewrite moves both settings lines to the end and writes them without a blank after the
    // colon, so Connection-Profile changes its place and form too although its value is the same.
    EXPECT_TRUE(stored.endsWith("Connection-Profile:Home\nPrefer-Connection-Profile:Work\n"));

    // Already stored: no rewrite at all (a rewrite would meet the failing rename).
    J2ME_VEXU_SetReplaceFileHook(failRename);
    EXPECT_EQ(J2ME_VEXU_SetPreferConnectionProfileFromReg(GAME, work), 0);
    // A new value whose rewrite fails is a failure, and the file stays.
    QString office = "Office";
    EXPECT_EQ(J2ME_VEXU_SetPreferConnectionProfileFromReg(GAME, office), -2);
    // The hook is not part of the fixture and has to be taken back here. The checks above are
    // EXPECTs for that reason as well: a failing ASSERT would leave the test with the hook still
    // set.
    J2ME_VEXU_SetReplaceFileHook(nullptr);
    EXPECT_EQ(PhoneTree::readFile(registryPath(GAME)), stored);

    // A value that would add a key line is refused before anything is written.
    QString injected = "Office\nProtectMode: 1";
    // Code -13 stands for the refused value and differs from the -2 of the failed rewrite above,
    // so a caller can tell bad input from a file problem.
    EXPECT_EQ(J2ME_VEXU_SetPreferConnectionProfileFromReg(GAME, injected), -13);
    EXPECT_EQ(PhoneTree::readFile(registryPath(GAME)), stored);
}

TEST_F(RegistryQueriesTest, RegistryNewHandsTheRecordsOver)
{
    // Lives on the heap so that the delete at the end frees the list and its records at a known
    // point, after the query and its own registry record are done.
    auto* midlets = new J2ME_VEXU_OwningList<J2ME_VEXU_MidletInfo>();
    midlets->append(new J2ME_VEXU_MidletInfo());  // an earlier content, freed by the call
    QString jar, jad, perm, icon;
    int count = 0;
    // The list holds one record before the call and exactly two after it, not three: unlike the
    // name and class queries, this one replaces what it finds.
    EXPECT_EQ(J2ME_VEXU_GetRegistry_New(GAME, jar, jad, perm, icon, count, *midlets), 0);
    EXPECT_EQ(jar, home(GAME) + "/Files/Game.jar");
    EXPECT_EQ(jad, home(GAME) + "/Files/Game.jad");
    EXPECT_EQ(perm, home(GAME) + "/permfile.txt");
    EXPECT_EQ(icon, home(GAME) + "/Files/MIDlet-1.png");
    EXPECT_EQ(count, 2);
    // The record that parsed them is gone; the records live on in the
    // caller's list (the sanitizer sees a use after free or a second delete).
    ASSERT_EQ(midlets->size(), 2);
    EXPECT_EQ(midlets->at(0)->name, "Game");
    EXPECT_EQ(midlets->at(1)->className, "com.acme.Editor");
    delete midlets;
}

TEST_F(RegistryQueriesTest, RegistryNewFailuresKeepWhatWasAssigned)
{
    J2ME_VEXU_OwningList<J2ME_VEXU_MidletInfo> midlets;
    // The start values differ from anything the two registries hold, so each output shows whether
    // the query got as far as assigning it.
    QString jar, jad = "old", perm = "old", icon = "old";
    int count = -1;
    LogCapture log;
    // The JAR path is assigned, then the empty permission path, and there the call ends; the JAD
    // path, the icon and the count would have come later.
    EXPECT_EQ(J2ME_VEXU_GetRegistry_New(NO_PERM_PATH, jar, jad, perm, icon, count, midlets), -1);
    EXPECT_TRUE(log.contains(" Perm path is empty!"));
    EXPECT_EQ(jar, "/j/N.jar");
    EXPECT_EQ(perm, "");
    EXPECT_EQ(jad, "old");
    EXPECT_EQ(count, -1);
    EXPECT_TRUE(midlets.isEmpty());

    // This suite has a permission path and gets one step further: the count changes from -1 to 0
    // and the call then fails on it. The JAD path is still "old", so it is assigned after the
    // count.
    EXPECT_EQ(J2ME_VEXU_GetRegistry_New(NO_MIDLETS, jar, jad, perm, icon, count, midlets), -1);
    EXPECT_EQ(jar, "/j/Z.jar");
    EXPECT_EQ(count, 0);
    EXPECT_EQ(jad, "old");
    EXPECT_TRUE(midlets.isEmpty());
}

TEST_F(RegistryQueriesTest, MidletNamesAndClassesAreAppended)
{
    QList<QString> names = {"earlier"};
    EXPECT_EQ(J2ME_VEXU_GetMIDlets(GAME, names), 2);
    // Called again without clearing: the list grows from one entry to three and then to five, so a
    // caller who wants one suite's names must pass an empty list.
    EXPECT_EQ(J2ME_VEXU_GetMIDlets(GAME, names), 2);
    EXPECT_EQ(names, QList<QString>({"earlier", "Game", "Editor", "Game", "Editor"}));

    QList<QString> classes;
    EXPECT_EQ(J2ME_VEXU_GetMIDletClass(GAME, classes), 2);
    EXPECT_EQ(classes, QList<QString>({"com.acme.Game", "com.acme.Editor"}));

    LogCapture log;
    // A return of 0 is the failure sign here, with a line in the log, and the five names and two
    // classes gathered above have to stay as they are.
    EXPECT_EQ(J2ME_VEXU_GetMIDlets(NO_MIDLETS, names), 0);
    EXPECT_EQ(J2ME_VEXU_GetMIDletClass(NO_MIDLETS, classes), 0);
    EXPECT_TRUE(log.contains("J2ME_VEXU_GetMIDlets: fail !"));
    EXPECT_TRUE(log.contains("J2ME_VEXU_GetMIDletClass: fail !"));
    EXPECT_EQ(names.size(), 5);
    EXPECT_EQ(classes.size(), 2);
}

TEST_F(RegistryQueriesTest, SuiteNameFromJadAndManifest)
{
    const QString jar = home(GAME) + "/Files/Game.jar";
    // A JAR whose manifest name, "Game 2", differs from the "Game" of the JAD, so the result tells
    // which of the two was used.
    ZipWriter other;
    other.add("META-INF/MANIFEST.MF", "Manifest-Version: 1.0\nMIDlet-Name: Game 2\n");
    ASSERT_TRUE(PhoneTree::writeFile(tree.path("/src/Other.jar"), other.bytes()));
    ASSERT_TRUE(PhoneTree::writeFile(tree.path("/src/Game.jad"), "MIDlet-Name: Game\n"));
    ASSERT_TRUE(PhoneTree::writeFile(tree.path("/src/Game.txt"), "MIDlet-Name: Text\n"));

    // If both files give a name, the names must match. If just one does, that name counts, so a
    // missing JAR or a JAD with the wrong extension is no failure as long as the other file can be
    // read. Without any name the result is -1 and the output is left alone.
    const struct {
        const char* what;
        QString jar, jad;
        int result;
        const char* name;  // expected, or the untouched "none"
    } cases[] = {
        {"both agree", jar, tree.path("/src/Game.jad"), 0, "Game"},
        {"they differ", tree.path("/src/Other.jar"), tree.path("/src/Game.jad"), -1, "none"},
        {"manifest alone", jar, "", 0, "Game"},
        {"a JAD that is no .jad has no name", tree.path("/src/Other.jar"), tree.path("/src/Game.txt"), 0, "Game 2"},
        {"JAD alone, JAR missing", tree.path("/src/missing.jar"), tree.path("/src/Game.jad"), 0, "Game"},
        {"neither", "", "", -1, "none"},
        {"nothing readable", tree.path("/src/missing.jar"), tree.path("/src/Game.txt"), -1, "none"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QString name = "none";
        EXPECT_EQ(J2ME_VEXU_GetSuiteNameFromFiles(c.jar, c.jad, name), c.result);
        EXPECT_EQ(name, c.name);
    }

    QString name;
    // The ID form finds the two files through the suite's registry; both say Game, so they pass
    // the comparison.
    EXPECT_EQ(J2ME_VEXU_GetSuiteNameBySuiteID(GAME, name), 0);
    EXPECT_EQ(name, "Game");
}

TEST_F(RegistryQueriesTest, InstalledSuiteInformationAddsTheFileSizes)
{
    int size = -1;
    QString jad, jar, name;
    EXPECT_EQ(J2ME_VEXU_GetInstalledSuiteInformation(GAME, size, jad, jar, name), 0);
    EXPECT_EQ(name, "Game");
    EXPECT_EQ(jar, home(GAME) + "/Files/Game.jar");
    EXPECT_EQ(jad, home(GAME) + "/Files/Game.jad");
    // The size is that of the files on disk, JAR plus JAD, and not a figure taken from the
    // registry or the JAD.
    EXPECT_EQ(size, sizeOf(jar) + sizeOf(jad));

    // Without a JAD: the JAR alone.
    const QByteArray withoutJad = "Jar-Path: " + QFile::encodeName(jar) + "\nJad-Path: \nPerm-Path: /p\n"
                                  "Num-MIDlets: 1\nMIDlet-1: Game, , com.acme.Game\n";
    writeRegistryFile(tree, SCRATCH, withoutJad);
    // jad still holds the path of GAME from the first call. It has to be emptied, and the JAD's
    // size must not be counted any more.
    EXPECT_EQ(J2ME_VEXU_GetInstalledSuiteInformation(SCRATCH, size, jad, jar, name), 0);
    EXPECT_EQ(jad, "");
    EXPECT_EQ(size, sizeOf(jar));
}

TEST_F(RegistryQueriesTest, NeedSpaceFromTheJadAttributes)
{
    // The result is 20480 plus both figures: 20480 + 1000 + 2000 = 23480. Two figures of
    // 2147483647 would add up to 4294987774, which no int can hold, so the sum is capped at
    // INT_MAX while each output keeps its own value.
    const struct {
        const char* what;
        QByteArray attributes;
        int result, program, data;
    } cases[] = {
        {"neither attribute", "", 20480, 0, 0},
        {"both", "Qel-Program-Space-Requirement: 1000\nQel-Data-Space-Requirement: 2000\n", 23480, 1000, 2000},
        {"sum beyond int",
         "Qel-Program-Space-Requirement: 2147483647\nQel-Data-Space-Requirement: 2147483647\n", INT_MAX,
         INT_MAX, INT_MAX},
        // A figure it cannot take, or a JAD that stops before the figures,
        // states no need (the outputs untouched), never 20480 or less.
        {"each beyond int", "MIDlet-Data-Size: 99999999999999\nQel-Data-Space-Requirement: 99999999999999\n", -1,
         -7, -7},
        {"data space beyond int", "Qel-Data-Space-Requirement: 99999999999999\n", -1, -7, -7},
        {"program space not a number", "Qel-Program-Space-Requirement: lots\nQel-Data-Space-Requirement: 1\n", -1,
         -7, -7},
    };
    const QString jad = tree.path("/src/Space.jad");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(PhoneTree::writeFile(jad, "MIDlet-Name: Game\n" + c.attributes));
        // No figure in the table is -7, so finding it again means the output was not assigned. The
        // two rows without a problem in their figures overwrite it even with 0.
        int program = -7, data = -7;
        EXPECT_EQ(J2ME_VEXU_GetNeedSpaceInformation(1, jad, program, data), c.result);
        EXPECT_EQ(program, c.program);
        EXPECT_EQ(data, c.data);
    }
    // One pair of outputs for the three calls: each returns -1, and both values are checked once
    // after the last.
    int program = -7, data = -7;
    EXPECT_EQ(J2ME_VEXU_GetNeedSpaceInformation(0, jad, program, data), -1);
    EXPECT_EQ(J2ME_VEXU_GetNeedSpaceInformation(2, jad, program, data), -1);
    EXPECT_EQ(J2ME_VEXU_GetNeedSpaceInformation(1, "", program, data), -1);
    EXPECT_EQ(program, -7);
    EXPECT_EQ(data, -7);
}

TEST_F(RegistryQueriesTest, JavaPropertiesFromIndexAndRegistry)
{
    // A second line for the suite (the later counts), its vendor in UTF-8 and
    // a version that is never decoded.
    addIndexLine(tree, GAME, "Game", "\xC3\x84" "cme", "1.0\xC3\xA9");
    // The count line is needed although the query hands out no MIDlets, because the parse fails
    // without it. The bytes here are UTF-8.
    writeRegistryFile(tree, GAME,
                      "Jar-Path: /j/G\xC3\xA4me.jar\nDescription: Sp\xC3\xBCl\nDomain: Operator\n"
                      "Signer-Name: CN=\xC3\x84\nNum-MIDlets: 0\n");
    QString description, vendor, version, domain, signer, jar;
    EXPECT_EQ(J2ME_VEXU_GetJavaProperties(GAME, description, vendor, version, domain, signer, jar), 0);
    // The literal is split because a hex escape takes in every hex digit that follows: in one
    // piece, the c of "cme" would become part of the escape.
    EXPECT_EQ(vendor, QString::fromUtf8("\xC3\x84" "cme"));
    // Here the two bytes of the accented letter stay two characters, whereas the vendor from the
    // same index line is decoded.
    EXPECT_EQ(version, QString::fromLatin1("1.0\xC3\xA9"));
    EXPECT_EQ(description, QString::fromUtf8("Sp\xC3\xBCl"));
    EXPECT_EQ(domain, "Operator");
    EXPECT_EQ(signer, QString::fromUtf8("CN=\xC3\x84"));
    EXPECT_EQ(jar, QString::fromUtf8("/j/G\xC3\xA4me.jar"));

    // No registry: the index's vendor and version stay, the rest is empty.
    EXPECT_EQ(J2ME_VEXU_GetJavaProperties(NOT_INSTALLED, description, vendor, version, domain, signer, jar), -4);
    // The outputs are reused, so these values also show that the call replaced the earlier ones:
    // the vendor now comes from the index line of NOT_INSTALLED.
    EXPECT_EQ(vendor, "Acme");
    EXPECT_EQ(version, "1.0");
    EXPECT_EQ(description, "");
    EXPECT_EQ(jar, "");

    // A device without an index.
    LogCapture log;
    EXPECT_EQ(J2ME_VEXU_GetJavaProperties(20001, description, vendor, version, domain, signer, jar), -2);
    EXPECT_TRUE(log.contains(" Can't open "));
    // It was "Acme" after the call before, so the outputs are cleared even when the index cannot
    // be opened.
    EXPECT_EQ(vendor, "");
}

}  // namespace
