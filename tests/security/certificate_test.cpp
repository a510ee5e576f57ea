/*
 * Checks how certificates and root certificates are parsed, read, bound to a phone and judged by
 * time. CertFactory makes the DER bytes, certOf() wraps them, and parse() or isValid() gives 0 for
 * success, 2 for a certificate that is refused and 4 for one outside its validity period. The
 * phone's side comes from the PhoneTree: the unique ID, the security setup file and the network
 * time. The device ID is state shared between certificates until it is reset, which the fixture
 * does around each test; within a test the order of steps can therefore matter.
 */
#include "CertFactory.h"
#include "CertificateTest.h"
#include "OutputCapture.h"
#include "PhoneTree.h"

#include "J2ME_SEC_Certificate.h"
#include "J2ME_SEC_DeviceId.h"
#include "J2ME_SEC_RootCert.h"

#include "VexuPlatform.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QProcess>

#include <cstdlib>
#include <ctime>

namespace {

QByteArray bytes(const J2ME_SEC_String* s)
{
    return s == nullptr ? QByteArray("<null>") : QByteArray(reinterpret_cast<const char*>(s->data), s->length);
}

// The two zeros are the chain number and the position in the chain; the tests that care about
// these call the constructor themselves.
J2ME_SEC_Certificate certOf(const QByteArray& der, int mode = J2ME_SEC_Base64::RAW)
{
    return J2ME_SEC_Certificate(der.constData(), static_cast<int>(der.size()), mode, 0, 0);
}

// Leaves the other parameters at the factory's defaults, so the added extension is what decides
// the outcome of a test.
CertFactory::Params withExtension(const QByteArray& oid, bool critical, const QByteArray& content)
{
    CertFactory::Params params;
    params.extensions = {{oid, critical, content}};
    return params;
}

// Every case starts as a freshly loaded library would.
using SecCertificate = CertificateTest;

TEST_F(SecCertificate, ParsesDerAndRefusesOtherBytes)
{
    const CertFactory::Cert cert = CertFactory::selfSigned({});
    J2ME_SEC_Certificate good = certOf(cert.der);
    EXPECT_EQ(good.parse(), 0);
    EXPECT_NE(good.parsed, nullptr);

    J2ME_SEC_Certificate garbage("no certificate", 14, J2ME_SEC_Base64::RAW, 0, 0);
    // After a refusal parsed stays null, so a null pointer there means "not parsed yet" or
    // "refused".
    EXPECT_EQ(garbage.parse(), 2);
    EXPECT_EQ(garbage.parsed, nullptr);

    // Base64 text is no DER: parse refuses it, isValid decodes it first.
    const QByteArray text = cert.base64();
    J2ME_SEC_Certificate b64 = certOf(text, J2ME_SEC_Base64::TEXT);
    EXPECT_EQ(b64.parse(), 2);
    // isValid(0) also checks the time, so the factory's default validity period has to include the
    // present. The decoding happens in place: afterwards the object holds DER and its mode is RAW,
    // as the next lines check.
    EXPECT_EQ(b64.isValid(0), 0);
    EXPECT_EQ(b64.mode, J2ME_SEC_Base64::RAW);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(b64.data), b64.length), cert.der);

    J2ME_SEC_Certificate badText("Zm9*", 4, J2ME_SEC_Base64::TEXT, 0, 0);
    // Text that cannot be decoded and a certificate without bytes both end as 2. The argument 1
    // switches the time check off, so the code comes from the content alone.
    EXPECT_EQ(badText.isValid(1), 2);
    J2ME_SEC_Certificate empty(nullptr, 0, J2ME_SEC_Base64::TEXT, 0, 0);
    EXPECT_EQ(empty.isValid(1), 2);
}

