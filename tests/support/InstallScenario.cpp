/*
 * Takes a sample suite through an install and shows what it did to the phone tree.
 * SampleSuite::write has to come first, since it sets the paths that run hands to the manager. A
 * test can take snapshotTree before and after the install and pass both to treeDifferences, where
 * an empty list means that nothing recorded has changed.
 */
#include "InstallScenario.h"

#include "JadSigning.h"
#include "PhoneTree.h"
#include "ZipWriter.h"

#include "J2ME_SEC_DomainManager.h"
#include "install/J2ME_VEXU_Manager.h"
#include "platform/J2ME_VEXU_Device.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

#include <memory>

QByteArray SampleSuite::manifestText() const
{
    return descriptor(name, version,
                      "MIDlet-1: " + name + ", /icons/g.png, a.Game\n"
                      "MIDlet-Icon: /icons/g.png\n"
                      "MicroEdition-Profile: MIDP-2.0\n"
                      "MicroEdition-Configuration: CLDC-1.1\n" +
                          (permissions.isEmpty() ? QByteArray() : "MIDlet-Permissions: " + permissions + "\n") +
                          extraManifest);
}

// The JAR is built in memory first because the JAD states its size and signs its bytes. Both use
// the same array that went to disk, so they agree with the file.
bool SampleSuite::write(const QString& dir, const QString& file)
{
    ZipWriter zip;
    zip.add("META-INF/MANIFEST.MF", manifestText());
    for (const auto& entry : entries)
        zip.add(entry.first, entry.second);
    const QByteArray jar = zip.bytes();
    jarPath = dir + "/" + file + ".jar";
    if (!PhoneTree::writeFile(jarPath, jar))
        return false;
    // A suite written earlier with a JAD would otherwise keep the old path and install with it.
    jadPath.clear();
    if (!withJad)
        return true;
    QByteArray jad = descriptor(name, version,
                                "MIDlet-Jar-URL: http://h/" + file.toUtf8() + ".jar\n"
                                "MIDlet-Jar-Size: " + QByteArray::number(jar.size()) + "\n"
                                "MIDlet-1: " + name + ", /icons/g.png, a.Game\n"
                                "MIDlet-Install-Notify: http://h/notify\n" +
                                    extraJad);
    // The attributes count from 1: push[0] becomes MIDlet-Push-1.
    for (int i = 0; i < push.size(); ++i)
        jad += "MIDlet-Push-" + QByteArray::number(i + 1) + ": " + push[i].toUtf8() + "\n";
    if (!permissions.isEmpty())
        jad += "MIDlet-Permissions: " + permissions + "\n";
    jad += signingLines(signedBy, jar);
    jadPath = dir + "/" + file + ".jad";
    return PhoneTree::writeFile(jadPath, jad);
}

// `extra` is joined directly to the Untrusted record, so it has to end with a line break.
bool writeUntrustedPolicy(const QString& root, const QByteArray& extra)
{
    J2ME_SEC_DomainManager::clearGroupTables();
    return PhoneTree::writeFile(root + "/usr/SYSjava/.policy/_devdomain.txt", extra + "domain: Untrusted\ntype: 4\n");
}

namespace {

// A silent run fixes device and folder on the manager before install; an interactive one leaves
// both setters alone and ignores `folder`. Device and folder are read back afterwards, so they
// show what the manager holds at the end.
InstallRun run(const SampleSuite& suite, AM_Global::Device device, const QString& folder, bool interactive)
{
    InstallRun out;
    auto m = std::make_unique<J2ME_VEXU_Manager>(suite.jarPath, suite.jadPath, QString(), QString(), device);
    if (!interactive) {
        m->setDevice(device);
        m->setFolder(folder);
    }
    int shared = 1;
    out.result = m->install(out.isUpdate, out.suiteId, out.oldSuiteId, out.size, out.name, out.directory, out.icon,
                            shared, out.notifyUrl, interactive);
    out.device = m->getDevice();
    out.folder = m->getFolder();
    return out;
}

// Judges by name at any depth, or by being the Java home of one of three devices; it does not look
// whether the directory is empty. Files inside are still recorded, as the iterator goes on below a
// directory left out.
bool leftEmptyByAnInstall(const QFileInfo& info)
{
    const QString name = info.fileName();
    if (name == "DownloadApps" || name == "JAMInfo" || name == "SystemApps" || name == ".system")
        return true;
    for (AM_Global::Device d : {AM_Global::PhoneMemory, AM_Global::MemoryCard1, J2ME_VEXU_GetMegaSimDevice()})
        if (info.absoluteFilePath() == QFileInfo(J2ME_VEXU_GetJavaHome(d)).absoluteFilePath())
            return true;
    return false;
}

}  // namespace

InstallRun installSilently(const SampleSuite& suite, AM_Global::Device device, const QString& folder)
{
    return run(suite, device, folder, false);
}

InstallRun installInteractively(const SampleSuite& suite, AM_Global::Device device)
{
    return run(suite, device, QString(), true);
}

// `root` must have no slash at its end: the keys then start with one, as the prefix tests below
// expect. Root "/t/phone" turns "/t/phone/usr/a" into "/usr/a". The directory "/tmp" itself is
// recorded, only what lies below it is skipped.
QMap<QString, QByteArray> snapshotTree(const QString& root)
{
    QMap<QString, QByteArray> out;
    // Hidden is needed to reach names with a leading dot, such as .system.
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QString rel = it.filePath().mid(root.size());
        // Sockets, stand-in state and the security library's own files.
        if (rel.startsWith("/tmp/") || rel.startsWith("/etc/") || rel.contains("/.policy"))
            continue;
        const QFileInfo info = it.fileInfo();
        if (info.isDir()) {
            if (!leftEmptyByAnInstall(info))
                out.insert(rel, "<dir>");
        } else {
            out.insert(rel, PhoneTree::readFile(it.filePath()));
        }
    }
    return out;
}

// The first pass finds what is gone or changed, the second what is new. A changed entry shows the
// first 60 bytes of its new value, so a file replaced by a directory reads "<dir>".
QStringList treeDifferences(const QMap<QString, QByteArray>& before, const QMap<QString, QByteArray>& after)
{
    QStringList out;
    for (auto it = before.begin(); it != before.end(); ++it) {
        if (!after.contains(it.key()))
            out << "gone: " + it.key();
        else if (after.value(it.key()) != it.value())
            out << "changed: " + it.key() + " (" + QString::fromLatin1(after.value(it.key()).left(60)) + ")";
    }
    for (auto it = after.begin(); it != after.end(); ++it)
        if (!before.contains(it.key()))
            out << "new: " + it.key();
    return out;
}
