/*
 * Checks the toolkit's C interface for SHA-1, session contexts, DER reading, certificates and the
 * RSA public operation against fixed vectors, hand-written DER and certificates made at run time
 * by CertFactory. The certificate tests go through Parsed, which keeps a record together with the
 * bytes it was parsed from, because the toolkit answers many queries with an offset and a length
 * into those bytes. Expected values come from literals, from the factory's own keys, or from
 * OpenSSL and Qt, so the toolkit is not measured against itself.
 */
#include "CertFactory.h"

#include "zuvuzaruz.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>

#include <openssl/x509.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

// The pointer is valid only while the array lives and is not changed. A temporary passed inside a
// call is fine, as it lasts until the end of the full expression.
const unsigned char* bytesOf(const QByteArray& a)
{
    return reinterpret_cast<const unsigned char*>(a.constData());
}

// Hashes the input in at most the given number of pieces, so the same digest can be asked for with
// different splits.
QByteArray sha1(const QByteArray& input, int pieces)
{
    sb_SHA1Context* ctx = nullptr;
    EXPECT_EQ(sb_SHA1Begin(&ctx), ZUV_OK);
    // Rounds up, so that no bytes are left over. For 56 bytes in 5 pieces the step is (56 + 4) / 5
    // = 12, giving four pieces of 12 and one of 8. For 3 bytes it is 1, giving only three pieces.
    // An empty input gives step 0 and goes straight from Begin to End.
    const int step = pieces > 0 ? (static_cast<int>(input.size()) + pieces - 1) / pieces : 0;
    for (int at = 0; at < input.size() && step > 0; at += step)
        EXPECT_EQ(sb_SHA1Hash(ctx, bytesOf(input) + at, qMin(step, static_cast<int>(input.size()) - at)), ZUV_OK);
    QByteArray digest(ZUV_SHA1_DIGEST_LENGTH, '\0');
    EXPECT_EQ(sb_SHA1End(ctx, reinterpret_cast<unsigned char*>(digest.data())), ZUV_OK);
    return digest;
}