// Deleting a certificate also deletes the chain behind it. A copy that took over next would be
// left pointing at freed memory, so it starts with no successor and has to be parsed again for
// itself.
TEST_F(SecCertificate, CopyKeepsBytesAndPlaceButNotTheParseOrChain)
{
    const CertFactory::Cert cert = CertFactory::selfSigned({});
    J2ME_SEC_Certificate* original = new J2ME_SEC_Certificate(cert.der.constData(), static_cast<int>(cert.der.size()),
                                                              J2ME_SEC_Base64::RAW, 1, 2);
    ASSERT_EQ(original->parse(), 0);
    original->next = new J2ME_SEC_Certificate(*original);
    J2ME_SEC_Certificate copy(*original);
    EXPECT_EQ(copy.chain, 1);
    EXPECT_EQ(copy._position, 2);
    EXPECT_EQ(copy.parsed, nullptr);
    EXPECT_EQ(copy.next, nullptr);
    EXPECT_EQ(copy.equals(*original), 1);
    delete original;  // and the chain behind it
}

// The text is taken from the INTEGER's content bytes, two lower-case hex digits and a space for
// each, the last one included. The 11-byte serial does not fit a 64-bit number, so the value has
// to be handled as bytes.
TEST_F(SecCertificate, SerialNumberIsWrittenAsHexBytes)
{
    struct Row {
        const char* serial;
        const char* text;
    } rows[] = {
        {"a1", "00 a1 "},  // a leading zero byte keeps the INTEGER positive
        {"01", "01 "},
        {"0102ff", "01 02 ff "},
        {"7f00000000000000000001", "7f 00 00 00 00 00 00 00 00 00 01 "},
    };
    const CertFactory::Cert root = CertFactory::selfSigned({});
    for (const Row& row : rows) {
        SCOPED_TRACE(row.serial);
        CertFactory::Params params;
        params.serialHex = row.serial;
        J2ME_SEC_Certificate cert = certOf(CertFactory::issued(params, root).der);
        J2ME_SEC_String* out = nullptr;
        // No parse() came before this call: the getter parses on demand. For bytes that are no
        // certificate it passes on the 2 and leaves the out-parameter alone.
        EXPECT_EQ(cert.getSerialNumber(out), 0);
        EXPECT_EQ(bytes(out), QByteArray(row.text));
        delete out;
    }
    J2ME_SEC_Certificate garbage("x", 1, J2ME_SEC_Base64::RAW, 0, 0);
    J2ME_SEC_String* out = nullptr;
    EXPECT_EQ(garbage.getSerialNumber(out), 2);
    EXPECT_EQ(out, nullptr);
}

