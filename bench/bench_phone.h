// The phone tree, the generated signed suites and the floor of an install,
// shared by the install sections of the benchmark.
#ifndef VEXU_BENCH_PHONE_H
#define VEXU_BENCH_PHONE_H

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <openssl/evp.h>

#include <memory>
#include <vector>

using Key = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;

// A private platform root with every storage and Java-home variable pointed
// into it, as the host's sandbox makes it (tools/sandbox-env.sh).
class PhoneSandbox {
public:
    PhoneSandbox();
    QString root() const { return dir_.path(); }
    bool write(const QString& path, const QByteArray& bytes) const;
    // Points the variables at this sandbox again (the last one made has them).
    void use() const;

private:
    QTemporaryDir dir_;
};

struct GeneratedSuite {
    QByteArray jar;
    QByteArray jad;
    int classes = 0;
    int resources = 0;
};

// Classes and a few incompressible resources until the JAR reaches about
// `target` bytes, signed by `signer`.
GeneratedSuite makeSuite(const char* name, size_t target, EVP_PKEY* signer, const QByteArray& signerDer);

// A root and a signer; the root is trusted by the sandbox's device policy
// and root-certificate list once trustIn has run.
struct BenchSigning {
    BenchSigning();
    void trustIn(const PhoneSandbox& box) const;
    Key rootKey;
    Key signerKey;
    QByteArray rootDer;
    QByteArray signerDer;
};

// The unavoidable work of one install, in seconds; false when the suite
// does not check out (then the figures would mean nothing).
bool floorOnce(const QString& jarPath, const QString& jadPath, const QString& target, double& seconds);

double median(std::vector<double> v);

// Points Qt at the offscreen platform and a runtime directory inside the
// sandbox, and makes the application object when there is none.
void benchStartApplication(const PhoneSandbox& box);

#endif
