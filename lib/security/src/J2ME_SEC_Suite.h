#ifndef J2ME_SEC_SUITE_H
#define J2ME_SEC_SUITE_H

#include <memory>

class QString;
class J2ME_SEC_CertPath;
class J2ME_SEC_Certificate;
class J2ME_SEC_Domain;
class J2ME_SEC_DomainManager;
class J2ME_SEC_Permission;
class J2ME_SEC_Signature;
class J2ME_SEC_String;
class J2ME_VEXU_SuiteProperties;

// Results of the suite check.
enum {
    J2ME_SEC_SUCCESS = 0,
    J2ME_SEC_ERR_ATTR_MISMATCH = 2,   // an attribute differs between JAD and manifest of a signed suite
    J2ME_SEC_ERR_DOMAIN = 4,          // the domain manager or the Untrusted tables cannot be set up
    J2ME_SEC_ERR_CERTPATH = 5,        // no certificate path, or the path check failed otherwise
    J2ME_SEC_ERR_SIGNATURE = 6,       // the JAR signature does not verify
    J2ME_SEC_ERR_PERMISSION = 7,      // a required permission the domain lacks, or no set or selector
    J2ME_SEC_ERR_NOCERT = 8,          // signed, but no MIDlet-Certificate value
    J2ME_SEC_ERR_CERT_EXPIRED = 12,
    J2ME_SEC_ERR_CERT_CHAIN = 13,
    J2ME_SEC_ERR_CERT_ROOT = 14,
    J2ME_SEC_ERR_PERMISSION_NOT_IDENTICAL = 15,  // the permission lists of JAD and manifest differ
    J2ME_SEC_ERR_UNKNOWN_PERMISSION = 17,        // MIDlet-Permissions names no permission
};

// Size of the text buffers that the name and signer accessors fill.
constexpr int J2ME_SEC_SUITE_TEXT_SIZE = 256;

// Whether a suite about to be installed is signed, whether its certificate
// path and JAR signature hold, its protection domain and permission levels.
// Made on the stack for one install or one preview: construct, call verify
// (or verifyJAD) once, read the accessors, delete. Each part is allocated
// without throwing: running out of memory has a result of its own.
class J2ME_SEC_Suite {
public:
    std::unique_ptr<J2ME_SEC_DomainManager> dm;  // made by the first certificate check
    std::unique_ptr<J2ME_SEC_Domain> domain;     // the domain of a signed suite, else null
    std::unique_ptr<J2ME_SEC_CertPath> certPath; // the JAD's chains
    std::unique_ptr<J2ME_SEC_Certificate> signer;  // found by the path check
    std::unique_ptr<J2ME_SEC_Signature> signature;
    std::unique_ptr<J2ME_SEC_Permission> perm;   // the suite's permission set
    J2ME_VEXU_SuiteProperties* jadProps;  // not owned; may be null
    J2ME_VEXU_SuiteProperties* jarProps;  // not owned
    const char* jarPath;          // not owned
    // J2ME_SEC_Permission::numPermission bytes: per permission 0 not
    // requested, 1 required, 2 optional.
    std::unique_ptr<char[]> selector;
    int _isSigned;                // 1 when the JAD carries MIDlet-Jar-RSA-SHA1

    J2ME_SEC_Suite(J2ME_VEXU_SuiteProperties* jadProps, J2ME_VEXU_SuiteProperties* jarProps, const char* jarPath);
    ~J2ME_SEC_Suite();
    J2ME_SEC_Suite(const J2ME_SEC_Suite&) = delete;
    J2ME_SEC_Suite& operator=(const J2ME_SEC_Suite&) = delete;

    // The whole check; a result above, or -1 without manifest or JAR path.
    // skipTime non-zero skips the validity-period tests of the path.
    int verify(int skipTime);
    // A downloaded JAD before its JAR: -1, 0, 1 (no memory), 7, 8 or 17.
    int verifyJAD();

    int isSigned() const { return _isSigned; }
    // "C=..;L=..;O=..;OU=..;CN=..;SN=.." of the signer, cut to 255 bytes and
    // ended by 0; empty without a signer. `out` holds 256 bytes.
    int getSignerInfo(char* out);
    // The domain type's name, "Untrusted" without a domain; 0, or 4 when empty.
    int getDomainName(char* out);
    // The domain's own name from its root, empty without a domain; 0.
    int getDomainCAName(char* out);
    // The 53 permission levels, or the 53 current levels; 0, or 7 without a set.
    int getPerm(char* out);
    int getDefault(char* out);
    // A copy of the domain's root-key hash; 0, or 4 without one.
    int getRootKeyHash(J2ME_SEC_String*& out);

    // The steps of verify.
    int authenticate();
    int checkSuiteAttr();
    int initiate();
    int buildCertPath();
    int genPermSelector(const QString& required, const QString& optional);
    // Marks the selector byte of each listed permission; the number of items
    // that name no permission, -1 out of memory.
    int parsePermissionList(const QString& list, char mark);
    int verifyCertificate(int skipTime);
    int verifySignature();
    int setDomainPermissions();
    int setUntrustedPermissions();
};

#endif