// The last argument of the getters chooses the name: 0 reads the subject, 1 the issuer. A part
// that is absent still gives 0, so callers recognise it only by the out-parameter keeping its
// earlier value.
TEST_F(SecCertificate, NamePartsOfSubjectAndIssuer)
{
    CertFactory::Params rootParams;
    rootParams.subject = {{"C", "FI"}, {"O", "Root Maker"}, {"CN", "Root CA"}};
    const CertFactory::Cert root = CertFactory::selfSigned(rootParams);
    CertFactory::Params params;
    params.subject = {{"C", "DE"}, {"L", "Köln"}, {"O", "Vexu Games"}, {"OU", "Studio 2"}, {"CN", "Signer"}};
    J2ME_SEC_Certificate cert = certOf(CertFactory::issued(params, root).der);

    // With a pointer to member as a table column, one loop can drive five getters of the same
    // signature.
    typedef int (J2ME_SEC_Certificate::*Getter)(J2ME_SEC_String*&, int);
    struct Row {
        const char* name;
        Getter getter;
        int issuer;
        QByteArray value;  // empty: absent, the out-parameter is left alone
    } rows[] = {
        {"C", &J2ME_SEC_Certificate::getCountry, 0, "DE"},
        {"L", &J2ME_SEC_Certificate::getLocality, 0, "K\xc3\xb6ln"},
        {"O", &J2ME_SEC_Certificate::getOrganization, 0, "Vexu Games"},
        {"OU", &J2ME_SEC_Certificate::getOrganizationalUnit, 0, "Studio 2"},
        {"CN", &J2ME_SEC_Certificate::getCommonName, 0, "Signer"},
        {"issuer C", &J2ME_SEC_Certificate::getCountry, 1, "FI"},
        {"issuer CN", &J2ME_SEC_Certificate::getCommonName, 1, "Root CA"},
        {"issuer L", &J2ME_SEC_Certificate::getLocality, 1, ""},
        {"issuer OU", &J2ME_SEC_Certificate::getOrganizationalUnit, 1, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The string set beforehand makes the absent case visible: the pointer and its content
        // must both survive. Where a part is present, the getter puts its own value in place of
        // "keep".
        J2ME_SEC_String* out = new J2ME_SEC_String("keep", 4);
        J2ME_SEC_String* before = out;
        EXPECT_EQ((cert.*row.getter)(out, row.issuer), 0);
        if (row.value.isEmpty()) {
            EXPECT_EQ(out, before);
            EXPECT_EQ(bytes(out), QByteArray("keep"));
        } else {
            EXPECT_EQ(bytes(out), row.value);
        }
        delete out;
    }

    // The issuer Name of the certificate is the root's subject Name, byte for byte.
    J2ME_SEC_Certificate rootCert = certOf(root.der);
    J2ME_SEC_String* subject = nullptr;
    J2ME_SEC_String* issuer = nullptr;
    ASSERT_EQ(rootCert.getSubjectDN(subject), 0);
    ASSERT_EQ(cert.getIssuerDN(issuer), 0);
    EXPECT_EQ(subject->equals(*issuer), 1);
    // 0x30 is the DER tag of a SEQUENCE, so the string holds the complete encoded Name with its
    // tag and length, not just the parts inside.
    EXPECT_EQ(static_cast<unsigned char>(subject->data[0]), 0x30);
    // The variable still holds the root's subject; the call replaces it with this certificate's
    // own subject, which must differ from the issuer.
    ASSERT_EQ(cert.getSubjectDN(subject), 0);
    EXPECT_EQ(subject->equals(*issuer), 0);
    delete subject;
    delete issuer;
}

// The content must be exactly one byte: 01 gives 5 and 02 gives 6, whatever default is passed and
// whether the extension is critical or not. In the other cases the caller's default comes back.
// "0101" falls back to it although its first byte alone would match.
TEST_F(SecCertificate, TargetDomainExtension)
{
    struct Row {
        const char* name;
        const char* content;  // hex; null: no extension
        bool critical;
        int withDefault2;
        int withDefault4;
    } rows[] = {
        {"ALL", "01", false, 5, 5},
        {"MIDP", "02", false, 6, 6},
        {"critical ALL", "01", true, 5, 5},
        {"other byte", "03", false, 2, 4},
        {"zero", "00", false, 2, 4},
        {"two bytes", "0101", false, 2, 4},
        {"empty", "", false, 2, 4},
        {"no extension", nullptr, false, 2, 4},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A null content builds a certificate without the extension, while an empty string builds
        // one whose extension has no bytes; both must lead to the default.
        const CertFactory::Params params = row.content == nullptr
                                           ? CertFactory::Params()
                                           : withExtension(CertFactory::kTargetDomainOid, row.critical,
                                                           QByteArray::fromHex(row.content));
        J2ME_SEC_Certificate cert = certOf(CertFactory::selfSigned(params).der);
        EXPECT_EQ(cert.getTargetDomain(2), row.withDefault2);
        EXPECT_EQ(cert.getTargetDomain(4), row.withDefault4);
        // The flag is 1 exactly in the rows where the default was used. It is read after the call
        // with default 4, so it depends on the domain not being recognised, not on the default
        // being 2.
        EXPECT_EQ(cert._isFlexDomain, row.withDefault2 == 2 ? 1 : 0);
    }
}

// A critical extension is a constraint the certificate's user must honour:
// one the path check does not enforce refuses the certificate, as an unknown
// one does; the same extension not critical is only information.
TEST_F(SecCertificate, CriticalExtensionsThePathCheckDoesNotEnforceAreRefused)
{
    struct Row {
        const char* name;
        QByteArray oid;
        QByteArray content;  // hex
        int critical;        // parse result when critical
    } rows[] = {
        // permittedSubtrees: dNSName "a"
        {"nameConstraints", "2.5.29.30", "3007a0053003820161", 2},
        // requireExplicitPolicy 0
        {"policyConstraints", "2.5.29.36", "3003800100", 2},
        // one policy, 2.5.0
        {"certificatePolicies", "2.5.29.32", "3006300406025500", 2},
        {"policyMappings", "2.5.29.33", "300c300a06025500060455040a03", 2},
        // codeSigning: the purposes are not checked
        {"extKeyUsage", "2.5.29.37", "300a06082b06010505070303", 2},
        {"cRLDistributionPoints", "2.5.29.31", "3000", 2},
        {"authorityInfoAccess", "1.3.6.1.5.5.7.1.1", "3000", 2},
        // Enforced, or constraining nothing.
        {"keyUsage", "2.5.29.15", "03020284", 0},
        {"subjectKeyIdentifier", "2.5.29.14", "0401aa", 0},
        {"authorityKeyIdentifier", "2.5.29.35", "30038001aa", 0},
        {"subjectAltName", "2.5.29.17", "3003820161", 0},
    };
    for (const Row& row : rows) {
        // The same bytes are parsed with and without the critical mark, so a refusal can be put
        // down to the mark and not to the content of the extension.
        for (bool critical : {true, false}) {
            SCOPED_TRACE(std::string(row.name) + (critical ? ", critical" : ", not critical"));
            J2ME_SEC_Certificate c = certOf(
                CertFactory::selfSigned(withExtension(row.oid, critical, QByteArray::fromHex(row.content))).der);
            // Has to exist before parse() runs, since the line it looks for is written during
            // parsing.
            LogCapture log;
            EXPECT_EQ(c.parse(), critical ? row.critical : 0);
            EXPECT_EQ(c.parsed == nullptr, critical && row.critical != 0);
            // The log line shows that the refusal has the expected reason; result 2 alone is also
            // what malformed bytes give.
            EXPECT_EQ(log.contains("Critical OID not enforced causes Certificate parsing failure!"),
                      critical && row.critical != 0);
        }
    }
}

TEST_F(SecCertificate, UnknownCriticalExtensionIsRefusedWithItsLogLine)
{
    // 1.2.3.4.5 has the content octets 2a 03 04 05.
    const CertFactory::Cert cert = CertFactory::selfSigned(withExtension("1.2.3.4.5", true, "x"));
    // The search pattern is the OID with its tag 06 and length 04; adding 2 skips these and gives
    // the offset of the content bytes, which is what the log reports.
    const int oidOffset = static_cast<int>(cert.der.indexOf(QByteArray::fromHex("06042a030405"))) + 2;
    // A failed search gives -1 and so an offset of 1, which this stops before it could enter the
    // expected log line.
    ASSERT_GT(oidOffset, 2);
    J2ME_SEC_Certificate refused = certOf(cert.der);
    LogCapture log;
    StdoutCapture out;
    EXPECT_EQ(refused.parse(), 2);
    EXPECT_EQ(refused.parsed, nullptr);
    // The dump of the OID bytes goes to standard output while the messages go to the log, which is
    // why there are two captures.
    EXPECT_EQ(out.text(), QByteArray("0000: 2A 03 04 05\n\n"));
    const QStringList lines = log.lines();
    ASSERT_EQ(lines.size(), 3) << log.text().constData();
    EXPECT_TRUE(lines[0].contains(":jCritical>Unknown critical OID causes Certificate parsing failure!"))
        << qPrintable(lines[0]);
    EXPECT_EQ(lines[1], QString());
    // The offset is expected in upper-case hex behind a lower-case "0x"; an offset of 427, for
    // example, reads 0x1AB.
    EXPECT_TRUE(lines[2].endsWith(
        QString(":jCritical>offset 0x%1, length 0x4").arg(QString::number(oidOffset, 16).toUpper())))
        << qPrintable(lines[2]);

    // Acceptance here turns on the OID and the critical mark. The content 04 00 is an empty OCTET
    // STRING and no key usage value, yet parse() takes it under the keyUsage OID.
    struct Row {
        const char* name;
        QByteArray oid;
        bool critical;
    } accepted[] = {
        {"unknown, not critical", "1.2.3.4.5", false},
        {"known to the toolkit, critical", "2.5.29.14", true},  // subjectKeyIdentifier
        {"keyUsage, critical", "2.5.29.15", true},
        {"extKeyUsage, not critical", "2.5.29.37", false},
    };
    for (const Row& row : accepted) {
        SCOPED_TRACE(row.name);
        J2ME_SEC_Certificate c = certOf(CertFactory::selfSigned(withExtension(row.oid, row.critical,
                                                                              QByteArray::fromHex("0400"))).der);
        EXPECT_EQ(c.parse(), 0);
    }
    CertFactory::Params ca;
    ca.ca = true;  // a critical basicConstraints
    EXPECT_EQ(certOf(CertFactory::selfSigned(ca).der).parse(), 0);
}

// The unique ID a0 a1 | 11 22 33 44 55 66 77 | 88 ...: the device ID is 11..77.
const char* const kUniqueId = "a0a1112233445566778899aabbccddeeff";
const QByteArray kDeviceId = QByteArray::fromHex("11223344556677");
// Differs from the device ID in the last byte only, so a comparison that stops short of seven
// bytes would wrongly take it for this phone.
const QByteArray kOtherId = QByteArray::fromHex("11223344556678");

// Builds one entry of exactly the given size: the ID followed by filler bytes, cut at size.
// entry(kDeviceId, 14) is the 7 ID bytes and 7 fillers.
QByteArray entry(const QByteArray& id, int size)
{
    return (id + QByteArray(size, '\x5a')).left(size);
}

// Each call makes and parses a new certificate, but the device ID and entry length behind it are
// shared state that carries over from one call to the next. The binding is decided in parse(),
// without isValid().
int parseBound(const QByteArray& content, bool critical)
{
    J2ME_SEC_Certificate cert =
        certOf(CertFactory::selfSigned(withExtension(CertFactory::kBoundTagOid, critical, content)).der);
    return cert.parse();
}

// With entries of 14 bytes, comparisons start at 0, 14 and so on, and cover the 7 ID bytes, not
// the filler. 27 bytes hold one whole entry, so the ID at offset 14 is not looked at; an ID at
// offset 1 lies on no boundary. A mismatch refuses the certificate only if the extension is
// critical.
TEST_F(SecCertificate, BoundTagAcceptsOnlyThisPhone)
{
    tree.setState("qelsecurity", "uniqueId", kUniqueId);
    struct Row {
        const char* name;
        QByteArray content;
        bool critical;
        int result;
    } rows[] = {
        {"this phone", entry(kDeviceId, 14), true, 0},
        {"another phone", entry(kOtherId, 14), true, 2},
        {"another phone, not critical", entry(kOtherId, 14), false, 0},
        {"second of two entries", entry(kOtherId, 14) + entry(kDeviceId, 14), true, 0},
        {"27 bytes: the second entry is incomplete and not compared", entry(kOtherId, 14) + entry(kDeviceId, 13),
         true, 2},
        {"shorter than one entry", entry(kDeviceId, 13), true, 2},
        {"the ID not at an entry boundary", entry(QByteArray(1, '\0') + kDeviceId, 28), true, 2},
        {"empty", QByteArray(), true, 2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(parseBound(row.content, row.critical), row.result);
    }
}

// With a length of 8 the second entry starts at offset 8, where the first certificate has its
// matching ID. The second certificate keeps the 14-byte layout, so its ID at offset 14 falls
// between two boundaries.
TEST_F(SecCertificate, EntryLengthComesFromTheSecuritySetup)
{
    tree.setState("qelsecurity", "uniqueId", kUniqueId);
    ASSERT_TRUE(PhoneTree::writeFile(tree.path("/usr/securesetup/ss_system.cfg"),
                                     "[SS_SYS_SECURITY]\nHWUIDLength=8\n"));
    EXPECT_EQ(parseBound(entry(kOtherId, 8) + entry(kDeviceId, 8), true), 0);
    EXPECT_EQ(parseBound(entry(kOtherId, 14) + entry(kDeviceId, 14), true), 2) << "compared at 0, 8, 16 only";
    EXPECT_EQ(J2ME_SEC_DeviceId::hwUidLength(), 8);
}

// Zero and negative values fall back to 14 with a warning, a value that is no number falls back to
// 14 without one, and 6 is taken as it is although it is too short for the ID.
TEST_F(SecCertificate, EntryLengthsThatCannotHoldTheIdRefuse)
{
    struct Row {
        const char* value;
        int length;
        bool warning;
    } rows[] = {
        {"0", 14, true}, {"-3", 14, true}, {"six", 14, false}, {"6", 6, false},
    };
    tree.setState("qelsecurity", "uniqueId", kUniqueId);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.value);
        // Starts the row from a fresh library state, so that no value taken from the previous
        // row's file can answer for this one.
        J2ME_SEC_DeviceId::reset();
        ASSERT_TRUE(PhoneTree::writeFile(tree.path("/usr/securesetup/ss_system.cfg"),
                                         QByteArray("[SS_SYS_SECURITY]\nHWUIDLength=") + row.value + "\n"));
        LogCapture log;
        EXPECT_EQ(J2ME_SEC_DeviceId::hwUidLength(), row.length);
        EXPECT_EQ(log.contains("WARNING: HWUIDLength < 0, assuming default value 14!"), row.warning);
    }
    // An entry of 6 bytes cannot hold the 7 bytes of the device ID.
    EXPECT_EQ(parseBound(entry(kDeviceId, 12), true), 2);
}

