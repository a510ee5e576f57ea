// The widget toolkit stand-in: keys and results of a popup, the real modal
// loop, the progress dialog's cancel state, icons, texts, the busy flag, the
// external display and a rendered message dialog.
#include "AM_Global.h"
#include "AM_Mutex.h"
#include "CLI_AMClient.h"
#include "PhoneTree.h"
#include "RES_ICON_Reader.h"
#include "RES_TEXT_Reader.h"
#include "SETUP_SET_Manager.h"
#include "ScriptedUser.h"
#include "ZKeyDef.h"
#include "ZMessageDlg.h"
#include "ZNoticeDlg.h"
#include "ZProgressDlg.h"
#include "ZSoftKey.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QSet>
#include <QTimer>
#include <QTranslator>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Builds a new phone tree for each test and sets up the application before the test body, because
// Qt widgets and pixmaps cannot be created without one.
class ToolkitTest : public ::testing::Test {
protected:
    void SetUp() override { ScriptedUser::ensureApplication(); }
    PhoneTree tree;
};

// A 1x1 GIF, as the phone's icon store holds them.
const unsigned char kTinyGif[] = {
    0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x01, 0x00, 0x01, 0x00, 0x80, 0x00, 0x00, 0x00, 0x00,
    0x00, 0xff, 0xff, 0xff, 0x21, 0xf9, 0x04, 0x01, 0x00, 0x00, 0x00, 0x00, 0x2c, 0x00, 0x00,
    0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00, 0x02, 0x02, 0x44, 0x01, 0x00, 0x3b};

TEST_F(ToolkitTest, keysCloseThePopupWithTheirResults)
{
    struct Row {
        const char* name;
        int key;
        int result;
    };
    const Row rows[] = {
        {"left soft key", Z_KEY_SOFT_LEFT, 1},
        {"right soft key", Z_KEY_SOFT_RIGHT, 0},
        {"end key", Z_KEY_END, ZPopup::EndKeyResult},
        {"escape", Qt::Key_Escape, 0},
    };
    // One user serves all rows; the key for a row is scripted just before its dialog, so nothing
    // is left over in between.
    ScriptedUser user;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        user.press({row.key});
        ZMessageDlg dialog("Header", "Text", ZMessageDlg::TypeQuestion);
        EXPECT_EQ(dialog.exec(), row.result);
        ASSERT_FALSE(user.transcript().isEmpty());
        EXPECT_TRUE(user.transcript().last().closedByKey);
    }
}

TEST_F(ToolkitTest, aKeyThatDoesNotCloseLeavesThePopupUp)
{
    ScriptedUser user;
    // The 1 is the answer given if the dialog is still up after the keys. The digit does not close
    // it, so the result comes from the answer and the record does not count it as closed by a key.
    user.press({Qt::Key_5}, 1);
    ZMessageDlg dialog("Header", "Text", ZMessageDlg::TypeQuestion);
    EXPECT_EQ(dialog.exec(), 1);
    EXPECT_FALSE(user.transcript().first().closedByKey);
}

TEST_F(ToolkitTest, withoutResponderExecRunsARealModalLoop)
{
    ASSERT_EQ(ZPopup::responder(), nullptr);
    ZMessageDlg dialog("Header", "Text", ZMessageDlg::TypeQuestion);
    bool wasVisible = false;
    // The timer fires only once exec() runs its event loop, which is what lets the dialog be seen
    // while open. The click in it is also what ends the loop: without it exec() would not return.
    QTimer::singleShot(0, &dialog, [&] {
        wasVisible = dialog.isVisible();
        dialog.getSoftKey()->click(ZSoftKey::LEFT);
    });
    EXPECT_EQ(dialog.exec(), 1);
    EXPECT_TRUE(wasVisible);
    EXPECT_FALSE(dialog.isVisible());
}

