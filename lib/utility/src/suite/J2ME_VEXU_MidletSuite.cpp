/*
 * Decides whether a suite can be installed by weighing the JAD's attributes against those of the
 * JAR's manifest. The constructor does the loading and reports nothing itself: a failure leaves a
 * record null, empty or partly filled. checkSuite then judges these records, and the first test
 * that fails sets the code returned. It goes from the manifest to the descriptor, the connection
 * profile, the file length and the agreement of the two, and reads the classes last.
 */
#include "suite/J2ME_VEXU_MidletSuite.h"

#include "platform/J2ME_VEXU_Log.h"
#include "platform/J2ME_VEXU_Results.h"
#include "suite/J2ME_VEXU_JarReader.h"
#include "suite/J2ME_VEXU_SuiteProperties.h"

#include "napi.h"

#include <QString>

#include <cstdlib>
#include <cstring>

namespace {

// Name, vendor and version become fields of the suite's index line, which are
// separated by "||" and end at a line feed: such a value would forge fields.
// A "|" at either end joins the separator next to it into "|||", which the
// readers split one "|" off: a version "1.0|" would move a "|" into the suite
// directory.
bool forgesIndexLine(const QString& value)
{
    // A single "|" inside passes, as in "a|b". An empty value passes too, so checkSuite tests for
    // emptiness on its own.
    return value.contains(QLatin1String("||")) || value.contains(QLatin1Char('\r'))
        || value.contains(QLatin1Char('\n')) || value.startsWith(QLatin1Char('|'))
        || value.endsWith(QLatin1Char('|'));
}

// Applied to both records: an unsafe manifest counts as an invalid JAR, an unsafe JAD as an
// invalid descriptor.
bool identityIsSafe(const J2ME_VEXU_SuiteProperties& props)
{
    return !forgesIndexLine(props.midletName) && !forgesIndexLine(props.midletVendor)
        && !forgesIndexLine(props.midletVersion);
}

void logIdentity(const J2ME_VEXU_SuiteProperties& props)
{
    // Attribute text holds the file's bytes one per character.
    VEXU_LOG(VEXU_LOG_DBG, "MIDlet-Name: %s\n", props.midletName.toLatin1().constData());
    VEXU_LOG(VEXU_LOG_DBG, "MIDlet-Version: %s\n", props.midletVersion.toLatin1().constData());
    VEXU_LOG(VEXU_LOG_DBG, "MIDlet-Vendor: %s\n", props.midletVendor.toLatin1().constData());
}

// The JAD's connection profile must be one of the phone's. 0 when it is.
int checkWebSession(const QString& webSession)
{
    // The limit counts UTF-8 bytes, not characters, and a name of exactly NAPI_PROFILE_NAME_SIZE
    // bytes is already refused.
    const QByteArray wanted = webSession.toUtf8();
    if (wanted.size() >= NAPI_PROFILE_NAME_SIZE) {
        VEXU_LOG(VEXU_LOG_ERROR, "Qel-MIDlet-Web-Session profile length is too long!\n");
        return VEXU_OTA_INVALID_DESCRIPTOR;
    }
    int count = 0;
    // The first call, without a buffer, only asks for the number of profiles, which sizes the
    // allocation below. With no profiles nothing could match.
    NAPI_ListAllProfile(nullptr, &count);
    if (count <= 0)
        return VEXU_OTA_INVALID_DESCRIPTOR;
    // Zero-filled, so a slot the second call leaves alone reads as an empty name; that cannot
    // match, since checkSuite calls here only with a non-empty profile.
    char* names = static_cast<char*>(std::calloc(static_cast<size_t>(count), NAPI_PROFILE_NAME_SIZE));
    if (names == nullptr)
        return VEXU_OTA_INVALID_DESCRIPTOR;
    int listed = count;
    if (NAPI_ListAllProfile(names, &listed) != 0) {
        VEXU_LOG(VEXU_LOG_ERROR, "NAPI_ListAllProfile error!\n");
        std::free(names);
        return VEXU_INSTALL_PROFILE_LIST_FAILED;
    }
    bool found = false;
    // The second call may report another number than the first. With 3 slots allocated and 5
    // reported, only 3 are read; with 2 reported, only 2.
    const int entries = listed < count ? listed : count;
    for (int i = 0; i < entries && !found; ++i) {
        // Names lie at a fixed stride, and the bounded length keeps a name that fills its slot
        // from running into the next.
        const char* entry = names + static_cast<size_t>(i) * NAPI_PROFILE_NAME_SIZE;
        found = QString::fromUtf8(entry, static_cast<qsizetype>(qstrnlen(entry, NAPI_PROFILE_NAME_SIZE)))
            == webSession;
    }
    std::free(names);
    if (!found) {
        VEXU_LOG(VEXU_LOG_ERROR, "Qel-MIDlet-Web-Session profile is not found!\n");
        return VEXU_OTA_INVALID_DESCRIPTOR;
    }
    return 0;
}

}  // namespace

J2ME_VEXU_MidletSuite::J2ME_VEXU_MidletSuite()
    : jadPath(nullptr), jadProps(nullptr), jarPath(nullptr), jarProps(nullptr)
{
}