// The steps build on each other without a reset in between: no ID, a failing call, a successful
// load, then a changed ID. Their order is the test.
TEST_F(SecCertificate, WithoutAUniqueIdBoundCertificatesAreRefusedUntilOneLoads)
{
    const QByteArray mine = entry(kDeviceId, 14);
    // The library reports no ID.
    EXPECT_EQ(parseBound(mine, true), 2);
    // The ID call fails.
    tree.setState("qelsecurity", "uniqueId", kUniqueId);
    tree.setState("qelsecurity", "idResult", 5);
    EXPECT_EQ(parseBound(mine, true), 2);
    // A failed load is tried again at the next need.
    tree.setState("qelsecurity", "idResult", 0);
    EXPECT_EQ(parseBound(mine, true), 0);
    // Once loaded the ID is kept.
    tree.setState("qelsecurity", "uniqueId", "00");
    // The new value "00" is too short to give a device ID, so success here shows that the ID
    // loaded earlier is still in use.
    EXPECT_EQ(parseBound(mine, true), 0);
}

// The device ID is bytes 2 to 8 of the unique ID, so at least 9 bytes are needed. Eight bytes
// leave six, and although the entry begins with exactly those six, a partial match must not count.
TEST_F(SecCertificate, UniqueIdOfEightBytesGivesNoDeviceId)
{
    tree.setState("qelsecurity", "uniqueId", "a0a1112233445566");
    EXPECT_EQ(parseBound(entry(QByteArray::fromHex("112233445566"), 14), true), 2);
}

