/*
 * Damages valid Base64 text, raw bytes and a self-signed certificate with a seeded mutator and
 * passes the results to the readers. The first test converts each input as Base64 and then splits
 * the same bytes into lines, the second builds a certificate and calls its getters. Damaged input
 * may be accepted or refused, so the checks bound the result codes, the lengths and the state left
 * behind. The damaged bytes are traced in hex, so a failing round can be repeated alone.
 */
#include "CertFactory.h"
#include "CertificateTest.h"
#include "Mutator.h"
#include "PhoneTree.h"

#include "J2ME_SEC_Base64.h"
#include "J2ME_SEC_Certificate.h"
#include "J2ME_SEC_DeviceId.h"
#include "J2ME_SEC_String.h"

#include <gtest/gtest.h>

#include <ctime>

// Seeded damage to valid input of the byte readers: nothing may read outside
// the bytes, and every result is one the reader documents.
namespace {

// A null string, a string without data and an empty one all come back as empty bytes, so the
// comparisons need no null checks.
QByteArray bytesOf(const J2ME_SEC_String* s)
{
    return s == nullptr || s->data == nullptr ? QByteArray()
                                              : QByteArray(reinterpret_cast<const char*>(s->data), s->length);
}

TEST(SecReaderMutation, Base64TextAndLinesOfDamagedBytes)
{
    const QByteArray raw = QByteArray::fromHex("00017f80ff3082010a0282010100c3d4e5f60a0d2c3a3d20");
    // The 24 raw bytes encode without padding. The 7 added bytes end in "==", so the damage also
    // reaches the padding rules.
    const QByteArray text = raw.toBase64() + raw.left(7).toBase64();
    Mutator mutator(0x5eed0002);
    for (int round = 0; round < 4000; ++round) {
        const QByteArray damaged = mutator.mutate(round % 2 == 0 ? text : raw);
        SCOPED_TRACE(damaged.toHex().constData());

        J2ME_SEC_Base64 b64(damaged.constData(), static_cast<int>(damaged.size()), J2ME_SEC_Base64::TEXT);
        const int r = b64.convert();
        if (damaged.isEmpty()) {
            EXPECT_EQ(r, J2ME_SEC_Base64::CONVERT_ERR_EMPTY);
        } else if (r == J2ME_SEC_Base64::CONVERT_OK) {
            EXPECT_EQ(b64.mode, J2ME_SEC_Base64::RAW);
            // Four characters of text give at most three bytes, so a longer result would mean
            // bytes that did not come from the input.
            EXPECT_LE(b64.length, damaged.size() / 4 * 3);
            // Text the reader takes as canonical decodes as Qt decodes it.
            if (!damaged.left(damaged.size() - 2).contains('=')) {
                // The comparison is limited to text with '=' in the last two places at most.
                EXPECT_EQ(bytesOf(&b64), QByteArray::fromBase64(damaged));
            }
        } else {
            EXPECT_TRUE(r == J2ME_SEC_Base64::CONVERT_ERR_LENGTH || r == J2ME_SEC_Base64::CONVERT_ERR_CHARACTER) << r;
            EXPECT_EQ(b64.mode, J2ME_SEC_Base64::TEXT) << "a refused text stays as it was";
            EXPECT_EQ(bytesOf(&b64), damaged);
        }

        // The lines, joined again, give back the bytes.
        J2ME_SEC_String s(damaged.constData(), static_cast<int>(damaged.size()));
        J2ME_SEC_String* line = nullptr;
        QByteArrayList lines;
        // Bounds the loop at one pass more than there are bytes, the most lines they can hold. A
        // readLine that stops advancing then fails the atEnd check below instead of hanging the
        // test.
        int guard = 0;
        while (!s.atEnd() && guard++ <= damaged.size()) {
            EXPECT_EQ(s.readLine(line), 0);
            lines.append(bytesOf(line));
        }
        delete line;
        EXPECT_TRUE(s.atEnd());
        const QByteArray joined = lines.join('\n');
        // A final newline ends the last line and does not start an empty one: "a\n" gives the
        // single line "a", so the joined text may lack that newline.
        EXPECT_TRUE(joined == damaged || joined + '\n' == damaged);
        if (HasFailure())
            break;
    }
}

using SecCertificateMutation = CertificateTest;

TEST_F(SecCertificateMutation, DamagedCertificatesGiveTheirTextsOrAFormatError)
{
    CertFactory::Params params;
    params.subject = {{"C", "FI"}, {"L", "Oulu"}, {"O", "Org"}, {"OU", "Unit"}, {"CN", "Signer"}};
    params.serialHex = "00a1b2c3d4";
    params.ca = true;
    params.extensions = {{"2.5.29.15", true, QByteArray::fromHex("03020186")},
                         {CertFactory::kTargetDomainOid, false, QByteArray::fromHex("01")},
                         {"1.2.3.4", false, QByteArray::fromHex("0400")}};
    const CertFactory::Cert cert = CertFactory::selfSigned(params);
    const QByteArray inputs[] = {cert.der, cert.base64()};

    Mutator mutator(0x5eed0003);
    int accepted = 0;
    for (int round = 0; round < 2000; ++round) {
        // One round in four damages the Base64 form, the other three the DER bytes.
        const bool text = round % 4 == 3;
        const QByteArray damaged = mutator.mutate(inputs[text ? 1 : 0]);
        SCOPED_TRACE(damaged.toHex().constData());
        J2ME_SEC_Certificate c(damaged.constData(), static_cast<int>(damaged.size()),
                               text ? J2ME_SEC_Base64::TEXT : J2ME_SEC_Base64::RAW, 0, 0);
        const int valid = c.isValid(1);
        EXPECT_TRUE(valid == J2ME_SEC_Certificate::CERT_OK || valid == J2ME_SEC_Certificate::CERT_ERR_FORMAT)
            << valid;
        // Asked before the validity check on purpose: a certificate that did not parse must also
        // answer with one of these three values.
        const int target = c.getTargetDomain(2);
        EXPECT_TRUE(target == 2 || target == 5 || target == 6) << target;
        if (valid != J2ME_SEC_Certificate::CERT_OK) {
            EXPECT_EQ(c.parsed, nullptr);
            continue;
        }
        ++accepted;
        // The getters below share this one pointer, which is deleted once at the end of the round.
        // It is declared after the early continue, so a refused certificate leaves nothing to
        // free.
        J2ME_SEC_String* out = nullptr;
        const int serial = c.getSerialNumber(out);
        EXPECT_TRUE(serial == J2ME_SEC_Certificate::CERT_OK || serial == J2ME_SEC_Certificate::CERT_ERR_FORMAT);
        if (serial == J2ME_SEC_Certificate::CERT_OK && out != nullptr) {
            EXPECT_EQ(out->length % 3, 0);
        }
        using Get = int (J2ME_SEC_Certificate::*)(J2ME_SEC_String*&, int);
        // Each name getter runs with both values of its second argument. A missing or damaged
        // field may give a format error, but a text must not be longer than the whole input.
        for (Get get : {Get(&J2ME_SEC_Certificate::getCommonName), Get(&J2ME_SEC_Certificate::getCountry),
                        Get(&J2ME_SEC_Certificate::getLocality), Get(&J2ME_SEC_Certificate::getOrganization),
                        Get(&J2ME_SEC_Certificate::getOrganizationalUnit)}) {
            for (int issuer = 0; issuer < 2; ++issuer) {
                const int r = (c.*get)(out, issuer);
                EXPECT_TRUE(r == J2ME_SEC_Certificate::CERT_OK || r == J2ME_SEC_Certificate::CERT_ERR_FORMAT) << r;
                if (out != nullptr) {
                    EXPECT_LE(out->length, damaged.size());
                }
            }
        }
        EXPECT_EQ(c.getSubjectDN(out), J2ME_SEC_Certificate::CERT_OK);
        EXPECT_EQ(c.getIssuerDN(out), J2ME_SEC_Certificate::CERT_OK);
        delete out;
        if (HasFailure())
            break;
    }
    // Without one accepted certificate the getter checks would never have run and the test would
    // pass without proving anything.
    EXPECT_GT(accepted, 0);
}

}  // namespace
