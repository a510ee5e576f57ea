#ifndef AM_APP_REGISTRY_H
#define AM_APP_REGISTRY_H

#include <QList>
#include <QObject>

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
    // The same as installed-application records. The stand-in lists every
    // entry whatever `withHidden` says.
    int getInstalledApplications(bool withHidden, QList<const AM_AppLnk*>& list);

private:
    QList<AM_AppObject*> objects_;
    QList<AM_AppLnk*> links_;
};

#endif
