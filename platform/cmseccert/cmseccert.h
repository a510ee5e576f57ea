#ifndef CMSECCERT_H
#define CMSECCERT_H

// Stand-in for the phone's root-certificate store: the root certificates of
// the phone and of the SIM card, each with the user's disabled flag.
//
// State (component "cmseccert", see VexuPlatform.h), per list ("phone", "sim")
// and entry n = 1, 2, ... up to the first n without a certificate:
//   <list>/<n>/cert      Base64 text of the DER certificate
//   <list>/<n>/kind      the entry's kind (2 for the phone, 3 for the SIM by default)
//   <list>/<n>/disabled  1 when the user switched the root off (0)
//   phoneResult, simResult  forced results of the two fetches (0)

extern "C" {

typedef struct CM_SEC_ROOT_CERT_T {
    char* cert;    // Base64 text, not terminated
    int length;    // bytes of cert
    int kind;
    int disabled;  // 1: switched off
} CM_SEC_ROOT_CERT_T;

typedef struct CM_SEC_ROOT_CERT_LIST_T {
    CM_SEC_ROOT_CERT_T* entry;
    struct CM_SEC_ROOT_CERT_LIST_T* next;
} CM_SEC_ROOT_CERT_LIST_T;

// The phone's roots; 0 and the list (null when empty), or a failure and null.
// `flags` is not used by this system (it passes 0).
int CM_SEC_GetRootCertsFromPhone(CM_SEC_ROOT_CERT_LIST_T** list, int flags);
// The SIM card's roots, as above.
int CM_SEC_GetRootCertsFromSIM(CM_SEC_ROOT_CERT_LIST_T** list);
// Frees a list of either fetch; null is fine.
void CM_SEC_FreeRootCertList(CM_SEC_ROOT_CERT_LIST_T* list);

}

#endif