TEST(ToolkitSha1, StandardVectorsWholeOrInPieces)
{
    struct Row {
        QByteArray input;
        const char* hex;
    } rows[] = {
        {"", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
        {"abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.input.constData());
        EXPECT_EQ(sha1(row.input, 1).toHex(), QByteArray(row.hex));
        EXPECT_EQ(sha1(row.input, 5).toHex(), QByteArray(row.hex));
    }
    sb_SHA1Context* ctx = nullptr;
    ASSERT_EQ(sb_SHA1Begin(&ctx), ZUV_OK);
    // A refused call does not end the context: it still has to be released by sb_SHA1End(), which
    // accepts a null output for that purpose.
    EXPECT_EQ(sb_SHA1Hash(ctx, nullptr, 3), ZUV_ERR_ARGUMENT);
    EXPECT_EQ(sb_SHA1End(ctx, nullptr), ZUV_OK);  // discarded
}

TEST(ToolkitSession, ContextIsInitialisedAndDeleted)
{
    std::unique_ptr<unsigned char[]> block(new unsigned char[static_cast<size_t>(TLSContextSize(0))]);
    // The block is cleared so that the refusal below does not depend on what happened to be in the
    // fresh memory.
    std::memset(block.get(), 0, static_cast<size_t>(TLSContextSize(0)));
    EXPECT_EQ(TLSDeleteContext(block.get()), ZUV_ERR_ARGUMENT) << "never initialised";
    // The same block is refused before this call and accepted by TLSDeleteContext() after it, so
    // initialising is what makes the difference.
    EXPECT_EQ(TLSInitContext(block.get(), 0, 0, -1), ZUV_OK);
    EXPECT_EQ(TLSDeleteContext(block.get()), ZUV_OK);
    void* handle = nullptr;
    EXPECT_EQ(tkt_GetSSLPlusContext(0, &handle, 0, -1), ZUV_OK);
    EXPECT_NE(handle, nullptr);
}

TEST(ToolkitDer, ParsesOnlyElementsThatFitTheirBytes)
{
    // The content position and length are compared only for rows that parse; in the refused rows
    // the zeros are fillers. In 04 03 41 42 43 the tag and length take two bytes, so the content
    // starts at 2. In 04 81 01 41 the 81 announces one more length byte, which moves the content
    // to 3.
    struct Row {
        const char* name;
        const char* hex;
        int result;
        int contentOffset;
        int contentLength;
    } rows[] = {
        {"short form", "0403414243", ZUV_OK, 2, 3},
        {"long form", "04810141", ZUV_OK, 3, 1},
        {"empty content", "0500", ZUV_OK, 2, 0},
        {"content past the end", "040341", ZUV_ERR_FORMAT, 0, 0},
        {"length octets missing", "0482", ZUV_ERR_FORMAT, 0, 0},
        {"indefinite length", "308000000000", ZUV_ERR_FORMAT, 0, 0},
        {"length of four octets", "048400000001ff", ZUV_ERR_FORMAT, 0, 0},
        {"multi-octet tag", "1f0100", ZUV_ERR_FORMAT, 0, 0},
        {"one byte only", "04", ZUV_ERR_FORMAT, 0, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const QByteArray der = QByteArray::fromHex(row.hex);
        cert_DERObject object;
        // In the row with four length octets the one content byte is present, so it is the size of
        // the length field that is refused and not a lack of data. The tag 1f has its low five
        // bits set, which means that the tag number goes on in further bytes.
        ASSERT_EQ(cert_DERParseObject(bytesOf(der), static_cast<int>(der.size()), 0, &object), row.result);
        if (row.result == ZUV_OK) {
            EXPECT_EQ(object.contentOffset, row.contentOffset);
            EXPECT_EQ(object.contentLength, row.contentLength);
            // Each accepted row holds exactly one element, so header and content together must
            // make up the whole input.
            EXPECT_EQ(object.totalLength, der.size());
        }
    }
}

TEST(ToolkitDer, IterationStaysInsideTheParent)
{
    // SEQUENCE { INTEGER 5, OCTET STRING "ab" } followed by a byte outside it.
    const QByteArray der = QByteArray::fromHex("30070201050402616205");
    cert_DERObject parent, child;
    cert_DERIterator it;
    ASSERT_EQ(cert_DERParseObject(bytesOf(der), static_cast<int>(der.size()), 0, &parent), ZUV_OK);
    ASSERT_EQ(cert_DERStartIteration(bytesOf(der), static_cast<int>(der.size()), &parent, &it), ZUV_OK);
    ASSERT_EQ(cert_DERIterate(&it, &child), ZUV_OK);
    EXPECT_EQ(child.tag, ZUV_DER_TAG_INTEGER);
    ASSERT_EQ(cert_DERIterate(&it, &child), ZUV_OK);
    EXPECT_EQ(child.tag, ZUV_DER_TAG_OCTET_STRING);
    // The parent's header takes bytes 0 and 1 and its content ends before 9. The INTEGER fills
    // bytes 2 to 4 and the OCTET STRING header bytes 5 and 6, so its content starts at 7.
    EXPECT_EQ(child.contentOffset, 7);
    // Both children are used up at byte 9. The 05 that follows lies outside the parent, so the
    // iterator reports the end and does not try to read it as an element.
    EXPECT_EQ(cert_DERIterate(&it, &child), ZUV_DER_END);

    // The child claims more than its parent holds although the bytes go on.
    const QByteArray overrun = QByteArray::fromHex("300302030102");
    ASSERT_EQ(cert_DERParseObject(bytesOf(overrun), static_cast<int>(overrun.size()), 0, &parent), ZUV_OK);
    ASSERT_EQ(cert_DERStartIteration(bytesOf(overrun), static_cast<int>(overrun.size()), &parent, &it), ZUV_OK);
    EXPECT_EQ(cert_DERIterate(&it, &child), ZUV_ERR_FORMAT);

    const QByteArray primitive = QByteArray::fromHex("0401ff");
    ASSERT_EQ(cert_DERParseObject(bytesOf(primitive), 3, 0, &parent), ZUV_OK);
    // An OCTET STRING is primitive and has no child elements, so iteration is refused at the start
    // and not at the first step.
    EXPECT_EQ(cert_DERStartIteration(bytesOf(primitive), 3, &parent, &it), ZUV_ERR_FORMAT);
}

TEST(ToolkitDer, KnowsTheStandardExtensionsOnly)
{
    int value = 0;
    EXPECT_EQ(cert_DERFindOIDValue(bytesOf(QByteArray::fromHex("551d0f")), 3, &value), ZUV_OK);  // keyUsage
    EXPECT_EQ(cert_DERFindOIDValue(bytesOf(QByteArray::fromHex("551d0e")), 3, &value), ZUV_OK);  // subjectKeyIdentifier
    // The first two bytes of a known identifier are not a match; the whole of it has to agree.
    EXPECT_EQ(cert_DERFindOIDValue(bytesOf(QByteArray::fromHex("551d")), 2, &value), ZUV_ERR_NOT_FOUND);
    EXPECT_EQ(cert_DERFindOIDValue(bytesOf(QByteArray::fromHex("2b0601040181fd590102")), 10, &value),
              ZUV_ERR_NOT_FOUND);
    EXPECT_EQ(cert_DERFindOIDValue(nullptr, 3, &value), ZUV_ERR_ARGUMENT);
}

// Owns a record and the bytes last given to it. The unique_ptr deletes the record and makes the
// struct impossible to copy, so two of them cannot free the same record.
struct Parsed {
    std::unique_ptr<cert_Record, void (*)(cert_Record*)> record{cert_NewRecord(), cert_DeleteRecord};
    QByteArray der;
    int parse(const QByteArray& bytes)
    {
        // The bytes are stored before parsing and stay with the record, since slice() is only
        // meaningful on the array that the offsets refer to.
        der = bytes;
        return cert_ParseCertificate(bytesOf(der), static_cast<int>(der.size()), record.get());
    }
    // Returns a copy of the bytes at a position the toolkit reported, so the result does not
    // depend on this struct staying alive.
    QByteArray slice(int offset, int length) const { return der.mid(offset, length); }
};

TEST(ToolkitCertificate, RefusesBytesThatAreNoCertificate)
{
    const CertFactory::Cert good = CertFactory::selfSigned({});
    // The rows fail at different levels: text that is not DER, a real certificate cut short, and
    // an empty SEQUENCE that is well-formed DER but has no certificate fields.
    const QByteArray rows[] = {QByteArray("not a certificate"), good.der.left(good.der.size() - 10),
                               QByteArray::fromHex("3000")};
    for (const QByteArray& bytes : rows) {
        Parsed p;
        EXPECT_NE(p.parse(bytes), ZUV_OK);
        int offset = 0, length = 0;
        // After a failed parse the record counts as holding no certificate. The query is therefore
        // an argument error, not the "not found" that a certificate without the field would give.
        EXPECT_EQ(cert_DERGetInfo(p.record.get(), ZUV_DER_SERIAL_NUMBER, &offset, &length), ZUV_ERR_ARGUMENT);
    }
}

// Parses of the same bytes share one decoding; each record still answers for
// exactly its own bytes, outlives the others and the earlier parses, also
// after more certificates than are kept have been parsed between.
TEST(ToolkitCertificate, EachRecordAnswersForItsOwnBytesWhateverWasParsedBefore)
{
    const CertFactory::Cert root = CertFactory::selfSigned({});
    std::vector<QByteArray> ders;
    for (int n = 1; n <= 12; ++n) {
        CertFactory::Params params;
        // Serials run from 01 to 0c. They stay below 80 hex, so their DER form needs no leading
        // zero byte and is always 02 01 and the serial.
        params.serialHex = QByteArray::number(n, 16).rightJustified(2, '0');
        ders.push_back(CertFactory::issued(params, root).der);
    }
    // Gives the serial number element as hex, cut out of the record's own bytes, with its tag and
    // length included.
    const auto serialOf = [](const Parsed& p) {
        int offset = 0, length = 0;
        EXPECT_EQ(cert_DERGetInfo(p.record.get(), ZUV_DER_SERIAL_NUMBER, &offset, &length), ZUV_OK);
        return p.slice(offset, length).toHex();
    };
    std::vector<std::unique_ptr<Parsed>> records;
    // Each round parses the same twelve certificates again while half of the records from earlier
    // rounds are still alive, and then drops the even positions of its own batch. Shared decodings
    // thus gain and lose users in between.
    for (int round = 0; round < 3; ++round) {
        for (size_t i = 0; i < ders.size(); ++i) {
            records.push_back(std::make_unique<Parsed>());
            ASSERT_EQ(records.back()->parse(ders[i]), ZUV_OK);
        }
        // Every other record goes; the rest keep their certificates.
        for (size_t i = records.size() - ders.size(); i < records.size(); i += 2)
            records[i].reset();
    }
    for (size_t i = 0; i < records.size(); ++i) {
        if (records[i] == nullptr)
            continue;
        SCOPED_TRACE(i);
        // Each round appended twelve records in the same order, so the index modulo twelve finds
        // the certificate. Record 13 gives 13 % 12 + 1 = 2 and so 020102.
        const QByteArray expected = "0201" + QByteArray::number(int(i % ders.size()) + 1, 16).rightJustified(2, '0');
        EXPECT_EQ(serialOf(*records[i]), expected);
        cert_Record* copy = cert_CopyRecord(records[i]->record.get());
        // The original goes before the copy is read, so the copy has to keep the certificate alive
        // by itself. The dates are asked for because they come back as values and need no bytes to
        // look them up in.
        records[i].reset();
        long long notBefore = 0, notAfter = 0;
        EXPECT_EQ(cert_GetCertValidityDates(copy, &notBefore, &notAfter), ZUV_OK);
        cert_DeleteRecord(copy);
    }
    // A record parsed again from other bytes gives up the certificate it had.
    Parsed p;
    ASSERT_EQ(p.parse(ders[0]), ZUV_OK);
    ASSERT_EQ(p.parse(ders[1]), ZUV_OK);
    // The serial of the second certificate shows that nothing from the first parse is left in the
    // record.
    EXPECT_EQ(serialOf(p), QByteArray("020102"));
    // The complete certificate was parsed several times above. With its last byte missing it must
    // still be refused, so an earlier decoding may not answer for bytes that merely begin the same
    // way.
    EXPECT_NE(p.parse(ders[2].left(ders[2].size() - 1)), ZUV_OK);
}

TEST(ToolkitCertificate, GivesFieldPositionsNamesAndDates)
{
    CertFactory::Params params;
    params.subject = {{"C", "DE"}, {"O", "Vexu Test"}, {"CN", "Signer"}};
    params.serialHex = "a1";
    // These dates test the ends of the range: one lies before 1970 and gives a negative count of
    // seconds, the other is far too large for 32 bits.
    params.notBefore = "19500101000000Z";
    params.notAfter = "99991231235959Z";
    const CertFactory::Cert root = CertFactory::selfSigned({});
    const CertFactory::Cert cert = CertFactory::issued(params, root);
    Parsed p;
    ASSERT_EQ(p.parse(cert.der), ZUV_OK);

    int offset = 0, length = 0;
    ASSERT_EQ(cert_DERGetInfo(p.record.get(), ZUV_DER_SERIAL_NUMBER, &offset, &length), ZUV_OK);
    // The position covers the whole element with tag and length. The byte a1 has its top bit set,
    // so DER puts 00 before it to keep the number positive, and the length becomes 2.
    EXPECT_EQ(p.slice(offset, length).toHex(), QByteArray("020200a1"));
    EXPECT_EQ(cert_DERGetInfo(p.record.get(), ZUV_DER_EXTENSIONS, &offset, &length), ZUV_ERR_NOT_FOUND);

    ASSERT_EQ(cert_GetCertSubjectNamePart(p.record.get(), ZUV_NAME_ORGANIZATION, &offset, &length), ZUV_OK);
    // For a name part the position covers only the text, without the tag and length that the
    // serial number's position includes.
    EXPECT_EQ(p.slice(offset, length), QByteArray("Vexu Test"));
    EXPECT_EQ(cert_GetCertSubjectNamePart(p.record.get(), ZUV_NAME_LOCALITY, &offset, &length), ZUV_ERR_NOT_FOUND);
    // The issuer's name is that of the root, which was made with the factory's default parameters,
    // and so differs from the subject's.
    ASSERT_EQ(cert_GetCertIssuerNamePart(p.record.get(), ZUV_NAME_COMMON_NAME, &offset, &length), ZUV_OK);
    EXPECT_EQ(p.slice(offset, length), QByteArray("Test"));

    const unsigned char* dn = nullptr;
    ASSERT_EQ(tkt_ExtractDN(p.record.get(), ZUV_DN_SUBJECT, &dn, &length), ZUV_OK);
    // It has to start as null: i2d_X509_NAME() then allocates the buffer itself, and the test must
    // release it with OPENSSL_free(). OpenSSL's encoding serves as the independent value for the
    // toolkit's bytes.
    unsigned char* expected = nullptr;
    const int expectedLength = i2d_X509_NAME(X509_get_subject_name(cert.x509.get()), &expected);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(dn), length),
              QByteArray(reinterpret_cast<const char*>(expected), expectedLength));
    OPENSSL_free(expected);

    long long notBefore = 0, notAfter = 0;
    ASSERT_EQ(cert_GetCertValidityDates(p.record.get(), &notBefore, &notAfter), ZUV_OK);
    EXPECT_EQ(notBefore, -631152000LL);   // 1950-01-01 00:00:00 UTC
    EXPECT_EQ(notAfter, 253402300799LL);  // 9999-12-31 23:59:59 UTC
}

TEST(ToolkitCertificate, ExtensionsElementIsTheSequenceInsideItsTag)
{
    CertFactory::Params params;
    params.extensions = {{CertFactory::kTargetDomainOid, false, QByteArray::fromHex("01")}};
    Parsed p;
    ASSERT_EQ(p.parse(CertFactory::selfSigned(params).der), ZUV_OK);
    int offset = 0, length = 0;
    ASSERT_EQ(cert_DERGetInfo(p.record.get(), ZUV_DER_EXTENSIONS, &offset, &length), ZUV_OK);
    // In a certificate the extensions sit inside an explicit [3] tag. The position must skip that
    // wrapper and start at the SEQUENCE, whose tag is the first byte looked at.
    EXPECT_EQ(static_cast<unsigned char>(p.der[offset]), ZUV_DER_TAG_SEQUENCE);
    // The identifier is followed directly by the OCTET STRING 04 01 01 holding the value. No
    // BOOLEAN stands between them, because the extension is not critical and DER leaves out a
    // default value.
    EXPECT_TRUE(p.slice(offset, length).contains(QByteArray::fromHex("2b0601040181fd5901020401" "01")));
}

TEST(ToolkitCertificate, PublicKeyIsTheRsaPublicKeySequence)
{
    const CertFactory::Cert cert = CertFactory::selfSigned({});
    Parsed p;
    ASSERT_EQ(p.parse(cert.der), ZUV_OK);
    const unsigned char* key = nullptr;
    int length = 0;
    ASSERT_EQ(tkt_ExtractCertificatePublicKey(p.record.get(), &key, &length), ZUV_OK);
    cert_DERObject seq, n, e;
    cert_DERIterator it;
    ASSERT_EQ(cert_DERParseObject(key, length, 0, &seq), ZUV_OK);
    // The key is the bare SEQUENCE of modulus and exponent, without the algorithm identifier that
    // surrounds it in the certificate. Equal lengths show that nothing follows it.
    EXPECT_EQ(seq.totalLength, length);
    ASSERT_EQ(cert_DERStartIteration(key, length, &seq, &it), ZUV_OK);
    ASSERT_EQ(cert_DERIterate(&it, &n), ZUV_OK);
    ASSERT_EQ(cert_DERIterate(&it, &e), ZUV_OK);
    QByteArray modulus(reinterpret_cast<const char*>(key + n.contentOffset), n.contentLength);
    // A modulus with its top bit set carries a leading 00 in DER to stay positive. The factory
    // gives the plain number, so that byte is removed before comparing.
    if (modulus.startsWith('\0'))
        modulus.remove(0, 1);
    EXPECT_EQ(modulus, CertFactory::rsaModulus(cert.key));
    // The bytes 01 00 01 are the usual public exponent 65537.
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(key + e.contentOffset), e.contentLength).toHex(),
              QByteArray("010001"));
}

