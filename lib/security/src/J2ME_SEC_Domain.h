#ifndef J2ME_SEC_DOMAIN_H
#define J2ME_SEC_DOMAIN_H

#include <cstdio>

class J2ME_SEC_String;
class J2ME_SEC_RootCert;
class J2ME_SEC_Permission;

// The protection domain types. 2 and 3 share the name "Trusted Third Party":
// 2 for a root from the phone's root list, 3 for one from the SIM card's.
enum J2ME_SEC_DOMAIN_TYPE_T {
    J2ME_SEC_DOMAIN_MANUFACTURER = 0,
    J2ME_SEC_DOMAIN_OPERATOR = 1,
    J2ME_SEC_DOMAIN_TRUSTED_PHONE = 2,
    J2ME_SEC_DOMAIN_TRUSTED_SIM = 3,
    J2ME_SEC_DOMAIN_UNTRUSTED = 4,
    J2ME_SEC_DOMAIN_DEV_ALLOWED = 5,
    J2ME_SEC_DOMAIN_DEV_USER = 6,
};
constexpr int J2ME_SEC_DOMAIN_TYPE_COUNT = 7;

// One protection domain, and a node of the manager's singly linked list.
//
// In the device file _devdomain.txt a domain is a record of lines:
//   domain: <name>        (replaced by the name built from the root)
//   type: <decimal type>
//   ...                   (skipped)
//   rootcert: <Base64 of the DER root certificate>
// In the saved policy ._policy.txt a record is, each line ended by "\n":
//   domain: <name>, type, state, Base64 of the 53 permission and 53 current
//   levels, then for types other than Untrusted the root's Base64 DER, the
//   Base64 key hash, validFrom and validTo, and an empty line.
class J2ME_SEC_Domain {
public:
    int status;                    // 0 when built, else the failure
    J2ME_SEC_Domain* next;         // owned: the rest of the list
    J2ME_SEC_String* name;         // owned
    J2ME_SEC_RootCert* rootCert;   // owned; null for Untrusted
    J2ME_SEC_Permission* permission;  // owned
    int type;                      // J2ME_SEC_DOMAIN_TYPE_T
    int state;                     // 1 root valid now (always for Untrusted), 2 not
    J2ME_SEC_String* keyHash;      // owned: SHA-1 of the root's public key
    long validFrom;
    long validTo;

    // The names by type, then a null pointer.
    static const char* const typeNames[J2ME_SEC_DOMAIN_TYPE_COUNT + 1];

    // A whole list from a policy file: mode 0 _devdomain.txt records, mode 2
    // ._policy.txt records. status 2 when the file cannot be opened or holds
    // no record; the failure of the first domain that cannot be built.
    J2ME_SEC_Domain(const char* path, int mode);
    // One domain from one record (mode 0 or 2, as above).
    J2ME_SEC_Domain(J2ME_SEC_String& record, int mode);
    // A domain of `type` around `root`, which it takes over.
    J2ME_SEC_Domain(int type, J2ME_SEC_RootCert* root);
    ~J2ME_SEC_Domain();
    J2ME_SEC_Domain(const J2ME_SEC_Domain&) = delete;
    J2ME_SEC_Domain& operator=(const J2ME_SEC_Domain&) = delete;

    // The next record's lines (from a "domain: " line up to the next one);
    // an empty record at the end of the file. 0, or 1 out of memory.
    static int readRecord(FILE* f, J2ME_SEC_String*& record);
    // 0; 2 bad first or second line; 4 no root certificate; -1 no permission set.
    int parseInitialRecord(J2ME_SEC_String& record);
    // 0.
    int parseSavedRecord(J2ME_SEC_String& record);
    // State, validity, key hash and name from the root; 0, 4 no root, -1 failure.
    int buildName();
    // Appends this domain's ._policy.txt record, whole or not at all:
    // 0; 2 out of memory; 4 no root certificate (or key hash) for a rooted type;
    // 1 the file refused the bytes.
    int writeRecord(FILE* f);

    int getType() const { return type; }
    // The root's enabled status (1 enabled); 2 when there is no root.
    int getStatus();
    // 0, or -1 when there is no root.
    int setStatus(int status);
    // A copy of keyHash; -1 when there is none.
    int getKeyHash(J2ME_SEC_String*& out);
    // A copy of the root certificate with its status; 4 when there is none.
    int getRootCert(J2ME_SEC_RootCert*& out);

private:
    void clear();
    void takeOver(J2ME_SEC_Domain& other);
};

#endif