TEST_F(ToolkitTest, softKeyTextsTitleIconAndInstructionReachTheResponder)
{
    ScriptedUser user;
    user.answer(0);
    ZMessageDlg dialog("Header", "Text", ZMessageDlg::TypeQuestion);
    // The texts and the icon are set before exec(), since the responder receives the dialog's
    // description while exec() runs.
    dialog.setSoftkeyText("Install", "Later");
    dialog.setInstructText("Installing: Game");
    QPixmap icon(4, 4);
    icon.fill(Qt::red);
    dialog.setTitleIcon(icon);
    dialog.exec();
    const ZDialogInfo& info = user.transcript().first().info;
    EXPECT_EQ(info.className, "ZMessageDlg");
    EXPECT_EQ(info.type, ZMessageDlg::TypeQuestion);
    EXPECT_EQ(info.header, "Header");
    EXPECT_EQ(info.text, "Text");
    EXPECT_EQ(info.leftKey, "Install");
    EXPECT_EQ(info.rightKey, "Later");
    EXPECT_EQ(info.instruction, "Installing: Game");
    EXPECT_TRUE(info.hasTitleIcon);
    EXPECT_FALSE(info.rightKeyIsBack);
}

// The cancel key of a progress dialog only sets a mark that the caller has to ask for; the dialog
// stays unfinished. Further progress keeps the mark, and a reset clears it together with the
// progress.
TEST_F(ToolkitTest, progressCancelKeyMarksWithoutClosingAndResetClears)
{
    ZProgressDlg dialog("Installing", "", 20);
    EXPECT_FALSE(dialog.wasCancelled());
    dialog.getSoftKey()->click(ZSoftKey::RIGHT);
    EXPECT_TRUE(dialog.wasCancelled());
    EXPECT_FALSE(dialog.isFinished());
    dialog.setProgress(5);
    EXPECT_TRUE(dialog.wasCancelled()) << "progress does not clear a cancel";
    dialog.reset();
    EXPECT_FALSE(dialog.wasCancelled());
    EXPECT_EQ(dialog.progress(), 0);
}

TEST_F(ToolkitTest, progressAutoResetAtTheTotal)
{
    ZProgressDlg dialog("Installing", "", 20);
    // With auto-reset, reaching the total acts as a reset: the cancel made at 19 is gone after 20
    // of 20, and the progress is back at 0. A caller has to ask for the cancel before it reports
    // the last step.
    dialog.setAutoReset(true);
    dialog.setProgress(19);
    dialog.getSoftKey()->click(ZSoftKey::RIGHT);
    dialog.setProgress(20);
    EXPECT_FALSE(dialog.wasCancelled());
    EXPECT_EQ(dialog.progress(), 0);

    ZProgressDlg manual("Installing", "", 20);
    manual.getSoftKey()->click(ZSoftKey::RIGHT);
    manual.setProgress(20);
    EXPECT_TRUE(manual.wasCancelled()) << "without auto-reset the total keeps the cancel";
}

