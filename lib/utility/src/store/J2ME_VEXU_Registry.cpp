#include "store/J2ME_VEXU_Registry.h"

#include "platform/J2ME_VEXU_ByteText.h"
#include "platform/J2ME_VEXU_Files.h"
#include "platform/J2ME_VEXU_Log.h"
#include "platform/J2ME_VEXU_Results.h"
#include "store/J2ME_VEXU_SuiteIndex.h"

#include "napi.h"

#include <QByteArray>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QStringList>

#include <cstring>
#include <new>

namespace {

const char* const REGISTRY_FILE = "/registry.txt";
const char* const REGISTRY_NEW_FILE = "/registry.new";
const char* const JAVA_SESSION = "Java Session";

// The keys that the rewrite replaces; every other line is copied.
const char* const CONNECTION_PROFILE_KEY = "Connection-Profile:";
const char* const PREFER_PROFILE_KEY = "Prefer-Connection-Profile:";
const char* const PROTECT_MODE_KEY = "ProtectMode:";


// An optional sign and decimal digits within int; `ok` false for anything else.
int decimalValue(const QString& value, bool& ok)
{
    static const QRegularExpression decimal(QStringLiteral("^[+-]?[0-9]+$"));
    ok = false;
    if (value.isEmpty() || !decimal.match(value).hasMatch())
        return 0;
    const int number = value.toInt(&ok, 10);
    return ok ? number : 0;
}

int decimalOrZero(const QString& value)
{
    bool ok = false;
    return decimalValue(value, ok);
}

// The value of the key line at `at` with its continuation lines, without its
// first `keyLength` characters (the key and its colon).
QString valueAt(const QStringList& lines, qsizetype at, qsizetype keyLength)
{
    QString value = lines.at(at);
    for (qsizetype next = at + 1; next < lines.size() && lines.at(next).startsWith(QLatin1Char(' ')); ++next)
        value += J2ME_VEXU_TrimAscii(lines.at(next));
    return J2ME_VEXU_TrimAscii(value.mid(keyLength));
}

// A registry text split once, with the first line of each key, so that a
// parse reads the file in one pass however many MIDlet lines it holds (one
// search of the whole text per MIDlet line grows with the square of the file).
class KeyLines {
public:
    explicit KeyLines(const QString& text) : lines_(text.split(QLatin1Char('\n')))
    {
        for (qsizetype i = 0; i < lines_.size(); ++i) {
            const qsizetype colon = lines_.at(i).indexOf(QLatin1Char(':'));
            if (colon > 0 && !first_.contains(lines_.at(i).left(colon)))
                first_.insert(lines_.at(i).left(colon), i);
        }
    }

    // What J2ME_VEXU_GetRegistryValue gives for the pattern "^" + key + ":".
    QString value(const QString& key) const
    {
        const auto it = first_.constFind(key);
        return it == first_.cend() ? QString() : valueAt(lines_, it.value(), key.size() + 1);
    }

private:
    QStringList lines_;
    QHash<QString, qsizetype> first_;
};

QString valueOf(const KeyLines& text, const char* key)
{
    return text.value(QLatin1String(key));
}

bool holdsLineBreak(const QString& value)
{
    return value.contains(QLatin1Char('\n')) || value.contains(QLatin1Char('\r')) ||
           value.contains(QChar(u'\0'));
}

// Whether the platform lists a data-connection profile named "Java Session".
bool platformHasJavaSession()
{
    int count = 0;
    NAPI_ListAllProfile(nullptr, &count);
    if (count <= 0)
        return false;
    char* names = new (std::nothrow) char[static_cast<size_t>(count) * NAPI_PROFILE_NAME_SIZE];
    if (names == nullptr)
        return false;
    int filled = count;
    bool found = false;
    if (NAPI_ListAllProfile(names, &filled) == 0) {
        if (filled > count)
            filled = count;
        for (int i = 0; i < filled && !found; ++i)
            found = std::strncmp(names + static_cast<size_t>(i) * NAPI_PROFILE_NAME_SIZE, JAVA_SESSION,
                                 NAPI_PROFILE_NAME_SIZE) == 0;
    }
    delete[] names;
    return found;
}

bool startsWith(const QByteArray& line, const char* key)
{
    return line.startsWith(key);
}

bool isReplacedLine(const QByteArray& line)
{
    return startsWith(line, CONNECTION_PROFILE_KEY) || startsWith(line, PREFER_PROFILE_KEY) ||
           startsWith(line, PROTECT_MODE_KEY);
}

}  // namespace

