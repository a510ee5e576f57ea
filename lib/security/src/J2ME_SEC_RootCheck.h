#ifndef J2ME_SEC_ROOT_CHECK_H
#define J2ME_SEC_ROOT_CHECK_H

#include "J2ME_VEXU_Export.h"
#include "platform/J2ME_VEXU_Results.h"

// Whether the root certificate of a trusted suite's domain still stands: the
// root-key hash kept in the suite's .rh must belong to one of the phone's
// domains, whose root is enabled in the platform store and valid now.
// Each call builds its own domain manager, so nothing is cached.
//
//   0                        the suite may run (an unsigned suite: "Untrusted")
//   J2ME_VEXU_ROOT_NOT_FOUND no domain has the hash, or the domains cannot be had
//   J2ME_VEXU_ROOT_EXPIRED   the root is outside its validity period
//   J2ME_VEXU_ROOT_DISABLED  the root is disabled in the platform store
//   J2ME_VEXU_ERR_NOT_FOUND  no such suite, trust flag or identifier; a null argument
//   J2ME_VEXU_ERR_IO         the .rh cannot be read or deciphered

extern "C" {
// `secureFileId` is `length` UTF-16 units, not terminated; with 0 the domain
// type's name and its 0 go to `domainName` (20 bytes are enough).
VEXU_EXPORT int J2ME_VEXU_CheckRootCert2(const unsigned short* secureFileId, unsigned int length, char* domainName);
VEXU_EXPORT int J2ME_VEXU_CheckRootCert(int suiteId);
}

#endif