// Validity: notBefore and notAfter as "YYYYMMDDHHMMSSZ", the network time as
// the telephony client gives it (local time; the fixture runs in UTC).
TEST_F(SecCertificate, ValidityPeriodAgainstTheNetworkTime)
{
    // The period includes notBefore and excludes notAfter: 2001-12-31 23:59:59 is inside,
    // 2002-01-01 00:00:00 is not, and two equal dates leave no valid moment. The rows decided by
    // the clock expect the test machine's date to lie after 2001 and before the end of 2099.
    struct Row {
        const char* name;
        const char* notBefore;
        const char* notAfter;
        const char* networkTime;  // null: the client has none, the clock decides
        int result;
    } rows[] = {
        {"inside", "20010101000000Z", "20020101000000Z", "2001-06-01 12:00:00", 0},
        {"first second", "20010101000000Z", "20020101000000Z", "2001-01-01 00:00:00", 0},
        {"last second", "20010101000000Z", "20020101000000Z", "2001-12-31 23:59:59", 0},
        {"the second of notAfter", "20010101000000Z", "20020101000000Z", "2002-01-01 00:00:00", 4},
        {"before", "20010101000000Z", "20020101000000Z", "2000-12-31 23:59:59", 4},
        {"equal dates", "20010101000000Z", "20010101000000Z", "2001-01-01 00:00:00", 4},
        {"network year 1970: the clock decides", "20010101000000Z", "20020101000000Z", "1970-06-01 00:00:00", 4},
        {"no network time: the clock decides", "20010101000000Z", "20020101000000Z", nullptr, 4},
        {"clock inside", "20000101000000Z", "20991231235959Z", nullptr, 0},
        {"before 1970 to after 2106", "19500101000000Z", "99991231235959Z", nullptr, 0},
        {"after 2106 against the network", "19500101000000Z", "99991231235959Z", "2030-01-01 00:00:00", 0},
        {"not yet valid until 9999", "99990101000000Z", "99991231235959Z", nullptr, 4},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A null QVariant takes away the time set by the previous row, which would otherwise still
        // be answered.
        tree.setState("tapi", "networkTime", row.networkTime == nullptr ? QVariant() : QVariant(row.networkTime));
        CertFactory::Params params;
        params.notBefore = row.notBefore;
        params.notAfter = row.notAfter;
        J2ME_SEC_Certificate cert = certOf(CertFactory::selfSigned(params).der);
        EXPECT_EQ(cert.isValid(0), row.result);
        // The second call on the same object accepts a certificate that was just refused with 4,
        // so skipping the time leaves no trace of the earlier result.
        EXPECT_EQ(cert.isValid(1), 0) << "time skipped";
    }
}

