#ifndef SETUP_SET_MANAGER_H
#define SETUP_SET_MANAGER_H

#include <QString>

// Stand-in for the platform's settings manager: settings looked up by group
// and key. State: component "settings", key "<group>/<key>" (an INI section
// per group), so "SYS_JAVA/Ota-Post-Times" is [SYS_JAVA] Ota-Post-Times=...
class SETUP_SET_Manager {
public:
    // `application` is the platform's application value (AM_Global::Apps); the
    // stand-in keeps one store for all applications.
    explicit SETUP_SET_Manager(int application = 0);

    // False (value untouched) when the setting is absent.
    bool getSettingInfo(const QString& group, const QString& key, QString& value) const;
    bool getSettingInfo(const QString& group, const QString& key, int& value) const;

    // For tests and the host: writes (or with a null value removes) a setting;
    // false when the file cannot be written.
    static bool setSetting(const QString& group, const QString& key, const QString& value);

private:
    int application_;
};

// Stand-in for the platform's numbered configuration bits and Java settings.
// State: component "settings", keys "flexbits/<n>" (true/false) and
// "java/OTATimeout" (seconds).
class SETUP_Utility {
public:
    static bool getFlexBit(int bit);
    static void getFlexBit(int bit, bool& value);
    // Leaves `seconds` unchanged when the platform has no value.
    static void getJavaOTATimeout(int& seconds);

    static bool setFlexBit(int bit, bool value);
};

#endif
