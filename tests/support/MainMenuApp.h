#ifndef VEXU_TEST_MAIN_MENU_APP_H
#define VEXU_TEST_MAIN_MENU_APP_H

#include <QString>

class PhoneTree;

// An application of the application manager's installed-applications list,
// preset in the registry stand-in: `appType` 5 is a Java suite; the object of
// kind 4 is of type 1, every other of type 2.
void presetMainMenuApp(PhoneTree& tree, const QString& uid, int appType, int javaID, int device,
                       const QString& name);

#endif
