#include "suite/J2ME_VEXU_SuiteProperties.h"

#include "platform/J2ME_VEXU_ByteText.h"
#include "platform/J2ME_VEXU_Log.h"
#include "platform/J2ME_VEXU_Results.h"

#include <QFile>

#include <memory>
#include <new>

namespace {

// The text's bytes for a log line: one byte per character, as read.
QByteArray bytes(const QString& text)
{
    return text.toLatin1();
}

// Latin-1 value of a character; one above U+00FF has none and counts as NUL.
int latin1Value(QChar c)
{
    return c.unicode() > 0xFF ? 0 : c.unicode();
}


// "a , b,c" -> "a,b,c"; empty pieces stay.
QString normalisePermissions(const QString& value)
{
    QStringList pieces = value.split(QLatin1Char(','));
    for (QString& piece : pieces)
        piece = J2ME_VEXU_TrimAscii(piece);
    return pieces.join(QLatin1Char(','));
}

// Physical lines as a text stream reads them: each ends at a line feed, one
// carriage return before it is dropped; the text after the last line feed is
// a line of its own when not empty, and a carriage return ending the text is
// dropped as well (a final lone "\r" is an empty line, not a line without a colon).
QStringList physicalLines(const QString& text)
{
    QStringList lines = text.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    for (QString& line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    }
    return lines;
}

bool isJadSeparator(int v)
{
    switch (v) {
    case '(': case ')': case '<': case '>': case '@': case ',': case ';': case '\\': case '"':
    case '/': case '[': case ']': case '?': case '=': case '{': case '}':
        return true;
    default:
        return false;
    }
}

bool isControl(int v)
{
    return v < 32 || v == 127;
}

bool isAsciiLetterOrDigit(int v)
{
    return (v >= 'a' && v <= 'z') || (v >= 'A' && v <= 'Z') || (v >= '0' && v <= '9');
}

}  // namespace

J2ME_VEXU_SuiteProperties::J2ME_VEXU_SuiteProperties()
    : jarSize(0), drmFileSize(0), dataSize(0), programSpace(0), dataSpace(0), heapSize(0),
      autoLaunch(false), midletCount(0), pushCount(0), certificateCount(0)
{
}

J2ME_VEXU_SuiteProperties::~J2ME_VEXU_SuiteProperties() = default;

int J2ME_VEXU_SuiteProperties::parse(const QString& path)
{
    VEXU_LOG(VEXU_LOG_DBG, "Parsing filePath = [%s]\n", qPrintable(path));
    bool isJad = false;
    if (path.endsWith(QLatin1String(".jad"))) {
        isJad = true;
        VEXU_LOG(VEXU_LOG_DBG, "Parsing Jad file ......\n");
    } else if (path.right(11).toUpper() == QLatin1String("MANIFEST.MF")) {
        VEXU_LOG(VEXU_LOG_DBG, "Parsing Manifest ......\n");
    } else {
        VEXU_LOG(VEXU_LOG_ERROR, "The file to parse is neither Jad nor Manifest!\n");
        return -4;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        VEXU_LOG(VEXU_LOG_ERROR, "Can't open %s to read\n", qPrintable(path));
        return -2;
    }
    // One character per byte: a decoder would change the bytes of a UTF-8
    // name, and the character rules look at byte values.
    QByteArray content = file.readAll();
    file.close();
    // A text stream never hands out a UTF-8 byte-order mark; kept, it would
    // become part of the first key (a JAD saved "with BOM" would lose its
    // first attribute).
    if (content.startsWith("\xEF\xBB\xBF"))
        content.remove(0, 3);
    QString text = QString::fromLatin1(content);
    return isJad ? parseJad(text) : parseManifest(text);
}

