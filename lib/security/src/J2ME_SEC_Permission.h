#ifndef J2ME_SEC_PERMISSION_H
#define J2ME_SEC_PERMISSION_H

#include "J2ME_VEXU_Export.h"

class J2ME_SEC_String;

// The permissions by index: the index is the permission's number in records,
// .ss files, selectors and API arguments (J2ME_SEC_Permission::names).
enum J2ME_SEC_PERMISSION_T {
    J2ME_SEC_PERM_MIDP = 0,                // com.sun.midp
    J2ME_SEC_PERM_AMS = 1,                 // com.sun.midp.midletsuite.ams
    J2ME_SEC_PERM_HTTP = 2,
    J2ME_SEC_PERM_SOCKET = 3,
    J2ME_SEC_PERM_HTTPS = 4,
    J2ME_SEC_PERM_SSL = 5,
    J2ME_SEC_PERM_SERVER_SOCKET = 6,
    J2ME_SEC_PERM_DATAGRAM = 7,
    J2ME_SEC_PERM_DATAGRAM_RECEIVER = 8,
    J2ME_SEC_PERM_COMM = 9,
    J2ME_SEC_PERM_PUSH_REGISTRY = 10,
    J2ME_SEC_PERM_CONNECTOR_SMS = 11,
    J2ME_SEC_PERM_CONNECTOR_CBS = 12,
    J2ME_SEC_PERM_SMS_SEND = 13,
    J2ME_SEC_PERM_SMS_RECEIVE = 14,
    J2ME_SEC_PERM_CBS_RECEIVE = 15,
    J2ME_SEC_PERM_RECORD_CONTROL = 16,
    J2ME_SEC_PERM_VIDEO_SNAPSHOT = 17,
    J2ME_SEC_PERM_CONNECTOR_MMS = 18,
    J2ME_SEC_PERM_MMS_SEND = 19,
    J2ME_SEC_PERM_MMS_RECEIVE = 20,
    J2ME_SEC_PERM_APDU_AID = 21,
    J2ME_SEC_PERM_JCRMI = 22,
    J2ME_SEC_PERM_SIGNATURE_SERVICE = 23,  // CMSMessageSignatureService
    J2ME_SEC_PERM_APDU_SAT = 24,
    J2ME_SEC_PERM_CONTENT_HANDLER = 25,
    J2ME_SEC_PERM_LOCATION = 26,
    J2ME_SEC_PERM_ORIENTATION = 27,
    J2ME_SEC_PERM_PROXIMITY_LISTENER = 28,
    J2ME_SEC_PERM_LANDMARK_READ = 29,
    J2ME_SEC_PERM_LANDMARK_WRITE = 30,
    J2ME_SEC_PERM_LANDMARK_CATEGORY = 31,
    J2ME_SEC_PERM_LANDMARK_MANAGEMENT = 32,
    J2ME_SEC_PERM_FILE_READ = 33,
    J2ME_SEC_PERM_FILE_WRITE = 34,
    J2ME_SEC_PERM_CONTACT_READ = 35,
    J2ME_SEC_PERM_CONTACT_WRITE = 36,
    J2ME_SEC_PERM_EVENT_READ = 37,
    J2ME_SEC_PERM_EVENT_WRITE = 38,
    J2ME_SEC_PERM_TODO_READ = 39,
    J2ME_SEC_PERM_TODO_WRITE = 40,
    J2ME_SEC_PERM_BLUETOOTH_CLIENT = 41,
    J2ME_SEC_PERM_OBEX_CLIENT = 42,
    J2ME_SEC_PERM_OBEX_CLIENT_TCP = 43,
    J2ME_SEC_PERM_BLUETOOTH_SERVER = 44,
    J2ME_SEC_PERM_OBEX_SERVER = 45,
    J2ME_SEC_PERM_OBEX_SERVER_TCP = 46,
    J2ME_SEC_PERM_PHONE = 47,              // com.qeltrane.phone
    J2ME_SEC_PERM_PHONEBOOK_READ = 48,
    J2ME_SEC_PERM_PHONEBOOK_WRITE = 49,
    J2ME_SEC_PERM_SMS_ACCESS_READ = 50,
    J2ME_SEC_PERM_SMS_ACCESS_WRITE = 51,
    J2ME_SEC_PERM_FILE_DRM = 52,
    J2ME_SEC_PERM_COUNT = 53
};

// The function groups the user sees, in group order: the index into
// J2ME_SEC_Permission::functionGroups and functionGroupNames, and the row of
// the 13 pairs of a suite's settings.
enum J2ME_SEC_FUNCTION_GROUP_T {
    J2ME_SEC_GROUP_PHONE_CALL = 0,
    J2ME_SEC_GROUP_NET_ACCESS = 1,
    J2ME_SEC_GROUP_MESSAGING = 2,
    J2ME_SEC_GROUP_AUTO_INVOCATION = 3,
    J2ME_SEC_GROUP_LOCAL_CONNECTIVITY = 4,
    J2ME_SEC_GROUP_MULTIMEDIA_RECORDING = 5,
    J2ME_SEC_GROUP_READ_USER_DATA = 6,
    J2ME_SEC_GROUP_WRITE_USER_DATA = 7,
    J2ME_SEC_GROUP_LOCATION = 8,
    J2ME_SEC_GROUP_SMART_CARD = 9,
    J2ME_SEC_GROUP_AUTHENTICATION = 10,
    J2ME_SEC_GROUP_USAT = 11,
    J2ME_SEC_GROUP_DRM = 12,
    J2ME_SEC_GROUP_COUNT = 13
};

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

    static constexpr int numPermission = J2ME_SEC_PERM_COUNT;
    static constexpr int numPermGroup = J2ME_SEC_GROUP_COUNT;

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
