/*
 * Provides what the install sections measure with: a temporary phone tree, signed suites of a
 * chosen size, and the least work an install of them takes. PhoneSandbox makes the tree and points
 * the process's environment at it, so one sandbox is current at a time. BenchSigning makes a root
 * and a signer; trustIn puts the root into a sandbox, and makeSuite signs with the signer's key,
 * so a suite's chain ends at that root. floorOnce then copies, unpacks and checks a suite against
 * the clock.
 */
#include "bench_phone.h"

#include "bench.h"
#include "bench_certs.h"

#include "ZipWriter.h"

#include "cffc/CFFC_Verify.h"
#include "jarlib/jar_crc32.h"
#include "jarlib/jar_inflate.h"

#include "VexuPlatform.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <openssl/rsa.h>
#include <openssl/sha.h>
#include <openssl/x509.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

PhoneSandbox::PhoneSandbox()
{
    use();
    const QString r = root();
    // mkpath makes the parents too. The directories must exist before the link and the write
    // below, since neither creates them.
    for (const char* d : {"/etc", "/tmp", "/usr/SYSjava/.policy", "/usr/lib", "/diska/.system",
                          "/mmc/mmca1/.system", "/kavlocal/download/java", "/src"})
        QDir().mkpath(r + d);
    // The library opens this platform library by its platform path.
    QFile::link(QStringLiteral(VEXU_PLATFORM_LIB_DIR "/libqelsecurity.so"), r + "/usr/lib/libqelsecurity.so");
    write("/etc/tapi.ini", "[General]\nimei=356938035643809\n");
}

void PhoneSandbox::use() const
{
    const QString r = root();
    const struct {
        const char* name;
        const char* below;
    } vars[] = {
        {"VEXU_PLATFORM_ROOT", ""},
        {"TQ_DATA_VISIBLE", "/diska/.system/data"},
        {"JAVA_HOME_FLASH", "/diska/.system/java"},
        {"JAVA_HOME_PRELOAD", "/diska/.preload"},
        {"CARD1_MOUNT_PATH", "/mmc/mmca1"},
        {"JAVA_HOME_CARD1", "/mmc/mmca1/.system/java"},
        {"CARD2_MOUNT_PATH", "/mmc/mmcb1"},
        {"JAVA_HOME_CARD2", "/mmc/mmcb1/.system/java"},
        {"MEGASIM1_MOUNT_PATH", "/mmc/megasim1"},
        {"JAVA_HOME_MEGASIM1", "/mmc/megasim1/.system/java"},
        {"J2ME_SECURITY_DIR", "/kavlocal/download/java"},
        {"J2ME_POLICY_DIR", "/usr/SYSjava"},
        {"MIDP_SYSDIR", "/kavlocal/download/java/sys"},
        {"KAV_LOCAL_APP_WRITE_PATH", "/kavlocal/download/"},
    };
    // The last argument replaces values already set, so neither the user's environment nor an
    // earlier sandbox shows through.
    for (const auto& v : vars)
        setenv(v.name, (r + v.below).toLocal8Bit().constData(), 1);
}

