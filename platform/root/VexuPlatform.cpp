#include "VexuPlatform.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include <cstdlib>

namespace VexuPlatform {

QString root()
{
    const char* value = std::getenv("VEXU_PLATFORM_ROOT");
    if (value == nullptr || *value == '\0')
        return QString();
    QString r = QString::fromLocal8Bit(value);
    while (r.size() > 1 && r.endsWith('/'))
        r.chop(1);
    return r == "/" ? QString() : r;
}

QString path(const QString& absolute)
{
    if (!absolute.startsWith('/'))
        return absolute;
    const QString r = root();
    return r.isEmpty() ? absolute : r + absolute;
}

QByteArray pathBytes(const char* absolute)
{
    return path(QString::fromLocal8Bit(absolute)).toLocal8Bit();
}

QString stateFile(const QString& component)
{
    return path("/etc/" + component + ".ini");
}

QVariant state(const QString& component, const QString& key, const QVariant& fallback)
{
    const QString file = stateFile(component);
    if (!QFileInfo::exists(file))
        return fallback;
    QSettings settings(file, QSettings::IniFormat);
    return settings.value(key, fallback);
}

int stateInt(const QString& component, const QString& key, int fallback)
{
    bool ok = false;
    const int v = state(component, key).toString().trimmed().toInt(&ok, 0);
    return ok ? v : fallback;
}

bool stateBool(const QString& component, const QString& key, bool fallback)
{
    const QVariant v = state(component, key);
    if (!v.isValid())
        return fallback;
    const QString s = v.toString().trimmed().toLower();
    return s == "1" || s == "true" || s == "yes" || s == "on";
}

bool hasState(const QString& component, const QString& key)
{
    return state(component, key).isValid();
}

void setState(const QString& component, const QString& key, const QVariant& value)
{
    const QString file = stateFile(component);
    QDir().mkpath(QFileInfo(file).absolutePath());
    QSettings settings(file, QSettings::IniFormat);
    if (value.isValid())
        settings.setValue(key, value);
    else
        settings.remove(key);
    settings.sync();
}

void clearState(const QString& component)
{
    QFile::remove(stateFile(component));
}

}  // namespace VexuPlatform
