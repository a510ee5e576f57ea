/*
 * Checks the byte-level helpers of the security library: strings, Base64, SHA-1 over files and
 * buffers, JAR digests worked out ahead, and the crypto session. Qt byte arrays hold the inputs
 * and expected values; make() turns them into library strings and bytes() turns results back, so a
 * comparison covers the length as well as the content. Strings handed back through a pointer
 * reference belong to the test, which deletes them. The hash tests put their files into a private
 * PhoneTree and compare with QCryptographicHash or with fixed digests.
 */
#include "PhoneTree.h"

#include "J2ME_SEC_Base64.h"
#include "J2ME_SEC_CryptoContext.h"
#include "J2ME_SEC_Hash.h"
#include "J2ME_SEC_JarDigest.h"
#include "J2ME_SEC_String.h"
#include "ZipWriter.h"
#include "jarlib/jar.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QFile>
#include <QRandomGenerator>

#include <memory>

namespace {

QByteArray bytes(const J2ME_SEC_String& s)
{
    return QByteArray(reinterpret_cast<const char*>(s.data), s.length);
}

// The marker keeps a result that was not set apart from an empty string, which would otherwise
// both compare equal to an empty array.
QByteArray bytes(const J2ME_SEC_String* s)
{
    return s == nullptr ? QByteArray("<null>") : bytes(*s);
}

J2ME_SEC_String make(const QByteArray& a)
{
    return J2ME_SEC_String(a.constData(), static_cast<int>(a.size()));
}

// A length of 0 gives a null data pointer even when the source is not null, so code reading data
// has to look at length first. Equality needs the same length and the same bytes: "abc" differs
// from "abd" by content and from "ab" by length.
TEST(SecString, ConstructionCopiesAndTerminates)
{
    J2ME_SEC_String empty;
    EXPECT_EQ(empty.data, nullptr);
    EXPECT_EQ(empty.length, 0);
    J2ME_SEC_String fromNothing("abc", 0);
    EXPECT_EQ(fromNothing.data, nullptr);
    J2ME_SEC_String s = make("abc");
    ASSERT_EQ(s.length, 3);
    // The terminator sits at data[length] and is not counted in length.
    EXPECT_EQ(s.data[3], 0);
    J2ME_SEC_String copy(s);
    EXPECT_NE(copy.data, s.data);
    EXPECT_EQ(copy.equals(s), 1);
    EXPECT_EQ(J2ME_SEC_String(empty).data, nullptr);
    EXPECT_EQ(empty.equals(J2ME_SEC_String()), 1);
    EXPECT_EQ(s.equals(make("abd")), 0);
    EXPECT_EQ(s.equals(make("ab")), 0);
}

// A removal needs 0 <= at < length and at + n <= length; otherwise it gives -1 and leaves the
// string alone. With "abcde", at 3 and n 3 would end at 6, past 5. Position 5 is refused even for
// n = 0, while n = 0 at position 2 succeeds and changes nothing.
TEST(SecString, RemoveChecksItsRange)
{
    struct Row {
        const char* name;
        int at;
        int n;
        int result;
        const char* after;
    } rows[] = {
        {"middle", 1, 2, 0, "ade"},
        {"whole", 0, 5, 0, ""},
        {"nothing", 2, 0, 0, "abcde"},
        {"at the end", 5, 0, -1, "abcde"},
        {"past the end", 3, 3, -1, "abcde"},
        {"negative start", -1, 1, -1, "abcde"},
        {"tail", 3, 2, 0, "abc"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        J2ME_SEC_String s = make("abcde");
        EXPECT_EQ(s.remove(row.at, row.n), row.result);
        EXPECT_EQ(bytes(s), QByteArray(row.after));
        // Removing the whole string leaves length 0, where data may be null, so the terminator is
        // looked at only when bytes remain.
        if (s.length > 0) {
            EXPECT_EQ(s.data[s.length], 0);
        }
    }
}

TEST(SecString, AppendAndResize)
{
    J2ME_SEC_String s;
    EXPECT_EQ(s.append("ab", 2), 0);
    // The string form of append gives back the string itself and so can be chained, unlike the
    // pointer form, which gives a result code.
    s.append(make("cd")).append('e');
    EXPECT_EQ(bytes(s), QByteArray("abcde"));
    EXPECT_EQ(s.data[5], 0);
    // Appending a part of itself.
    EXPECT_EQ(s.append(s.data + 1, 2), 0);
    // The source pointed into the very buffer that had to grow. An append that released the old
    // buffer before copying would read freed memory; here the two bytes at offsets 1 and 2, "bc",
    // arrive intact behind "abcde".
    EXPECT_EQ(bytes(s), QByteArray("abcdebc"));

    EXPECT_EQ(s.resize(0), 0);
    EXPECT_EQ(s.length, 7) << "n below 1 changes nothing";
    EXPECT_EQ(s.resize(4), 0);
    EXPECT_EQ(s.length, 4);
    EXPECT_EQ(s.data[4], 0);
}

// The position may equal the length, which is the end state, but may not pass it. A refused call
// leaves the earlier position, so pos is still 3 after the attempts with 4 and -1.
TEST(SecString, SetPosKeepsInsideTheString)
{
    J2ME_SEC_String s = make("abc");
    EXPECT_EQ(s.setPos(3), 0);
    EXPECT_TRUE(s.atEnd());
    EXPECT_EQ(s.setPos(4), -1);
    EXPECT_EQ(s.setPos(-1), -1);
    EXPECT_EQ(s.pos, 3);
}

// A line feed ends a line and does not start another: "a\nb\n" gives two lines, not a third empty
// one, while "a\n\nb" does have an empty line in the middle. Carriage returns stay part of the
// line.
TEST(SecString, ReadLineSplitsAtLineFeedsAndStopsAtTheEnd)
{
    struct Row {
        const char* name;
        QByteArray text;
        QList<QByteArray> lines;
    } rows[] = {
        {"empty line inside", QByteArray("a\n\nb"), {"a", "", "b"}},
        {"final line feed", QByteArray("a\nb\n"), {"a", "b"}},
        {"one line", QByteArray("abc"), {"abc"}},
        {"only a line feed", QByteArray("\n"), {""}},
        {"carriage return kept", QByteArray("a\r\n"), {"a\r"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        J2ME_SEC_String s = make(row.text);
        QList<QByteArray> got;
        J2ME_SEC_String* line = nullptr;
        // The guard turns a readLine that does not advance into a failed comparison after ten
        // rounds instead of an endless loop.
        for (int guard = 0; !s.atEnd() && guard < 10; ++guard) {
            EXPECT_EQ(s.readLine(line), 0);
            got << bytes(line);
        }
        EXPECT_EQ(got, row.lines);
        // Past the end, even one beyond the length, nothing more is read.
        J2ME_SEC_String* before = line;
        EXPECT_EQ(s.readLine(line), 0);
        // At the end the call still gives 0 and leaves the pointer as it was, so a caller has to
        // ask atEnd() and cannot tell the end from the result.
        EXPECT_EQ(line, before);
        EXPECT_TRUE(s.atEnd());
        delete line;
    }
}

// Runs one conversion and gives back what the object then holds: the converted bytes after
// success, the untouched input after a refusal. The decode table has to be gone again in both
// cases.
QByteArray convert(const QByteArray& in, int mode, int* result)
{
    J2ME_SEC_Base64 b(in.constData(), static_cast<int>(in.size()), mode);
    *result = b.convert();
    EXPECT_EQ(b.decodeTable, nullptr);
    return bytes(b);
}

TEST(SecBase64, EncodesAndDecodesTheStandardVectors)
{
    // RFC 4648, section 10.
    const QPair<QByteArray, QByteArray> rows[] = {
        {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
        {QByteArray::fromHex("00fffe80"), "AP/+gA=="},
    };
    // Each pair is run in both directions. RAW input is encoded and TEXT input is decoded, so the
    // mode names what the object holds before the conversion.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.second.constData());
        int result = -1;
        EXPECT_EQ(convert(row.first, J2ME_SEC_Base64::RAW, &result), row.second);
        EXPECT_EQ(result, 0);
        EXPECT_EQ(convert(row.second, J2ME_SEC_Base64::TEXT, &result), row.first);
        EXPECT_EQ(result, 0);
    }
}

// The mode follows the content, so two conversions in a row bring back the original bytes and the
// original mode.
TEST(SecBase64, ModeFlipsWithEachConversion)
{
    J2ME_SEC_Base64 b("hello", 5, J2ME_SEC_Base64::RAW);
    ASSERT_EQ(b.convert(), 0);
    EXPECT_EQ(b.mode, J2ME_SEC_Base64::TEXT);
    ASSERT_EQ(b.convert(), 0);
    EXPECT_EQ(b.mode, J2ME_SEC_Base64::RAW);
    EXPECT_EQ(bytes(b), QByteArray("hello"));
    EXPECT_EQ(J2ME_SEC_Base64("x", 1, 7).mode, J2ME_SEC_Base64::RAW) << "unknown modes are stored as 0";
    // Set directly, the value bypasses the constructor's replacement of unknown modes, which is
    // how convert() comes to meet a mode it must refuse.
    b.mode = 2;
    EXPECT_EQ(b.convert(), J2ME_SEC_Base64::CONVERT_ERR_MODE);
}

// Result 1 stands for a length that is not a multiple of four, as with the 5 characters of
// "Zm9v\n"; result 2 for a foreign character or a misplaced "=". The byte 0xc3 is negative where
// char is signed, so it also covers a table lookup by character.
TEST(SecBase64, RefusesBadTextAndLeavesIt)
{
    struct Row {
        const char* text;
        int result;
    } rows[] = {
        {"Zm9", 1},
        {"Zm9vY", 1},
        {"Zm9*", 2},
        {"Zm=v", 2},   // third "=" before a fourth that is not
        {"Z===", 2},
        {"=Zm9", 2},
        {"Zm9v\n", 1},
        {"Zm9\xc3", 2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        int result = -1;
        EXPECT_EQ(convert(row.text, J2ME_SEC_Base64::TEXT, &result), QByteArray(row.text));
        EXPECT_EQ(result, row.result);
    }
    for (int mode : {0, 1, 9}) {
        J2ME_SEC_Base64 empty(nullptr, 0, mode);
        // Emptiness is reported whatever mode was asked for, and as an error, not as a successful
        // empty result.
        EXPECT_EQ(empty.convert(), J2ME_SEC_Base64::CONVERT_ERR_EMPTY) << mode;
    }
}

class SecHash : public ::testing::Test {
protected:
    PhoneTree tree;
    const QByteArray key = "0123456789abcdefghij";  // 20 bytes, like the policy key

    // Writes the content to one fixed path, overwriting the previous case, and hashes it there. An
    // empty k still yields a pointer that is not null, so it is the size of 0 that means "no key".
    QByteArray hashFile(const QByteArray& content, const QByteArray& k, int* result)
    {
        const QString path = tree.path("/data/file.bin");
        EXPECT_TRUE(PhoneTree::writeFile(path, content));
        J2ME_SEC_String* digest = nullptr;
        *result = J2ME_SEC_HashFile(digest, path.toLocal8Bit().constData(),
                                    reinterpret_cast<const unsigned char*>(k.constData()), static_cast<int>(k.size()));
        const QByteArray out = bytes(digest);
        delete digest;
        return out;
    }
};

TEST_F(SecHash, WithoutAKeyBothGiveThePlainSha1)
{
    // The sizes cover no data, less than one 3072-byte chunk, and 5000 bytes, which cross a chunk
    // boundary; without a key that boundary must not show in the digest.
    for (const QByteArray& content : {QByteArray(), QByteArray("abc"), QByteArray(5000, 'x')}) {
        SCOPED_TRACE(content.size());
        const QByteArray expected = QCryptographicHash::hash(content, QCryptographicHash::Sha1);
        int result = -1;
        EXPECT_EQ(hashFile(content, QByteArray(), &result), expected);
        EXPECT_EQ(result, 0);
        QByteArray buffer = content;
        J2ME_SEC_String* digest = nullptr;
        EXPECT_EQ(J2ME_SEC_HashBuffer(digest, reinterpret_cast<unsigned char*>(buffer.data()),
                                      static_cast<int>(buffer.size()), nullptr, 0),
                  0);
        EXPECT_EQ(bytes(digest), expected);
        delete digest;
    }
}

// The two digests differ because 3072 is not a multiple of the 20 key bytes. Byte 3072 of the file
// is combined with key[0], whereas one running key would use key[3072 % 20], which is key[12].
TEST_F(SecHash, FileKeyRestartsWithEachChunk)
{
    // 7000 bytes: two full 3072-byte chunks and a partial one. The expected
    // digests were computed independently with Python's hashlib:
    //   data = bytes((i*7+3) & 0xff for i in range(7000))
    //   per chunk: sha1(bytes(b ^ key[(i % 3072) % 20] for i, b in enumerate(data)))
    //   one running key: sha1(bytes(b ^ key[i % 20] ...))
    QByteArray data(7000, '\0');
    for (int i = 0; i < data.size(); ++i)
        data[i] = static_cast<char>((i * 7 + 3) & 0xff);
    int result = -1;
    EXPECT_EQ(hashFile(data, key, &result).toHex(), QByteArray("dd8dc1955eaddf350a91ce3ed461a68c03daa6b7"));
    EXPECT_EQ(result, 0);

    // The buffer form is one chunk: one running key.
    J2ME_SEC_String* digest = nullptr;
    QByteArray buffer = data;
    ASSERT_EQ(J2ME_SEC_HashBuffer(digest, reinterpret_cast<unsigned char*>(buffer.data()),
                                  static_cast<int>(buffer.size()), reinterpret_cast<const unsigned char*>(key.data()),
                                  static_cast<int>(key.size())),
              0);
    EXPECT_EQ(bytes(digest).toHex(), QByteArray("bac5d1a6d8029c2830edc1cc536e64aeb5dd2455"));
    EXPECT_EQ(buffer, data) << "the caller's buffer is restored";
    delete digest;
}

// The expected value is built by combining the data with a restarting key and taking a plain
// SHA-1. For the size 64 * 3072 + 1 the last byte has index 196608 and takes key[0]; a key running
// on would give key[8].
TEST_F(SecHash, ByteAfterEachChunkTakesKeyByteZero)
{
    // Past the first chunk, and past the file's large reads (a whole number
    // of chunks) once and twice.
    for (const int size : {3073, 64 * 3072 + 1, 2 * 64 * 3072 + 3072 + 5}) {
        SCOPED_TRACE(size);
        QByteArray data(size, '\0');
        for (int i = 0; i < size; ++i)
            data[i] = static_cast<char>((i * 13 + 1) & 0xff);
        QByteArray combined = data;
        for (int i = 0; i < combined.size(); ++i)
            combined[i] = static_cast<char>(combined[i] ^ key[(i % 3072) % key.size()]);
        int result = -1;
        EXPECT_EQ(hashFile(data, key, &result), QCryptographicHash::hash(combined, QCryptographicHash::Sha1));
        EXPECT_EQ(result, 0);
        EXPECT_EQ(hashFile(data, QByteArray(), &result), QCryptographicHash::hash(data, QCryptographicHash::Sha1));
    }
}

// The digest has its full length of 20 even after a failure, so callers must go by the result code
// and not by the presence or size of the string.
TEST_F(SecHash, FailuresGiveMinusOneAndATwentyByteString)
{
    J2ME_SEC_String* digest = new J2ME_SEC_String("old", 3);
    EXPECT_EQ(J2ME_SEC_HashFile(digest, tree.path("/missing").toLocal8Bit().constData(), nullptr, 0), -1);
    ASSERT_NE(digest, nullptr);
    EXPECT_EQ(digest->length, 20);
    // A directory opens but cannot be read: the digest must not pretend to be
    // that of an empty file, and the call must return.
    EXPECT_EQ(J2ME_SEC_HashFile(digest, tree.root().toLocal8Bit().constData(), nullptr, 0), -1);
    delete digest;
}

// A JAR's digest worked out ahead from its shared reading is the digest of
// the file as it is when the hash is asked for: a file changed since its
// reading, a reading no longer held, a keyed hash and a digest let go unused
// all give what reading the file gives.
TEST_F(SecHash, AJarDigestWorkedOutAheadIsTheDigestOfTheFileAsItIsNow)
{
    // Stored random bytes of more than two of the digest's slices.
    QByteArray body(600 * 1024 + 17, Qt::Uninitialized);
    // The fixed seed gives the same bytes on each run, so a failure can be repeated.
    QRandomGenerator(7).fillRange(reinterpret_cast<quint32*>(body.data()), body.size() / 4);
    ZipWriter zip;
    zip.add("data.bin", body, ZipWriter::Stored);
    const QByteArray jar = zip.bytes();
    QByteArray changed = jar;
    // One flipped bit in the middle keeps the size, so a comparison of sizes alone would miss this
    // change.
    changed[changed.size() / 2] = char(changed[changed.size() / 2] ^ 1);
    enum Change { None, RenamedOver, GrownInPlace, ScopeEnded, Keyed, DigestGone, ACopy };
    const struct {
        const char* name;
        Change change;
    } cases[] = {
        {"unchanged", None},
        {"another file of the same size renamed over it", RenamedOver},
        {"grown in place", GrownInPlace},
        {"the shared reads' scope ended", ScopeEnded},
        {"a keyed hash", Keyed},
        {"the digest let go before the hash", DigestGone},
        {"the copy a tool made", ACopy},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = tree.path("/data/suite.jar");
        const QString copy = tree.path("/data/copy.jar");
        ASSERT_TRUE(PhoneTree::writeFile(path, jar));
        const QByteArray name = QFile::encodeName(path);
        // The order matters: the scope has to exist before the JAR is opened for that reading to
        // be shared, and the digest object is made from the same file name afterwards.
        std::unique_ptr<JAR_SharedReads> scope(new JAR_SharedReads);
        JAR_INFO_T info{};
        ASSERT_EQ(JAR_openFile(name.constData(), &info), 1);
        JAR_closeFile(&info);
        std::unique_ptr<J2ME_SEC_JarDigest> ahead(new J2ME_SEC_JarDigest(name.constData()));
        QByteArray hashed = name;
        QByteArray k;
        switch (c.change) {
        case None:
            break;
        case RenamedOver:
            ASSERT_TRUE(PhoneTree::writeFile(path + ".new", changed));
            // QFile::rename does not replace an existing file, so the old one has to go first. The
            // path then leads to a different file of equal size.
            ASSERT_TRUE(QFile::remove(path));
            ASSERT_TRUE(QFile::rename(path + ".new", path));
            break;
        case GrownInPlace: {
            QFile grown(path);
            ASSERT_TRUE(grown.open(QIODevice::Append));
            ASSERT_EQ(grown.write("PK"), 2);
            break;
        }
        case ScopeEnded:
            scope.reset();
            break;
        case Keyed:
            k = key;
            break;
        case DigestGone:
            ahead.reset();
            break;
        case ACopy:
            ASSERT_TRUE(PhoneTree::writeFile(copy, jar));
            // Tells the shared reads that the second file is a copy of the first; the hash is then
            // asked for under the copy's name.
            JAR_SharedReads::copied(name.constData(), QFile::encodeName(copy).constData());
            hashed = QFile::encodeName(copy);
            break;
        }
        // The key restarts with each 3072-byte chunk.
        QByteArray now = PhoneTree::readFile(QFile::decodeName(hashed));
        for (int i = 0; !k.isEmpty() && i < now.size(); ++i)
            now[i] = char(now[i] ^ k[(i % 3072) % k.size()]);
        const QByteArray expected = QCryptographicHash::hash(now, QCryptographicHash::Sha1);
        J2ME_SEC_String* digest = nullptr;
        EXPECT_EQ(J2ME_SEC_HashFile(digest, hashed.constData(), reinterpret_cast<const unsigned char*>(k.constData()),
                                    static_cast<int>(k.size())),
                  0);
        EXPECT_EQ(bytes(digest), expected);
        delete digest;
        // The digest object goes before the scope whose readings it draws on; the row that ends
        // the scope early covers the opposite order. Resetting an empty pointer does nothing, so
        // the rows need no special handling.
        ahead.reset();
        scope.reset();
        QFile::remove(copy);
    }
}

TEST(SecCryptoContext, OpensAndReleasesTheToolkitSession)
{
    auto context = std::make_unique<J2ME_SEC_CryptoContext>();
    EXPECT_NE(context->tlsContext, nullptr);
    EXPECT_NE(context->sslPlusContext, nullptr);
    // Both contexts exist right after construction, so this init() runs on an object already set
    // up and must still succeed. The release is exercised when the pointer goes out of scope.
    EXPECT_EQ(context->init(), 0);
}

}  // namespace