bool PhoneSandbox::write(const QString& path, const QByteArray& bytes) const
{
    // `path` starts with a slash, as on the phone, and its directory must exist already.
    QFile f(root() + path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

namespace {

// Identifier-like words, as a class file's constant pool holds them.
const char* const kWords[] = {"java/lang/Object", "java/lang/String", "javax/microedition/lcdui/Graphics",
                              "<init>", "()V", "(I)V", "(Ljava/lang/String;)V", "Code", "LineNumberTable",
                              "record", "score", "level", "paint", "keyPressed", "run", "player", "sprite",
                              "width", "height", "append", "toString", "valueOf", "length", "charAt"};

// A valid class file (the checker does not read the code bytes): a constant
// pool of names and texts and `methods` public methods with code made of a
// small vocabulary of instructions, compressing about as well as real code.
QByteArray classFile(int n, int methods, std::mt19937& rng)
{
    // The pool is gathered apart from the output because its entry count has to be written ahead
    // of it.
    QByteArray pool;
    int count = 0;
    // Class files store their numbers with the high byte first.
    auto u2 = [](QByteArray& out, unsigned v) {
        out += char(v >> 8);
        out += char(v & 0xFF);
    };
    // Appends a text entry (tag 1) and returns its index. Indexes start at 1, hence the increment
    // before the return.
    auto utf8 = [&](const QByteArray& text) {
        pool += char(1);
        u2(pool, unsigned(text.size()));
        pool += text;
        return ++count;
    };
    // Appends a class entry (tag 7) that refers to the text at index `name`.
    auto cls = [&](int name) {
        pool += char(7);
        u2(pool, unsigned(name));
        return ++count;
    };
    // Texts and classes share one numbering: the class name is 1, its class entry 2, the
    // superclass 3 and 4, "Code" 5, "()V" 6, and the method names start at 7.
    const int thisClass = cls(utf8("b/C" + QByteArray::number(n)));
    const int superClass = cls(utf8("java/lang/Object"));
    const int code = utf8("Code");
    const int descriptor = utf8("()V");
    std::vector<int> names;
    // The method's number keeps the names distinct, as they share one descriptor. The word ranges
    // (9 to 18 and 14 to 18) pick only plain words, because a method name may not hold '/', '<' or
    // '('; "m0_recordrun" is one result.
    for (int m = 0; m < methods; ++m)
        names.push_back(utf8("m" + QByteArray::number(m) + "_" + kWords[rng() % 10 + 9] + kWords[rng() % 5 + 14]));
    // Nothing refers to these texts; they give the pool its bulk.
    for (int t = 0; t < methods * 2; ++t) {
        QByteArray text;
        const int words = 2 + int(rng() % 6);
        for (int w = 0; w < words; ++w)
            text += QByteArray(kWords[rng() % (sizeof kWords / sizeof *kWords)]) + (w + 1 < words ? " " : "");
        utf8(text);
    }

    QByteArray out("\xCA\xFE\xBA\xBE\x00\x00\x00\x2F", 8);  // version 47.0
    // The format stores the number of entries plus one: two methods make 6 + 2 + 4 = 12 entries,
    // written as 13.
    u2(out, unsigned(count + 1));
    out += pool;
    u2(out, 0x0021);
    u2(out, unsigned(thisClass));
    u2(out, unsigned(superClass));
    u2(out, 0);  // interfaces
    u2(out, 0);  // fields
    u2(out, unsigned(methods));
    static const unsigned char vocabulary[] = {0x2A, 0x2B, 0xB4, 0xB5, 0xB6, 0xB7, 0xB8, 0x03, 0x04, 0x10,
                                               0x12, 0x15, 0x36, 0x60, 0x64, 0x84, 0x99, 0xA7, 0xAC, 0xB1};
    for (int m = 0; m < methods; ++m) {
        QByteArray body;
        // Bodies are 40 to 439 bytes long; about one byte in four is random, which keeps them from
        // compressing too well.
        const int length = 40 + int(rng() % 400);
        for (int i = 0; i < length; ++i)
            body += rng() % 4 == 0 ? char(rng() % 256) : char(vocabulary[rng() % sizeof vocabulary]);
        u2(out, 0x0001);
        u2(out, unsigned(names[size_t(m)]));
        u2(out, unsigned(descriptor));
        u2(out, 1);
        u2(out, unsigned(code));
        // The 12 bytes are the stack and locals limits (2 each), the code length (4) and the two
        // empty table counts (2 each). A body of 40 bytes gives 52; the attribute's own name and
        // length fields are not counted.
        const unsigned attributeLength = 12 + unsigned(body.size());
        u2(out, attributeLength >> 16);
        u2(out, attributeLength & 0xFFFF);
        u2(out, 4);  // max stack
        u2(out, 2);  // max locals
        // The high half of the code length, zero because a body stays below 65536 bytes.
        u2(out, 0);
        u2(out, unsigned(body.size()));
        out += body;
        u2(out, 0);  // exception table
        u2(out, 0);  // attributes
    }
    u2(out, 0);  // class attributes
    return out;
}

}  // namespace

GeneratedSuite makeSuite(const char* name, size_t target, EVP_PKEY* signer, const QByteArray& signerDer)
{
    // Seeded by the size, so a repeated run draws the same numbers and measures the same suite.
    std::mt19937 rng{static_cast<unsigned>(target)};
    // b.C0, named here as the MIDlet's class, is the first entry the loop makes, provided `target`
    // is above 200.
    const QByteArray manifest = QByteArray("MIDlet-Name: ") + name + "\nMIDlet-Vendor: Bench\nMIDlet-Version: 1.0\n"
                                "MIDlet-1: " + name + ", /icons/b.png, b.C0\nMIDlet-Icon: /icons/b.png\n"
                                "MicroEdition-Profile: MIDP-2.0\nMicroEdition-Configuration: CLDC-1.1\n"
                                "MIDlet-Permissions: javax.microedition.io.Connector.http\n";
    GeneratedSuite s;
    ZipWriter zip;
    zip.add("META-INF/MANIFEST.MF", manifest);
    zip.add("icons/b.png", QByteArray(600, '\x7f'));
    size_t estimate = 200;
    for (int entry = 0; estimate < target; ++entry) {
        QByteArray entryName;
        QByteArray data;
        // Entries 7, 15, 23 and so on are resources of random bytes, the rest classes.
        if (entry % 8 == 7) {
            entryName = "res/r" + QByteArray::number(s.resources++) + ".png";
            data.resize(2000 + int(rng() % 6000));
            for (char& c : data)
                c = char(rng());
        } else {
            entryName = "b/C" + QByteArray::number(s.classes) + ".class";
            data = classFile(s.classes, 2 + int(rng() % 10), rng);
            ++s.classes;
        }
        // Each entry costs a local header (30 bytes) and a central one (46), with its name in
        // both: "b/C0.class" adds 76 + 20 = 96 bytes to its deflated data. The loop ends once the
        // sum reaches the target, so the last entry may carry it past.
        estimate += size_t(ZipWriter::rawDeflate(data).size()) + 76 + 2 * size_t(entryName.size());
        zip.add(entryName, data);
    }
    s.jar = zip.bytes();
    // Written after the JAR is complete, because it states the JAR's size and signature. Name,
    // vendor and version repeat the manifest's, as MIDP demands that they match.
    s.jad = QByteArray("MIDlet-Name: ") + name + "\nMIDlet-Vendor: Bench\nMIDlet-Version: 1.0\n"
            "MIDlet-1: " + name + ", /icons/b.png, b.C0\nMIDlet-Jar-URL: http://bench/" + name + ".jar\n"
            "MIDlet-Jar-Size: " + QByteArray::number(s.jar.size()) + "\n"
            "MIDlet-Permissions: javax.microedition.io.Connector.http\n"
            "MIDlet-Jar-RSA-SHA1: " + benchSignSha1(signer, s.jar).toBase64() + "\n"
            "MIDlet-Certificate-1-1: " + signerDer.toBase64() + "\n";
    return s;
}

bool copyFile(const QString& from, const QString& to, QByteArray& bytes)
{
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    // The contents go back to the caller, so floorOnce need not read the file a second time.
    bytes = in.readAll();
    QFile out(to);
    return out.open(QIODevice::WriteOnly | QIODevice::Truncate) && out.write(bytes) == bytes.size();
}

bool floorOnce(const QString& jarPath, const QString& jadPath, const QString& target, double& seconds)
{
    // Elapsed time rather than processor time, so that waiting for the files counts too.
    const double start = benchNow();
    BenchJar jar;
    QByteArray jarBytes, jadBytes;
    if (!copyFile(jarPath, target + "/b.jar", jarBytes) || !copyFile(jadPath, target + "/b.jad", jadBytes))
        return false;
    jar.bytes.assign(jarBytes.begin(), jarBytes.end());
    benchParseJar(jar);
    std::vector<unsigned char> buffer;
    char message[256];
    bool ok = !jar.entries.empty();
    for (const BenchEntry& e : jar.entries) {
        // At least one byte, so that an empty entry still has a buffer to point to.
        buffer.resize(std::max<size_t>(e.size, 1));
        if (e.method == 8)
            ok = ok && JAR_inflateBuffer(e.data, e.compressedSize, e.compressedSize, buffer.data(), e.size) == 1;
        else if (e.size != 0)
            std::memcpy(buffer.data(), e.data, e.size);
        // Once `ok` is false, the checks of the later entries are skipped, so the time of a failed
        // run is too short to use.
        ok = ok && JAR_crc32(0, buffer.data(), e.size) == e.crc;
        const size_t n = e.name.size();
        if (n > 6 && e.name.compare(n - 6, 6, ".class") == 0) {
            // The checker gets the name the class should have: "b/C0.class" is checked as "b/C0".
            const std::string className = e.name.substr(0, n - 6);
            ok = ok && CFFC_verifyClass(className.c_str(), buffer.data(), int(e.size), message, sizeof message) == 0;
        }
    }
    unsigned char digest[SHA_DIGEST_LENGTH];
    // Only the cost of hashing the whole JAR matters here; the digest is not compared with
    // anything.
    SHA1(jar.bytes.data(), jar.bytes.size(), digest);
    // Taken before the copies are removed, so the clean-up is not part of the floor.
    seconds = benchNow() - start;
    QFile::remove(target + "/b.jar");
    QFile::remove(target + "/b.jad");
    return ok;
}

// One silent install onto the phone memory; the suite ID, or -1 with the

double median(std::vector<double> v)
{
    // Sorts its own copy; pairedGrowth needs the callers' vectors to stay in the order of the
    // rounds.
    std::sort(v.begin(), v.end());
    // An even count gives the upper of the two middle values: 3 for 1, 2, 3, 4.
    return v.empty() ? 0 : v[v.size() / 2];
}

BenchSigning::BenchSigning()
    : rootKey(EVP_RSA_gen(1024), EVP_PKEY_free)
    , signerKey(EVP_RSA_gen(1024), EVP_PKEY_free)
{
    // The root is kept as an object just long enough to issue the signer's certificate; later
    // users need only its DER bytes.
    X509* root = nullptr;
    rootDer = benchCertificate("Bench Root", rootKey.get(), nullptr, nullptr, true, &root);
    signerDer = benchCertificate("Bench Signer", signerKey.get(), root, rootKey.get(), false, nullptr);
    X509_free(root);
}

void BenchSigning::trustIn(const PhoneSandbox& box) const
{
    // The root goes in as base64 of its DER bytes, the same text that the certificate list gets
    // below.
    box.write("/usr/SYSjava/.policy/_devdomain.txt",
              "domain: Bench Root\ntype: 2\nrootcert: " + rootDer.toBase64() + "\n\ndomain: Untrusted\ntype: 4\n");
    VexuPlatform::setStates("cmseccert", {{QStringLiteral("phone/1/cert"), QString::fromLatin1(rootDer.toBase64())},
                                          {QStringLiteral("phone/1/disabled"), 0}});
}

void benchStartApplication(const PhoneSandbox& box)
{
    // A platform the user has chosen is left alone.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt's runtime directory inside the sandbox, not a fixed one in /tmp.
    const QString runtime = box.root() + "/tmp/runtime";
    QDir().mkpath(runtime);
    // Qt expects its runtime directory to be open to the owner only. The variable is set before
    // the application object is made, so that Qt finds it from the start.
    QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", runtime.toLocal8Bit());
    // QApplication keeps references to argc and argv, so they have to outlive this call.
    static int argc = 1;
    static char arg0[] = "vexu-bench";
    static char* argv[] = {arg0, nullptr};
    // The install's progress dialog is a widget, even when hidden; the
    // application lives as long as the program.
    if (QCoreApplication::instance() == nullptr)
        new QApplication(argc, argv);
}
