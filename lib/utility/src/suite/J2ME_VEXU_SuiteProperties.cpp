#include "suite/J2ME_VEXU_SuiteProperties.h"

#include "platform/J2ME_VEXU_ByteText.h"
#include "platform/J2ME_VEXU_Log.h"
#include "platform/J2ME_VEXU_Results.h"

#include <QFile>
#include <QStringConverter>
#include <QStringDecoder>

#include <memory>
#include <new>
#include <optional>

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

// How a known attribute's value is stored.
enum class FieldKind {
    Text,            // the value
    JadText,         // the value in a JAD; a manifest line stores the empty text
    PermissionList,  // the normalised permission list
    Utf8Text,        // the value's bytes decoded as UTF-8
    Flag,            // true only for exactly "True"
    // The number kinds are sizes: a negative one fails the line.
    Number,          // a number; anything else fails the line (906, a manifest too)
    JadNumber,       // a number in a JAD (else 0 and 906); a manifest line stores 0
    LenientNumber,   // a number; anything else is logged and stored as -1
    HeapSize,        // the number before a final "M" or "m"; else logged and 0
};

using P = J2ME_VEXU_SuiteProperties;

struct AttributeField {
    const char* key;
    FieldKind kind;
    QString P::*text;  // the text kinds
    int P::*number;    // the number kinds
    bool P::*flag;     // Flag
};

constexpr AttributeField textField(const char* key, QString P::*field, FieldKind kind = FieldKind::Text)
{
    return {key, kind, field, nullptr, nullptr};
}

constexpr AttributeField numberField(const char* key, int P::*field, FieldKind kind)
{
    return {key, kind, nullptr, field, nullptr};
}

// The attributes with a field of their own; every other one goes to the map.
const AttributeField kFields[] = {
    textField("MIDlet-Name", &P::midletName),
    textField("MIDlet-Vendor", &P::midletVendor),
    textField("MIDlet-Version", &P::midletVersion),
    textField("MIDlet-Jar-URL", &P::jarUrl, FieldKind::JadText),
    numberField("DRM-File-Size", &P::drmFileSize, FieldKind::JadNumber),
    numberField("Oma-Drm-Package-Size", &P::drmFileSize, FieldKind::JadNumber),
    textField("Oma-Drm-Delivery-Notify", &P::drmDeliveryNotify),
    numberField("MIDlet-Jar-Size", &P::jarSize, FieldKind::JadNumber),
    textField("MicroEdition-Profile", &P::microEditionProfile),
    textField("MicroEdition-Configuration", &P::microEditionConfiguration),
    textField("MIDlet-Description", &P::midletDescription),
    textField("MIDlet-Icon", &P::midletIcon),
    textField("MIDlet-Info-URL", &P::midletInfoUrl),
    numberField("MIDlet-Data-Size", &P::dataSize, FieldKind::Number),
    textField("MIDlet-Permissions", &P::permissions, FieldKind::PermissionList),
    textField("MIDlet-Permissions-Opt", &P::permissionsOpt, FieldKind::PermissionList),
    textField("MIDlet-Install-Notify", &P::installNotify),
    textField("MIDlet-Delete-Notify", &P::deleteNotify),
    textField("MIDlet-Delete-Confirm", &P::deleteConfirm),
    textField("MIDlet-Jar-RSA-SHA1", &P::jarRsaSha1),
    numberField("Qel-Program-Space-Requirement", &P::programSpace, FieldKind::LenientNumber),
    numberField("Qel-Data-Space-Requirement", &P::dataSpace, FieldKind::LenientNumber),
    numberField("Qel-JavaVM-Heapsize", &P::heapSize, FieldKind::HeapSize),
    textField("Qel-MIDlet-Next-URL", &P::nextUrl),
    textField("Qel-MIDlet-Web-Session", &P::webSession, FieldKind::Utf8Text),
    {"Qel-AutoLaunch", FieldKind::Flag, nullptr, nullptr, &P::autoLaunch},
    textField("Qel-Midlet-URL", &P::midletUrl),
    textField("Language-Type", &P::languageType),
};

const AttributeField* fieldOf(const QString& key)
{
    for (const AttributeField& field : kFields) {
        if (key == QLatin1String(field.key))
            return &field;
    }
    return nullptr;
}

// The message of a value that breaks its rule or is not the number it must be.
void logBadValue(const QString& line)
{
    VEXU_LOG(VEXU_LOG_ERROR, "A value for an attribute is not formatted correctly. [%s]\n", bytes(line).constData());
}

// The value a space figure (MIDlet-Data-Size, Qel-*-Space-Requirement) keeps
// when its line is not a size an int can hold: a size the space checks refuse
// as an invalid descriptor. A failed parse is not looked at everywhere (the
// install's record keeps what it read), so 0 there would count as no need.
constexpr int kInvalidSpace = -1;

