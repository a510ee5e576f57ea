/*
 * Gives one caller heap records built from AM_AppStore's entries. Each listing call makes new
 * records and puts every pointer in both the caller's list and a member list; the destructor
 * deletes through the member lists, so callers must not delete the records. A second listing call
 * builds a second set.
 */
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
    for (const AM_AppStore::Object& entry : AM_AppStore::objects()) {
        auto* object = new AM_AppObject(entry.uid, entry.type, entry.javaID);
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
    // The entries' fields at once, not a read of the store per field.
    VexuPlatform::StateMap values;
    // The end is only a hint for where the key belongs: cheap when the fields come in key order,
    // still correct when not.
    for (const VexuPlatform::StateChange& field :
         VexuPlatform::stateRange(QLatin1String(AM_AppStore::kComponent), QStringLiteral("app/")))
        values.insert(values.cend(), field.first, field.second);
    for (const AM_AppStore::Object& entry : AM_AppStore::objects()) {
        const QString prefix = QString("app/%1/").arg(entry.uid);
        bool ok = false;
        // Base 0 follows the prefix: "0x10" reads as 16 and "010" as 8. A missing field is empty
        // text, which sets ok to false.
        int appType = values.value(prefix + "appType").toString().trimmed().toInt(&ok, 0);
        // Without a readable stored value, type 2 gives 5 and the other types give 4.
        if (!ok)
            appType = entry.type == 2 ? 5 : 4;
        int device = values.value(prefix + "device").toString().trimmed().toInt(&ok, 0);
        if (!ok)
            device = -1;
        auto* link = new AM_AppLnk(entry.uid, appType, entry.javaID, device, values.value(prefix + "name").toString(),
                                   values.value(prefix + "smallIcon").toString());
        links_.append(link);
        list.append(link);
    }
    return 0;
}