namespace {

// Stores each logical line, then builds the lists; the unknown attributes are
// listed in the log under the descriptor's kind.
int parseLogicalLines(J2ME_VEXU_SuiteProperties& properties, QStringList& lines, bool isJad)
{
    for (QString& line : lines) {
        const int result = properties.parseAttribute(line, isJad);
        if (result != 0)
            return result;
    }
    const int listResult = properties.buildLists();
    if (listResult == VEXU_OTA_INSUFFICIENT_MEMORY)
        return VEXU_OTA_INSUFFICIENT_MEMORY;
    if (listResult != 0)
        return VEXU_OTA_INVALID_DESCRIPTOR;
    if (isJad)
        VEXU_LOG(VEXU_LOG_ERROR, "\nUnknown Attributes in Jad:\n");
    else
        VEXU_LOG(VEXU_LOG_ERROR, "\nUnknown Attributes in Manifest:\n");
    const QMap<QString, QString>& others = properties.otherAttributes;
    for (auto it = others.cbegin(); it != others.cend(); ++it)
        VEXU_LOG(VEXU_LOG_DBG, "%s: %s\n", bytes(it.key()).constData(), bytes(it.value()).constData());
    return 0;
}

}  // namespace

int J2ME_VEXU_SuiteProperties::parseJad(QString& text)
{
    QStringList lines = physicalLines(text);
    lines.removeAll(QString());
    return parseLogicalLines(*this, lines, true);
}

int J2ME_VEXU_SuiteProperties::parseManifest(QString& text)
{
    const QStringList physical = physicalLines(text);
    QStringList logical;
    QString current;
    bool started = false;
    for (const QString& line : physical) {
        if (!started) {
            if (line.isEmpty())
                continue;
            // The first line starts the first attribute as it is, blank or not.
            current = line;
            started = true;
        } else if (line.isEmpty()) {
            // A continuation after an empty line has nothing to continue.
            if (!current.isEmpty())
                logical << current;
            current.clear();
        } else if (line.startsWith(QLatin1Char(' '))) {
            current += J2ME_VEXU_TrimAscii(line);
        } else {
            if (!current.isEmpty())
                logical << current;
            current = line;
        }
    }
    if (!current.isEmpty())
        logical << current;

    const int result = parseLogicalLines(*this, logical, false);
    if (result == 0)
        VEXU_LOG(VEXU_LOG_DBG, "\n\n");
    return result;
}

