#ifndef J2ME_VEXU_APIS_H
#define J2ME_VEXU_APIS_H

// The library's exported interface, by family: what the application manager
// and the phone's other programs call. Functions declared beside their code
// elsewhere in the tree are included from there, so each has one declaration;
// the rest are declared here.
//
// Conventions at this boundary:
// - Most functions have mangled names; the ones inside extern "C" blocks keep
//   plain names so that loaders and callers binding by name find them. A plain
//   name fixes only the symbol: those functions still take QString references.
// - The suite ID comes first; results are int, 0 success unless noted;
//   values come back through reference out-parameters; nothing throws.
// - A char* handed out is allocated here and released by the caller with free.
// - Everything runs on the caller's thread; a question to the user runs its
//   dialog modally inside the call, a screen entry shows or hides and returns.

#include "J2ME_VEXU_Export.h"

#include "AM_Global.h"

// Platform layer and suite store.
#include "platform/J2ME_VEXU_Device.h"
#include "platform/J2ME_VEXU_Process.h"
#include "store/J2ME_VEXU_AuxQueue.h"
#include "store/J2ME_VEXU_AuxSuiteInfo.h"
#include "store/J2ME_VEXU_Registry.h"
#include "store/J2ME_VEXU_RegistryQueries.h"
#include "store/J2ME_VEXU_SuiteIds.h"
#include "store/J2ME_VEXU_SuiteIndex.h"
// Descriptors and archives.
#include "suite/J2ME_VEXU_MidletInfo.h"
#include "suite/J2ME_VEXU_MidletSuite.h"
#include "suite/J2ME_VEXU_SuiteProperties.h"
// Descriptor preview.
#include "preview/J2ME_VEXU_J2meTar.h"
#include "preview/J2ME_VEXU_JadJar.h"
#include "preview/J2ME_VEXU_ViewJad.h"
#include "preview/J2ME_VEXU_ViewJadOta.h"
// Security domains and permissions.
#include "J2ME_SEC_Permission.h"
#include "J2ME_SEC_PermissionQueries.h"
#include "J2ME_SEC_RootCheck.h"
#include "J2ME_SEC_SecureFile.h"
// The install notices.
#include "J2ME_VEXU_Utilities_Tarsivel.h"

#include <QList>
#include <QString>

class AM_PackageManager;
class J2ME_VEXU_PackageManager;

// ---------------------------------------------------------------------------
// Records handed across the boundary.

// Filled by J2ME_VEXU_GetJavaProperties(int, J2ME_VEXU_PROP&). Texts are
// decoded from UTF-8 except `version`, handed out as read (a byte a character).
struct J2ME_VEXU_PROP {
    QString description;
    QString vendor;
    QString version;
    int numMidlets = 0;  // MIDlet-<n> lines of the suite's registry
    QString infoUrl;
    QString jarPath;
};

// What the application manager knows of a suite and hands to the property
// viewer, by value.
struct JAVA_APP_PROP {
    int suiteId = 0;
    QString name;
    QString size;       // shown as given
    QString installed;  // shown as given
    int kind = 0;       // 1 preloaded; anything else installed (low byte kept)
};

// The kind of transfer asked about by J2ME_VEXU_CheckMovable.
enum VEXU_MOVE_TYPE_T {
    VEXU_MOVE_TYPE_MOVE = 1,  // to another storage device
    VEXU_MOVE_TYPE_SEND = 2,  // to another phone
};

// ---------------------------------------------------------------------------
// Plug-in, preload and launch.

extern "C" {
// A new plug-in object, owned by the caller until it hands it back to
// DestroyJ2MEVEXUPackageManager. Its first base is AM_PackageManager, so the
// pointer is the same seen through either type.
VEXU_EXPORT J2ME_VEXU_PackageManager* CreateJ2MEVEXUPackageManager();
// Destroys the whole object through its virtual destructor; null is ignored.
VEXU_EXPORT void DestroyJ2MEVEXUPackageManager(AM_PackageManager* plugin);
// Runs the factory preload once on a plug-in object of its own.
VEXU_EXPORT int J2ME_VEXU_PreloadJavaAll();
// "-launch <suite ID> [MIDlet arguments]": 0 with the ID and the MIDlet's
// arguments appended to `newArgs` (which is not cleared first, then trimmed);
// -1 with both untouched for a null string, another prefix or no ID.
VEXU_EXPORT int J2ME_VEXU_ParseArgs(const QString& args, int& suiteId, QString& newArgs);
// Launches nothing: 0 for a URI, -1 for an empty one.
VEXU_EXPORT int J2ME_VEXU_LaunchJavaFromURI(const QString& uri);
}

// ---------------------------------------------------------------------------
// Screens: single instances made on first use and never deleted. Each entry
// shows (hide false) or hides (hide true) and returns 0.

