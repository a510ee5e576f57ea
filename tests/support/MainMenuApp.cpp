/*
 * Adds one application to the "am" state by extending the list of uids and writing its fields
 * under "app/<uid>/".
 */
#include "MainMenuApp.h"

#include "PhoneTree.h"

#include "VexuPlatform.h"

#include <QStringList>

void presetMainMenuApp(PhoneTree& tree, const QString& uid, int appType, int javaID, int device,
                       const QString& name)
{
    // The list is read back and extended, so earlier presets stay; a uid preset twice is listed
    // twice.
    QStringList uids = VexuPlatform::state("am", "uids").toStringList();
    uids << uid;
    tree.setState("am", "uids", uids);
    tree.setState("am", "app/" + uid + "/type", appType == 4 ? 1 : 2);
    tree.setState("am", "app/" + uid + "/appType", appType);
    tree.setState("am", "app/" + uid + "/javaID", javaID);
    tree.setState("am", "app/" + uid + "/device", device);
    tree.setState("am", "app/" + uid + "/name", name);
    tree.setState("am", "app/" + uid + "/smallIcon", "own.png");
}
