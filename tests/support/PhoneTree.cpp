/*
 * Gives a test its own platform root and points the process environment at it. The constructor
 * changes the variables through setEnv(), which records each old value, and the destructor plays
 * those records back. The environment belongs to the whole process, so trees that overlap in time
 * must be destroyed in reverse order. The file helpers are static and take full paths, not paths
 * relative to the root.
 */
#include "PhoneTree.h"

#include "PhoneImages.h"
#include "VexuPlatform.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <cstdlib>

PhoneTree::PhoneTree()
    : dir_(QDir::tempPath() + "/vexu-phone-XXXXXX")
{
    // Without its own root a test would work on the real /diska, /mmc and /tmp.
    if (!dir_.isValid())
        qFatal("PhoneTree: no temporary root: %s", qPrintable(dir_.errorString()));
    // Symbolic links in the temporary path are resolved, so that paths built from the root compare
    // equal to canonical ones.
    root_ = QFileInfo(dir_.path()).canonicalFilePath();
    setEnv("VEXU_PLATFORM_ROOT", root_);
    setEnv("TQ_DATA_VISIBLE", root_ + "/diska/.system/data");
    setEnv("JAVA_HOME_FLASH", root_ + "/diska/.system/java");
    setEnv("JAVA_HOME_PRELOAD", root_ + "/diska/.preload");
    setEnv("CARD1_MOUNT_PATH", root_ + "/mmc/mmca1");
    setEnv("JAVA_HOME_CARD1", root_ + "/mmc/mmca1/.system/java");
    setEnv("CARD2_MOUNT_PATH", root_ + "/mmc/mmcb1");
    setEnv("JAVA_HOME_CARD2", root_ + "/mmc/mmcb1/.system/java");
    setEnv("MEGASIM1_MOUNT_PATH", root_ + "/mmc/megasim1");
    setEnv("JAVA_HOME_MEGASIM1", root_ + "/mmc/megasim1/.system/java");
    setEnv("J2ME_SECURITY_DIR", root_ + "/kavlocal/download/java");
    setEnv("J2ME_POLICY_DIR", root_ + "/usr/SYSjava");
    setEnv("MIDP_SYSDIR", root_ + "/kavlocal/download/java/sys");
    setEnv("KAV_LOCAL_APP_WRITE_PATH", root_ + "/kavlocal/download/");
    for (const char* d : {"/etc", "/tmp", "/usr/SYSjava", "/diska/.system", "/mmc/mmca1/.system",
                          "/mmc/megasim1/.system", "/kavlocal/download/java"})
        QDir().mkpath(root_ + d);
    const QString fastjar = "/usr/bin/fastjar";
    // The link is made only where the host has fastjar; elsewhere the tree has none.
    if (QFileInfo::exists(fastjar))
        QFile::link(fastjar, root_ + "/usr/SYSjava/fastjar");
    // Platform libraries that the system opens at run time by their platform path.
    QDir().mkpath(root_ + "/usr/lib");
    QFile::link(QStringLiteral(VEXU_PLATFORM_LIB_DIR "/libqelsecurity.so"), root_ + "/usr/lib/libqelsecurity.so");
    // The phone's own pictures, so that every screen and dialog shows its own.
    if (!PhoneImages::install(root_))
        qFatal("PhoneTree: the phone's pictures could not be written under %s", qPrintable(root_));
}

PhoneTree::~PhoneTree()
{
    // Newest first, because a variable may be recorded more than once. After
    // removeCard("CARD1_MOUNT_PATH") the first step brings back the path under the root and the
    // last one the value from before the tree. This runs before dir_ is destroyed and deletes the
    // files.
    for (auto it = saved_.crbegin(); it != saved_.crend(); ++it) {
        if (it->second.first)
            qputenv(it->first.constData(), it->second.second);
        else
            qunsetenv(it->first.constData());
    }
}

QString PhoneTree::javaHomeFlash() const { return root_ + "/diska/.system/java"; }
QString PhoneTree::javaHomeCard() const { return root_ + "/mmc/mmca1/.system/java"; }
QString PhoneTree::javaHomeMegaSim() const { return root_ + "/mmc/megasim1/.system/java"; }
QString PhoneTree::midpHome() const { return root_ + "/kavlocal/download/java"; }

void PhoneTree::removeCard(const char* mountVariable)
{
    const QString absent = path("/mmc/absent");
    writeFile(absent, "x");
    setEnv(mountVariable, absent);
}

void PhoneTree::setEnv(const char* name, const QString& value)
{
    // Whether the variable was set is kept beside its value, since an empty value and an unset
    // variable must be restored differently.
    saved_.append({QByteArray(name), {qEnvironmentVariableIsSet(name), qgetenv(name)}});
    // Only a null string unsets; an empty but non-null one sets the variable to an empty value.
    if (value.isNull())
        qunsetenv(name);
    else
        qputenv(name, value.toLocal8Bit());
}

void PhoneTree::unsetEnv(const char* name)
{
    setEnv(name, QString());
}

void PhoneTree::setState(const QString& component, const QString& key, const QVariant& value)
{
    VexuPlatform::setState(component, key, value);
}

bool PhoneTree::writeFile(const QString& path, const QByteArray& data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return f.write(data) == data.size();
}

QByteArray PhoneTree::readFile(const QString& path)
{
    QFile f(path);
    // A file that cannot be opened reads as empty, the same as an empty file; callers who care
    // must check that it exists.
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return f.readAll();
}

bool PhoneTree::replaceWithCopy(const QString& path)
{
    // The copy lies in the same directory, so the rename stays within one file system and replaces
    // the old file in one step. If the copy cannot be written, the original is left untouched. A
    // missing source reads as empty, so an empty file appears under the path.
    return writeFile(path + ".copy", readFile(path)) &&
           ::rename(QFile::encodeName(path + ".copy").constData(), QFile::encodeName(path).constData()) == 0;
}

QMap<QString, QByteArray> PhoneTree::snapshot(const QString& dir)
{
    QMap<QString, QByteArray> files;
    // Without QDir::System, Qt leaves out sockets and FIFOs, so a daemon's socket does not show up
    // in a comparison.
    QDirIterator it(dir, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // Directories get a marker so that empty ones count in a comparison too.
        files.insert(QDir(dir).relativeFilePath(path), QFileInfo(path).isDir() ? "<dir>" : readFile(path));
    }
    return files;
}
