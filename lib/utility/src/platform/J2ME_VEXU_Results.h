#ifndef J2ME_VEXU_RESULTS_H
#define J2ME_VEXU_RESULTS_H

// The result codes of the whole system, in one place. Functions return a plain
// int, 0 for success; these are its named values. The security library's own
// small positive codes stay with the operations that return them
// (J2ME_SEC_Suite.h, J2ME_SEC_CertPath.h).

// The MIDP over-the-air status codes: what the report queue sends, and the
// results of parsing, checking and installing a suite.
enum VEXU_OTA_STATUS_T {
    VEXU_OTA_SUCCESS = 900,
    VEXU_OTA_INSUFFICIENT_MEMORY = 901,
    VEXU_OTA_USER_CANCELLED = 902,
    VEXU_OTA_LOSS_OF_SERVICE = 903,
    VEXU_OTA_JAR_SIZE_MISMATCH = 904,            // the JAR's length is not the JAD's MIDlet-Jar-Size
    VEXU_OTA_ATTRIBUTE_MISMATCH = 905,           // name, version or vendor differ between JAD and manifest
    VEXU_OTA_INVALID_DESCRIPTOR = 906,           // a bad JAD
    VEXU_OTA_INVALID_JAR = 907,                  // a bad manifest or a class that fails the checker
    VEXU_OTA_INCOMPATIBLE_CONFIGURATION_OR_PROFILE = 908,
    VEXU_OTA_AUTHENTICATION_FAILURE = 909,       // the certificate is invalid
    VEXU_OTA_AUTHORIZATION_FAILURE = 910,
    VEXU_OTA_PUSH_REGISTRATION_FAILURE = 911,
    VEXU_OTA_DELETION_NOTIFICATION = 912,        // the report of a removed suite
    VEXU_OTA_REQUIRED_PACKAGE_NOT_SUPPORTED = 913,
};

// The name the descriptor checks and the JAR reader give 907.
constexpr int J2ME_VEXU_INVALID_JAR = VEXU_OTA_INVALID_JAR;

// What install, update, move and preview report and J2ME_VEXU_Error_Message
// turns into the user's notice (the notices stay with its table): the
// over-the-air codes above and the installer's own below. Small negative codes
// reach the notice as well, so the type is a plain int.
typedef int VEXU_INSTALL_RESULT_T;

enum : int {
    VEXU_INSTALL_INSTALLER_CORRUPT = 951,          // the installer's own files are corrupt
    VEXU_INSTALL_FILE_NOT_ACCESSIBLE = 953,        // the file to install cannot be reached
    VEXU_INSTALL_ALREADY_EXISTS = 956,             // the suite is installed already
    VEXU_INSTALL_MOVE_SUCCESS = 958,               // the suite moved to the other device
    VEXU_INSTALL_MOVE_FAILED = 960,                // the suite could not be moved
    VEXU_INSTALL_INVALID_FILE = 961,               // the file is not a suite
    VEXU_INSTALL_NO_NEWER_VERSION = 962,           // an update offered nothing newer
    VEXU_INSTALL_SUITE_RUNNING = 965,              // the suite is the one running now
    VEXU_INSTALL_PUSH_INVALID_DESCRIPTOR = 970,    // a push entry is malformed
    VEXU_INSTALL_PUSH_INVALID_PORT = 971,          // a push entry names a port it may not use
    VEXU_INSTALL_PUSH_PROTOCOL_NOT_SUPPORTED = 972, // a push entry's protocol is unknown
    VEXU_INSTALL_PUSH_CONFLICT = 973,              // a push entry is registered by another suite
    VEXU_INSTALL_GENERAL_FAILURE = 999,            // any other failure, a record that cannot be made
    VEXU_INSTALL_DOWNLOAD_INVALID_FILE = 1601,     // the downloaded file is not a suite
    VEXU_INSTALL_DOWNLOAD_INVALID_LOCATION = 1602, // the download's location is unusable
    VEXU_INSTALL_INVALID_FILE_1603 = 1603,         // an invalid file (notice as 961)
    VEXU_INSTALL_INVALID_FILE_1604 = 1604,         // an invalid file (notice as 961)
    VEXU_INSTALL_PROFILE_LIST_FAILED = 1605,       // the network-profile library could not list profiles
    VEXU_INSTALL_PERMISSION_ATTRIBUTES_DIFFER = 1901, // a signed suite's JAD and manifest permissions differ
};

// The root-certificate check of a trusted suite.
enum : int {
    J2ME_VEXU_ROOT_NOT_FOUND = 1801,  // no domain has the stored root-key hash, or no domains
    J2ME_VEXU_ROOT_EXPIRED = 1802,    // the domain's root is outside its validity period
    J2ME_VEXU_ROOT_DISABLED = 1803,   // the domain's root is disabled in the platform store
};

// The small negatives of the store, the files, the security library and the
// push client.
enum : int {
    J2ME_VEXU_ERR_FAILED = -1,          // a helper with a single failure failed
    J2ME_VEXU_ERR_NOT_FOUND = -1,       // not found, or a missing or empty file
    J2ME_VEXU_ERR_IO = -2,              // a file cannot be opened, read or written
    J2ME_VEXU_ERR_NO_DEVICE = -3,       // no such device, or its suite IDs are used up
    J2ME_VEXU_ERR_NO_SUITE = -4,        // no such suite (or its registry.txt is missing or empty)
    J2ME_VEXU_ERR_SUITE_RUNNING = -5,   // the suite runs, so its removal is refused
    J2ME_VEXU_ENCRYPT_ERR_CHECKSUM = -12, // a secure file fails its checksum
    J2ME_VEXU_ERR_BAD_ARGUMENT = -13,   // an argument is missing or not allowed
    J2ME_VEXU_ENCRYPT_ERR_SPACE = -14,  // the output buffer is missing or too small
    J2ME_VEXU_ERR_PUSH_IO = -98,        // the push daemon cannot be reached, sent to or heard
    J2ME_VEXU_ERR_NO_MEMORY = -99,      // out of memory
};

// The class-file checker (CFFC_verifyClass).
enum : int {
    CFFC_VALID = 0,
    CFFC_ERR_NO_MEMORY = -1,
    CFFC_ERR_FORMAT = -2,       // the class file is malformed
    CFFC_ERR_VERSION = -3,      // its major version is not 45 to 48
    CFFC_ERR_WRONG_CLASS = -4,  // it is not the class its JAR entry names
};

#endif