J2ME_VEXU_MidletSuite::J2ME_VEXU_MidletSuite(const QString& jarPathIn, const QString& jadPathIn)
    : jadPath(nullptr), jadProps(nullptr), jarPath(nullptr), jarProps(nullptr)
{
    // Without a JAD path both JAD members stay null, which is how checkSuite knows to judge the
    // manifest alone.
    if (!jadPathIn.isEmpty()) {
        jadPath = new QString(jadPathIn);
        jadProps = new J2ME_VEXU_SuiteProperties();
        // A JAD that fails leaves what it read; checkSuite judges the record.
        jadProps->parse(*jadPath);
    }
    if (jarPathIn.isEmpty())
        return;
    jarPath = new QString(jarPathIn);
    // The zeros matter: getManifest adds no terminator and returns 0 even when it copied nothing.
    // A missing manifest thus becomes empty text and an empty record.
    char* buffer = static_cast<char*>(std::calloc(1, J2ME_VEXU_MANIFEST_BUFFER_SIZE));
    if (buffer == nullptr)
        return;
    const QByteArray path = jarPath->toUtf8();
    J2ME_VEXU_JarReader reader(path.constData());
    VEXU_LOG(VEXU_LOG_INFO, "will get mainfest\n");
    // For a file that cannot be opened as a JAR, jarProps stays null; checkSuite answers
    // J2ME_VEXU_INVALID_JAR for that as for an empty record.
    if (reader.getManifest(buffer) == 0) {
        jarProps = new J2ME_VEXU_SuiteProperties();
        // A manifest of exactly the buffer's size has no terminator.
        QString text = QString::fromLatin1(
            buffer, static_cast<qsizetype>(qstrnlen(buffer, J2ME_VEXU_MANIFEST_BUFFER_SIZE)));
        // The result is dropped: attributes stored before a bad line stay in the record.
        jarProps->parseManifest(text);
    }
    std::free(buffer);
}

J2ME_VEXU_MidletSuite::~J2ME_VEXU_MidletSuite()
{
    delete jadPath;
    delete jadProps;
    delete jarPath;
    delete jarProps;
}

// Null when the suite came without a JAD.
J2ME_VEXU_SuiteProperties* J2ME_VEXU_MidletSuite::getJadProps()
{
    return jadProps;
}

// Null without a JAR path, when the buffer could not be allocated or when the JAR could not be
// opened.
J2ME_VEXU_SuiteProperties* J2ME_VEXU_MidletSuite::getJarProps()
{
    return jarProps;
}

int J2ME_VEXU_MidletSuite::checkSuite()
{
    if (jarProps == nullptr || jarProps->isEmpty())
        return J2ME_VEXU_INVALID_JAR;
    const J2ME_VEXU_SuiteProperties& jar = *jarProps;
    const QByteArray jarPathBytes = jarPath != nullptr ? jarPath->toUtf8() : QByteArray();
    VEXU_LOG(VEXU_LOG_DBG, "Attributes from manifest of %s:\n", jarPathBytes.constData());
    logIdentity(jar);
    if (jar.midletName.isEmpty() || jar.midletVersion.isEmpty() || jar.midletVendor.isEmpty()
        || !identityIsSafe(jar))
        return J2ME_VEXU_INVALID_JAR;

    // The reader keeps its own copy of the path. Given null, its verifyJar answers
    // J2ME_VEXU_ERR_IO.
    J2ME_VEXU_JarReader reader(jarPath != nullptr ? jarPathBytes.constData() : nullptr);
    if (jadPath == nullptr || jadProps == nullptr) {
        // With no descriptor to fill gaps, the manifest itself must name the profile, the
        // configuration and at least one MIDlet.
        if (jar.microEditionProfile.isEmpty() || jar.microEditionConfiguration.isEmpty()
            || jar.midletCount == 0)
            return J2ME_VEXU_INVALID_JAR;
        return reader.verifyJar();
    }

    J2ME_VEXU_SuiteProperties& jad = *jadProps;
    if (jad.isEmpty())
        return VEXU_OTA_INVALID_DESCRIPTOR;
    VEXU_LOG(VEXU_LOG_DBG, "Attributes from %s:\n", jadPath->toUtf8().constData());
    logIdentity(jad);
    VEXU_LOG(VEXU_LOG_DBG, "MIDlet-Jar-URL: %s\n", jad.jarUrl.toLatin1().constData());
    VEXU_LOG(VEXU_LOG_DBG, "MIDlet-Jar-Size: %d\n", jad.jarSize);
    // A size of 0 stands for an absent attribute as well as a written zero.
    if (jad.midletName.isEmpty() || jad.midletVersion.isEmpty() || jad.midletVendor.isEmpty()
        || jad.jarUrl.isEmpty() || jad.jarSize == 0 || !identityIsSafe(jad))
        return VEXU_OTA_INVALID_DESCRIPTOR;

    if (!jad.webSession.isEmpty()) {
        const int profile = checkWebSession(jad.webSession);
        if (profile != 0)
            return profile;
    }

    const long length = reader.getJarFileLength();
    VEXU_LOG(VEXU_LOG_DBG, "Real Jar Size: %d\n", static_cast<int>(length));
    // The match is to the byte. The reader's 0 for a missing path and -1 for an unopenable file
    // end here as well, as a parsed size is never negative and 0 was refused above.
    if (length != jad.jarSize)
        return VEXU_OTA_JAR_SIZE_MISMATCH;

    // Compared as plain text: "1.0" and "1.0.0" disagree, and so do names that differ only in
    // case.
    if (jad.midletName != jar.midletName || jad.midletVersion != jar.midletVersion
        || jad.midletVendor != jar.midletVendor)
        return VEXU_OTA_ATTRIBUTE_MISMATCH;

    // Either record may supply each item, so a profile found only in the JAD and MIDlets listed
    // only in the manifest pass together.
    if ((jar.microEditionProfile.isEmpty() && jad.microEditionProfile.isEmpty())
        || (jar.microEditionConfiguration.isEmpty() && jad.microEditionConfiguration.isEmpty())
        || (jar.midletCount == 0 && jad.midletCount == 0))
        return J2ME_VEXU_INVALID_JAR;

    // Reached only when the attributes hold; the class check's code is returned unchanged.
    return reader.verifyJar();
}