TEST(ToolkitCertificate, SignatureVerifiesOnlyWithTheIssuersKey)
{
    const CertFactory::Cert root = CertFactory::selfSigned({});
    // Root and other come from the same default parameters, so the check against other has to fail
    // because of its key and not because of a different name.
    const CertFactory::Cert other = CertFactory::selfSigned({});
    const CertFactory::Cert leaf = CertFactory::issued({}, root);
    Parsed r, o, l;
    ASSERT_EQ(r.parse(root.der), ZUV_OK);
    ASSERT_EQ(o.parse(other.der), ZUV_OK);
    ASSERT_EQ(l.parse(leaf.der), ZUV_OK);
    // The first record is the certificate to check and the second the one whose key is used. A
    // self-signed root passes against itself, while swapping leaf and root must fail, as the leaf
    // did not sign the root.
    EXPECT_EQ(tkt_CheckCertificateSignature(l.record.get(), r.record.get()), ZUV_OK);
    EXPECT_EQ(tkt_CheckCertificateSignature(r.record.get(), r.record.get()), ZUV_OK);
    EXPECT_NE(tkt_CheckCertificateSignature(l.record.get(), o.record.get()), ZUV_OK);
    EXPECT_NE(tkt_CheckCertificateSignature(r.record.get(), l.record.get()), ZUV_OK);
}

