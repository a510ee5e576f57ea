#ifndef VEXU_TEST_POLICY_FIXTURE_H
#define VEXU_TEST_POLICY_FIXTURE_H

#include "PhoneTree.h"

#include "J2ME_SEC_DomainManager.h"
#include "J2ME_SEC_Secrets.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <sys/stat.h>

// The policy files of one test's phone tree, and the group tables of the
// process forgotten before and after, as if each test were a fresh process.
class PolicyTree {
public:
    PolicyTree() { J2ME_SEC_DomainManager::clearGroupTables(); }
    ~PolicyTree() { J2ME_SEC_DomainManager::clearGroupTables(); }
    PolicyTree(const PolicyTree&) = delete;
    PolicyTree& operator=(const PolicyTree&) = delete;

    PhoneTree phone;

    QString securityDir() const { return phone.root() + "/kavlocal/download/java/.policy"; }
    QString deviceFile() const { return phone.root() + "/usr/SYSjava/.policy/_devdomain.txt"; }
    QString own(const char* name) const { return securityDir() + "/" + name; }

    bool writeDevice(const QByteArray& text) const { return PhoneTree::writeFile(deviceFile(), text); }

    // What the system's keyed digest must be, made here without its code:
    // the bytes XORed with the key (restarting every 3072 bytes), then SHA-1.
    static QByteArray keyedDigest(QByteArray bytes)
    {
        const QByteArray key = J2ME_SEC_GetSecret(J2ME_SEC_SECRET_POLICY_DIGEST_KEY);
        for (int i = 0; i < bytes.size(); ++i)
            bytes[i] = static_cast<char>(bytes[i] ^ key[(i % 3072) % key.size()]);
        return QCryptographicHash::hash(bytes, QCryptographicHash::Sha1);
    }
    static QByteArray sha1(const QByteArray& bytes)
    {
        return QCryptographicHash::hash(bytes, QCryptographicHash::Sha1);
    }
    static int mode(const QString& path)
    {
        struct stat st {};
        if (::stat(QFile::encodeName(path).constData(), &st) != 0)
            return -1;
        return static_cast<int>(st.st_mode & 07777);
    }
};

#endif
