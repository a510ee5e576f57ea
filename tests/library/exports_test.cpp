// The shared library shows only its exported interface, and announces its
// load and unload.
#include <gtest/gtest.h>

#include <QProcess>
#include <QString>

#include <dlfcn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const QString kLibrary = QStringLiteral(VEXU_BINARY_DIR "/libvexu.so");

QStringList dynamicSymbols(const QString& flags)
{
    QProcess nm;
    nm.start("nm", QStringList{"-D", flags, "--format=posix", kLibrary});
    nm.waitForFinished(60000);
    QStringList names;
    for (const QString& line : QString::fromLatin1(nm.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts))
        names << line.section(' ', 0, 0);
    return names;
}

TEST(Exports, OnlyTheInterfaceIsVisible)
{
    const QStringList defined = dynamicSymbols("--defined-only");
    ASSERT_FALSE(defined.isEmpty()) << "nm found nothing in " << qPrintable(kLibrary);
    // Exported: the removal helper and the device and home queries that other
    // programs of the phone call (mangled C++ names).
    for (const char* name : {"J2ME_VEXU_RmRf", "J2ME_VEXU_GetJavaHome", "J2ME_VEXU_GetDeviceById",
                             "J2ME_VEXU_IsDeviceMounted", "J2ME_VEXU_GetPhoneIMEI", "J2ME_VEXU_GetMidpHome",
                             "J2ME_VEXU_GetMidpSysDir", "J2ME_VEXU_GetNeedSpace"})
        EXPECT_FALSE(defined.filter(name).isEmpty()) << name;
    // Internal helpers stay hidden.
    EXPECT_TRUE(defined.filter("J2ME_VEXU_MakeDirs").isEmpty());
    EXPECT_TRUE(defined.filter("J2ME_VEXU_StatusSystem").isEmpty());
    EXPECT_TRUE(defined.filter("J2ME_VEXU_ShellQuote").isEmpty());
}

TEST(Exports, NoCompressionLibraryIsUsed)
{
    for (const QString& name : dynamicSymbols("--undefined-only")) {
        EXPECT_FALSE(name.startsWith("inflate")) << qPrintable(name);
        EXPECT_FALSE(name.startsWith("libdeflate")) << qPrintable(name);
        EXPECT_NE(name, QString("crc32")) << qPrintable(name);
    }
}

TEST(Exports, LoadAndUnloadMessages)
{
    int out[2];
    ASSERT_EQ(::pipe(out), 0);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ::dup2(out[1], 1);
        ::close(out[0]);
        void* handle = ::dlopen(qPrintable(kLibrary), RTLD_NOW);
        ::exit(handle != nullptr ? 0 : 3);
    }
    ::close(out[1]);
    QByteArray text;
    char buffer[256];
    ssize_t n;
    while ((n = ::read(out[0], buffer, sizeof buffer)) > 0)
        text.append(buffer, static_cast<int>(n));
    ::close(out[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0) << dlerror();
    EXPECT_TRUE(text.contains("kavaid_init\n")) << text.constData();
    EXPECT_TRUE(text.contains("kavaid_fini\n")) << text.constData();
    EXPECT_LT(text.indexOf("kavaid_init"), text.indexOf("kavaid_fini"));
}

// The secure-file cipher, the permission queries and the root check are
// called by other programs of the phone: the C entry points must be visible
// under their plain names, the internal helpers not at all.
TEST(SecureFileExports, CEntryPointsHaveTheirPlainNames)
{
    const QStringList defined = dynamicSymbols("--defined-only");
    ASSERT_FALSE(defined.isEmpty());
    for (const char* name : {"J2ME_VEXU_Encrypt", "J2ME_VEXU_Decrypt", "J2ME_VEXU_IsPermissionAllowed",
                             "J2ME_VEXU_GetDomainPermissionsByIntID2", "J2ME_VEXU_GetDomainPermissionsByStrID",
                             "J2ME_VEXU_CheckRootCert2", "J2ME_VEXU_CheckRootCert"})
        EXPECT_TRUE(defined.contains(name)) << name;
    for (const char* name : {"J2ME_VEXU_GetPermissionArray", "J2ME_VEXU_GetPermission", "J2ME_VEXU_GetPermsettings",
                             "J2ME_VEXU_GetPermPolicies", "J2ME_VEXU_GetPermPolicy", "J2ME_VEXU_SetPermPolicy",
                             "J2ME_VEXU_CheckPermsettings", "J2ME_VEXU_CheckPermisionForNeverAsk"})
        EXPECT_FALSE(defined.filter(name).isEmpty()) << name;
    for (const char* name : {"J2ME_VEXU_GenerateKey", "J2ME_VEXU_SetPermsettings", "J2ME_VEXU_SetPermission",
                             "J2ME_VEXU_GetSecureFileKey",
                             "J2ME_VEXU_GetDomainPermissionsByIntIDi"})  // the mangled (int, ...) one
        EXPECT_TRUE(defined.filter(name).isEmpty()) << name;
}

}  // namespace
