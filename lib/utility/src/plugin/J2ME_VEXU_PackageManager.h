#ifndef J2ME_VEXU_PACKAGE_MANAGER_H
#define J2ME_VEXU_PACKAGE_MANAGER_H

#include "J2ME_VEXU_Export.h"

#include "AM_Global.h"
#include "AM_PackageManager.h"

#include <QList>
#include <QString>

// The install-location flags word (a short) that the install entries take last:
//
//   bits 8-11  non-zero: bits 0-7 give the location; zero: none is given
//              and the install asks the user
//   bits 4-7   main-menu folder: 1 the Games folder, anything else the
//              default folder
//   bits 0-3   device: 1 memory card 1, 2 memory card 2, 3 phone memory,
//              4 MegaSIM, anything else phone memory
enum VEXU_INSTALL_LOCATION_FLAGS_T {
    VEXU_LOCATION_GIVEN_MASK = 0x0F00,
    VEXU_LOCATION_FOLDER_MASK = 0x00F0,
    VEXU_LOCATION_DEVICE_MASK = 0x000F,
    VEXU_LOCATION_FOLDER_GAMES = 0x0010,
    VEXU_LOCATION_DEVICE_CARD1 = 0x0001,
    VEXU_LOCATION_DEVICE_CARD2 = 0x0002,
    VEXU_LOCATION_DEVICE_PHONE = 0x0003,
    VEXU_LOCATION_DEVICE_MEGASIM = 0x0004,
};

// The platform's identifiers of the two main-menu folders a flags word names.
constexpr const char* VEXU_FOLDER_UID_GAMES = "67dc1191-2928-4938-abce-1a73cb5ce490";
constexpr const char* VEXU_FOLDER_UID_DEFAULT = "2a58c0d6-05c6-45aa-8938-63059d41a4e9";

// The package-manager plug-in for Java suites that the application manager
// creates (through CreateJ2MEVEXUPackageManager) and drives: installs,
// the launch offer after an install, uninstalls, moves between storage
// devices and the factory preload. The application manager calls the two
// virtual operations through the table; the rest are ordinary methods. The
// fields carry the results of the last install between the entries.
class VEXU_EXPORT J2ME_VEXU_PackageManager : public AM_PackageManager {
public:
    J2ME_VEXU_PackageManager();
    ~J2ME_VEXU_PackageManager() override;

    // The application manager's install of a suite it has as files; 1 when
    // installed, 0 otherwise, `result` the install result code.
    virtual int install(const QString& jarPath, const QString& jadPath, const QString& jarUrl,
                        const QString& jadUrl, int& result, QString& installNotifyUrl, QString& name,
                        QString& vendor, QList<QString>& list, int& notifyTimeout,
                        QList<QString>& deleteReports, QString& nextUrl, int& suiteId, short flags);
    // Offers to launch the suite just installed; 1 when a launch was asked.
    virtual int popupLaunchDlg(int javaID);

    // The install core that both install entries run; 1 installed, 0 not.
    int install(const QString& jarPath, const QString& jadPath, const QString& jarUrl, const QString& jadUrl,
                int& result, QString& installNotifyUrl, int& notifyTimeout, QList<QString>& deleteReports,
                QString& nextUrl, int& suiteId, QString& name, QString& vendor, QList<QString>& list, bool,
                bool, short flags);
    // The install of files chosen on the phone.
    int install(const QString& jarPath, const QString& jadPath, int source, short flags);
    int uninstall(int javaID, bool askConfirm, unsigned int flags);
    int moveJavaApp(int javaID, AM_Global::Device source, AM_Global::Device target);
    int moveToCard(int javaID, AM_Global::Device target);
    int moveToPhone(int javaID, AM_Global::Device target);
    // The factory preload, once in the life of the phone: 0 (also when it ran
    // before), -1 when the preload list cannot be opened.
    int preloadJavaAll();
    // Preloads every line of the preload list; `tried` counts the lines, `failed`
    // those not preloaded. 0, or -1 when the list cannot be opened.
    int preloadFromJavaDB(int& tried, int& failed);
    // Preloads one suite and gives it a main-menu entry (marked preloaded); a
    // suite that the engine or the registry refuses is removed again. 1 or 0.
    int preload(const QString& jarPath, const QString& jadPath, AM_Global::Device device,
                const QString& parentFolderUid, int folderValue, const QString& svgIcon, const QString& entryText,
                const QList<QString>& firstList, const QList<QString>& secondList);

    // Flag decoders (no field is used). With no location given both return
    // 0 and leave their output as it was; otherwise they set it and return
    // the flags word masked with 0xF0 or 0x0F.
    bool isNoLocationFlag(short flags);
    int getFolderFromFlag(short flags, QString& folderUid);
    int getDeviceFromFlag(short flags, int& device);

    // The uid of the main-menu object of Java suite `javaID`; false (uid
    // untouched) when no Java object carries that ID.
    bool getInstalledJavaUid(int javaID, QString& uid);
    // Whether the suite's registry.txt can be read and its JAR is there.
    bool isJavaIDExist(int javaID);

    // The notice of result 901: the target device's memory-full text, with
    // the space the last JAD asks for when it names both spaces.
    void showMemoryFull();

    QString suiteName;     // MIDlet-Name of the last install
    int lastInstallCode;   // what the install engine returned last
    int reserved[3];
    int neededSpace;       // program + data space + 20480 of the last JAD
    int programSpace;
    int dataSpace;
    int targetDevice;      // AM_Global::Device of the last install; -1 before one
    int lastJavaId;        // suite ID of the last install (-1 none allocated)
    QString installedUid;  // main-menu uid of the last suite installed
    bool viaAppManager;    // false once a local install ran on this object
    bool jarOtaSaved;      // the last IBP JAR was saved over the air

private:
    // The install report of an IBP JAR saved over the air, from the local entry.
    void saveIBPReport(int& result, QString& installNotifyUrl, QString& name, QString& vendor);
    // Tells the user the result of an install whose location the user chose;
    // the result code handed to the caller.
    int showInstallResult(int result);
    // The same for the local entry, which shows the push refusals as they
    // are and the differing permission attributes as an authorization
    // failure.
    int showLocalInstallResult(int result);
};

// Removes the install engine's marker of a running update (isUpdate) or new
// install from the MIDP home's JAMInfo, when it is there.
void clearInstallMarker(bool isUpdate);
// Queues (or replaces) the install report of a suite with its result code;
// nothing when the URL, name or vendor is empty.
void saveIBPPostData(int& resultCode, QString& postUrl, QString& name, QString& vendor);

#endif