int J2ME_VEXU_SuiteProperties::parseAttribute(QString& line, bool isJad)
{
    const qsizetype colon = line.indexOf(QLatin1Char(':'));
    QString key = colon < 0 ? QString() : line.left(colon);
    if (key.isEmpty()) {
        VEXU_LOG(VEXU_LOG_ERROR, "A key for an attribute is not formatted correctly. [%s]\n", bytes(line).constData());
        return VEXU_OTA_INVALID_DESCRIPTOR;
    }
    QString value = J2ME_VEXU_TrimAscii(line.mid(colon + 1));

    const int badKey = isJad ? VEXU_OTA_INVALID_DESCRIPTOR : VEXU_OTA_INVALID_JAR;
    const bool keyFails = isJad ? checkJadKey(key) != 0 : checkManifestKey(key) != 0;
    if (keyFails) {
        VEXU_LOG(VEXU_LOG_ERROR, "A key for an attribute is not formatted correctly. [%s]\n", bytes(line).constData());
        return badKey;
    }
    const bool valueFails = isJad ? checkJadValue(value) != 0 : checkManifestValue(value) != 0;
    if (valueFails) {
        VEXU_LOG(VEXU_LOG_ERROR, "A value for an attribute is not formatted correctly. [%s]\n",
                 bytes(line).constData());
        return badKey;
    }

    // The value message of a malformed number; the line decides whether it fails.
    auto badValue = [&line]() {
        VEXU_LOG(VEXU_LOG_ERROR, "A value for an attribute is not formatted correctly. [%s]\n",
                 bytes(line).constData());
    };
    bool ok = false;
    if (key == QLatin1String("MIDlet-Name")) {
        midletName = value;
    } else if (key == QLatin1String("MIDlet-Vendor")) {
        midletVendor = value;
    } else if (key == QLatin1String("MIDlet-Version")) {
        midletVersion = value;
    } else if (key == QLatin1String("MIDlet-Jar-URL")) {
        // The manifest's own URL is never trusted over the descriptor's.
        jarUrl = isJad ? value : QLatin1String("");
    } else if (key == QLatin1String("DRM-File-Size") || key == QLatin1String("Oma-Drm-Package-Size")) {
        if (!isJad) {
            drmFileSize = 0;
        } else {
            drmFileSize = value.toInt(&ok);
            if (!ok) {
                drmFileSize = 0;
                badValue();
                return VEXU_OTA_INVALID_DESCRIPTOR;
            }
        }
    } else if (key == QLatin1String("Oma-Drm-Delivery-Notify")) {
        drmDeliveryNotify = value;
    } else if (key == QLatin1String("MIDlet-Jar-Size")) {
        if (!isJad) {
            jarSize = 0;
        } else {
            jarSize = value.toInt(&ok);
            if (!ok) {
                badValue();
                return VEXU_OTA_INVALID_DESCRIPTOR;
            }
        }
    } else if (key == QLatin1String("MicroEdition-Profile")) {
        microEditionProfile = value;
    } else if (key == QLatin1String("MicroEdition-Configuration")) {
        microEditionConfiguration = value;
    } else if (key == QLatin1String("MIDlet-Description")) {
        midletDescription = value;
    } else if (key == QLatin1String("MIDlet-Icon")) {
        midletIcon = value;
    } else if (key == QLatin1String("MIDlet-Info-URL")) {
        midletInfoUrl = value;
    } else if (key == QLatin1String("MIDlet-Data-Size")) {
        dataSize = value.toInt(&ok);
        if (!ok) {
            badValue();
            return VEXU_OTA_INVALID_DESCRIPTOR;
        }
    } else if (key == QLatin1String("MIDlet-Permissions")) {
        permissions = normalisePermissions(value);
    } else if (key == QLatin1String("MIDlet-Permissions-Opt")) {
        permissionsOpt = normalisePermissions(value);
    } else if (key == QLatin1String("MIDlet-Install-Notify")) {
        installNotify = value;
    } else if (key == QLatin1String("MIDlet-Delete-Notify")) {
        deleteNotify = value;
    } else if (key == QLatin1String("MIDlet-Delete-Confirm")) {
        deleteConfirm = value;
    } else if (key == QLatin1String("MIDlet-Jar-RSA-SHA1")) {
        jarRsaSha1 = value;
    } else if (key == QLatin1String("Qel-Program-Space-Requirement")) {
        programSpace = value.toInt(&ok);
        if (!ok) {
            badValue();
            programSpace = -1;
        }
    } else if (key == QLatin1String("Qel-Data-Space-Requirement")) {
        dataSpace = value.toInt(&ok);
        if (!ok) {
            badValue();
            dataSpace = -1;
        }
    } else if (key == QLatin1String("Qel-JavaVM-Heapsize")) {
        heapSize = 0;
        if (value.endsWith(QLatin1Char('M')) || value.endsWith(QLatin1Char('m')))
            heapSize = value.left(value.size() - 1).toInt(&ok);
        if (!ok) {
            badValue();
            heapSize = 0;
        }
    } else if (key == QLatin1String("Qel-MIDlet-Next-URL")) {
        nextUrl = value;
    } else if (key == QLatin1String("Qel-MIDlet-Web-Session")) {
        webSession = QString::fromUtf8(value.toLatin1());
    } else if (key == QLatin1String("Qel-AutoLaunch")) {
        autoLaunch = value == QLatin1String("True");
    } else if (key == QLatin1String("Qel-Midlet-URL")) {
        midletUrl = value;
    } else if (key == QLatin1String("Language-Type")) {
        languageType = value;
    } else {
        otherAttributes.insert(key, value);
    }
    return 0;
}

