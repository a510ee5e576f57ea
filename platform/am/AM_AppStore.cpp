#include "AM_AppStore.h"

#include "AM_AppRegistryEntry.h"
#include "VexuPlatform.h"

namespace AM_AppStore {

const char* const kComponent = "am";

namespace {

QString key(const QString& uid, const char* field)
{
    return QString("app/%1/%2").arg(uid, QLatin1String(field));
}

QVariant value(const QString& uid, const char* field)
{
    return VexuPlatform::state(kComponent, key(uid, field));
}

QString text(const QString& uid, const char* field)
{
    return value(uid, field).toString();
}

bool flag(const QString& uid, const char* field)
{
    return VexuPlatform::stateBool(kComponent, key(uid, field), false);
}

int number(const QString& uid, const char* field, int fallback)
{
    return VexuPlatform::stateInt(kComponent, key(uid, field), fallback);
}

// An empty list is stored as no value: the file would read it back as one empty text.
QVariant list(const QList<QString>& items)
{
    return items.isEmpty() ? QVariant() : QVariant(QStringList(items));
}

void set(const QString& uid, const char* field, const QVariant& v)
{
    VexuPlatform::setState(kComponent, key(uid, field), v);
}

// Every stored field but the uid itself, so that a removal leaves nothing.
const char* const kFields[] = {"type", "appType", "javaID", "size", "bigIcon", "smallIcon", "aniIcon",
                               "svgIcon", "appId", "directory", "name", "extraText", "isLockEnabled", "isShared",
                               "isErasable", "parentFolderUid", "folderValue", "firstList", "secondList",
                               "isPreloaded", "device"};

}  // namespace

QStringList uids()
{
    return VexuPlatform::state(kComponent, "uids").toStringList();
}

bool exists(const QString& uid)
{
    return !uid.isEmpty() && uids().contains(uid);
}

void read(const QString& uid, AM_AppRegistryEntry& entry)
{
    entry.uid = uid;
    entry.bigIcon = text(uid, "bigIcon");
    entry.smallIcon = text(uid, "smallIcon");
    entry.aniIcon = text(uid, "aniIcon");
    entry.svgIcon = text(uid, "svgIcon");
    entry.appId = QUuid::fromString(text(uid, "appId"));
    entry.directory = text(uid, "directory");
    entry.name = text(uid, "name");
    entry.extraText = text(uid, "extraText");
    entry.isLockEnabled = flag(uid, "isLockEnabled");
    entry.isShared = flag(uid, "isShared");
    entry.isErasable = flag(uid, "isErasable");
    entry.parentFolderUid = text(uid, "parentFolderUid");
    entry.folderValue = number(uid, "folderValue", 0);
    entry.firstList = value(uid, "firstList").toStringList();
    entry.secondList = value(uid, "secondList").toStringList();
    entry.isPreloaded = flag(uid, "isPreloaded");
    entry.device = static_cast<AM_Global::Device>(number(uid, "device", AM_Global::NoDevice));
    if (auto* java = dynamic_cast<AM_JavaAppRegistryEntry*>(&entry)) {
        java->javaID = number(uid, "javaID", -1);
        java->size = number(uid, "size", 0);
    }
}

void write(const QString& uid, const AM_AppRegistryEntry& entry)
{
    QStringList order = uids();
    const bool isNew = !order.contains(uid);
    const auto* java = dynamic_cast<const AM_JavaAppRegistryEntry*>(&entry);
    if (isNew) {
        set(uid, "type", java != nullptr ? 2 : 1);
        set(uid, "appType", java != nullptr ? 5 : 4);
    }
    set(uid, "bigIcon", entry.bigIcon);
    set(uid, "smallIcon", entry.smallIcon);
    set(uid, "aniIcon", entry.aniIcon);
    set(uid, "svgIcon", entry.svgIcon);
    set(uid, "appId", entry.appId.toString(QUuid::WithoutBraces));
    set(uid, "directory", entry.directory);
    set(uid, "name", entry.name);
    set(uid, "extraText", entry.extraText);
    set(uid, "isLockEnabled", entry.isLockEnabled);
    set(uid, "isShared", entry.isShared);
    set(uid, "isErasable", entry.isErasable);
    set(uid, "parentFolderUid", entry.parentFolderUid);
    set(uid, "folderValue", entry.folderValue);
    set(uid, "firstList", list(entry.firstList));
    set(uid, "secondList", list(entry.secondList));
    set(uid, "isPreloaded", entry.isPreloaded);
    set(uid, "device", static_cast<int>(entry.device));
    if (java != nullptr) {
        set(uid, "javaID", java->javaID);
        set(uid, "size", java->size);
    }
    if (isNew) {
        order.append(uid);
        VexuPlatform::setState(kComponent, "uids", order);
    }
}

void remove(const QString& uid)
{
    QStringList order = uids();
    order.removeAll(uid);
    VexuPlatform::setState(kComponent, "uids", order.isEmpty() ? QVariant() : QVariant(order));
    for (const char* field : kFields)
        set(uid, field, QVariant());
}

int objectType(const QString& uid)
{
    return number(uid, "type", 1);
}

int appType(const QString& uid)
{
    return number(uid, "appType", objectType(uid) == 2 ? 5 : 4);
}

int javaID(const QString& uid)
{
    return number(uid, "javaID", -1);
}

int failure(const char* key)
{
    return VexuPlatform::stateInt(kComponent, QLatin1String(key), 0);
}

bool refusesName(const QString& name)
{
    return VexuPlatform::state(kComponent, "addRefused").toStringList().contains(name);
}

void recordCall(const QString& call)
{
    QStringList list = calls();
    list.append(call);
    VexuPlatform::setState(kComponent, "calls", list);
}

QStringList calls()
{
    return VexuPlatform::state(kComponent, "calls").toStringList();
}

void clearCalls()
{
    VexuPlatform::setState(kComponent, "calls", QVariant());
}

}  // namespace AM_AppStore
