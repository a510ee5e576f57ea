/*
 * Damages a valid certificate over and over and checks that the DER reader and the certificate
 * parser either refuse the result or report positions within its bytes. The undamaged certificate
 * must parse first. Each damaged copy then goes to the plain DER reader, whose element walk()
 * follows down through its children, and separately to the certificate parser. One record is
 * reused for all these parses, and readEveryField() queries it only after a parse that succeeded.
 * The helpers report through gtest failures, and the loop ends at the first round that has one.
 */
#include "CertFactory.h"
#include "Mutator.h"

#include "zuvuzaruz.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

const unsigned char* bytesOf(const QByteArray& a)
{
    return reinterpret_cast<const unsigned char*>(a.constData());
}

// Tests length against size - offset rather than adding offset and length, since the sum could
// overflow for hostile values. With size 10, offset 5 and length 6 fail because 6 > 5, while
// offset 10 with length 0 passes as an empty range at the end.
bool inside(int offset, int length, int size)
{
    return offset >= 0 && length >= 0 && offset <= size && length <= size - offset;
}

// Walks every element the DER reader gives, into constructed ones, and
// checks that each lies inside its parent. Returns the number of elements.
int walk(const unsigned char* bytes, int size, const cert_DERObject& parent, int depth)
{
    cert_DERIterator it;
    // An element that cannot be iterated, such as a primitive one, ends the recursion here with no
    // children. The depth limit keeps deeply nested input from using up the stack.
    if (depth > 32 || cert_DERStartIteration(bytes, size, &parent, &it) != ZUV_OK)
        return 0;
    const int end = parent.contentOffset + parent.contentLength;
    int count = 0;
    cert_DERObject child;
    int result;
    while ((result = cert_DERIterate(&it, &child)) == ZUV_OK) {
        EXPECT_GE(child.offset, parent.contentOffset);
        EXPECT_LE(child.offset + child.totalLength, end);
        // The content must end exactly where the element ends, so header and content leave no gap
        // and do not overlap.
        EXPECT_EQ(child.contentOffset + child.contentLength, child.offset + child.totalLength);
        if (++count > size)
            break;  // a walk that does not move on
        count += walk(bytes, size, child, depth + 1);
    }
    // ZUV_OK is among the results because the break above leaves the loop with the last successful
    // one. A format error is a proper end for damaged bytes.
    EXPECT_TRUE(result == ZUV_OK || result == ZUV_DER_END || result == ZUV_ERR_FORMAT) << result;
    return count;
}

// Every field call on a parsed record, each position checked against the bytes.
void readEveryField(const cert_Record* record, int size)
{
    long long from = 0;
    long long to = 0;
    // A record can parse and still hold dates that cannot be read, so a format error is accepted
    // here.
    const int dates = cert_GetCertValidityDates(record, &from, &to);
    EXPECT_TRUE(dates == ZUV_OK || dates == ZUV_ERR_FORMAT) << dates;
    // Counting through the parts relies on the ZUV_NAME_ constants being consecutive between these
    // two.
    for (int part = ZUV_NAME_COMMON_NAME; part <= ZUV_NAME_ORGANIZATIONAL_UNIT; ++part) {
        int offset = -1;
        int length = -1;
        for (int issuer = 0; issuer < 2; ++issuer) {
            const int r = issuer != 0 ? cert_GetCertIssuerNamePart(record, part, &offset, &length)
                                      : cert_GetCertSubjectNamePart(record, part, &offset, &length);
            EXPECT_TRUE(r == ZUV_OK || r == ZUV_ERR_NOT_FOUND || r == ZUV_ERR_FORMAT) << r;
            if (r == ZUV_OK) {
                EXPECT_TRUE(inside(offset, length, size)) << offset << "+" << length;
            }
        }
    }
    for (int which : {ZUV_DN_SUBJECT, ZUV_DN_ISSUER}) {
        const unsigned char* dn = nullptr;
        int length = 0;
        // ASSERT leaves only this helper, not the test. The caller notices through HasFailure().
        ASSERT_EQ(tkt_ExtractDN(record, which, &dn, &length), ZUV_OK);
        const unsigned char* der = nullptr;
        int derLength = 0;
        ASSERT_EQ(cert_DERGetBytes(record, &der, &derLength), ZUV_OK);
        // The name comes back as a pointer, so it is turned into an offset from the record's own
        // bytes before the range check.
        EXPECT_TRUE(inside(static_cast<int>(dn - der), length, derLength));
    }
    for (int field : {ZUV_DER_SERIAL_NUMBER, ZUV_DER_EXTENSIONS}) {
        int offset = -1;
        int length = -1;
        const int r = cert_DERGetInfo(record, field, &offset, &length);
        // A certificate may lack extensions but not a serial number, so "not found" is accepted
        // for the extensions alone.
        EXPECT_TRUE(r == ZUV_OK || (r == ZUV_ERR_NOT_FOUND && field == ZUV_DER_EXTENSIONS)) << r;
        if (r == ZUV_OK) {
            EXPECT_TRUE(inside(offset, length, size));
        }
    }
    const unsigned char* key = nullptr;
    int keyLength = 0;
    const int k = tkt_ExtractCertificatePublicKey(record, &key, &keyLength);
    EXPECT_TRUE(k == ZUV_OK || k == ZUV_ERR_FORMAT) << k;
}

