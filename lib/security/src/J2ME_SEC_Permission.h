#ifndef J2ME_SEC_PERMISSION_H
#define J2ME_SEC_PERMISSION_H

#include "J2ME_VEXU_Export.h"

class J2ME_SEC_String;

// The permission set of one protection domain or one suite: per MIDP
// permission its permission level (non-zero when granted), its default level
// and its current level, in one 160-byte record (J2ME_SEC_PERMISSION_RECORD_T
// below). A set is usable only while status is 0.
class VEXU_EXPORT J2ME_SEC_Permission {
public:
    // Interaction levels: every permission value of the system is one of
    // these; an allowed-level mask is an OR of ONE_SHOT, SESSION, BLANKET, ALLOW.
    static constexpr unsigned char USER_DENIED = 0x80;
    static constexpr unsigned char DENY = 0x40;
    static constexpr unsigned char DENY_SESSION = 0x20;
    static constexpr unsigned char ONE_SHOT = 0x10;
    static constexpr unsigned char SESSION = 0x08;
    static constexpr unsigned char BLANKET = 0x04;
    static constexpr unsigned char BLANKET_GRANTED = 0x02;
    static constexpr unsigned char ALLOW = 0x01;
    static constexpr unsigned char NEVER = 0x00;

    static constexpr int numPermission = 53;
    static constexpr int numPermGroup = 13;

    // The words of permission definitions; parsers use these, not literals.
    static const char* const rightbrace;  // ")"
    static const char* const leftbrace;   // "("
    static const char* const comma;       // ", "
    static const char* const colon;       // ": "
    static const char* const no;          // "no"
    static const char* const oneshot;     // "oneshot"
    static const char* const session;     // "session"
    static const char* const blanket;     // "blanket"
    static const char* const allow;       // "allow"

    // Permission names by index; the index is the permission's number in
    // records, .ss files, selectors and API arguments.
    static const char* const names[numPermission];

    // The 13 function groups the user sees: names in group order, then null.
    static const char* const functionGroupNames[numPermGroup + 1];
    // Per group its member list, then null. A member list holds permission
    // indexes ended by a 0 byte, so permission 0 is never a member.
    static const unsigned char* const functionGroups[numPermGroup + 1];
    static const unsigned char phoneCall[2];
    static const unsigned char netAccess[10];
    static const unsigned char messaging[9];
    static const unsigned char autoInvoke[3];
    static const unsigned char localConn[6];
    static const unsigned char mmRecord[3];
    static const unsigned char readData[7];
    static const unsigned char writeData[7];
    static const unsigned char location[8];
    static const unsigned char smartCard[3];
    static const unsigned char authentication[2];
    static const unsigned char usat[2];
    static const unsigned char drm[2];

    // 0 usable; -1 out of memory, unknown construction mode or domain table
    // unavailable; 1 a required permission is not granted in the domain.
    int status;
    unsigned char* record;  // owned, 160 bytes
    unsigned char* dflt;    // record + 53
    unsigned char* curr;    // record + 106

    // Empty set: all 160 bytes 0.
    J2ME_SEC_Permission();
    // The set of a protection domain type (J2ME_SEC_DOMAIN_TYPE_T): every
    // grouped permission at its group's default level. Defined beside the
    // domain types' group tables.
    explicit J2ME_SEC_Permission(int type);
    // A domain's set cut down to what a suite requests. selector holds
    // numPermission bytes: 0 not requested, 1 required, 2 optional.
    J2ME_SEC_Permission(const J2ME_SEC_Permission& domainSet, const char* selector);
    // A set read from a definition: mode 0 text lines, mode 2 Base64.
    J2ME_SEC_Permission(J2ME_SEC_String& text, int mode);
    // Copies bytes 0..158; the checksum byte stays 0.
    J2ME_SEC_Permission(const J2ME_SEC_Permission& other);
    ~J2ME_SEC_Permission();

    // Copies bytes 0..158; this record's checksum byte is kept.
    J2ME_SEC_Permission& operator=(const J2ME_SEC_Permission& other);

    // Allocates and zeroes the record; 0, or -1 (status -1, no record).
    int initiate();
    // The 53 permission levels into out; 0.
    int getPerm(char* out) const;
    // The 53 current levels into out; 0.
    int getDefault(char* out) const;
    // Definition lines from the text's read position; 0, or -1 on a bad line.
    int parse(J2ME_SEC_String& text);
    // Base64 text to the permission and default levels; 0.
    int decode(const J2ME_SEC_String& text);
    // Mode 0 scrambles bytes 0..158 in place (doing it twice restores them);
    // other modes change nothing; 0.
    int doDisguise(int mode);
    // Sets the checksum byte; 0.
    int doChecksum();
    // Writes the scrambled, checksummed record (mode 0600); the object keeps
    // the scrambled bytes. 0, or -1.
    int save(const char* path);
};

// Layout of the record behind J2ME_SEC_Permission::record.
struct J2ME_SEC_PERMISSION_RECORD_T {
    unsigned char perm[J2ME_SEC_Permission::numPermission];  // permission levels
    unsigned char dflt[J2ME_SEC_Permission::numPermission];  // default levels
    unsigned char curr[J2ME_SEC_Permission::numPermission];  // current levels
    unsigned char checksum;  // over the scrambled bytes 0..158, set by save
};
static_assert(sizeof(J2ME_SEC_PERMISSION_RECORD_T) == 160, "the stored record is 160 bytes");

#endif