// Stores a number attribute of the line; 0 or the line's failure. A negative
// size is an invalid descriptor (906 from a JAD, 907 from a manifest): it
// would make the space a suite needs smaller than its files. A number too
// large for an int is no number.
int storeNumber(J2ME_VEXU_SuiteProperties& properties, const AttributeField& field, const QString& value,
                const QString& line, bool isJad)
{
    bool ok = false;
    int number = 0;
    if (field.kind != FieldKind::HeapSize)
        number = value.toInt(&ok);
    else if (value.endsWith(QLatin1Char('M')) || value.endsWith(QLatin1Char('m')))
        number = value.left(value.size() - 1).toInt(&ok);
    const bool space = field.kind == FieldKind::Number || field.kind == FieldKind::LenientNumber;
    if (!ok) {
        logBadValue(line);
        if (field.kind == FieldKind::LenientNumber) {
            properties.*field.number = kInvalidSpace;
            return 0;
        }
        properties.*field.number = space ? kInvalidSpace : 0;
        return field.kind == FieldKind::HeapSize ? 0 : VEXU_OTA_INVALID_DESCRIPTOR;
    }
    if (number < 0) {
        logBadValue(line);
        if (space)
            properties.*field.number = kInvalidSpace;
        return isJad ? VEXU_OTA_INVALID_DESCRIPTOR : VEXU_OTA_INVALID_JAR;
    }
    properties.*field.number = number;
    return 0;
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
        return J2ME_VEXU_ERR_NO_SUITE;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        VEXU_LOG(VEXU_LOG_ERROR, "Can't open %s to read\n", qPrintable(path));
        return J2ME_VEXU_ERR_IO;
    }
    // One character per byte: a decoder would change the bytes of a UTF-8
    // name, and the character rules look at byte values.
    QByteArray content = file.readAll();
    file.close();
    // A text stream never hands out a UTF-8 byte-order mark; kept, it would
    // become part of the first key (a JAD saved "with BOM" would lose its
    // first attribute).
    if (content.startsWith("\xEF\xBB\xBF")) {
        content.remove(0, 3);
    } else if (const std::optional<QStringConverter::Encoding> encoding = QStringConverter::encodingForData(content)) {
        // A text stream decodes a UTF-16 (or UTF-32) text by its byte-order
        // mark; its characters are then kept as their UTF-8 bytes, the form a
        // descriptor's text has everywhere in this system.
        QStringDecoder decoder(*encoding);
        const QString decoded = decoder.decode(content);
        content = decoded.toUtf8();
    }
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
            // Exactly the one space of the fold goes: a value folded where a
            // blank falls keeps that blank, as the JAD's copy of it does.
            current += line.mid(1);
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
        logBadValue(line);
        return badKey;
    }

    const AttributeField* field = fieldOf(key);
    if (field == nullptr) {
        otherAttributes.insert(key, value);
        return 0;
    }
    switch (field->kind) {
    case FieldKind::Text:
        this->*field->text = value;
        break;
    case FieldKind::JadText:
        // The manifest's own URL is never trusted over the descriptor's.
        this->*field->text = isJad ? value : QLatin1String("");
        break;
    case FieldKind::PermissionList:
        this->*field->text = normalisePermissions(value);
        break;
    case FieldKind::Utf8Text:
        this->*field->text = QString::fromUtf8(value.toLatin1());
        break;
    case FieldKind::Flag:
        this->*field->flag = value == QLatin1String("True");
        break;
    case FieldKind::JadNumber:
        if (!isJad) {
            this->*field->number = 0;
            break;
        }
        [[fallthrough]];
    case FieldKind::Number:
    case FieldKind::LenientNumber:
    case FieldKind::HeapSize:
        return storeNumber(*this, *field, value, line, isJad);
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
        QString name, icon, className;
        J2ME_VEXU_SplitMidletValue(value, name, icon, className);
        if (name.isEmpty()) {
            VEXU_LOG(VEXU_LOG_ERROR, "Name of %s is empty!\n", bytes(attribute).constData());
            return J2ME_VEXU_ERR_FAILED;
        }
        if (className.isEmpty()) {
            VEXU_LOG(VEXU_LOG_ERROR, "Class path of %s is empty!\n", bytes(attribute).constData());
            return J2ME_VEXU_ERR_FAILED;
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
            return J2ME_VEXU_ERR_FAILED;
    }
    return 0;
}

int J2ME_VEXU_SuiteProperties::checkJadValue(QString& value)
{
    for (QChar c : value) {
        const int v = latin1Value(c);
        if (isControl(v) && v != '\t')
            return J2ME_VEXU_ERR_FAILED;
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
        return J2ME_VEXU_ERR_FAILED;
    }
    return 0;
}

int J2ME_VEXU_SuiteProperties::checkManifestValue(QString& value)
{
    for (QChar c : value) {
        if (latin1Value(c) == 0)
            return J2ME_VEXU_ERR_FAILED;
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
