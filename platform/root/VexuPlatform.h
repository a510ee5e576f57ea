#ifndef VEXU_PLATFORM_H
#define VEXU_PLATFORM_H

#include <QString>
#include <QVariant>

// The one place where fixed absolute paths of the phone's platform are made,
// and where the stand-ins keep the state that a test or the host sets.
//
// Paths: every absolute platform path ("/tmp/.unsocket", "/usr/SYSjava/fastjar",
// "/mmc/mmca1", ...) goes through VexuPlatform::path, which prefixes the value
// of VEXU_PLATFORM_ROOT when it is set and non-empty. On the phone the variable
// is unset and the paths stay as they are.
//
// State: each stand-in reads its settable state from one INI file,
// <root>/etc/<component>.ini, at every call (QSettings, no caching), so a value
// written by a test, by the host program or by another process takes effect
// at the next call.
namespace VexuPlatform {

// The prefix, without a trailing "/"; empty when VEXU_PLATFORM_ROOT is unset.
QString root();

// `absolute` under the platform root. A relative path is returned unchanged.
QString path(const QString& absolute);
QByteArray pathBytes(const char* absolute);

// The INI file of a stand-in's state: path("/etc/<component>.ini").
QString stateFile(const QString& component);

QVariant state(const QString& component, const QString& key, const QVariant& fallback = QVariant());
int stateInt(const QString& component, const QString& key, int fallback);
bool stateBool(const QString& component, const QString& key, bool fallback);
bool hasState(const QString& component, const QString& key);

// Writes (or with a null value removes) one key and syncs the file.
void setState(const QString& component, const QString& key, const QVariant& value);
void clearState(const QString& component);

}  // namespace VexuPlatform

#endif