// Dates before 1970 become 0 and dates beyond the unsigned 32-bit range become 0xffffffff, a
// second in the year 2106. Without the clamping, the year 9999 could wrap round to an early date
// and make a valid certificate look expired.
TEST_F(SecCertificate, ValidityDatesAreClampedTo32Bits)
{
    CertFactory::Params params;
    params.notBefore = "19500101000000Z";
    params.notAfter = "99991231235959Z";
    J2ME_SEC_Certificate cert = certOf(CertFactory::selfSigned(params).der);
    // Both start at 1, a value that neither expected date has, so the checks below fail if a date
    // is not written.
    unsigned long notBefore = 1, notAfter = 1;
    // Unlike the serial number and name getters, this one does not parse on demand: parse() has to
    // come first.
    EXPECT_EQ(cert.getValidityDates(notBefore, notAfter), 2) << "not parsed yet";
    ASSERT_EQ(cert.parse(), 0);
    ASSERT_EQ(cert.getValidityDates(notBefore, notAfter), 0);
    EXPECT_EQ(notBefore, 0ul);
    EXPECT_EQ(notAfter, 0xfffffffful);
}

// The first request fails with 12, the client is then initialised, asked again and released. The
// validity period ended in 2002, so the 0 from isValid also shows that the second answer was used:
// the machine's clock would have given 4.
TEST_F(SecCertificate, UninitialisedTelephonyClientIsInitialisedAskedAgainAndReleased)
{
    tree.setState("tapi", "requireInit", true);
    tree.setState("tapi", "networkTime", "2001-06-01 12:00:00");
    tree.setState("tapi", "traceCalls", true);
    CertFactory::Params params;
    params.notBefore = "20010101000000Z";
    params.notAfter = "20020101000000Z";
    J2ME_SEC_Certificate cert = certOf(CertFactory::selfSigned(params).der);
    EXPECT_EQ(cert.isValid(0), 0);
    EXPECT_EQ(VexuPlatform::state("tapi", "trace").toString(),
              QString("NetworkTime=12,Init=0,NetworkTime=0,Fini=0,"));
}

