#ifndef VEXU_TEST_SUITE_POLICY_H
#define VEXU_TEST_SUITE_POLICY_H

#include "CertFactory.h"
#include "InstalledSuite.h"
#include "PhoneTree.h"

#include "J2ME_SEC_DomainManager.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QString>

#include <openssl/x509.h>

// A root certificate for a domain and the hash of its public key, as the
// install keeps it in the suite's .rh.
struct TestRoot {
    CertFactory::Cert cert;
    QByteArray keyHash;

    static TestRoot make(const QString& cn, const QByteArray& notAfter = "20400101000000Z")
    {
        CertFactory::Params params;
        params.subject = {{"C", "FI"}, {"O", "Test Org"}, {"CN", cn}};
        params.notBefore = "20200101000000Z";
        params.notAfter = notAfter;
        params.ca = true;
        TestRoot root;
        root.cert = CertFactory::selfSigned(params);
        unsigned char* der = nullptr;
        const int n = i2d_PublicKey(root.cert.key.pkey.get(), &der);
        root.keyHash = QCryptographicHash::hash(QByteArray(reinterpret_cast<const char*>(der), n),
                                                QCryptographicHash::Sha1);
        OPENSSL_free(der);
        return root;
    }
};

// One test's phone: the device policy and the process's group tables
// forgotten before and after, as in a fresh process.
class PolicyPhone {
public:
    PolicyPhone() { J2ME_SEC_DomainManager::clearGroupTables(); }
    ~PolicyPhone() { J2ME_SEC_DomainManager::clearGroupTables(); }
    PolicyPhone(const PolicyPhone&) = delete;
    PolicyPhone& operator=(const PolicyPhone&) = delete;

    PhoneTree tree;

    QString deviceFile() const { return tree.root() + "/usr/SYSjava/.policy/_devdomain.txt"; }
    QString ownPolicyFile(const char* name) const { return tree.root() + "/kavlocal/download/java/.policy/" + name; }

    static QByteArray domainRecord(const char* name, int type, const TestRoot* root = nullptr)
    {
        QByteArray text = QByteArray("domain: ") + name + "\ntype: " + QByteArray::number(type) + "\n";
        if (root != nullptr)
            text += "rootcert: " + root->cert.base64() + "\n";
        return text;
    }
    bool writeDevice(const QByteArray& text) const { return PhoneTree::writeFile(deviceFile(), text); }
    // A root in the platform's phone list, enabled or switched off.
    void listRoot(int n, const TestRoot& root, bool disabled, const char* list = "phone")
    {
        const QString prefix = QString("%1/%2/").arg(list).arg(n);
        tree.setState("cmseccert", prefix + "cert", QString::fromLatin1(root.cert.base64()));
        tree.setState("cmseccert", prefix + "disabled", disabled ? 1 : 0);
    }
};

#endif
