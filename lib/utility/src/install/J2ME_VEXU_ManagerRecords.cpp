#include "install/J2ME_VEXU_Manager.h"

#include "platform/J2ME_VEXU_ByteText.h"
#include "platform/J2ME_VEXU_NewFile.h"
#include "platform/J2ME_VEXU_Files.h"
#include "platform/J2ME_VEXU_Faults.h"
#include "platform/J2ME_VEXU_Log.h"
#include "platform/J2ME_VEXU_Results.h"
#include "platform/J2ME_VEXU_Utf16.h"
#include "store/J2ME_VEXU_SuiteIndex.h"
#include "suite/J2ME_VEXU_MidletSuite.h"
#include "suite/J2ME_VEXU_SuiteProperties.h"

#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <cstdio>
#include <functional>

// The records of an installed suite, as the rest of the system reads them:
//
//   JAMInfo/maxsuiteid  the device's last suite ID, "%05d", no line end
//   JAMInfo/index       one line per suite:
//                       ID||name||vendor||version||suite directory||identifier\n
//                       nothing escaped, so no field may hold "||" or a line break
//   <suite>/registry.txt  "Key: value\n" lines, no continuation lines
//   <records>.ap        N (32-bit LE), then N length-prefixed UTF-16 strings:
//                       the JAD's attributes as key, value pairs in key order,
//                       then the manifest's
//
// Descriptor text is kept one character per byte and written back as those
// bytes; paths are written as UTF-8.