QString J2ME_VEXU_GetRegistryValue(const QString& text, const char* pattern)
{
    const QRegularExpression expression(QString::fromLatin1(pattern));
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (!expression.match(lines.at(i)).hasMatch())
            continue;
        // The pattern's "^" is not part of the line.
        return valueAt(lines, i, static_cast<qsizetype>(std::strlen(pattern)) - 1);
    }
    return QString();
}

J2ME_VEXU_Registry::J2ME_VEXU_Registry(int id)
    : suiteId(id),
      heapSize(0),
      dataSize(0),
      programSpace(0),
      dataSpace(0),
      autoLaunch(false),
      protectMode(false),
      modified(false),
      numMidlets(0),
      parsed_(false)
{
}

J2ME_VEXU_Registry::J2ME_VEXU_Registry() : J2ME_VEXU_Registry(-1) {}

J2ME_VEXU_Registry::~J2ME_VEXU_Registry()
{
    midlets.clear();
}

int J2ME_VEXU_Registry::parseRegistry()
{
    const QString home = J2ME_VEXU_GetSuiteHome(suiteId);
    const QString path = home + QLatin1String(REGISTRY_FILE);
    QFile file(path);
    // An ID that no device owns has no home: never read "/registry.txt".
    if (home.isEmpty() || !file.open(QIODevice::ReadOnly)) {
        VEXU_LOG(VEXU_LOG_ERROR, "Can't open %s to read!\n", QFile::encodeName(path).constData());
        return J2ME_VEXU_ERR_IO;
    }
    const KeyLines text(QString::fromLatin1(file.readAll()));
    file.close();
    parsed_ = false;

    jarPath = valueOf(text, "Jar-Path");
    jadPath = valueOf(text, "Jad-Path");
    permPath = valueOf(text, "Perm-Path");
    suiteIcon = valueOf(text, "Suite-Icon");
    isTrusted = valueOf(text, "Is-Trusted");
    jarUrl = valueOf(text, "Jar-URL");
    description = valueOf(text, "Description");
    domain = valueOf(text, "Domain");
    signerName = valueOf(text, "Signer-Name");
    deleteNotify = valueOf(text, "Delete-Notify");
    midletUrl = valueOf(text, "Qel-Midlet-URL");
    deleteConfirm = J2ME_VEXU_FromUtf8Bytes(valueOf(text, "MIDlet-Delete-Confirm"));

    bool ok = false;
    const int count = decimalValue(valueOf(text, "Num-MIDlets"), ok);
    if (!ok) {
        VEXU_LOG(VEXU_LOG_ERROR, "Invalid Num-MIDlets!\n");
        return J2ME_VEXU_ERR_NOT_FOUND;
    }
    numMidlets = count;

    languageType = valueOf(text, "Language-Type");
    dataSize = decimalOrZero(valueOf(text, "MIDlet-Data-Size"));
    infoUrl = valueOf(text, "MIDlet-Info-URL");
    programSpace = decimalOrZero(valueOf(text, "Qel-Program-Space-Requirement"));
    dataSpace = decimalOrZero(valueOf(text, "Qel-Data-Space-Requirement"));
    webSession = J2ME_VEXU_FromUtf8Bytes(valueOf(text, "Qel-MIDlet-Web-Session"));
    connectionProfile = J2ME_VEXU_FromUtf8Bytes(valueOf(text, "Connection-Profile"));
    preferConnectionProfile = J2ME_VEXU_FromUtf8Bytes(valueOf(text, "Prefer-Connection-Profile"));
    autoLaunch = decimalOrZero(valueOf(text, "AutoLaunchMode")) != 0;
    protectMode = decimalOrZero(valueOf(text, "ProtectMode")) != 0;

    if (platformHasJavaSession())
        defaultSession = QLatin1String(JAVA_SESSION);

    midlets.clear();
    for (int n = 1;; ++n) {
        const QString value = text.value(QStringLiteral("MIDlet-%1").arg(n));
        if (value.isNull())
            break;
        numMidlets = n;
        QString name, icon, className;
        J2ME_VEXU_SplitMidletValue(value, name, icon, className);
        J2ME_VEXU_MidletInfo* info = new J2ME_VEXU_MidletInfo();
        info->setValue(name, icon, className);
        midlets.append(info);
    }
    // Callers walk the list by this count: it never names more MIDlets than
    // the file has lines for.
    numMidlets = static_cast<int>(midlets.size());

    heapSize = decimalOrZero(valueOf(text, "Qel-JavaVM-Heapsize"));
    parsed_ = true;
    return 0;
}