int J2ME_VEXU_SuiteProperties::buildLists()
{
    for (int n = 1;; ++n) {
        const QString attribute = QStringLiteral("MIDlet-%1").arg(n);
        const auto it = otherAttributes.constFind(attribute);
        if (it == otherAttributes.cend())
            break;
        const QString value = it.value();
        otherAttributes.erase(it);
        std::unique_ptr<J2ME_VEXU_MidletInfo> info(new (std::nothrow) J2ME_VEXU_MidletInfo);
        if (!info)
            return VEXU_OTA_INSUFFICIENT_MEMORY;
        // "name, icon, class": the name keeps its blanks, the class loses them.
        const qsizetype comma = value.indexOf(QLatin1Char(','));
        QString name = comma < 0 ? value : value.left(comma);
        const QString rest = J2ME_VEXU_TrimAscii(comma < 0 ? value : value.mid(comma + 1));
        const qsizetype restComma = rest.indexOf(QLatin1Char(','));
        QString icon = restComma < 0 ? rest : rest.left(restComma);
        QString className = J2ME_VEXU_TrimAscii(restComma < 0 ? rest : rest.mid(restComma + 1));
        if (name.isEmpty()) {
            VEXU_LOG(VEXU_LOG_ERROR, "Name of %s is empty!\n", bytes(attribute).constData());
            return -1;
        }
        if (className.isEmpty()) {
            VEXU_LOG(VEXU_LOG_ERROR, "Class path of %s is empty!\n", bytes(attribute).constData());
            return -1;
        }
        info->setValue(name, icon, className);
        midletCount = n;
        midletList.append(std::move(*info));
    }

    for (int n = 1;; ++n) {
        const auto it = otherAttributes.constFind(QStringLiteral("MIDlet-Push-%1").arg(n));
        if (it == otherAttributes.cend())
            break;
        pushList.append(it.value());
        otherAttributes.erase(it);
        pushCount = n;
    }

    // Chains 1, 2, ... each from certificate 1 on; a chain without its first
    // certificate ends the scan.
    for (int n = 1;; ++n) {
        int m = 1;
        for (;; ++m) {
            const auto it = otherAttributes.constFind(QStringLiteral("MIDlet-Certificate-%1-%2").arg(n).arg(m));
            if (it == otherAttributes.cend())
                break;
            certificateList.append(QStringLiteral("%1-%2: %3").arg(n).arg(m).arg(it.value()));
            otherAttributes.erase(it);
            ++certificateCount;
        }
        if (m == 1)
            break;
    }

    const struct {
        const char* attribute;
        QString* field;
    } copies[] = {
        {"Distribution-Package", &distributionPackage},
        {"Distribution-Descriptor-Filename", &distributionDescriptorFilename},
        {"Distribution-Content-Filename", &distributionContentFilename},
        {"Qelo-OTA-Save", &otaSave},
    };
    for (const auto& copy : copies) {
        const auto it = otherAttributes.constFind(QLatin1String(copy.attribute));
        if (it != otherAttributes.cend())
            *copy.field = it.value();
    }
    return 0;
}

int J2ME_VEXU_SuiteProperties::checkJadKey(QString& key)
{
    for (QChar c : key) {
        const int v = latin1Value(c);
        if (isControl(v) || v == ' ' || v == '\t' || isJadSeparator(v))
            return -1;
    }
    return 0;
}

int J2ME_VEXU_SuiteProperties::checkJadValue(QString& value)
{
    for (QChar c : value) {
        const int v = latin1Value(c);
        if (isControl(v) && v != '\t')
            return -1;
    }
    return 0;
}

int J2ME_VEXU_SuiteProperties::checkManifestKey(QString& key)
{
    for (qsizetype i = 0; i < key.size(); ++i) {
        const int v = latin1Value(key.at(i));
        if (isAsciiLetterOrDigit(v))
            continue;
        if (i > 0 && (v == '-' || v == '_'))
            continue;
        return -1;
    }
    return 0;
}

int J2ME_VEXU_SuiteProperties::checkManifestValue(QString& value)
{
    for (QChar c : value) {
        if (latin1Value(c) == 0)
            return -1;
    }
    return 0;
}

bool J2ME_VEXU_SuiteProperties::isEmpty()
{
    const QString* texts[] = {&midletName,        &midletVersion,  &midletVendor,   &jarUrl,
                              &microEditionProfile, &microEditionConfiguration, &midletDescription,
                              &midletIcon,        &midletInfoUrl,  &permissions,    &permissionsOpt,
                              &installNotify,     &deleteNotify,   &deleteConfirm,  &jarRsaSha1,
                              &nextUrl,           &webSession};
    for (const QString* text : texts) {
        if (!text->isEmpty())
            return false;
    }
    const int numbers[] = {jarSize, dataSize, programSpace, dataSpace, heapSize,
                           midletCount, pushCount, certificateCount};
    for (int number : numbers) {
        if (number != 0)
            return false;
    }
    return otherAttributes.isEmpty();
}
