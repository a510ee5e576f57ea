#ifndef AM_APP_REGISTRY_H
#define AM_APP_REGISTRY_H

#include <QList>
#include <QObject>
#include <QString>

class AM_AppLnk;
class AM_AppObject;

// A view of the application manager's registry for one caller, made on the
// heap and deleted after use. The objects it hands out are its own: they live
// until the view is deleted. Reads state component "am" (see AM_AppStore.h).
class AM_AppRegistry : public QObject {
public:
    explicit AM_AppRegistry(QObject* parent = nullptr, const char* name = nullptr);
    ~AM_AppRegistry() override;

    // 0, or the switch "viewInitResult".
    int init();
    // Append one object per entry in registry order; 0, or the switch
    // "listResult" with nothing appended.
    int getAllAppObjects(QList<AM_AppObject*>& list);
    // The uid of the first Java suite object (type 2) in registry order with
    // Java ID `javaID`, looked up directly; `count` the number of objects.
    // 0 found; 1 none (uid untouched); or the switch "listResult" (count 0).
    int findJavaAppObject(int javaID, QString& uid, int& count);
    // The same as installed-application records. The stand-in lists every
    // entry whatever `withHidden` says.
    int getInstalledApplications(bool withHidden, QList<const AM_AppLnk*>& list);

private:
    QList<AM_AppObject*> objects_;
    QList<AM_AppLnk*> links_;
};

#endif
