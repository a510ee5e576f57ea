/*
 * Plants a suite in the phone tree as if it had been installed, without running an install. The
 * paths all derive from device, area, id and name, so these must stay the same between the calls.
 * install writes the index line and the registry; writeJarAndJad and writeRecord add the files
 * that belong to them.
 */
#include "InstalledSuite.h"

#include "PhoneTree.h"
#include "ZipWriter.h"

#include "J2ME_SEC_SecureFile.h"
#include "platform/J2ME_VEXU_Device.h"
#include "store/J2ME_VEXU_SuiteIndex.h"

#include <QDir>
#include <QtEndian>

QString InstalledSuite::javaHome() const
{
    return J2ME_VEXU_GetJavaHome(device);
}

// The id is padded to five digits: 7 gives MIDlet00007.
QString InstalledSuite::home() const
{
    return javaHome() + "/" + QString::fromLatin1(area) + QString::asprintf("/MIDlet%05d", id);
}

// Relative to the Java home. The same text goes into the index line, selects the key of the
// records and forms their path, so a change here affects all three.
QByteArray InstalledSuite::secureFileId() const
{
    return area + QString::asprintf("/MIDlet%05d/Files/", id).toLatin1() + name;
}

QString InstalledSuite::recordPath(const char* extension) const
{
    return javaHome() + "/" + QString::fromLatin1(secureFileId()) + extension;
}

bool InstalledSuite::install() const
{
    const QString indexPath = J2ME_VEXU_GetIndexPath(javaHome());
    const QByteArray line = QString::asprintf("%05d", id).toLatin1() + "||" + name + "||Acme||1.0||" +
                            home().toUtf8() + "||" + secureFileId() + "\n";
    // The index is rewritten with the new line at its end, which keeps other suites; a second call
    // adds the line again.
    if (!PhoneTree::writeFile(indexPath, PhoneTree::readFile(indexPath) + line))
        return false;
    // The registry names the JAR and JAD, but only writeJarAndJad creates them, under these same
    // paths.
    const QByteArray files = home().toUtf8() + "/Files/";
    const QByteArray registry = "Jar-Path: " + files + name + ".jar\n" + "Jad-Path: " + files + name + ".jad\n" +
                                "Perm-Path: " + home().toUtf8() + "/permfile.txt\n" +
                                "Is-Trusted: " + (trusted ? "1" : "0") + "\n" + "Domain: " + domain + "\n" +
                                "Num-MIDlets: 1\n" + "MIDlet-1: " + name + ", , Main\n";
    return PhoneTree::writeFile(home() + "/registry.txt", registry) && QDir().mkpath(home() + "/Files");
}

bool InstalledSuite::writeJarAndJad() const
{
    const QByteArray attributes =
        "MIDlet-Name: " + name + "\nMIDlet-Vendor: Acme\nMIDlet-Version: 1.0\nMIDlet-1: " + name + ", , Main\n";
    ZipWriter jar;
    jar.add("META-INF/MANIFEST.MF", attributes);
    const QString files = home() + "/Files/" + QString::fromUtf8(name);
    return PhoneTree::writeFile(files + ".jar", jar.bytes()) && PhoneTree::writeFile(files + ".jad", attributes);
}

// Nothing is written unless the cipher reports one more than the plain size, 11 for 10 bytes.
bool InstalledSuite::writeRecord(const char* extension, const QByteArray& plain) const
{
    QByteArray key, enciphered;
    if (J2ME_VEXU_GetSecureFileKey(QString::fromLatin1(secureFileId()), key) != 0 ||
        J2ME_VEXU_EncryptBuffer(key, plain, enciphered) != plain.size() + 1)
        return false;
    return PhoneTree::writeFile(recordPath(extension), enciphered);
}

// An empty result can mean a failed key or decryption as well as an empty record.
QByteArray InstalledSuite::readRecord(const char* extension) const
{
    QByteArray key, plain;
    if (J2ME_VEXU_GetSecureFileKey(QString::fromLatin1(secureFileId()), key) != 0 ||
        J2ME_VEXU_DecryptBuffer(key, PhoneTree::readFile(recordPath(extension)), plain) < 0)
        return QByteArray();
    return plain;
}

// Push level, four-byte little-endian count, levels, then reserved bytes. The count is written as
// given, not taken from `levels`: 53 becomes 35 00 00 00, and with 53 levels the reserved part
// starts at offset 58.
QByteArray InstalledSuite::ssRecord(const QByteArray& levels, int count, char pushLevel, const QByteArray& reserved)
{
    QByteArray countBytes(4, '\0');
    qToLittleEndian<qint32>(count, countBytes.data());
    return QByteArray(1, pushLevel) + countBytes + levels + reserved;
}

QByteArray InstalledSuite::levels(char fill)
{
    return QByteArray(53, fill);
}