TEST_F(ToolkitTest, iconReaderGivesNullForMissingOrForeignNames)
{
    ASSERT_TRUE(PhoneTree::writeFile(RES_ICON_Reader::iconDir() + "/fm_java_midlet_small.gif",
                                     QByteArray(reinterpret_cast<const char*>(kTinyGif), sizeof kTinyGif)));
    // A real image outside the icon directory and, below, a file inside it that is no image: the
    // null results then do not merely come from absent files.
    ASSERT_TRUE(PhoneTree::writeFile(tree.path("/usr/data_resource/secret.gif"),
                                     QByteArray(reinterpret_cast<const char*>(kTinyGif), sizeof kTinyGif)));
    ASSERT_TRUE(PhoneTree::writeFile(RES_ICON_Reader::iconDir() + "/broken.gif", "not an image"));

    const QPixmap icon = RES_ICON_Reader::getIcon("fm_java_midlet_small.gif", true);
    ASSERT_FALSE(icon.isNull());
    EXPECT_EQ(icon.size(), QSize(1, 1));
    for (const char* name : {"missing.gif", "broken.gif", "", "../secret.gif"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(RES_ICON_Reader::getIcon(name, true).isNull());
    }
}

// The English text given by the caller is used when no translation is loaded; with no such text,
// as in the last line, the source string itself comes back.
TEST_F(ToolkitTest, textLookupFallsBackToEnglishNotToTheIdentifier)
{
    EXPECT_EQ(RES_TEXT_Reader::tr("TXT_RID_HEADER_ERROR", "Error"), "Error");
    // The toolkit classes' own tr: Qt alone would give the identifier back.
    EXPECT_EQ(ZMessageDlg::tr("TXT_RID_HEADER_ERROR", "Error"), "Error");
    // The literal is split because a hex escape takes in all hex digits that follow: the "be" of
    // the word would otherwise become part of it.
    EXPECT_EQ(RES_TEXT_Reader::tr("TXT_RID_SOFTKEY_OK", "\xc3\x9c" "bernehmen"), QString::fromUtf8("\xc3\x9c" "bernehmen"));
    EXPECT_EQ(ZMessageDlg::tr("Plain text"), "Plain text");
}

// A loaded translation wins over the English fallback.
class GermanTranslator : public QTranslator {
public:
    // A translator without a loaded file counts as empty by default; this one answers from code
    // and has to say otherwise.
    bool isEmpty() const override { return false; }
    // A null string means that there is no translation, so the lookup goes on to the English
    // fallback, as for the "OK" text below.
    QString translate(const char*, const char* source, const char*, int) const override
    {
        return qstrcmp(source, "TXT_RID_HEADER_ERROR") == 0 ? QString("Fehler") : QString();
    }
};

TEST_F(ToolkitTest, textLookupPrefersALoadedTranslation)
{
    GermanTranslator german;
    QCoreApplication::installTranslator(&german);
    EXPECT_EQ(RES_TEXT_Reader::tr("TXT_RID_HEADER_ERROR", "Error"), "Fehler");
    EXPECT_EQ(ZMessageDlg::tr("TXT_RID_HEADER_ERROR", "Error"), "Fehler");
    EXPECT_EQ(RES_TEXT_Reader::tr("TXT_RID_SOFTKEY_OK", "OK"), "OK");
    // The application is shared with the tests that follow, which expect the fallback texts.
    QCoreApplication::removeTranslator(&german);
}

// Covers the three ways in which the flag becomes free: its holder releases it, the descriptor
// that holds the lock is closed, or the holding process ends.
TEST_F(ToolkitTest, busyFlagIsTakenOnceAndEndsWithItsProcess)
{
    EXPECT_TRUE(AM_Mutex::setBusy());
    EXPECT_FALSE(AM_Mutex::setBusy());
    AM_Mutex::setNotBusy();
    EXPECT_TRUE(AM_Mutex::setBusy());
    AM_Mutex::setNotBusy();

    {
        // Another program holds it on its own descriptor.
        const int other = ::open(QFile::encodeName(AM_Mutex::lockPath()).constData(), O_RDWR | O_CLOEXEC);
        ASSERT_GE(other, 0);
        // A flock() lock belongs to the open file, not to the process, so a second open() of the
        // same path conflicts with the flag's own descriptor just as another program would.
        ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);
        EXPECT_TRUE(AM_Mutex::isBusy());
        EXPECT_FALSE(AM_Mutex::setBusy());
        ::close(other);
    }
    EXPECT_FALSE(AM_Mutex::isBusy());

    // A holder that dies without releasing it leaves the flag free.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child leaves through _exit(), so it neither releases the flag nor runs the test
    // program's exit handlers. Its status tells the parent whether it had taken the flag at all.
    if (child == 0)
        ::_exit(AM_Mutex::setBusy() ? 0 : 1);
    int status = 0;
    // The wait has to come before the check: the kernel drops the lock only when the child's
    // descriptors are closed at its end.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child took the flag";
    EXPECT_FALSE(AM_Mutex::isBusy());
    EXPECT_TRUE(AM_Mutex::setBusy());
    AM_Mutex::setNotBusy();
}

