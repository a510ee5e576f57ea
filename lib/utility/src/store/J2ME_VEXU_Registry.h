#ifndef J2ME_VEXU_REGISTRY_H
#define J2ME_VEXU_REGISTRY_H

#include "J2ME_VEXU_Export.h"
#include "platform/J2ME_VEXU_OwningList.h"
#include "suite/J2ME_VEXU_MidletInfo.h"

#include <QString>

// One installed suite's <suite home>/registry.txt: a key line per property,
// "Key: value" (the rewrite writes "Key:value"), a line starting with a blank
// continuing the value above it, the first line of a key counting.
//
// Text is kept one character per byte as the file holds it, except the
// fields marked UTF-8, which are decoded. Use: construct on the heap for one
// suite ID, parseRegistry, read the fields; for a change call the setters and
// then updateRegistry; delete.
class VEXU_EXPORT J2ME_VEXU_Registry {
public:
    explicit J2ME_VEXU_Registry(int suiteId);
    J2ME_VEXU_Registry();
    ~J2ME_VEXU_Registry();
    J2ME_VEXU_Registry(const J2ME_VEXU_Registry&) = delete;
    J2ME_VEXU_Registry& operator=(const J2ME_VEXU_Registry&) = delete;

    // 0; J2ME_VEXU_ERR_IO the file cannot be opened (no field changed);
    // J2ME_VEXU_ERR_NOT_FOUND "Num-MIDlets" is missing or not a number (the
    // fields read before it are set).
    int parseRegistry();

    // Store a changed value and set `modified`; an equal value changes
    // nothing. The profile setters refuse (J2ME_VEXU_ERR_BAD_ARGUMENT, nothing stored) a value
    // holding CR, LF or NUL: it would break the file's one-key-per-line form.
    // 0 otherwise.
    int setConnectionProfile(QString& profile);
    int setPreferConnectionProfile(QString& profile);
    int setProtectMode(bool on);

    // Rewrites registry.txt through registry.new with the current values of
    // the three settings, every other line kept as it was. 1 when nothing was
    // to be written or the file was rewritten; 0 when the record was not read
    // successfully (nothing is written: the suite's settings lines would be
    // lost), or a file cannot be read or written (registry.txt unchanged).
    int updateRegistry();

    int suiteId;
    QString jarPath;
    QString jadPath;
    QString permPath;
    QString suiteIcon;
    QString isTrusted;      // exactly "1" means trusted
    QString description;
    QString domain;
    QString signerName;
    QString jarUrl;
    QString midletUrl;
    QString deleteNotify;
    QString deleteConfirm;  // UTF-8 decoded
    int heapSize;
    QString languageType;
    int dataSize;
    QString infoUrl;
    int programSpace;
    int dataSpace;
    QString webSession;               // UTF-8 decoded: the descriptor's profile
    QString connectionProfile;        // UTF-8 decoded: the profile in use
    bool autoLaunch;
    QString preferConnectionProfile;  // UTF-8 decoded
    QString defaultSession;           // "Java Session" when the platform has it
    bool protectMode;                 // the user said no to "Allow Deletion"
    bool modified;
    int numMidlets;
    J2ME_VEXU_OwningList<J2ME_VEXU_MidletInfo> midlets;

private:
    // Set by a parseRegistry that returned 0; updateRegistry writes only then.
    bool parsed_;
};

// The value of the first line of `text` matching the regular expression
// `pattern` ("^" + key + ":"), its continuation lines appended; the key and
// colon removed and the value stripped. Null when no line matches.
QString J2ME_VEXU_GetRegistryValue(const QString& text, const char* pattern);

#endif
