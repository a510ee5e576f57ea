/*
 * Hands out one shared object by counted references and guards the way to AM_AppStore, which keeps
 * the entries. Each operation on an entry records its call, returns a preset failure code if there
 * is one, then checks the uid or name before it touches the entry.
 */
#include "AM_AppRegistryImpl.h"

#include "AM_AppRegistryEntry.h"
#include "AM_AppStore.h"
#include "VexuPlatform.h"

#include <QUuid>

AM_AppRegistryImpl* AM_AppRegistryImpl::instance_ = nullptr;
int AM_AppRegistryImpl::references_ = 0;

AM_AppRegistryImpl* AM_AppRegistryImpl::getInstance()
{
    if (VexuPlatform::stateBool(AM_AppStore::kComponent, "instanceFails", false))
        return nullptr;
    if (instance_ == nullptr)
        instance_ = new AM_AppRegistryImpl;
    ++references_;
    return instance_;
}

void AM_AppRegistryImpl::deleteInstance()
{
    // An extra call is ignored; a count of -1 would make the next getInstance return with 0
    // references, and its deleteInstance would free nothing.
    if (references_ == 0)
        return;
    if (--references_ == 0) {
        delete instance_;
        instance_ = nullptr;
    }
}

int AM_AppRegistryImpl::referenceCount()
{
    return references_;
}

int AM_AppRegistryImpl::init()
{
    AM_AppStore::recordCall("init");
    return AM_AppStore::failure("initResult");
}

int AM_AppRegistryImpl::getAppRegistryEntry(const QString& uid, AM_AppRegistryEntry& entry)
{
    AM_AppStore::recordCall("get " + uid);
    if (const int r = AM_AppStore::failure("getResult"))
        return r;
    if (!AM_AppStore::exists(uid))
        return 1;
    AM_AppStore::read(uid, entry);
    return 0;
}

int AM_AppRegistryImpl::addApplicationEntry(AM_AppRegistryEntry& entry)
{
    AM_AppStore::recordCall("add " + entry.name);
    if (const int r = AM_AppStore::failure("addResult"))
        return r;
    if (AM_AppStore::refusesName(entry.name))
        return 1;
    const QString uid = QUuid::createUuid().toString(QUuid::WithoutBraces);
    // The caller's entry keeps these new ids even when the write below fails.
    entry.uid = uid;
    entry.appId = QUuid::createUuid();
    return AM_AppStore::write(uid, entry) ? 0 : 1;
}

int AM_AppRegistryImpl::modifyApplicationEntry(AM_AppRegistryEntry& entry)
{
    AM_AppStore::recordCall("modify " + entry.uid);
    if (const int r = AM_AppStore::failure("modifyResult"))
        return r;
    // Needed because the store's write takes an unknown uid as a new entry and would append it to
    // the order.
    if (!AM_AppStore::exists(entry.uid))
        return 1;
    return AM_AppStore::write(entry.uid, entry) ? 0 : 1;
}

int AM_AppRegistryImpl::removeApplicationEntry(AM_AppRegistryEntry& entry)
{
    AM_AppStore::recordCall("remove " + entry.uid);
    if (const int r = AM_AppStore::failure("removeResult"))
        return r;
    // The store's remove can succeed for an unknown uid too, so this check is what gives the 1.
    if (!AM_AppStore::exists(entry.uid))
        return 1;
    return AM_AppStore::remove(entry.uid) ? 0 : 1;
}