VEXU_EXPORT int J2ME_VEXU_DisplayJavaSetting(int suiteId, bool hide);
VEXU_EXPORT int J2ME_VEXU_DisplayPermission(int suiteId, bool hide);
VEXU_EXPORT int J2ME_VEXU_DisplayProperty(JAVA_APP_PROP prop, bool hide);
VEXU_EXPORT int J2ME_VEXU_Splashscreen();

// ---------------------------------------------------------------------------
// Suite settings and queries, each through the suite's registry.txt read for
// the one call: -4 for a suite without one.

VEXU_EXPORT int J2ME_VEXU_GetAutoLaunchMode(int suiteId, bool& autoLaunch);
VEXU_EXPORT int J2ME_VEXU_GetProtectMode(int suiteId, bool& protect);
VEXU_EXPORT int J2ME_VEXU_IsProtected(int suiteId, bool& protect);
// The setters: 0 also for an unchanged value (nothing written); -2 when the
// rewrite fails; -13 for a profile holding CR, LF or NUL (nothing written).
VEXU_EXPORT int J2ME_VEXU_SetProtected(int suiteId, bool protect);
VEXU_EXPORT int J2ME_VEXU_GetMidletJadUrl(int suiteId, QString& jadUrl);
VEXU_EXPORT int J2ME_VEXU_GetMidletJarPath(int suiteId, QString& jarPath);
VEXU_EXPORT int J2ME_VEXU_GetDomainCA(int suiteId, QString& domainCA);
VEXU_EXPORT int J2ME_VEXU_GetCAInfo(int suiteId, QString& domain, QString& signer, QString& domainCA);
VEXU_EXPORT int J2ME_VEXU_GetConnectionProfile(int suiteId, QString& profile, bool& fromDescriptor);
VEXU_EXPORT int J2ME_VEXU_SetConnectionProfile(int suiteId, const QString& profile);
VEXU_EXPORT int J2ME_VEXU_GetJavaProperties(int suiteId, J2ME_VEXU_PROP& prop);
// Appends the ID of every installed suite of every device (an index line whose
// first field is no decimal ID of its device's range is skipped); the number
// appended.
VEXU_EXPORT int J2ME_VEXU_GetSuitesInformation(QList<int>& suiteIds);

// Movability, sending and the check-for-update mark.
VEXU_EXPORT int J2ME_VEXU_CheckMovable(int suiteId, VEXU_MOVE_TYPE_T type);
VEXU_EXPORT int J2ME_VEXU_CheckMovable(int suiteId, bool& movable);
VEXU_EXPORT int J2ME_VEXU_CheckSendAvailable(int suiteId);
VEXU_EXPORT int J2ME_VEXU_CheckSendAvailable(int suiteId, int& way);
VEXU_EXPORT int J2ME_VEXU_MarkForCheckForUpdate(bool check);

// ---------------------------------------------------------------------------
// Over-the-air result reports, kept in the notification store until posted.

VEXU_EXPORT int J2ME_VEXU_Notify_PostResult_Install(bool posted, const QString& jadPath, const QString& jadUrl,
                                                    const QString& jarUrl, int const& jarSize, const QString& name,
                                                    const QString& vendor, const QString& notifyUrl);
VEXU_EXPORT int J2ME_VEXU_Notify_PostResult_Delete(bool posted, const QString& jadPath, const QString& jadUrl,
                                                   const QString& jarUrl, int const& jarSize, const QString& name,
                                                   const QString& vendor, const QString& notifyUrl);
extern "C" {
VEXU_EXPORT int J2ME_VEXU_Show_DownloadSuccess(const QString& suiteName);
VEXU_EXPORT int J2ME_VEXU_Notify_Install_Post_Done(const QString& name, const QString& vendor);
VEXU_EXPORT int J2ME_VEXU_Notify_PostResult_Install(bool posted, const QString& name, const QString& vendor);
VEXU_EXPORT int J2ME_VEXU_Notify_PostResult_Delete(bool posted, const QString& name, const QString& vendor);
}

// ---------------------------------------------------------------------------
// Descriptor preview and packages.

// J2ME_VEXU_ViewJad, J2ME_VEXU_ViewJad_OTA and getClassFromJar: preview headers;
// J2ME_VEXU_ConfirmFileType and J2ME_VEXU_Extract_J2meTar: the package header.
VEXU_EXPORT int J2ME_VEXU_ToIBPJar(int suiteId, QString& ibpJarPath);
VEXU_EXPORT int J2ME_VEXU_ToIBPJar(const QString& jarPath, const QString& jadPath, QString& ibpJarPath,
                                   QString& tempDir, bool savedOta);
VEXU_EXPORT int J2ME_VEXU_ToIBPJar(const QString& jarPath, const QString& jadPath, QString& ibpJarPath,
                                   int savedOta);

// ---------------------------------------------------------------------------
// Install engine: removal for moves and the clean-ups another program asks for.

// J2ME_VEXU_Remove, J2ME_VEXU_RemoveDeleteNotifyList, J2ME_VEXU_CleanMidpSys.
#include "install/J2ME_VEXU_Deinstall.h"

#endif
