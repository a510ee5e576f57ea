// The exported interface of libvexu.so against its table: every function
// built so far is there with its linkage and signature, the ones still to
// come are not, nothing else of ours is exported, and no stand-in's symbol is
// defined in the library.
#include "interface/J2ME_VEXU_APIs.h"
#include "plugin/J2ME_VEXU_PackageManager.h"
#include "store/J2ME_VEXU_RegistryQueries.h"

#include "InstalledSuite.h"
#include "PhoneTree.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QString>
#include <QStringList>

#include <cxxabi.h>

#include <cstdlib>
#include <type_traits>

namespace {

// The plain-named functions keep their C++ types: the header must declare
// each with the type the callers bind to (checked without needing a definition).
template <typename F>
using Pointer = F*;
// The check is the cast itself: static_cast of an overloaded or plain function name to an exact
// pointer type compiles only if a declaration of that type exists, so a changed parameter or
// return type stops the build. The operand of decltype is not evaluated, so no definition is
// needed. The macro is variadic because the commas inside a parameter list would otherwise split
// the type into several arguments.
#define DECLARED_AS(function, ...)                                                                         \
    static_assert(std::is_same_v<decltype(static_cast<Pointer<__VA_ARGS__>>(&function)), Pointer<__VA_ARGS__>>, \
                  #function)
// A plain symbol carries neither parameters nor return type, so the symbol tests further down
// cannot notice a change to either. These declarations are where such a change shows.
DECLARED_AS(CreateJ2MEVEXUPackageManager, J2ME_VEXU_PackageManager*());
// Creation returns J2ME_VEXU_PackageManager* while destruction takes AM_PackageManager*. Both
// types are fixed here, so making the pair symmetrical breaks the build.
DECLARED_AS(DestroyJ2MEVEXUPackageManager, void(AM_PackageManager*));
DECLARED_AS(J2ME_VEXU_PreloadJavaAll, int());
DECLARED_AS(J2ME_VEXU_ParseArgs, int(const QString&, int&, QString&));
DECLARED_AS(J2ME_VEXU_LaunchJavaFromURI, int(const QString&));
DECLARED_AS(J2ME_VEXU_Show_DownloadSuccess, int(const QString&));
DECLARED_AS(J2ME_VEXU_Notify_Install_Post_Done, int(const QString&, const QString&));
// This name also has a mangled form with eight parameters in the table below, as has the delete
// report. The cast selects the overload with three parameters, which is the plain one.
DECLARED_AS(J2ME_VEXU_Notify_PostResult_Install, int(bool, const QString&, const QString&));
DECLARED_AS(J2ME_VEXU_Notify_PostResult_Delete, int(bool, const QString&, const QString&));
DECLARED_AS(J2ME_VEXU_ViewJad_OTA, int(const QString*, const QString*, QString*, int*, bool*, QString*, QString*, int*));
DECLARED_AS(J2ME_VEXU_IsPermissionAllowed, int(int, unsigned char, unsigned char));
// The last parameter points to arrays of two chars, so stepping it by one moves two bytes. It is a
// different type from char** and the cast would reject that.
DECLARED_AS(J2ME_VEXU_GetDomainPermissionsByIntID2, int(int, const char*, char (*)[2]));
DECLARED_AS(J2ME_VEXU_GetDomainPermissionsByStrID, int(const char*, char (*)[2]));
DECLARED_AS(J2ME_VEXU_CheckRootCert, int(int));
DECLARED_AS(J2ME_VEXU_CheckRootCert2, int(const unsigned short*, unsigned int, char*));
DECLARED_AS(J2ME_VEXU_Encrypt, int(const char*, int, const unsigned char*, int, unsigned char*, int*));
DECLARED_AS(J2ME_VEXU_Decrypt, int(const char*, int, const unsigned char*, int, unsigned char*, int*));
DECLARED_AS(J2ME_VEXU_GetSuiteIDByBrintossID, int(const QString&));
DECLARED_AS(J2ME_VEXU_GetSuiteIDExtern, char*(const char*, const char*));
#undef DECLARED_AS

// Plain is a symbol without the _Z prefix, which says nothing about parameters. Mangled is a _Z
// symbol, which encodes the scope and parameter types but, for the ordinary functions listed here,
// not the return type.
enum Linkage { Plain, Mangled };
// Built demands the symbol in exactly its stated linkage, and NotYet demands that it is absent in
// both. A row must therefore change its mark together with the library.
enum Mark { Built, NotYet };

// A plain row names the symbol; a mangled row is the demangled signature.
// A later issue that builds a function flips its mark to Built.
struct Export {
    // Mangled rows are compared as whole strings with the demangler's output, so spelling and
    // spacing count: "QString const&" matches and "const QString&" does not. Enumerations appear
    // under their type names, and array references as in "char (&) [13][2]".
    const char* symbol;
    Linkage linkage;
    Mark mark;
};

// The table is read in both directions: each row is looked up in the library, and each symbol of
// the library is looked up here or among the exported classes. A new exported free function needs
// a row. A new member of an exported class passes without one, but only a row makes its later loss
// a failure. A constructor or destructor takes one row, although the compiler may emit several
// symbols that demangle to the same text.
const Export kExports[] = {
    // Plug-in, preload and launch.
    {"CreateJ2MEVEXUPackageManager", Plain, Built},
    {"DestroyJ2MEVEXUPackageManager", Plain, Built},
    {"J2ME_VEXU_PreloadJavaAll", Plain, Built},
    {"J2ME_VEXU_ParseArgs", Plain, Built},
    {"J2ME_VEXU_LaunchJavaFromURI", Plain, Built},
    {"J2ME_VEXU_PackageManager::J2ME_VEXU_PackageManager()", Mangled, Built},
    {"J2ME_VEXU_PackageManager::~J2ME_VEXU_PackageManager()", Mangled, Built},
    {"J2ME_VEXU_PackageManager::install(QString const&, QString const&, QString const&, QString const&, int&, "
     "QString&, QString&, QString&, QList<QString>&, int&, QList<QString>&, QString&, int&, short)",
     Mangled, Built},
    {"J2ME_VEXU_PackageManager::install(QString const&, QString const&, QString const&, QString const&, int&, "
     "QString&, int&, QList<QString>&, QString&, int&, QString&, QString&, QList<QString>&, bool, bool, short)",
     Mangled, Built},
    {"J2ME_VEXU_PackageManager::install(QString const&, QString const&, int, short)", Mangled, Built},
    {"J2ME_VEXU_PackageManager::popupLaunchDlg(int)", Mangled, Built},
    {"J2ME_VEXU_PackageManager::uninstall(int, bool, unsigned int)", Mangled, Built},
    {"J2ME_VEXU_PackageManager::moveJavaApp(int, AM_Global::Device, AM_Global::Device)", Mangled, Built},
    {"J2ME_VEXU_PackageManager::moveToCard(int, AM_Global::Device)", Mangled, Built},
    {"J2ME_VEXU_PackageManager::moveToPhone(int, AM_Global::Device)", Mangled, Built},
    {"J2ME_VEXU_PackageManager::preloadJavaAll()", Mangled, Built},
    {"J2ME_VEXU_PackageManager::isNoLocationFlag(short)", Mangled, Built},
    {"J2ME_VEXU_PackageManager::getFolderFromFlag(short, QString&)", Mangled, Built},
    {"J2ME_VEXU_PackageManager::getDeviceFromFlag(short, int&)", Mangled, Built},
    {"J2ME_VEXU_PackageManager::getInstalledJavaUid(int, QString&)", Mangled, Built},
    {"J2ME_VEXU_PackageManager::isJavaIDExist(int)", Mangled, Built},
    {"AM_PackageManager::AM_PackageManager()", Mangled, Built},
    {"AM_PackageManager::~AM_PackageManager()", Mangled, Built},
    {"AM_PackageManager::initAppRegistry()", Mangled, Built},
    {"AM_PackageManager::getAppRegistryEntry(QString const&, AM_AppRegistryEntry&)", Mangled, Built},
    {"AM_PackageManager::updateAppRegistry(APP_REGISTRY_UPDATE_TYPE_T, AM_AppRegistryEntry&)", Mangled, Built},

    // Screens.
    {"J2ME_VEXU_DisplayJavaSetting(int, bool)", Mangled, Built},
    {"J2ME_VEXU_DisplayPermission(int, bool)", Mangled, Built},
    {"J2ME_VEXU_DisplayProperty(JAVA_APP_PROP, bool)", Mangled, Built},
    {"J2ME_VEXU_Splashscreen()", Mangled, Built},

    // Suite settings and queries; movability, sending, check for update.
    {"J2ME_VEXU_GetAutoLaunchMode(int, bool&)", Mangled, Built},
    {"J2ME_VEXU_GetProtectMode(int, bool&)", Mangled, Built},
    {"J2ME_VEXU_IsProtected(int, bool&)", Mangled, Built},
    {"J2ME_VEXU_SetProtected(int, bool)", Mangled, Built},
    {"J2ME_VEXU_GetMidletJadUrl(int, QString&)", Mangled, Built},
    {"J2ME_VEXU_GetMidletJarPath(int, QString&)", Mangled, Built},
    {"J2ME_VEXU_GetDomainCA(int, QString&)", Mangled, Built},
    {"J2ME_VEXU_GetCAInfo(int, QString&, QString&, QString&)", Mangled, Built},
    {"J2ME_VEXU_GetConnectionProfile(int, QString&, bool&)", Mangled, Built},
    {"J2ME_VEXU_SetConnectionProfile(int, QString const&)", Mangled, Built},
    {"J2ME_VEXU_GetJavaProperties(int, J2ME_VEXU_PROP&)", Mangled, Built},
    {"J2ME_VEXU_GetSuitesInformation(QList<int>&)", Mangled, Built},
    {"J2ME_VEXU_CheckMovable(int, VEXU_MOVE_TYPE_T)", Mangled, Built},
    {"J2ME_VEXU_CheckMovable(int, bool&)", Mangled, Built},
    {"J2ME_VEXU_CheckSendAvailable(int)", Mangled, Built},
    {"J2ME_VEXU_CheckSendAvailable(int, int&)", Mangled, Built},
    {"J2ME_VEXU_MarkForCheckForUpdate(bool)", Mangled, Built},

    // Over-the-air reports.
    {"J2ME_VEXU_Show_DownloadSuccess", Plain, Built},
    {"J2ME_VEXU_Notify_Install_Post_Done", Plain, Built},
    {"J2ME_VEXU_Notify_PostResult_Install", Plain, Built},
    {"J2ME_VEXU_Notify_PostResult_Install(bool, QString const&, QString const&, QString const&, int const&, "
     "QString const&, QString const&, QString const&)",
     Mangled, Built},
    {"J2ME_VEXU_Notify_PostResult_Delete", Plain, Built},
    {"J2ME_VEXU_Notify_PostResult_Delete(bool, QString const&, QString const&, QString const&, int const&, "
     "QString const&, QString const&, QString const&)",
     Mangled, Built},
    {"J2ME_VEXU_Aux_Item_Operation(int, int, int, QString const&, QString const&, QString const&, int const&, "
     "QString const&, QString const&, QString const&, int&, int&)",
     Mangled, Built},
    {"J2ME_VEXU_Aux_Item_Operation(int, int, int, QList<QString>&)", Mangled, Built},

    // Descriptor preview and packages.
    {"J2ME_VEXU_ViewJad(QString const&, QString&, int&, bool&, int)", Mangled, Built},
    {"J2ME_VEXU_ViewJad_OTA", Plain, Built},
    {"J2ME_VEXU_ConfirmFileType(QString const&)", Mangled, Built},
    {"J2ME_VEXU_Extract_J2meTar(QString const&, QString&, QString&, QString&)", Mangled, Built},
    {"J2ME_VEXU_ToIBPJar(int, QString&)", Mangled, Built},
    {"J2ME_VEXU_ToIBPJar(QString const&, QString const&, QString&, QString&, bool)", Mangled, Built},
    {"J2ME_VEXU_ToIBPJar(QString const&, QString const&, QString&, int)", Mangled, Built},
    {"getClassFromJar(QString)", Mangled, Built},

    // Install engine.
    {"J2ME_VEXU_Error_Message(int, QString const&)", Mangled, Built},
    {"J2ME_VEXU_NoticeBox(QString const&, QString const&)", Mangled, Built},
    {"J2ME_VEXU_Remove(int)", Mangled, Built},
    {"J2ME_VEXU_RemoveDeleteNotifyList()", Mangled, Built},
    {"J2ME_VEXU_CleanMidpSys()", Mangled, Built},

    // Platform layer and suite store.
    {"J2ME_VEXU_GetRunningId()", Mangled, Built},
    {"J2ME_VEXU_GetPhoneIMEI(QString&)", Mangled, Built},
    {"J2ME_VEXU_GetJavaHome(AM_Global::Device)", Mangled, Built},
    {"J2ME_VEXU_GetDeviceById(int, AM_Global::Device&)", Mangled, Built},
    {"J2ME_VEXU_GetMidpHome()", Mangled, Built},
    {"J2ME_VEXU_GetMidpSysDir()", Mangled, Built},
    {"J2ME_VEXU_IsDeviceMounted(AM_Global::Device)", Mangled, Built},
    {"J2ME_VEXU_GetSuiteHome(int)", Mangled, Built},
    {"J2ME_VEXU_GetIndexById(int, QString&)", Mangled, Built},
    {"J2ME_VEXU_GetSuiteID_Index(QString, QString, QString, int&)", Mangled, Built},
    {"J2ME_VEXU_GetSuiteID(QString, QString, int&)", Mangled, Built},
    {"J2ME_VEXU_GetUpdatingIds(int&, int&)", Mangled, Built},
    {"J2ME_VEXU_GetNeedSpace(int)", Mangled, Built},
    {"J2ME_VEXU_GetNeedSpaceInformation(int, QString const&, int&, int&)", Mangled, Built},
    {"J2ME_VEXU_GetSuiteNameBySuiteID(int, QString&)", Mangled, Built},
    {"J2ME_VEXU_GetSuiteNameFromIndexByJavaID(int, QString&)", Mangled, Built},
    {"J2ME_VEXU_GetBrintossSuiteId(int, QString&, QString&)", Mangled, Built},
    {"J2ME_VEXU_GetSuiteIDByBrintossID", Plain, Built},
    {"J2ME_VEXU_GetSuiteIDExtern", Plain, Built},
    {"J2ME_VEXU_GetJavaProperties(int, QString&, QString&, QString&, QString&, QString&, QString&)", Mangled, Built},
    {"J2ME_VEXU_GetSimpleRegistry(int, QString&, QString&, int&, int&)", Mangled, Built},
    {"J2ME_VEXU_GetRegistry_New(int, QString&, QString&, QString&, QString&, int&, int&, "
     "QList<J2ME_VEXU_MidletInfo>&)",
     Mangled, Built},
    // The store's own forms beside them: no flag output, and an owning list of the records.
    {"J2ME_VEXU_GetSimpleRegistry(int, QString&, QString&, int&)", Mangled, Built},
    {"J2ME_VEXU_GetRegistry_New(int, QString&, QString&, QString&, QString&, int&, "
     "J2ME_VEXU_OwningList<J2ME_VEXU_MidletInfo>&)",
     Mangled, Built},
    {"J2ME_VEXU_GetConnectionProfileFromReg(int, QString&)", Mangled, Built},
    {"J2ME_VEXU_GetJadConnectionProfileFromReg(int, QString&)", Mangled, Built},
    {"J2ME_VEXU_GetPreferConnectionProfileFromReg(int, QString&)", Mangled, Built},
    {"J2ME_VEXU_SetPreferConnectionProfileFromReg(int, QString&)", Mangled, Built},
    {"parseJadJarFile(QString const&, QString const&, QString&, int&, QString&, QString&, QString&, QString&)",
     Mangled, Built},
    {"parseJadJarFile(QString const&, QString const&, QString&)", Mangled, Built},
    {"J2ME_VEXU_RmRf(QString const&)", Mangled, Built},

    // Security domains and permissions.
    {"J2ME_VEXU_GetPermission(int, int)", Mangled, Built},
    {"J2ME_VEXU_GetPermissionArray(int, char*)", Mangled, Built},
    {"J2ME_VEXU_GetPermsettings(int, char (&) [13][2])", Mangled, Built},
    {"J2ME_VEXU_GetPermsettings(int, QString, char (&) [13][2])", Mangled, Built},
    {"J2ME_VEXU_CheckPermsettings(int, int, int, int&)", Mangled, Built},
    {"J2ME_VEXU_CheckPermisionForNeverAsk(int, int, int, bool&)", Mangled, Built},
    {"J2ME_VEXU_GetPermPolicies(int, char (&) [13])", Mangled, Built},
    {"J2ME_VEXU_GetPermPolicy(int, int, int&)", Mangled, Built},
    {"J2ME_VEXU_SetPermPolicy(int, int, int)", Mangled, Built},
    {"J2ME_VEXU_IsPermissionAllowed", Plain, Built},
    {"J2ME_VEXU_GetDomainPermissionsByIntID2", Plain, Built},
    {"J2ME_VEXU_GetDomainPermissionsByStrID", Plain, Built},
    {"J2ME_VEXU_CheckRootCert", Plain, Built},
    {"J2ME_VEXU_CheckRootCert2", Plain, Built},
    {"J2ME_VEXU_Encrypt", Plain, Built},
    {"J2ME_VEXU_Decrypt", Plain, Built},

    // Members the exported classes must have.
    {"J2ME_VEXU_Registry::J2ME_VEXU_Registry(int)", Mangled, Built},
    {"J2ME_VEXU_Registry::J2ME_VEXU_Registry()", Mangled, Built},
    {"J2ME_VEXU_Registry::~J2ME_VEXU_Registry()", Mangled, Built},
    {"J2ME_VEXU_Registry::parseRegistry()", Mangled, Built},
    {"J2ME_VEXU_Registry::updateRegistry()", Mangled, Built},
    {"J2ME_VEXU_Registry::setConnectionProfile(QString&)", Mangled, Built},
    {"J2ME_VEXU_Registry::setPreferConnectionProfile(QString&)", Mangled, Built},
    {"J2ME_VEXU_Registry::setProtectMode(bool)", Mangled, Built},
    {"J2ME_VEXU_SuiteProperties::J2ME_VEXU_SuiteProperties()", Mangled, Built},
    {"J2ME_VEXU_SuiteProperties::~J2ME_VEXU_SuiteProperties()", Mangled, Built},
    {"J2ME_VEXU_MidletSuite::J2ME_VEXU_MidletSuite()", Mangled, Built},
    {"J2ME_VEXU_MidletSuite::J2ME_VEXU_MidletSuite(QString const&, QString const&)", Mangled, Built},
    {"J2ME_VEXU_MidletSuite::~J2ME_VEXU_MidletSuite()", Mangled, Built},
    {"J2ME_VEXU_MidletSuite::getJadProps()", Mangled, Built},
    {"J2ME_VEXU_MidletSuite::getJarProps()", Mangled, Built},
    {"J2ME_VEXU_MidletInfo::J2ME_VEXU_MidletInfo()", Mangled, Built},
    {"J2ME_VEXU_MidletInfo::~J2ME_VEXU_MidletInfo()", Mangled, Built},
    {"J2ME_VEXU_MidletInfo::setValue(QString&, QString&, QString&)", Mangled, Built},
    {"J2ME_SEC_Permission::J2ME_SEC_Permission()", Mangled, Built},
    {"J2ME_SEC_Permission::J2ME_SEC_Permission(int)", Mangled, Built},
    {"J2ME_SEC_Permission::J2ME_SEC_Permission(J2ME_SEC_Permission const&)", Mangled, Built},
    {"J2ME_SEC_Permission::~J2ME_SEC_Permission()", Mangled, Built},
    {"J2ME_SEC_Permission::operator=(J2ME_SEC_Permission const&)", Mangled, Built},
    {"J2ME_SEC_Permission::initiate()", Mangled, Built},
    {"J2ME_SEC_Permission::getPerm(char*) const", Mangled, Built},
    {"J2ME_SEC_Permission::getDefault(char*) const", Mangled, Built},
    {"J2ME_SEC_Permission::parse(J2ME_SEC_String&)", Mangled, Built},
    {"J2ME_SEC_Permission::decode(J2ME_SEC_String const&)", Mangled, Built},
    {"J2ME_SEC_Permission::save(char const*)", Mangled, Built},
    {"J2ME_SEC_Permission::doChecksum()", Mangled, Built},
    {"J2ME_SEC_Permission::doDisguise(int)", Mangled, Built},
    {"J2ME_SEC_Permission::names", Mangled, Built},
    {"J2ME_SEC_Permission::functionGroups", Mangled, Built},
    {"J2ME_SEC_Permission::functionGroupNames", Mangled, Built},
};

// Every public member of these classes is exported, with their tables.
const char* const kExportedClasses[] = {
    "J2ME_VEXU_PackageManager", "AM_PackageManager",   "J2ME_VEXU_Registry",  "J2ME_VEXU_SuiteProperties",
    "J2ME_VEXU_MidletSuite",    "J2ME_VEXU_MidletInfo", "J2ME_SEC_Permission",
};

// Gives an empty string for a name that is not a valid mangled symbol, which callers use to tell
// the two kinds apart or to fall back to the raw name.
QString demangle(const QString& symbol)
{
    // Status is 0 only when demangling succeeded, and the returned pointer is null otherwise.
    int status = 0;
    // With a null output buffer the demangler allocates the text with malloc, so this function
    // owns it. The temporary byte array behind constData() lives until the end of this statement,
    // long enough for the call.
    char* text = abi::__cxa_demangle(symbol.toLatin1().constData(), nullptr, nullptr, &status);
    // The text is copied into the QString before the buffer is released on the next line. The
    // order cannot be swapped.
    const QString result = status == 0 && text != nullptr ? QString::fromLatin1(text) : QString();
    // Releasing a null pointer does nothing, so the failed case needs no branch of its own.
    std::free(text);
    return result;
}

// Symbols the compiler, the linker, the sanitizers and the standard
// library's template instances put into every such library.
bool isToolchainSymbol(const QString& symbol)
{
    // The _Z entries match symbols whose own scope is std: members, const members, free functions,
    // vtables and type information. A function of ours that merely takes a std type starts with
    // its own name after _Z and is kept. An instance of a std template over one of our types is
    // dropped, since it still begins with _ZNSt.
    static const char* const prefixes[] = {"__asan", "__odr_asan", "__ubsan", "__sanitizer", "__lsan",
                                           "_ZNSt", "_ZNKSt", "_ZSt", "_ZTVSt", "_ZTISt", "_ZTSSt"};
    for (const char* prefix : prefixes)
        if (symbol.startsWith(QLatin1String(prefix)))
            return true;
    // These are compared whole rather than as prefixes, so a longer name that happens to begin
    // with "_end" is still reported.
    static const QSet<QString> names{"_init", "_fini", "_edata", "_end", "__bss_start"};
    if (names.contains(symbol))
        return true;
    // The sanitizer's checks of virtual calls keep a copy of the type
    // information of Qt's classes (QObjectData behind every QObject) in each
    // library with a QObject subclass.
    static const QRegularExpression qtTypeInfo(QStringLiteral("^_ZT[IS]\\d+Q[A-Z]"));
    // The pattern wants type information or its name, then the length, then a Q and a capital
    // letter. "_ZTI11QObjectData" matches, while "_ZTI20J2ME_VEXU_MidletInfo" does not because a J
    // follows the digits. Vtables, which start with _ZTV, are not covered.
    return qtTypeInfo.match(symbol).hasMatch();
}

QStringList definedSymbols(const QString& library)
{
    QProcess nm;
    // The -D option reads the dynamic symbol table, the one other programs bind to. In the posix
    // format each line begins with the name, as in "_Z3fooi T 1130 2a", so the first field before
    // a blank is the symbol.
    nm.start("nm", QStringList{"-D", "--defined-only", "--format=posix", library});
    // Waits at most one minute. If nm cannot start or prints nothing, the list comes back empty,
    // and the fixture turns that into a failure for our library.
    nm.waitForFinished(60000);
    QStringList names;
    for (const QString& line : QString::fromLatin1(nm.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts)) {
        const QString name = line.section(' ', 0, 0);
        if (!isToolchainSymbol(name))
            names << name;
    }
    return names;
}

// Expects demangled text. It covers members of the listed classes together with the tables the
// compiler makes for them.
bool belongsToExportedClass(const QString& demangled)
{
    for (const char* cls : kExportedClasses) {
        const QString name = QLatin1String(cls);
        // The "::" keeps a class whose name merely begins with a listed one from matching. The
        // tables need their own comparisons because their demangled text starts with "vtable for"
        // or "typeinfo", not with the class name. Other texts, such as "non-virtual thunk to ...",
        // match none of these forms.
        if (demangled.startsWith(name + "::") || demangled == "vtable for " + name ||
            demangled == "typeinfo for " + name || demangled == "typeinfo name for " + name)
            return true;
    }
    return false;
}

// Each test gets a fresh fixture, so nm runs again for each one and no test sees another's
// symbols.
class InterfaceExports : public ::testing::Test {
protected:
    void SetUp() override
    {
        symbols_ = definedSymbols(QStringLiteral(VEXU_BINARY_DIR "/libvexu.so"));
        // A fatal failure in SetUp keeps the test body from running. Without it, an empty list
        // would give the loops over symbols_ nothing to check, and they would pass.
        ASSERT_FALSE(symbols_.isEmpty()) << "nm found nothing in libvexu.so";
        for (const QString& s : symbols_) {
            // Itanium mangled names begin with _Z, so the prefix alone decides which container a
            // symbol goes into.
            if (s.startsWith("_Z"))
                mangled_.insert(demangle(s), s);
            else
                plain_.insert(s);
        }
    }

    // Raw names in nm's order, both kinds together. Searches for unexpected symbols run over this
    // list because the hash merges variants and failed demanglings.
    QStringList symbols_;
    QHash<QString, QString> mangled_;  // demangled -> symbol
    QSet<QString> plain_;
};

// Goes from the table to the library: a row fails if its symbol is lost or has changed linkage.
TEST_F(InterfaceExports, BuiltFunctionsAreThereWithTheirLinkageAndTheRestAreNot)
{
    for (const Export& e : kExports) {
        SCOPED_TRACE(e.symbol);
        const QString symbol = QLatin1String(e.symbol);
        const bool asPlain = plain_.contains(symbol);
        const bool asMangled = mangled_.contains(symbol);
        // Both lookups are compared with the expected linkage, so the wrong form fails as well as
        // a missing one. If J2ME_VEXU_Encrypt lost its C linkage, it would appear only as
        // "J2ME_VEXU_Encrypt(char const*, int, ...)": the plain lookup gives false where true is
        // expected.
        if (e.mark == Built) {
            EXPECT_EQ(asPlain, e.linkage == Plain) << "plain name";
            EXPECT_EQ(asMangled, e.linkage == Mangled) << "mangled name";
        } else {
            EXPECT_FALSE(asPlain || asMangled) << "exported: mark it Built";
        }
    }
}

// Goes from the library to the table, which catches helpers that become visible by accident and
// overloads with a new parameter list.
TEST_F(InterfaceExports, NothingElseOfOursIsExported)
{
    QSet<QString> table;
    // Rows marked NotYet are left out, so exporting such a function early fails here as well as in
    // the test above.
    for (const Export& e : kExports)
        if (e.mark == Built)
            table.insert(QLatin1String(e.symbol));
    for (const QString& s : symbols_) {
        // Brings the symbol into the form the rows use. A _Z symbol that cannot be demangled
        // becomes an empty string, which matches no row and no class, so it is reported; the
        // message prints the raw symbol to identify it.
        const QString name = s.startsWith("_Z") ? demangle(s) : s;
        EXPECT_TRUE(table.contains(name) || belongsToExportedClass(name))
            << "not in the interface: " << qPrintable(name) << " (" << qPrintable(s) << ")";
    }
}

// A symbol defined on both sides could be bound to either definition depending on load order, so
// the two sets must not overlap.
TEST_F(InterfaceExports, NoStandInSymbolIsDefinedInTheLibrary)
{
    const QDir dir(QStringLiteral(VEXU_BINARY_DIR "/platform-lib"));
    // The filter takes names ending in ".so" only; a file such as "libx.so.1" would not be read.
    const QStringList libraries = dir.entryList(QStringList{"*.so"}, QDir::Files);
    // An empty directory would leave nothing to compare and the test would pass, so it counts as a
    // failure.
    ASSERT_FALSE(libraries.isEmpty()) << qPrintable(dir.path());
    // Raw symbols are compared, not demangled text, because the dynamic linker binds by the raw
    // name. The set makes each lookup cheap.
    const QSet<QString> ours(symbols_.begin(), symbols_.end());
    for (const QString& library : libraries) {
        SCOPED_TRACE(qPrintable(library));
        // Demangling here serves the message only. A plain name demangles to nothing, so it is
        // printed as it stands.
        for (const QString& s : definedSymbols(dir.filePath(library)))
            EXPECT_FALSE(ours.contains(s)) << qPrintable(demangle(s).isEmpty() ? s : demangle(s));
    }
}

// A program that knows only the table links against the shared library and
// gets the suite's registry through the table's forms.
TEST(InterfaceTable, AProgramBuiltAgainstTheTableLinksAndReadsTheRegistry)
{
    // The suite is declared after the tree and so is destroyed before it.
    PhoneTree tree;
    InstalledSuite suite;
    ASSERT_TRUE(suite.install());
    const QString client = QStringLiteral(VEXU_BINARY_DIR "/tests/vexu_table_client");
    // The installed id exercises the successful path. The id 999 stands for a suite that is not
    // installed, and both calls must fail for it.
    for (const int id : {suite.id, 999}) {
        SCOPED_TRACE(id);
        QProcess run;
        run.start(client, QStringList{QString::number(id)});
        // False covers a client that could not start as well as one that ran longer than a minute.
        ASSERT_TRUE(run.waitForFinished(60000)) << qPrintable(client);
        // Checked before the exit code, which has a meaning only if the process ended normally
        // rather than by a crash.
        ASSERT_EQ(run.exitStatus(), QProcess::NormalExit);
        ASSERT_EQ(run.exitCode(), 0) << run.readAllStandardError().constData();
        // The library announces its load and unload on the same output.
        const QStringList lines = QString::fromLocal8Bit(run.readAllStandardOutput())
                                      .split('\n', Qt::SkipEmptyParts)
                                      .filter(QRegularExpression("^(simple|full) "));
        // Fatal because at(0) and at(1) below need both lines to exist.
        ASSERT_EQ(lines.size(), 2) << qPrintable(lines.join('\n'));
        QString jarPath, jadPath, permPath, icon;
        int heapSize = -1, count = -1;
        // The expected text comes from calling the library in this process and is compared with
        // what the client printed. The form used here has no flag output, so the expected line
        // holds a fixed "flag 0".
        const int simple = J2ME_VEXU_GetSimpleRegistry(id, jarPath, jadPath, heapSize);
        // On failure the outputs are not used: the line must then read "simple <code> flag 0 heap
        // -1 jar " with nothing after the last blank. The path is filled in last, so a percent
        // sign in it cannot be taken for a placeholder. This comparison has to precede the next
        // call, which receives the same jarPath variable.
        EXPECT_EQ(lines.at(0), QString("simple %1 flag 0 heap %2 jar %3")
                                   .arg(simple)
                                   .arg(simple == 0 ? heapSize : -1)
                                   .arg(simple == 0 ? jarPath : QString()));
        // Declared inside the loop so that records of the first id cannot show up in the text for
        // the second.
        J2ME_VEXU_OwningList<J2ME_VEXU_MidletInfo> midlets;
        const int full = J2ME_VEXU_GetRegistry_New(id, jarPath, jadPath, permPath, icon, count, midlets);
        // One midlet named Game with class a.Main gives "full 0 flag 0 count 1 [Game|a.Main]". For
        // a failed call the count must be printed as -1.
        QString expected = QString("full %1 flag 0 count %2").arg(full).arg(full == 0 ? count : -1);
        for (const J2ME_VEXU_MidletInfo* m : midlets)
            expected += QString(" [%1|%2]").arg(m->name, m->className);
        EXPECT_EQ(lines.at(1), expected);
        // Equal lines alone would also result if both processes failed in the same way. These
        // checks pin the outcome: success with at least one midlet for the installed suite.
        if (id == suite.id) {
            EXPECT_EQ(simple, 0);
            EXPECT_EQ(full, 0);
            EXPECT_GE(midlets.size(), 1);
        } else {
            // Only a nonzero result is required for the unknown id. Which code it is does not
            // matter here, though the comparisons above demand that the client got the same one.
            EXPECT_NE(simple, 0);
            EXPECT_NE(full, 0);
        }
    }
}

}  // namespace
