#include "AM_AppRegistry.h"

#include "AM_AppLnk.h"
#include "AM_AppObject.h"
#include "AM_AppStore.h"
#include "VexuPlatform.h"

AM_AppRegistry::AM_AppRegistry(QObject* parent, const char* name)
    : QObject(parent)
{
    if (name != nullptr)
        setObjectName(QString::fromLatin1(name));
}

AM_AppRegistry::~AM_AppRegistry()
{
    qDeleteAll(objects_);
    qDeleteAll(links_);
}

int AM_AppRegistry::init()
{
    return AM_AppStore::failure("viewInitResult");
}

int AM_AppRegistry::getAllAppObjects(QList<AM_AppObject*>& list)
{
    if (const int r = AM_AppStore::failure("listResult"))
        return r;
    for (const QString& uid : AM_AppStore::uids()) {
        auto* object = new AM_AppObject(uid, AM_AppStore::objectType(uid), AM_AppStore::javaID(uid));
        objects_.append(object);
        list.append(object);
    }
    return 0;
}

int AM_AppRegistry::findJavaAppObject(int javaID, QString& uid, int& count)
{
    count = 0;
    if (const int r = AM_AppStore::failure("listResult"))
        return r;
    count = AM_AppStore::count();
    const QString found = AM_AppStore::javaUid(javaID);
    if (found.isEmpty())
        return 1;
    uid = found;
    return 0;
}

int AM_AppRegistry::getInstalledApplications(bool withHidden, QList<const AM_AppLnk*>& list)
{
    Q_UNUSED(withHidden);
    if (const int r = AM_AppStore::failure("listResult"))
        return r;
    const QString component = QLatin1String(AM_AppStore::kComponent);
    for (const QString& uid : AM_AppStore::uids()) {
        const QString prefix = QString("app/%1/").arg(uid);
        auto* link = new AM_AppLnk(uid, AM_AppStore::appType(uid), AM_AppStore::javaID(uid),
                                   VexuPlatform::stateInt(component, prefix + "device", -1),
                                   VexuPlatform::state(component, prefix + "name").toString(),
                                   VexuPlatform::state(component, prefix + "smallIcon").toString());
        links_.append(link);
        list.append(link);
    }
    return 0;
}
