// The certificate-path search of a signed suite over a JAD with thousands of
// chains, and the reading of a saved policy record with many extra lines:
// both must cost in proportion to their input (one current time and one check
// of each root per search; a record read without copying it per line).
#include "bench.h"
#include "bench_certs.h"

#include "J2ME_SEC_CertPath.h"
#include "J2ME_SEC_Certificate.h"
#include "J2ME_SEC_Domain.h"
#include "J2ME_SEC_DomainManager.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <openssl/evp.h>
#include <openssl/x509.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

using Key = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;

// A private platform root with the policy directories, as the host's sandbox.
struct Sandbox {
    QTemporaryDir dir;
    QString root() const { return dir.path(); }
    Sandbox()
    {
        setenv("VEXU_PLATFORM_ROOT", root().toLocal8Bit().constData(), 1);
        setenv("J2ME_POLICY_DIR", (root() + "/usr/SYSjava").toLocal8Bit().constData(), 1);
        setenv("J2ME_SECURITY_DIR", (root() + "/kavlocal/download/java").toLocal8Bit().constData(), 1);
        QDir().mkpath(root() + "/usr/SYSjava/.policy");
        QDir().mkpath(root() + "/kavlocal/download/java");
        QDir().mkpath(root() + "/etc");
    }
    void write(const QString& path, const QByteArray& bytes) const
    {
        QFile f(root() + path);
        if (f.open(QIODevice::WriteOnly))
            f.write(bytes);
    }
};

void benchChains(BenchContext&)
{
    Sandbox box;
    // The telephony stand-in answers the network time, and keeps its trace.
    box.write("/etc/tapi.ini", "[General]\nnetworkTime=2026-12-19 12:00:00\n");
    Key rootKey(EVP_RSA_gen(1024), EVP_PKEY_free);
    Key strangerKey(EVP_RSA_gen(1024), EVP_PKEY_free);
    Key signerKey(EVP_RSA_gen(1024), EVP_PKEY_free);
    X509* root = nullptr;
    X509* stranger = nullptr;
    const QByteArray rootDer = benchCertificate("Bench Root", rootKey.get(), nullptr, nullptr, true, &root);
    benchCertificate("Stranger Root", strangerKey.get(), nullptr, nullptr, true, &stranger);
    const QByteArray good = benchCertificate("Signer", signerKey.get(), root, rootKey.get(), false, nullptr);
    const QByteArray bad =
        benchCertificate("Stranger Signer", signerKey.get(), stranger, strangerKey.get(), false, nullptr);
    X509_free(root);
    X509_free(stranger);
    box.write("/usr/SYSjava/.policy/_devdomain.txt",
              "domain: bench\ntype: 2\nrootcert: " + rootDer.toBase64() + "\n\ndomain: Untrusted\ntype: 4\n");

    std::printf("chains: chains per JAD, seconds per search, microseconds per chain\n");
    for (int chains : {1000, 5000, 20000}) {
        // Every chain but the last fails on the root's name; the last verifies.
        auto path = std::make_unique<J2ME_SEC_CertPath>(0);
        const QByteArray badText = bad.toBase64();
        const QByteArray goodText = good.toBase64();
        const double buildStart = benchNow();
        for (int n = 0; n < chains; ++n) {
            const QByteArray& text = n + 1 < chains ? badText : goodText;
            J2ME_SEC_Certificate cert(text.constData(), static_cast<int>(text.size()), J2ME_SEC_Base64::TEXT, n, 0);
            path->insert(&cert);
        }
        const double build = benchNow() - buildStart;
        int result = -1;
        auto search = [&] {
            J2ME_SEC_DomainManager manager;
            if (manager.init() != 0)
                return;
            J2ME_SEC_Domain* domain = nullptr;
            J2ME_SEC_Certificate* signer = nullptr;
            result = path->GetTrustCert(manager.domainList, domain, signer, 0);
            delete domain;
            delete signer;
        };
        const double seconds = benchTime(search, 0.2);
        // One more search with a fresh trace: how often it asked for the time.
        box.write("/etc/tapi.ini", "[General]\nnetworkTime=2026-12-19 12:00:00\n");
        search();
        QFile trace(box.root() + "/etc/tapi.ini");
        int timeQueries = -1;
        if (trace.open(QIODevice::ReadOnly))
            timeQueries = static_cast<int>(trace.readAll().count("NetworkTime="));
        std::printf("  %6d chains  %8.4f s  %8.2f us/chain  result %d  (path built in %.4f s; network time asked"
                    " %d times in the last search)\n",
                    chains, seconds, seconds * 1e6 / chains, result, build, timeQueries);
    }
}

void benchPolicyRecord(BenchContext&)
{
    Sandbox box;
    box.write("/usr/SYSjava/.policy/_devdomain.txt", "domain: Untrusted\ntype: 4\n");
    {
        J2ME_SEC_DomainManager first;
        first.init();
    }
    const QString policy = box.root() + "/kavlocal/download/java/.policy/._policy.txt";
    QFile saved(policy);
    if (!saved.open(QIODevice::ReadOnly))
        return;
    const QByteArray record = saved.readAll();
    saved.close();
    std::printf("policy: extra lines in ._policy.txt, seconds per domain-manager start\n");
    for (int extra : {10000, 100000}) {
        QByteArray text = record;
        QByteArray lines;
        for (int i = 0; i < extra; ++i)
            lines += "extra line " + QByteArray::number(i) + "\n";
        // After the record's last field, before the empty line that ends it.
        text.insert(text.lastIndexOf("\n\n") + 1, lines);
        box.write("/kavlocal/download/java/.policy/._policy.txt", text);
        J2ME_SEC_DomainManager sealer;  // reseals the changed file with its digest
        sealer.setPaths();
        sealer.saveHmac();
        int result = -1;
        const double seconds = benchTime(
            [&] {
                J2ME_SEC_DomainManager manager;
                result = manager.init();
            },
            0.2);
        std::printf("  %6d lines  %8.4f s  result %d\n", extra, seconds, result);
    }
}

}  // namespace

VEXU_BENCH_SECTION("chains", benchChains);
VEXU_BENCH_SECTION("policy", benchPolicyRecord);
