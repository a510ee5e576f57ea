// The device's policy file (_devdomain.txt) and a saved policy
// (._policy.txt) over the same bytes: a list of whole domains or one of the
// list's failures; a manager that reads the device file gives every type's
// permission table; and what a first start saves from the device file, the
// next start reads back and saves again byte for byte.
#include "FuzzTarget.h"

#include "PhoneTree.h"

#include "J2ME_SEC_Domain.h"
#include "J2ME_SEC_DomainManager.h"
#include "J2ME_SEC_Permission.h"
#include "J2ME_SEC_String.h"

#include <QFile>

namespace {

// The domains of a list, each as its name and type; a device record always
// has its permission set.
QList<QByteArray> domains(const J2ME_SEC_Domain& list, bool device)
{
    QList<QByteArray> out;
    if (list.status != 0)
        return out;
    for (const J2ME_SEC_Domain* d = &list; d != nullptr && out.size() < 1000; d = d->next) {
        if (device) {
            VEXU_FUZZ_CHECK(d->permission != nullptr);
        }
        VEXU_FUZZ_CHECK(d->name == nullptr || d->name->length >= 0);
        // The type is kept as the file gives it, known or not: every user of a
        // domain's type checks its range.
        out.append((d->name == nullptr ? QByteArray()
                                       : QByteArray(reinterpret_cast<const char*>(d->name->data), d->name->length)) +
                   "/" + QByteArray::number(d->type));
    }
    return out;
}

}  // namespace

VEXU_FUZZ_TARGET(policy)
{
    PhoneTree& tree = vexuFuzzTree();
    const QByteArray input = vexuFuzzBytes(data, size);
    const QString device = vexuFuzzWrite("/usr/SYSjava/.policy/_devdomain.txt", input);
    const QString own = tree.path("/kavlocal/download/java/.policy");
    for (const char* name : {"._devdomainHC.txt", "._policy.txt", "._hmac.txt", "._permission.dat", "._perhmac.dat"})
        QFile::remove(own + "/" + name);

    J2ME_SEC_Domain list(QFile::encodeName(device).constData(), 0);
    VEXU_FUZZ_CHECK(list.status == 0 || list.status == -1 || list.status == 2 || list.status == 4);
    domains(list, true);
    J2ME_SEC_Domain saved(QFile::encodeName(device).constData(), 2);
    VEXU_FUZZ_CHECK(saved.status == 0 || saved.status == -1 || saved.status == 2);
    domains(saved, false);

    J2ME_SEC_DomainManager::clearGroupTables();
    {
        J2ME_SEC_DomainManager manager;
        VEXU_FUZZ_CHECK(manager.setPaths() == 0);
        VEXU_FUZZ_CHECK(manager.parseDevDomainGroups() == 0);
        char table[13][2];
        for (int type = 0; type < J2ME_SEC_DOMAIN_TYPE_COUNT; ++type)
            VEXU_FUZZ_CHECK(manager.getDomainPermissions(table, type) == 0);
    }

    J2ME_SEC_DomainManager::clearGroupTables();
    QList<QByteArray> first;
    int started = 0;
    {
        J2ME_SEC_DomainManager manager;
        started = manager.init();
        VEXU_FUZZ_CHECK(started == 0 || started == -1);
        if (started == 0 && manager.domainList != nullptr)
            first = domains(*manager.domainList, false);
    }
    if (started != 0)
        return;
    const QByteArray policy = tree.readFile(own + "/._policy.txt");
    J2ME_SEC_DomainManager::clearGroupTables();
    J2ME_SEC_DomainManager again;
    VEXU_FUZZ_CHECK(again.init() == 0);
    if (again.domainList != nullptr) {
        VEXU_FUZZ_CHECK(domains(*again.domainList, false) == first);
    }
    VEXU_FUZZ_CHECK(again.savePolicy(0) == 0);
    VEXU_FUZZ_CHECK(tree.readFile(own + "/._policy.txt") == policy);
    J2ME_SEC_DomainManager::clearGroupTables();
}
