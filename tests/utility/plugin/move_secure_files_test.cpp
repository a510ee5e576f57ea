// The re-key of a moved suite's .ss and .rh: the copies in the new suite
// directory decipher under the key of the suite's new identifier to what the
// old key gave, and a file that cannot be re-keyed fails without being cut.
#include "plugin/J2ME_VEXU_MoveSecureFiles.h"

#include "InstalledSuite.h"
#include "OutputCapture.h"
#include "PhoneTree.h"

#include "J2ME_SEC_SecureFile.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <functional>
#include <sys/stat.h>

namespace {

QByteArray encipher(const QString& secureFileId, const QByteArray& plain)
{
    QByteArray key, out;
    EXPECT_EQ(J2ME_VEXU_GetSecureFileKey(secureFileId, key), 0);
    EXPECT_EQ(J2ME_VEXU_EncryptBuffer(key, plain, out), plain.size() + 1);
    return out;
}

// The plain content under the identifier's key; null when it does not decipher.
QByteArray decipher(const QString& secureFileId, const QByteArray& data)
{
    QByteArray key, out;
    if (J2ME_VEXU_GetSecureFileKey(secureFileId, key) != 0 || J2ME_VEXU_DecryptBuffer(key, data, out) < 0)
        return QByteArray();
    return out;
}

const QString kOldId = QStringLiteral("DownloadApps/MIDlet00512/Files/Game");

// A suite's records copied into its new directory on the card, as the move
// leaves them before the re-key.
struct MovedCopy {
    QString dir;
    QString ss() const { return dir + "/Files/Game.ss"; }
    QString rh() const { return dir + "/Files/Game.rh"; }

    explicit MovedCopy(const QString& newDir) : dir(newDir) { QDir().mkpath(dir + "/Files"); }
    void write(const QString& path, const QByteArray& bytes, mode_t mode = 0660) const
    {
        ASSERT_TRUE(PhoneTree::writeFile(path, bytes));
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0);
    }
};