// The expected hash comes from the openssl command, which the test machine must have. The first
// call extracts the public key; the second rewrites it as a bare RSAPublicKey, modulus and
// exponent without the algorithm wrapper, and these DER bytes are what the key hash covers.
TEST_F(SecCertificate, RootKeyHashIsTheSha1OfTheRsaPublicKeyOpensslPrints)
{
    const CertFactory::Cert cert = CertFactory::selfSigned({});
    const QString pem = tree.path("/keys/root.pem");
    const QString pub = tree.path("/keys/pub.pem");
    const QString rsa = tree.path("/keys/rsa.der");
    ASSERT_TRUE(PhoneTree::writeFile(pem, cert.pem()));
    ASSERT_EQ(QProcess::execute("openssl", {"x509", "-in", pem, "-noout", "-pubkey", "-out", pub}), 0);
    ASSERT_EQ(QProcess::execute("openssl", {"rsa", "-pubin", "-in", pub, "-RSAPublicKey_out", "-outform", "DER",
                                            "-out", rsa}),
              0);
    const QByteArray expected = QCryptographicHash::hash(PhoneTree::readFile(rsa), QCryptographicHash::Sha1);
    ASSERT_EQ(expected.size(), 20);

    J2ME_SEC_RootCert root(cert.der.constData(), static_cast<int>(cert.der.size()), J2ME_SEC_Base64::RAW);
    EXPECT_EQ(root.status, 1);
    // Construction takes the bytes but does not parse them, so a status of 1 says nothing about
    // whether they can be parsed.
    EXPECT_EQ(root.parsed, nullptr);
    J2ME_SEC_String* hash = nullptr;
    EXPECT_EQ(root.getKeyHash(hash), 0);
    EXPECT_EQ(bytes(hash), expected);
    EXPECT_NE(root.parsed, nullptr) << "parsed on demand";
    delete hash;
}