TEST_F(ToolkitTest, flagBitsComeFromThePlatformSettingsFile)
{
    // As the platform writes it: one section of numbered bits.
    ASSERT_TRUE(PhoneTree::writeFile(tree.path("/etc/settings.ini"), "[flexbits]\n174=true\n175=false\n"));
    struct Row {
        int bit;
        bool set;
    };
    // The file holds one bit that is on and one that is off; 176 is not in it and reads as off.
    for (const Row& row : {Row{174, true}, Row{175, false}, Row{176, false}}) {
        SCOPED_TRACE(row.bit);
        EXPECT_EQ(SETUP_Utility::getFlexBit(row.bit), row.set);
        // Starts as the opposite of the expected value, so a call that writes nothing is noticed.
        bool value = !row.set;
        SETUP_Utility::getFlexBit(row.bit, value);
        EXPECT_EQ(value, row.set) << "the reference form always writes the bit";
    }
}

TEST_F(ToolkitTest, busyMessageIsAModalNotice)
{
    ScriptedUser user;
    // The notice is modal, so it needs an answer in advance; without one the user would report an
    // unscripted dialog.
    user.answer(1);
    AM_Global::systemBusyMessageBox();
    ASSERT_EQ(user.transcript().size(), 1);
    EXPECT_EQ(user.transcript().first().info.className, "ZNoticeDlg");
    EXPECT_EQ(user.transcript().first().info.text, "System busy. Please try again later.");
}

// A request is recorded with the number of its type, which does not follow the order of the calls:
// the notice is 0, the application name 2 and the question 1.
TEST_F(ToolkitTest, externalDisplayRecordsEachRequestInOrder)
{
    CLI::AMClient client;
    client.displayInfo(CLI::AM_INFO_NOTICE, QString());
    client.displayInfo(CLI::AM_INFO_APP_NAME, QString::fromUtf8("Sp\xc3\xa4" "ce"));
    client.displayInfo(CLI::AM_INFO_QUESTION, QString(""));
    const QList<CLI::DisplayRecord> shown = CLI::AMClient::recorded();
    ASSERT_EQ(shown.size(), 3);
    EXPECT_EQ(shown[0].type, 0);
    // Qt treats a null and an empty QString as equal when compared, so the record keeps the
    // difference in a flag of its own.
    EXPECT_TRUE(shown[0].textIsNull);
    EXPECT_EQ(shown[1].type, 2);
    EXPECT_EQ(shown[1].text, QString::fromUtf8("Sp\xc3\xa4" "ce"));
    EXPECT_EQ(shown[2].type, 1);
    EXPECT_FALSE(shown[2].textIsNull) << "an empty text is not a null one";
    CLI::AMClient::clearRecorded();
    EXPECT_TRUE(CLI::AMClient::recorded().isEmpty());
}

TEST_F(ToolkitTest, messageDialogDrawsRealWidgets)
{
    ZMessageDlg dialog("Installation Failed", "Installation failed.", ZMessageDlg::TypeError);
    // The dialog is never shown, so it is given its layout size by hand before grab() renders it.
    dialog.adjustSize();
    const QImage image = dialog.grab().toImage();
    ASSERT_FALSE(image.isNull());
    EXPECT_GE(image.width(), 240);

    // Collects the distinct pixel values; more than two are required, so a plain background with a
    // single other colour would not pass either.
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            colours.insert(image.pixel(x, y));
    EXPECT_GT(colours.size(), 2) << "a blank image has one colour";

    const QString dir = QString(VEXU_BINARY_DIR) + "/test-artefacts";
    // Saving an image does not create directories. The picture stays in the build directory after
    // the run, where it can be looked at.
    QDir().mkpath(dir);
    const QString file = dir + "/message_dialog.png";
    EXPECT_TRUE(image.save(file, "PNG")) << file.toStdString();
    EXPECT_FALSE(QImage(file).isNull());
}

}  // namespace
