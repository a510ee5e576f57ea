/*
 * Builds C linked lists of root certificates from platform state, one list per store. Both getters
 * run fetch with their own store name, default kind and result key. The caller owns the list and
 * returns it to CM_SEC_FreeRootCertList, which matches the malloc and calloc used here.
 */
#include "cmseccert.h"

#include "VexuPlatform.h"

#include <cstdlib>
#include <cstring>

namespace {

const char* const kComponent = "cmseccert";

// Builds the list of one store from its state entries, in entry order.
int fetch(const char* store, int defaultKind, const char* resultKey, CM_SEC_ROOT_CERT_LIST_T** list)
{
    if (list == nullptr)
        return -1;
    *list = nullptr;
    // A non-zero stored result is returned as it is, with the list left null.
    const int result = VexuPlatform::stateInt(kComponent, resultKey, 0);
    if (result != 0)
        return result;
    CM_SEC_ROOT_CERT_LIST_T** tail = list;
    for (int n = 1;; ++n) {
        const QString prefix = QString("%1/%2/").arg(store).arg(n);
        const QByteArray cert = VexuPlatform::state(kComponent, prefix + "cert").toString().toLatin1();
        // The first missing number ends the list: with entries 1, 2 and 4 stored, only 1 and 2 are
        // returned.
        if (cert.isEmpty())
            break;
        auto* entry = static_cast<CM_SEC_ROOT_CERT_T*>(std::calloc(1, sizeof(CM_SEC_ROOT_CERT_T)));
        auto* node = static_cast<CM_SEC_ROOT_CERT_LIST_T*>(std::calloc(1, sizeof(CM_SEC_ROOT_CERT_LIST_T)));
        char* text = static_cast<char*>(std::malloc(static_cast<size_t>(cert.size())));
        // Any failed allocation discards the whole list. The nodes linked so far can be walked
        // because calloc left the last next pointer null.
        if (entry == nullptr || node == nullptr || text == nullptr) {
            std::free(entry);
            std::free(node);
            std::free(text);
            CM_SEC_FreeRootCertList(*list);
            *list = nullptr;
            return -1;
        }
        // No terminating zero is copied, so readers must use length.
        std::memcpy(text, cert.constData(), static_cast<size_t>(cert.size()));
        entry->cert = text;
        entry->length = static_cast<int>(cert.size());
        entry->kind = VexuPlatform::stateInt(kComponent, prefix + "kind", defaultKind);
        entry->disabled = VexuPlatform::stateInt(kComponent, prefix + "disabled", 0);
        node->entry = entry;
        *tail = node;
        // Appending through the tail pointer keeps the entry order without walking the list again.
        tail = &node->next;
    }
    return 0;
}

}  // namespace

extern "C" int CM_SEC_GetRootCertsFromPhone(CM_SEC_ROOT_CERT_LIST_T** list, int)
{
    return fetch("phone", 2, "phoneResult", list);
}

extern "C" int CM_SEC_GetRootCertsFromSIM(CM_SEC_ROOT_CERT_LIST_T** list)
{
    return fetch("sim", 3, "simResult", list);
}

extern "C" void CM_SEC_FreeRootCertList(CM_SEC_ROOT_CERT_LIST_T* list)
{
    while (list != nullptr) {
        // Read before the node is freed, as the node cannot be touched afterwards.
        CM_SEC_ROOT_CERT_LIST_T* next = list->next;
        if (list->entry != nullptr)
            std::free(list->entry->cert);
        std::free(list->entry);
        std::free(list);
        list = next;
    }
}
