// The secure-file cipher, the permission queries and the root check are
// called by other programs of the phone: the C entry points must be visible
// under their plain names, the internal helpers not at all.
#include <gtest/gtest.h>

#include <QProcess>
#include <QStringList>

namespace {

QStringList definedSymbols()
{
    QProcess nm;
    nm.start("nm", QStringList{"-D", "--defined-only", "--format=posix", VEXU_BINARY_DIR "/libvexu.so"});
    nm.waitForFinished(60000);
    QStringList names;
    for (const QString& line : QString::fromLatin1(nm.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts))
        names << line.section(' ', 0, 0);
    return names;
}

TEST(SecureFileExports, CEntryPointsHaveTheirPlainNames)
{
    const QStringList defined = definedSymbols();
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