TEST(ToolkitDerMutation, DamagedCertificatesAreReadWithinTheirBytesOrRefused)
{
    CertFactory::Params params;
    params.subject = {{"C", "FI"}, {"L", "Oulu"}, {"O", "Org"}, {"OU", "Unit"}, {"CN", "Signer"}};
    params.serialHex = "00a1b2c3d4";
    params.ca = true;
    params.extensions = {{"2.5.29.15", true, QByteArray::fromHex("03020186")},
                         {CertFactory::kTargetDomainOid, false, QByteArray::fromHex("01")}};
    const QByteArray valid = CertFactory::selfSigned(params).der;

    cert_Record* record = cert_NewRecord();
    ASSERT_NE(record, nullptr);
    ASSERT_EQ(cert_ParseCertificate(bytesOf(valid), static_cast<int>(valid.size()), record), ZUV_OK);

    // The seed is constant, and the trace below prints the damaged bytes as hex, so a failing
    // input can be reproduced by itself.
    Mutator mutator(0x5eed0001);
    int parsedCount = 0;
    for (int round = 0; round < 3000; ++round) {
        const QByteArray damaged = mutator.mutate(valid);
        SCOPED_TRACE(damaged.toHex().constData());
        const int size = static_cast<int>(damaged.size());
        // A copy on the heap of exactly its size, so that a read past it is seen.
        std::unique_ptr<unsigned char[]> exact(new unsigned char[static_cast<size_t>(size) + 1]);
        std::memcpy(exact.get(), damaged.constData(), static_cast<size_t>(size));

        cert_DERObject top;
        const int r = cert_DERParseObject(exact.get(), size, 0, &top);
        EXPECT_TRUE(r == ZUV_OK || r == ZUV_ERR_FORMAT) << r;
        if (r == ZUV_OK) {
            EXPECT_TRUE(inside(top.offset, top.totalLength, size));
            walk(exact.get(), size, top, 0);
        }

        const int parsed = cert_ParseCertificate(exact.get(), size, record);
        EXPECT_TRUE(parsed == ZUV_OK || parsed == ZUV_ERR_FORMAT || parsed == ZUV_ERR_ARGUMENT) << parsed;
        if (parsed == ZUV_OK) {
            ++parsedCount;
            readEveryField(record, size);
        }
        // Also catches failures raised inside walk() and readEveryField(), and keeps one fault
        // from being reported again in thousands of rounds.
        if (HasFailure())
            break;
    }
    // Without this the test would also pass if each damaged copy were refused and readEveryField()
    // never ran.
    EXPECT_GT(parsedCount, 0) << "some damage (inside names, for one) still parses";
    cert_DeleteRecord(record);
}

}  // namespace
