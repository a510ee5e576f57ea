/*
 * Helpers that prepare and inspect the state around a plug-in test: they set the owner of a whole
 * tree, read back the owner of one path, and look up a suite's menu entry. The two lookups report
 * through a bool and fill their output argument only on success.
 */
#include "PluginTree.h"

#include "AM_AppStore.h"

#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>

#include <sys/stat.h>
#include <unistd.h>

void handTreeToKav(const QString& root)
{
    if (::geteuid() != 0)
        return;
    const auto hand = [](const QString& path) {
        // lchown changes a link itself, so a link that leads out of the tree does not alter its
        // target.
        if (::lchown(QFile::encodeName(path).constData(), 2000, 233) != 0)
            ADD_FAILURE_AT(__FILE__, __LINE__);
    };
    hand(root);
    // Hidden and System make the walk include dot files and broken links, which would otherwise
    // keep their old owner.
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        hand(it.next());
}

bool ownerOf(const QString& path, Owner& owner)
{
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return false;
    owner.user = st.st_uid;
    owner.group = st.st_gid;
    // The mask drops the file type bits and keeps the permissions with setuid, setgid and sticky,
    // so a directory compares as plain 0775.
    owner.mode = st.st_mode & 07777;
    return true;
}

bool entryOfSuite(int javaID, AM_JavaAppRegistryEntry& entry)
{
    for (const QString& uid : AM_AppStore::uids()) {
        // Objects of another type are passed over before their Java id is compared.
        if (AM_AppStore::objectType(uid) == 2 && AM_AppStore::javaID(uid) == javaID) {
            AM_AppStore::read(uid, entry);
            return true;
        }
    }
    return false;
}
