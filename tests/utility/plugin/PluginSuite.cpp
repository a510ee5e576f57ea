/*
 * Lays out an installed Java suite on disk directly from the struct's fields, without running an
 * installer. Every path derives from home(), which depends on the device and the id, so those
 * fields must be set before any method is called. install() adds the index line first, then writes
 * the suite's own files, and last stores the main-menu entry if one is wanted.
 */
#include "PluginSuite.h"

#include "PhoneTree.h"

#include "platform/J2ME_VEXU_Device.h"
#include "store/J2ME_VEXU_SuiteIndex.h"

#include "AM_AppRegistryEntry.h"
#include "AM_AppStore.h"

#include <QDir>
#include <QUuid>

QString PluginSuite::home() const
{
    // The id is padded to five digits: 512 gives /DownloadApps/MIDlet00512 below the device's Java
    // home.
    return J2ME_VEXU_GetJavaHome(device) + QString::asprintf("/DownloadApps/MIDlet%05d", id);
}

QString PluginSuite::jarPath() const
{
    return home() + "/Files/" + QString::fromLatin1(name) + ".jar";
}

QString PluginSuite::install() const
{
    const QString indexPath = J2ME_VEXU_GetIndexPath(J2ME_VEXU_GetJavaHome(device));
    const QByteArray files = home().toUtf8() + "/Files/";
    // The last field is relative to the Java home and has no extension. With the defaults the line
    // starts "00512||Game||Acme||1.0||" and ends "||DownloadApps/MIDlet00512/Files/Game".
    const QByteArray line = QString::asprintf("%05d", id).toLatin1() + "||" + name + "||Acme||1.0||" +
                            home().toUtf8() + "||DownloadApps/" + QString::asprintf("MIDlet%05d", id).toLatin1() +
                            "/Files/" + name + "\n";
    // The old index text is written back in front of the new line, so suites installed earlier on
    // the same device stay listed.
    PhoneTree::writeFile(indexPath, PhoneTree::readFile(indexPath) + line);
    QByteArray registry = "Jar-Path: " + files + name + ".jar\n" + "Jad-Path: " + files + name + ".jad\n" +
                          "Perm-Path: " + home().toUtf8() + "/permfile.txt\n" + "Domain: Untrusted\n" + "Num-MIDlets: " + QByteArray::number(midlets.size()) + "\n";
    // MIDlet numbers start at 1 and the icon field stays empty: the default list gives "MIDlet-1:
    // Game, , g.Game".
    for (int i = 0; i < midlets.size(); ++i)
        registry += "MIDlet-" + QByteArray::number(i + 1) + ": " + midlets[i].first + ", , " + midlets[i].second +
                    "\n";
    PhoneTree::writeFile(home() + "/registry.txt", registry);
    PhoneTree::writeFile(files + name + ".jad", "MIDlet-Name: " + name + "\nMIDlet-Vendor: Acme\nMIDlet-Version: 1.0\n");
    // The content is plain text and no archive, so this suite suits only tests in which the JAR is
    // never opened.
    PhoneTree::writeFile(files + name + ".jar", "not read");
    QDir().mkpath(home() + "/rms");
    // An empty uid tells the caller that no entry was stored.
    if (!withEntry)
        return QString();
    AM_JavaAppRegistryEntry entry;
    entry.javaID = id;
    entry.name = QString::fromUtf8(name);
    entry.device = device;
    entry.parentFolderUid = folderUid;
    entry.directory = home();
    const QString uid = QUuid::createUuid().toString(QUuid::WithoutBraces);
    AM_AppStore::write(uid, entry);
    return uid;
}