TEST(ToolkitRsa, PublicOperationRecoversThePkcs1Block)
{
    const CertFactory::Key key = CertFactory::newKey();
    const QByteArray data = "signed bytes";
    const QByteArray signature = CertFactory::signSha1(key, data);
    const QByteArray modulus = CertFactory::rsaModulus(key);
    const QByteArray exponent = CertFactory::rsaExponent(key);
    // The result of the operation is as wide as the modulus, so the output buffer gets that size.
    QByteArray block(modulus.size(), '\0');
    int length = 0;
    ASSERT_EQ(crypto_RSAPublicDecrypt(bytesOf(signature), static_cast<int>(signature.size()), bytesOf(modulus),
                                      static_cast<int>(modulus.size()), bytesOf(exponent),
                                      static_cast<int>(exponent.size()),
                                      reinterpret_cast<unsigned char*>(block.data()), &length),
              ZUV_OK);
    // The full width comes back with the leading 00 byte and the padding still in place; removing
    // them is left to the caller.
    ASSERT_EQ(length, modulus.size());
    // 00 01 FF..FF 00, the SHA-1 DigestInfo prefix, then the digest.
    const QByteArray digestInfo = QByteArray::fromHex("3021300906052b0e03021a05000414")
                                  + QCryptographicHash::hash(data, QCryptographicHash::Sha1);
    EXPECT_TRUE(block.startsWith(QByteArray::fromHex("0001ffff")));
    // The prefix has 15 bytes and the digest 20, so the last 36 bytes are the 00 that ends the
    // padding followed by these 35. Including that 00 shows that the padding stops right before
    // them.
    EXPECT_EQ(block.right(digestInfo.size() + 1), QByteArray(1, '\0') + digestInfo);

    // Data that is not below the modulus has no result.
    const QByteArray tooBig(modulus.size(), '\xff');
    // With each byte ff and the same width, the number cannot be smaller than the modulus,
    // whichever key was generated.
    EXPECT_NE(crypto_RSAPublicDecrypt(bytesOf(tooBig), static_cast<int>(tooBig.size()), bytesOf(modulus),
                                      static_cast<int>(modulus.size()), bytesOf(exponent),
                                      static_cast<int>(exponent.size()),
                                      reinterpret_cast<unsigned char*>(block.data()), &length),
              ZUV_OK);
}

}  // namespace