namespace {

QByteArray fiveDigits(int id)
{
    return QByteArray::number(id).rightJustified(5, '0');
}

// The stored bytes of a text: its bytes when it is kept one character per
// byte, its UTF-8 when it holds decoded characters beyond one byte.
QByteArray bytesOf(const QString& text)
{
    for (QChar c : text) {
        if (c.unicode() > 0xFF)
            return text.toUtf8();
    }
    return text.toLatin1();
}

bool holdsLineBreak(const QByteArray& value)
{
    return value.contains('\n') || value.contains('\r');
}

// An index field that would change where the fields of the line part: a
// separator inside it, a "|" at its end (which joins the separator after it),
// or a line break.
bool breaksIndexField(const QByteArray& field)
{
    return field.contains("||") || field.endsWith('|') || holdsLineBreak(field);
}

QList<QByteArray> linesOf(const QByteArray& text)
{
    QList<QByteArray> lines = text.split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

enum IndexRead { INDEX_READ, INDEX_MISSING, INDEX_UNREADABLE };

IndexRead readIndex(const QString& path, QByteArray& content)
{
    content.clear();
    QFile file(path);
    if (!file.exists())
        return INDEX_MISSING;
    if (!file.open(QIODevice::ReadOnly))
        return INDEX_UNREADABLE;
    content = file.readAll();
    const bool read = file.error() == QFileDevice::NoError;
    file.close();
    return read ? INDEX_READ : INDEX_UNREADABLE;
}

// registry.txt built in memory: every value is checked before anything is
// written, since a line break in one would forge the next key.
class RegistryText {
public:
    void line(const char* key, const QByteArray& value)
    {
        if (holdsLineBreak(value) && refused_.isEmpty())
            refused_ = key;
        text_ += key;
        text_ += ": ";
        text_ += value;
        text_ += '\n';
    }
    void number(const char* key, int value) { line(key, QByteArray::number(value)); }
    void optional(const char* key, const QByteArray& value)
    {
        if (!value.isEmpty())
            line(key, value);
    }
    const QByteArray& text() const { return text_; }
    // The first key whose value holds a line break; empty when none.
    const QByteArray& refused() const { return refused_; }

private:
    QByteArray text_;
    QByteArray refused_;
};

const QString& jadOrManifest(const J2ME_VEXU_SuiteProperties* jad, const J2ME_VEXU_SuiteProperties& jar,
                             QString J2ME_VEXU_SuiteProperties::*field)
{
    return jad != nullptr && !(jad->*field).isEmpty() ? jad->*field : jar.*field;
}

}  // namespace

QByteArray J2ME_VEXU_Manager::indexLine(const J2ME_VEXU_SuiteProperties& manifest) const
{
    return fiveDigits(suiteId) + "||" + bytesOf(manifest.midletName) + "||" + bytesOf(manifest.midletVendor) +
           "||" + bytesOf(manifest.midletVersion) + "||" + suiteHome.toLatin1() + "||" +
           bytesOf(brintossSuiteId) + "\n";
}

QByteArray J2ME_VEXU_Manager::registryText(J2ME_VEXU_MidletSuite& suite, bool preload, QByteArray& refusedKey)
{
    const J2ME_VEXU_SuiteProperties* jad = suite.getJadProps();
    const J2ME_VEXU_SuiteProperties& jar = *suite.getJarProps();
    const QList<J2ME_VEXU_MidletInfo>& midlets =
        jad != nullptr && !jad->midletList.isEmpty() ? jad->midletList : jar.midletList;

    QString icon = suiteIconPath;
    if (icon.isEmpty()) {
        // An entry whose icon is empty has none; the first that has one counts.
        for (qsizetype i = 0; i < midlets.size() && icon.isEmpty(); ++i) {
            if (!midlets.at(i).icon.isEmpty())
                icon = midletIconPath(static_cast<int>(i) + 1, midlets.at(i).icon);
        }
    }

    RegistryText r;
    r.line("Jar-Path", installedJarPath.toUtf8());
    r.line("Jad-Path", installedJadPath.toUtf8());
    r.line("Perm-Path", permFilePath.toUtf8());
    r.line("Suite-Icon", icon.toUtf8());
    r.number("Is-Trusted", isTrusted != 0 ? 1 : 0);
    r.line("Jar-URL", bytesOf(registryJarUrl));
    r.line("Description", bytesOf(description));
    r.line("Domain", bytesOf(domainName));
    r.line("Signer-Name", bytesOf(signerName));
    r.number("Qel-JavaVM-Heapsize", heapSize);
    r.line("Delete-Notify", bytesOf(jadOrManifest(jad, jar, &J2ME_VEXU_SuiteProperties::deleteNotify)));
    if (!preload) {
        r.line("Language-Type", bytesOf(jadOrManifest(jad, jar, &J2ME_VEXU_SuiteProperties::languageType)));
        r.number("MIDlet-Data-Size", jad != nullptr && jad->dataSize != 0 ? jad->dataSize : jar.dataSize);
    }
    r.number("Num-MIDlets", static_cast<int>(midlets.size()));
    for (qsizetype i = 0; i < midlets.size(); ++i) {
        const J2ME_VEXU_MidletInfo& m = midlets.at(i);
        const int n = static_cast<int>(i) + 1;
        QByteArray value = bytesOf(m.name) + ", ";
        if (!m.icon.isEmpty())
            value += midletIconPath(n, m.icon).toUtf8();
        value += ", " + bytesOf(m.className);
        r.line(QByteArray("MIDlet-" + QByteArray::number(n)).constData(), value);
    }
    if (jad != nullptr) {
        r.optional("MIDlet-Info-URL", bytesOf(jad->midletInfoUrl));
        if (!jad->webSession.isEmpty()) {
            r.line("Qel-MIDlet-Web-Session", jad->webSession.toUtf8());
            r.line("Connection-Profile", jad->webSession.toUtf8());
        }
        if (jad->autoLaunch)
            r.line("AutoLaunchMode", "1");
        if (!preload)
            r.optional("MIDlet-Delete-Confirm", bytesOf(jad->deleteConfirm));
    }
    if (!preload)
        r.optional("Qel-Midlet-URL", bytesOf(!jadUrl.isEmpty() || jad == nullptr ? jadUrl : jad->midletUrl));
    refusedKey = r.refused();
    return r.text();
}

int J2ME_VEXU_Manager::writeRegistry(J2ME_VEXU_MidletSuite& suite)
{
    return writeSuiteRecords(suite, false);
}

int J2ME_VEXU_Manager::writePreloadRegistry(J2ME_VEXU_MidletSuite& suite)
{
    return writeSuiteRecords(suite, true);
}

int J2ME_VEXU_Manager::writeSuiteRecords(J2ME_VEXU_MidletSuite& suite, bool preload)
{
    const J2ME_VEXU_SuiteProperties* manifest = suite.getJarProps();
    if (manifest == nullptr) {
        VEXU_LOG(VEXU_LOG_ERROR, "JAR Props Can not be NULL\n");
        return J2ME_VEXU_ERR_IO;
    }
    // Everything is checked, read and built before the first write, so that a
    // refused value or an unreadable index changes no file.
    const struct {
        const char* name;
        QByteArray value;
    } fields[] = {
        {"name", bytesOf(manifest->midletName)},   {"vendor", bytesOf(manifest->midletVendor)},
        {"version", bytesOf(manifest->midletVersion)}, {"directory", suiteHome.toLatin1()},
        {"identifier", bytesOf(brintossSuiteId)},
    };
    for (const auto& field : fields) {
        if (breaksIndexField(field.value)) {
            VEXU_LOG(VEXU_LOG_ERROR, "The suite's %s %s cannot go into an index line!\n", field.name,
                     field.value.constData());
            return J2ME_VEXU_ERR_IO;
        }
    }
    QByteArray refusedKey;
    const QByteArray registry = registryText(suite, preload, refusedKey);
    if (!refusedKey.isEmpty()) {
        VEXU_LOG(VEXU_LOG_ERROR, "The value of %s holds a line break, %s not written!\n", refusedKey.constData(),
                 QFile::encodeName(registryPath).constData());
        return J2ME_VEXU_ERR_IO;
    }

    const bool sameDevice = !preload && isUpdate && device == oldDevice;
    const bool otherDevice = !preload && isUpdate && device != oldDevice;
    const QByteArray line = indexLine(*manifest);
    const QByteArray ownLine = fiveDigits(suiteId) + "||";
    QByteArray index;
    const IndexRead read = readIndex(indexPath, index);
    if (read == INDEX_UNREADABLE || (sameDevice && read == INDEX_MISSING)) {
        // Without the index the suite would be installed without its line.
        VEXU_LOG(VEXU_LOG_ERROR, "\nCan't open %s to read!\n\n", QFile::encodeName(indexPath).constData());
        return J2ME_VEXU_ERR_IO;
    }
    QByteArray newIndex;
    if (sameDevice) {
        for (const QByteArray& old : linesOf(index)) {
            if (old.startsWith(ownLine)) {
                VEXU_LOG(VEXU_LOG_DBG, "Update: %s\n", line.constData());
                newIndex += line;
            } else {
                newIndex += old + '\n';
            }
        }
    } else {
        newIndex = index;
        // A last line without its end would run into the new one.
        if (!newIndex.isEmpty() && !newIndex.endsWith('\n'))
            newIndex += '\n';
        newIndex += line;
        VEXU_LOG(preload ? VEXU_LOG_DBG : VEXU_LOG_INFO, "Add: %s\n", line.chopped(1).constData());
    }
    QString oldIndexPath;
    QByteArray oldIndex;
    if (otherDevice) {
        oldIndexPath = J2ME_VEXU_GetIndexPathOfDevice(oldDevice);
        QByteArray content;
        if (readIndex(oldIndexPath, content) != INDEX_READ) {
            VEXU_LOG(VEXU_LOG_ERROR, "\nCan't open %s to read!\n\n", QFile::encodeName(oldIndexPath).constData());
            return J2ME_VEXU_ERR_IO;
        }
        const QByteArray oldLine = fiveDigits(oldSuiteId) + "||";
        for (const QByteArray& old : linesOf(content)) {
            if (old.startsWith(oldLine))
                VEXU_LOG(VEXU_LOG_DBG, "Removed entry: %s\n", old.constData());
            else
                oldIndex += old + '\n';
        }
    }

    // Each file is replaced whole through a new file, so a failure leaves the
    // old one (and the other suites' lines) as it was. The suite's own records
    // come first and the index last: a suite that the index lists is whole,
    // and one cut off before it is a directory that no line names. The keys of
    // .ss and .rh come from the identifier the line will hold. Only the
    // preload syncs each file. An interactive install needs no sync here: a
    // new install's marker is on storage already, and an update's backups
    // are, so the recovery after a power cut undoes whatever of these writes
    // storage kept; the plug-in syncs before the marker goes.
    const auto replace = [preload](const QString& path, const QByteArray& data) {
        return J2ME_VEXU_ReplaceFile(path, data, QString(), VEXU_FILE_MODE, preload);
    };
    if (replace(registryPath, registry) != 0)
        return J2ME_VEXU_ERR_IO;

    // Each writer may be failed by the install's fault seam, as if its file
    // could not be written.
    const auto record = [](const QString& path, const std::function<int()>& write) {
        return J2ME_VEXU_FaultAt(VEXU_FAULT_RECORD, path) ? int(J2ME_VEXU_ERR_IO) : write();
    };
    secureFileId = brintossSuiteId;
    int result = record(apFilePath, [&] { return writeApFile(suite); });
    const QString* failed = &apFilePath;
    if (result == 0) {
        result = record(iiPath, [this] { return writeIiFile(); });
        failed = &iiPath;
    }
    if (result == 0) {
        result = record(ssPath, [this] { return writeSsFile(); });
        failed = &ssPath;
    }
    if (result == 0 && !rootKeyHash.isEmpty()) {
        result = record(rhPath, [this] { return writeRhFile(); });
        failed = &rhPath;
    }
    if (result != 0) {
        VEXU_LOG(VEXU_LOG_ERROR, "Error while writing %s!\n", QFile::encodeName(*failed).constData());
        return result;
    }

    // maxsuiteid before the index: a device left with the one and not the
    // other holds no suite of this install, and the next install repairs it.
    if (!sameDevice && replace(maxSuiteIdPath, fiveDigits(suiteId)) != 0)
        return J2ME_VEXU_ERR_IO;
    if (replace(indexPath, newIndex) != 0)
        return J2ME_VEXU_ERR_IO;
    // The old device's line goes once the new one is listed.
    if (otherDevice && replace(oldIndexPath, oldIndex) != 0)
        return J2ME_VEXU_ERR_IO;
    return 0;
}

void J2ME_VEXU_Manager::insertAttributes(const J2ME_VEXU_SuiteProperties& p, bool isJad,
                                         QMap<QString, QString>& map)
{
    // The record holds characters: descriptor text, kept as its UTF-8 bytes,
    // is decoded.
    const auto text = [](const QString& bytes) { return J2ME_VEXU_FromUtf8Bytes(bytes); };
    const auto positive = [](int n) { return n > 0 ? QString::number(n) : QString(); };
    insertProperty(QStringLiteral("MIDlet-Name"), text(p.midletName), map);
    insertProperty(QStringLiteral("MIDlet-Version"), text(p.midletVersion), map);
    insertProperty(QStringLiteral("MIDlet-Vendor"), text(p.midletVendor), map);
    if (isJad) {
        insertProperty(QStringLiteral("MIDlet-Jar-URL"), text(p.jarUrl), map);
        insertProperty(QStringLiteral("MIDlet-Jar-Size"), positive(p.jarSize), map);
    }
    insertProperty(QStringLiteral("MicroEdition-Profile"), text(p.microEditionProfile), map);
    insertProperty(QStringLiteral("MicroEdition-Configuration"), text(p.microEditionConfiguration), map);
    insertProperty(QStringLiteral("MIDlet-Description"), text(p.midletDescription), map);
    insertProperty(QStringLiteral("MIDlet-Icon"), text(p.midletIcon), map);
    insertProperty(QStringLiteral("MIDlet-Info-URL"), text(p.midletInfoUrl), map);
    insertProperty(QStringLiteral("MIDlet-Data-Size"), positive(p.dataSize), map);
    insertProperty(QStringLiteral("MIDlet-Permissions"), text(p.permissions), map);
    insertProperty(QStringLiteral("MIDlet-Permissions-Opt"), text(p.permissionsOpt), map);
    insertProperty(QStringLiteral("MIDlet-Install-Notify"), text(p.installNotify), map);
    insertProperty(QStringLiteral("MIDlet-Delete-Notify"), text(p.deleteNotify), map);
    insertProperty(QStringLiteral("MIDlet-Delete-Confirm"), text(p.deleteConfirm), map);
    insertProperty(QStringLiteral("MIDlet-Jar-RSA-SHA1"), text(p.jarRsaSha1), map);
    for (qsizetype i = 0; i < p.midletList.size(); ++i) {
        const J2ME_VEXU_MidletInfo& m = p.midletList.at(i);
        insertProperty(QStringLiteral("MIDlet-%1").arg(i + 1),
                       text(m.name + QLatin1Char(',') + m.icon + QLatin1Char(',') + m.className), map);
    }
    for (qsizetype i = 0; i < p.pushList.size(); ++i)
        insertProperty(QStringLiteral("MIDlet-Push-%1").arg(i + 1), text(p.pushList.at(i)), map);
    for (auto it = p.otherAttributes.cbegin(); it != p.otherAttributes.cend(); ++it)
        insertProperty(it.key(), text(it.value()), map);
}

int J2ME_VEXU_Manager::writeApFile(J2ME_VEXU_MidletSuite& suite)
{
    const QByteArray path = QFile::encodeName(apFilePath);
    VEXU_LOG(VEXU_LOG_DBG, "Writing file %s ...\n", path.constData());
    if (const J2ME_VEXU_SuiteProperties* jad = suite.getJadProps())
        insertAttributes(*jad, true, jadAttributes);
    if (const J2ME_VEXU_SuiteProperties* jar = suite.getJarProps())
        insertAttributes(*jar, false, jarAttributes);
    const qint32 total = static_cast<qint32>(2 * (jadAttributes.size() + jarAttributes.size()));
    VEXU_LOG(VEXU_LOG_DBG, "Total strings: %d\n\n", total);
    if (total == 0) {
        VEXU_LOG(VEXU_LOG_ERROR, "Error: All properties empty!\n");
        return J2ME_VEXU_ERR_NOT_FOUND;
    }
    J2ME_VEXU_Step("record", apFilePath);
    // The attribute record is readable by the phone's other programs: its
    // mode is set, not left to the file-creation mask.
    J2ME_VEXU_NewFile f(apFilePath, VEXU_FILE_MODE, J2ME_VEXU_NewFile::ExactMode);
    if (f.stream() == nullptr) {
        VEXU_LOG(VEXU_LOG_ERROR, "Can't open %s to write!\n", path.constData());
        return J2ME_VEXU_ERR_IO;
    }
    char count[4];
    qToLittleEndian<qint32>(total, count);
    if (std::fwrite(count, 1, sizeof count, f.stream()) != sizeof count) {
        VEXU_LOG(VEXU_LOG_ERROR, "Error while writing numTotal!\n");
        return J2ME_VEXU_ERR_IO;
    }
    const struct {
        const QMap<QString, QString>* map;
        const char* keyError;
        const char* dataError;
    } parts[] = {
        {&jadAttributes, "Error while writing Jad attribute key!\n", "Error while writing Jad attribute data!\n"},
        {&jarAttributes, "Error while writing Jar attribute key!\n", "Error while writing Jar attribute data!\n"},
    };
    for (const auto& part : parts) {
        for (auto it = part.map->cbegin(); it != part.map->cend(); ++it) {
            const char* error = nullptr;
            if (J2ME_VEXU_WriteUtf16String(it.key(), f.stream()) != 0)
                error = part.keyError;
            else if (J2ME_VEXU_WriteUtf16String(it.value(), f.stream()) != 0)
                error = part.dataError;
            if (error != nullptr) {
                VEXU_LOG(VEXU_LOG_ERROR, "%s", error);
                return J2ME_VEXU_ERR_IO;
            }
        }
    }
    return finish(f, apFilePath);
}