int J2ME_VEXU_Registry::setConnectionProfile(QString& profile)
{
    if (holdsLineBreak(profile))
        return J2ME_VEXU_ERR_BAD_ARGUMENT;
    if (profile != connectionProfile) {
        connectionProfile = profile;
        modified = true;
    }
    return 0;
}

int J2ME_VEXU_Registry::setPreferConnectionProfile(QString& profile)
{
    if (holdsLineBreak(profile))
        return J2ME_VEXU_ERR_BAD_ARGUMENT;
    if (profile != preferConnectionProfile) {
        preferConnectionProfile = profile;
        modified = true;
    }
    return 0;
}

int J2ME_VEXU_Registry::setProtectMode(bool on)
{
    if (on != protectMode) {
        protectMode = on;
        modified = true;
    }
    return 0;
}

int J2ME_VEXU_Registry::updateRegistry()
{
    if (!modified)
        return 1;
    const QString home = J2ME_VEXU_GetSuiteHome(suiteId);
    const QString txt = home + QLatin1String(REGISTRY_FILE);
    const QString temp = home + QLatin1String(REGISTRY_NEW_FILE);
    if (!parsed_ || home.isEmpty()) {
        // Writing now would drop the suite's other settings lines.
        VEXU_LOG(VEXU_LOG_ERROR, "Registry of suite %d was not read, %s not rewritten!\n", suiteId,
                 QFile::encodeName(txt).constData());
        return 0;
    }
    QFile file(txt);
    if (!file.open(QIODevice::ReadOnly)) {
        VEXU_LOG(VEXU_LOG_ERROR, "Can't open %s to read!\n", QFile::encodeName(txt).constData());
        return 0;
    }
    const QByteArray old = file.readAll();
    file.close();

    QByteArray out;
    out.reserve(old.size() + 128);
    QList<QByteArray> lines = old.split('\n');
    // A final "\n" leaves an empty piece that is no line of the file.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    bool dropping = false;
    for (const QByteArray& line : lines) {
        // A dropped key line takes its continuation lines with it; left
        // behind they would continue the value of the line before.
        if (dropping && line.startsWith(' '))
            continue;
        dropping = isReplacedLine(line);
        if (dropping)
            continue;
        out += line;
        out += '\n';
    }
    if (!connectionProfile.isEmpty())
        out += QByteArray(CONNECTION_PROFILE_KEY) + connectionProfile.toUtf8() + '\n';
    if (!preferConnectionProfile.isEmpty())
        out += QByteArray(PREFER_PROFILE_KEY) + preferConnectionProfile.toUtf8() + '\n';
    if (protectMode)
        out += QByteArray(PROTECT_MODE_KEY) + "1\n";

    if (J2ME_VEXU_ReplaceFile(txt, out, temp) != 0)
        return 0;
    return 1;
}