// A root made from a certificate takes over its chain number and position. ensureParsed() parses
// at the first call and keeps the record; the equal pointers show that the second call reuses it.
TEST_F(SecCertificate, RootFromACertificateAndItsFailures)
{
    const CertFactory::Cert cert = CertFactory::selfSigned({});
    J2ME_SEC_Certificate chainCert(cert.der.constData(), static_cast<int>(cert.der.size()), J2ME_SEC_Base64::RAW, 2, 3);
    J2ME_SEC_RootCert root(chainCert);
    EXPECT_EQ(root.status, 1);
    EXPECT_EQ(root.chain, 2);
    EXPECT_EQ(root._position, 3);
    EXPECT_EQ(root.ensureParsed(), 0);
    const cert_Record* record = root.parsed;
    EXPECT_EQ(root.ensureParsed(), 0);
    EXPECT_EQ(root.parsed, record) << "not parsed twice";

    J2ME_SEC_RootCert garbage("junk", 4, J2ME_SEC_Base64::RAW);
    J2ME_SEC_String* hash = nullptr;
    EXPECT_EQ(garbage.ensureParsed(), 2);
    // The parse failure is passed on as 2 and the out-parameter stays null, so there is nothing to
    // delete.
    EXPECT_EQ(garbage.getKeyHash(hash), 2);
    EXPECT_EQ(hash, nullptr);

    // A root with an elliptic-curve key has no RSA key to hash.
    const QString key = tree.path("/keys/ec.pem");
    const QString ec = tree.path("/keys/ec.der");
    // openssl does not create missing folders; writing an empty key file first makes sure that the
    // folder for both outputs exists.
    ASSERT_TRUE(PhoneTree::writeFile(key, QByteArray()));
    // "-nodes" leaves the private key unencrypted, so that openssl does not stop to ask for a
    // passphrase.
    ASSERT_EQ(QProcess::execute("openssl", {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256",
                                            "-nodes", "-keyout", key, "-subj", "/CN=EC", "-days", "1", "-outform",
                                            "DER", "-out", ec}),
              0);
    const QByteArray ecDer = PhoneTree::readFile(ec);
    J2ME_SEC_RootCert ecRoot(ecDer.constData(), static_cast<int>(ecDer.size()), J2ME_SEC_Base64::RAW);
    // This certificate is well formed, yet the result is the same 2 as for junk: the code does not
    // tell a wrong kind of key from bytes that cannot be parsed.
    EXPECT_EQ(ecRoot.getKeyHash(hash), 2);
    EXPECT_EQ(hash, nullptr);

    // Deleted through the base class, as a certificate chain does.
    J2ME_SEC_Certificate* asCertificate = new J2ME_SEC_RootCert(chainCert);
    // Deleting a derived object through a base pointer is defined only if the base class has a
    // virtual destructor, so the one in J2ME_SEC_Certificate must stay virtual.
    delete asCertificate;
}

}  // namespace