mode_t modeOf(const QString& path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

TEST(MoveSecureFiles, ReKeyedFilesDecipherUnderTheNewIdentifiersKey)
{
    const QByteArray ss = InstalledSuite::ssRecord(InstalledSuite::levels(0x04), 53, 0x08);
    const QByteArray rh = QByteArray::fromHex("00112233445566778899aabbccddeeff01234567");
    struct Case {
        const char* name;
        const char* javaHome;  // below the tree's root
        bool withRh;
        mode_t mode;
    };
    const Case cases[] = {
        {"with a root-key hash", "/mmc/mmca1/.system/java_IMEI", true, 0660},
        {"without a root-key hash", "/mmc/mmca1/.system/java_IMEI", false, 0640},
        // The Java home's own "MIDlet" and "Files" are not the identifier's.
        {"a Java home naming MIDlet and Files", "/mmc/MIDlet7/Files/java", true, 0660},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PhoneTree tree;
        const MovedCopy copy(tree.root() + c.javaHome + "/DownloadApps/MIDlet20008");
        copy.write(copy.ss(), encipher(kOldId, ss), c.mode);
        if (c.withRh)
            copy.write(copy.rh(), encipher(kOldId, rh), c.mode);

        ASSERT_EQ(moveSecureFiles(copy.dir, kOldId), 0);

        const QString newId = "DownloadApps/MIDlet20008/Files/Game";
        const QByteArray newSs = PhoneTree::readFile(copy.ss());
        EXPECT_EQ(newSs.size(), ss.size() + 1);
        EXPECT_EQ(decipher(newId, newSs), ss);
        EXPECT_TRUE(decipher(kOldId, newSs) != ss);
        EXPECT_EQ(modeOf(copy.ss()), c.mode);
        if (c.withRh) {
            EXPECT_EQ(decipher(newId, PhoneTree::readFile(copy.rh())), rh);
            EXPECT_EQ(modeOf(copy.rh()), c.mode);
        } else {
            EXPECT_FALSE(QFileInfo::exists(copy.rh()));
        }
    }
}

TEST(MoveSecureFiles, AFileThatCannotBeReKeyedFailsAndIsNotCut)
{
    const QByteArray ss = InstalledSuite::ssRecord(InstalledSuite::levels(0x01));
    const QByteArray good = encipher(kOldId, ss);
    QByteArray wrongCheck = good;
    wrongCheck[wrongCheck.size() - 1] = static_cast<char>(wrongCheck.back() ^ 0x5a);
    struct Case {
        const char* name;
        QByteArray ssBytes;   // null: no .ss at all
        QByteArray rhBytes;   // null: no .rh
        const char* logged;
    };
    const Case cases[] = {
        {"a wrong check byte", wrongCheck, QByteArray(), "Decrypt "},
        {"an empty file", QByteArray(""), QByteArray(), "error in file:["},
        {"no .ss", QByteArray(), QByteArray(), "can not read file:["},
        {"one byte more than the working buffer", encipher(kOldId, QByteArray(VEXU_SECURE_FILE_PLAIN_MAX + 1, 'x')),
         QByteArray(), "secure file too long"},
        {"a .rh with a wrong check byte", good, wrongCheck, "move rh file failed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PhoneTree tree;
        const MovedCopy copy(tree.javaHomeCard() + "/DownloadApps/MIDlet20008");
        if (!c.ssBytes.isNull())
            copy.write(copy.ss(), c.ssBytes);
        if (!c.rhBytes.isNull())
            copy.write(copy.rh(), c.rhBytes);
        LogCapture log;
        EXPECT_EQ(moveSecureFiles(copy.dir, kOldId), -1);
        EXPECT_TRUE(log.contains(c.logged)) << log.text().constData();
        // A file that was not deciphered keeps every byte.
        if (c.rhBytes.isNull() && !c.ssBytes.isNull()) {
            EXPECT_EQ(PhoneTree::readFile(copy.ss()), c.ssBytes);
        }
        if (!c.rhBytes.isNull()) {
            EXPECT_EQ(PhoneTree::readFile(copy.rh()), c.rhBytes);
        }
    }
}

// Only a regular file is read, sized by its own status and within the
// ceiling of a record: a directory in its place once claimed LONG_MAX bytes,
// and a large file was read whole before its length was looked at. Nothing
// is read through a link either.
TEST(MoveSecureFiles, OnlyARegularFileOfARecordsSizeIsRead)
{
    const QByteArray good = encipher(kOldId, InstalledSuite::ssRecord(InstalledSuite::levels(0x01)));
    struct Case {
        const char* name;
        std::function<void(const MovedCopy&, const QString& outside)> plant;
        const char* logged;
    };
    const Case cases[] = {
        {"a directory", [](const MovedCopy& c, const QString&) { QDir().mkpath(c.ss()); }, "error in file:["},
        {"one byte past the ceiling",
         [](const MovedCopy& c, const QString&) { c.write(c.ss(), QByteArray(VEXU_SECURE_FILE_MAX + 1, 'x')); },
         "secure file too long"},
        {"a large file", [](const MovedCopy& c, const QString&) { c.write(c.ss(), QByteArray(1 << 20, 'x')); },
         "secure file too long"},
        {"a link to a good record outside",
         [good](const MovedCopy& c, const QString& outside) {
             ASSERT_TRUE(PhoneTree::writeFile(outside, good));
             ASSERT_TRUE(QFile::link(outside, c.ss()));
         },
         "can not read file:["},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PhoneTree tree;
        const MovedCopy copy(tree.javaHomeCard() + "/DownloadApps/MIDlet20008");
        const QString outside = tree.path("/outside.ss");
        c.plant(copy, outside);
        LogCapture log;
        EXPECT_EQ(moveSecureFiles(copy.dir, kOldId), -1);
        EXPECT_TRUE(log.contains(c.logged)) << log.text().constData();
        EXPECT_FALSE(QFileInfo::exists(copy.ss() + ".new"));
        if (QFileInfo(copy.ss()).isSymLink()) {
            EXPECT_EQ(PhoneTree::readFile(outside), good);
        }
    }
}

TEST(MoveSecureFiles, TheWorkingBufferHoldsItsFullSize)
{
    PhoneTree tree;
    const MovedCopy copy(tree.javaHomeCard() + "/DownloadApps/MIDlet20008");
    const QByteArray plain(VEXU_SECURE_FILE_PLAIN_MAX, 'y');
    copy.write(copy.ss(), encipher(kOldId, plain));
    ASSERT_EQ(rekeySecureFile(copy.ss(), kOldId, "MIDlet20008/Files/Game"), 0);
    EXPECT_EQ(decipher("DownloadApps/MIDlet20008/Files/Game", PhoneTree::readFile(copy.ss())), plain);
}

TEST(MoveSecureFiles, RefusesWhatIsNoSuitesIdentifierOrDirectory)
{
    PhoneTree tree;
    const MovedCopy copy(tree.javaHomeCard() + "/DownloadApps/MIDlet20008");
    const QByteArray bytes = encipher(kOldId, InstalledSuite::ssRecord(InstalledSuite::levels()));
    copy.write(copy.ss(), bytes);
    EXPECT_EQ(moveSecureFiles(copy.dir, "DownloadApps/MIDlet00512/Game"), -1);
    EXPECT_EQ(moveSecureFiles(tree.javaHomeCard() + "/DownloadApps", kOldId), -1);
    EXPECT_EQ(PhoneTree::readFile(copy.ss()), bytes);
}

}  // namespace
