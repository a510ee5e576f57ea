/*
 * Flattens a registry record into one list of strings: text fields first, then numbers, then one
 * line per midlet.
 */
#include "RegistryFields.h"

#include "store/J2ME_VEXU_Registry.h"
#include "suite/J2ME_VEXU_MidletInfo.h"

QStringList registryKeptFields(const J2ME_VEXU_Registry& r)
{
    QStringList out = {r.jarPath, r.jadPath, r.permPath, r.suiteIcon, r.isTrusted, r.description, r.domain,
                       r.signerName, r.jarUrl, r.midletUrl, r.deleteNotify, r.deleteConfirm, r.languageType,
                       r.infoUrl, r.webSession, r.preferConnectionProfile};
    // The casts make each element an int; a loop cannot deduce a braced list of mixed types.
    for (int n : {r.heapSize, r.dataSize, r.programSpace, r.dataSpace, r.numMidlets, int(r.autoLaunch),
                  int(r.protectMode)})
        out << QString::number(n);
    for (const J2ME_VEXU_MidletInfo* info : r.midlets)
        out << info->name + "|" + info->icon + "|" + info->className;
    return out;
}
