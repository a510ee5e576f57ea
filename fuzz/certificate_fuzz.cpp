// Certificates and the byte readers under them, over the same bytes as DER
// and as Base64 text: every DER element the toolkit reads lies inside its
// parent; a certificate is accepted or refused as a format error, and one
// accepted reads its fields within its bytes and gives the same answers
// when handed as Base64; Base64 text that decodes encodes back to itself
// (unless it carries bits past the data or padding inside), and bytes
// encoded decode back.
#include "FuzzTarget.h"

#include "J2ME_SEC_Base64.h"
#include "J2ME_SEC_Certificate.h"
#include "J2ME_SEC_String.h"
#include "zuvuzaruz.h"

#include <memory>

namespace {

bool inside(int offset, int length, int size)
{
    return offset >= 0 && length >= 0 && offset <= size && length <= size - offset;
}

QByteArray bytesOf(const J2ME_SEC_String* s)
{
    return s == nullptr || s->data == nullptr ? QByteArray()
                                              : QByteArray(reinterpret_cast<const char*>(s->data), s->length);
}

// Elements read, into constructed ones; the walk stops after `budget` of them.
void walk(const unsigned char* bytes, int size, const cert_DERObject& parent, int depth, int& budget)
{
    cert_DERIterator it;
    if (depth > 16 || cert_DERStartIteration(bytes, size, &parent, &it) != ZUV_OK)
        return;
    const int end = parent.contentOffset + parent.contentLength;
    cert_DERObject child;
    int r;
    while (budget-- > 0 && (r = cert_DERIterate(&it, &child)) == ZUV_OK) {
        VEXU_FUZZ_CHECK(child.offset >= parent.contentOffset);
        VEXU_FUZZ_CHECK(child.totalLength > 0 && child.offset + child.totalLength <= end);
        VEXU_FUZZ_CHECK(child.contentOffset + child.contentLength == child.offset + child.totalLength);
        walk(bytes, size, child, depth + 1, budget);
    }
}

void der(const QByteArray& input)
{
    const int size = static_cast<int>(input.size());
    const auto* bytes = reinterpret_cast<const unsigned char*>(input.constData());
    cert_DERObject top;
    const int r = cert_DERParseObject(bytes, size, 0, &top);
    VEXU_FUZZ_CHECK(r == ZUV_OK || r == ZUV_ERR_FORMAT);
    if (r == ZUV_OK) {
        VEXU_FUZZ_CHECK(inside(top.offset, top.totalLength, size));
        int budget = 4096;
        walk(bytes, size, top, 0, budget);
    }
}

struct Reading {
    int valid = -1;
    int target = -1;
    QList<int> results;
    QList<QByteArray> texts;
};

Reading readCertificate(const QByteArray& bytes, int mode, int size)
{
    Reading out;
    J2ME_SEC_Certificate c(bytes.constData(), static_cast<int>(bytes.size()), mode, 0, 0);
    out.valid = c.isValid(1);
    VEXU_FUZZ_CHECK(out.valid == J2ME_SEC_Certificate::CERT_OK || out.valid == J2ME_SEC_Certificate::CERT_ERR_FORMAT ||
                    out.valid == J2ME_SEC_Certificate::CERT_ERR_MEMORY);
    out.target = c.getTargetDomain(2);
    VEXU_FUZZ_CHECK(out.target >= 0 && out.target <= 6);
    if (out.valid != J2ME_SEC_Certificate::CERT_OK)
        return out;
    using Get = int (J2ME_SEC_Certificate::*)(J2ME_SEC_String*&, int);
    for (Get get : {Get(&J2ME_SEC_Certificate::getCommonName), Get(&J2ME_SEC_Certificate::getCountry),
                    Get(&J2ME_SEC_Certificate::getLocality), Get(&J2ME_SEC_Certificate::getOrganization),
                    Get(&J2ME_SEC_Certificate::getOrganizationalUnit)}) {
        for (int issuer = 0; issuer < 2; ++issuer) {
            J2ME_SEC_String* part = nullptr;
            const int r = (c.*get)(part, issuer);
            VEXU_FUZZ_CHECK(r == J2ME_SEC_Certificate::CERT_OK || r == J2ME_SEC_Certificate::CERT_ERR_FORMAT);
            VEXU_FUZZ_CHECK(part == nullptr || part->length <= size);
            out.results.append(r);
            out.texts.append(bytesOf(part));
            delete part;
        }
    }
    J2ME_SEC_String* dn = nullptr;
    VEXU_FUZZ_CHECK(c.getSubjectDN(dn) == J2ME_SEC_Certificate::CERT_OK);
    out.texts.append(bytesOf(dn));
    delete dn;
    dn = nullptr;
    VEXU_FUZZ_CHECK(c.getIssuerDN(dn) == J2ME_SEC_Certificate::CERT_OK);
    out.texts.append(bytesOf(dn));
    delete dn;
    J2ME_SEC_String* serial = nullptr;
    const int s = c.getSerialNumber(serial);
    VEXU_FUZZ_CHECK(s == J2ME_SEC_Certificate::CERT_OK || s == J2ME_SEC_Certificate::CERT_ERR_FORMAT);
    if (s == J2ME_SEC_Certificate::CERT_OK && serial != nullptr) {
        VEXU_FUZZ_CHECK(serial->length % 3 == 0);
    }
    out.results.append(s);
    out.texts.append(bytesOf(serial));
    delete serial;
    out.results.append(c.rsaKeyBits());
    return out;
}

void base64(const QByteArray& input)
{
    // Bytes encoded decode back.
    J2ME_SEC_Base64 raw(input.constData(), static_cast<int>(input.size()), J2ME_SEC_Base64::RAW);
    const int e = raw.convert();
    if (input.isEmpty()) {
        VEXU_FUZZ_CHECK(e == J2ME_SEC_Base64::CONVERT_ERR_EMPTY);
    } else {
        VEXU_FUZZ_CHECK(e == J2ME_SEC_Base64::CONVERT_OK);
        VEXU_FUZZ_CHECK(bytesOf(&raw) == input.toBase64());
        VEXU_FUZZ_CHECK(raw.convert() == J2ME_SEC_Base64::CONVERT_OK);
        VEXU_FUZZ_CHECK(bytesOf(&raw) == input);
    }

    // Text decodes as Qt's strict decoder does, or is refused as it is.
    J2ME_SEC_Base64 text(input.constData(), static_cast<int>(input.size()), J2ME_SEC_Base64::TEXT);
    const int d = text.convert();
    const QByteArray::FromBase64Result strict =
        QByteArray::fromBase64Encoding(input, QByteArray::AbortOnBase64DecodingErrors);
    if (input.isEmpty()) {
        VEXU_FUZZ_CHECK(d == J2ME_SEC_Base64::CONVERT_ERR_EMPTY);
    } else if (d == J2ME_SEC_Base64::CONVERT_OK) {
        VEXU_FUZZ_CHECK(input.size() % 4 == 0);
        // A "=" closing an earlier group is the reader's own leniency: only
        // the final padding shortens the output.
        const bool innerPadding = input.left(input.size() - 4).contains('=');
        if (!innerPadding) {
            VEXU_FUZZ_CHECK(strict.decodingStatus == QByteArray::Base64DecodingStatus::Ok);
            VEXU_FUZZ_CHECK(bytesOf(&text) == strict.decoded);
        }
        const QByteArray again = bytesOf(&text).toBase64();
        if (again != input && !innerPadding) {
            // Only bits past the data may differ: the same length, the same
            // decoding.
            VEXU_FUZZ_CHECK(again.size() == input.size());
            VEXU_FUZZ_CHECK(QByteArray::fromBase64(again) == bytesOf(&text));
        }
    } else {
        VEXU_FUZZ_CHECK(d == J2ME_SEC_Base64::CONVERT_ERR_LENGTH || d == J2ME_SEC_Base64::CONVERT_ERR_CHARACTER);
        VEXU_FUZZ_CHECK(text.mode == J2ME_SEC_Base64::TEXT);
        VEXU_FUZZ_CHECK(bytesOf(&text) == input);
        if (input.size() % 4 == 0 && !input.contains('=')) {
            VEXU_FUZZ_CHECK(strict.decodingStatus != QByteArray::Base64DecodingStatus::Ok);
        }
    }
}

}  // namespace

VEXU_FUZZ_TARGET(certificate)
{
    const QByteArray input = vexuFuzzBytes(data, size);
    der(input);
    base64(input);
    const int n = static_cast<int>(input.size());
    const Reading asDer = readCertificate(input, J2ME_SEC_Base64::RAW, n);
    // The same certificate as the text of a JAD's attribute.
    const Reading asText = readCertificate(input.toBase64(), J2ME_SEC_Base64::TEXT, n);
    if (!input.isEmpty()) {
        VEXU_FUZZ_CHECK(asDer.valid == asText.valid);
        VEXU_FUZZ_CHECK(asDer.target == asText.target);
        VEXU_FUZZ_CHECK(asDer.results == asText.results);
        VEXU_FUZZ_CHECK(asDer.texts == asText.texts);
    }
    // And the input itself as text.
    readCertificate(input, J2ME_SEC_Base64::TEXT, n);
}
