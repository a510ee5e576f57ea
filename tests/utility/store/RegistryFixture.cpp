/*
 * Puts the traces of installed suites into a test's phone memory: a registry file for each suite
 * and lines in the shared index. Both writers take the suite's directory from phoneSuiteHome, so
 * for one id the registry file and the index line agree on the place. installedRegistry only
 * builds text; a caller hands it to writeRegistryFile, with the same home for its paths to fit.
 */
#include "RegistryFixture.h"

#include "PhoneTree.h"

#include <QFile>

QString phoneSuiteHome(const PhoneTree& tree, int suiteId)
{
    // The id is padded with zeros to five digits: suite 7 lives in MIDlet00007.
    return tree.javaHomeFlash() + QStringLiteral("/DownloadApps/MIDlet%1").arg(suiteId, 5, 10, QLatin1Char('0'));
}

QString writeRegistryFile(const PhoneTree& tree, int suiteId, const QByteArray& text)
{
    const QString path = phoneSuiteHome(tree, suiteId) + "/registry.txt";
    PhoneTree::writeFile(path, text);
    return path;
}

void addIndexLine(const PhoneTree& tree, int suiteId, const QByteArray& name, const QByteArray& vendor,
                  const QByteArray& version)
{
    const QString index = tree.javaHomeFlash() + "/JAMInfo/index";
    const QByteArray id = QByteArray::number(suiteId).rightJustified(5, '0');
    const QByteArray line = id + "||" + name + "||" + vendor + "||" + version + "||" +
                            QFile::encodeName(phoneSuiteHome(tree, suiteId)) + "||DownloadApps/MIDlet" + id +
                            "/Files/" + name + "\n";
    // The index is read and written back whole with the new line at its end, so lines of earlier
    // suites stay in their order.
    PhoneTree::writeFile(index, PhoneTree::readFile(index) + line);
}

QByteArray installedRegistry(const QString& home)
{
    const QByteArray h = QFile::encodeName(home);
    return "Jar-Path: " + h + "/Files/Game.jar\n"
           "Jad-Path: " + h + "/Files/Game.jad\n"
           "Perm-Path: " + h + "/permfile.txt\n"
           "Suite-Icon: " + h + "/Files/MIDlet-1.png\n"
           "Is-Trusted: 1\n"
           "Jar-URL: http://example.com/game.jar\n"
           "Description: A game\n"
           "Domain: Trusted Third Party\n"
           "Signer-Name: CN=Acme Signer\n"
           "Qel-JavaVM-Heapsize: 2\n"
           "Delete-Notify: http://example.com/deleted\n"
           "Language-Type: en\n"
           "MIDlet-Data-Size: 4096\n"
           "Num-MIDlets: 2\n"
           "MIDlet-1: Game, " + h + "/Files/MIDlet-1.png, com.acme.Game\n"
           "MIDlet-2: Editor, , com.acme.Editor\n"
           "MIDlet-Info-URL: http://example.com/info\n"
           "Qel-MIDlet-Web-Session: Home\n"
           "Connection-Profile: Home\n"
           "AutoLaunchMode: 1\n"
           "MIDlet-Delete-Confirm: Delete the game?\n"
           "Qel-Midlet-URL: http://example.com/game.jad\n";
}
