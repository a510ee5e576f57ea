#ifndef VEXU_PLATFORM_H
#define VEXU_PLATFORM_H

#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

// The one place where fixed absolute paths of the phone's platform are made,
// and where the stand-ins keep the state that a test or the host sets.
//
// Paths: every absolute platform path ("/tmp/.unsocket", "/usr/SYSjava/fastjar",
// "/mmc/mmca1", ...) goes through VexuPlatform::path, which prefixes the value
// of VEXU_PLATFORM_ROOT when it is set and non-empty. On the phone the variable
// is unset and the paths stay as they are.
//
// State: each stand-in keeps its settable state in one INI file,
// <root>/etc/<component>.ini (the format QSettings reads). A process parses a
// file once and keeps it; every call compares the file's identity (device,
// inode, size and modification time in nanoseconds, one stat) and reads it
// again when it changed, so a value written by a test, by the host program or
// by another process takes effect at the next call. A write replaces the
// whole file through a new one beside it (never opened through a link) and a
// rename, once per operation; the lines of the keys it leaves alone are
// copied as they are when they are already in the writer's own spelling.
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

// Every key of a component with its value, as one consistent view (implicitly
// shared: cheap to take).
using StateMap = QMap<QString, QVariant>;
StateMap states(const QString& component);
// The keys that begin with `prefix`, with their values, in key order: one
// entry's fields without a view of every key. With `names`, only the keys
// whose last component ("a/b/<name>") is one of them.
using StateList = QList<QPair<QString, QVariant>>;
StateList stateRange(const QString& component, const QString& prefix, const QStringList& names = QStringList());
// The same keys of `names` as numbers, without a text made for each key or
// value: for what a stand-in derives from every entry of a large store.
// `visit(middle, name, number, ok)` for each key "<prefix><middle>/<name>"
// in key order, `name` indexing `names`, `number` and `ok` the value's text
// trimmed and read as QString::toInt reads it in base 0. `visit` runs with
// the component locked: it calls no function of this file.
void visitStateNumbers(const QString& component, const QString& prefix, const QStringList& names,
                       const std::function<void(QStringView middle, int name, int number, bool ok)>& visit);
// Changes whenever the kept values of the component change (a write, or a
// read after the file changed), so that a stand-in may keep what it derives
// from them.
quint64 stateGeneration(const QString& component);

// Whether a write must outlive a power cut: Durable syncs the new file before
// the rename and the directory after it; the others are records a test reads.
enum class StateSync { None, Durable };

// One key and its new value; a null value (or an empty list) removes the key.
using StateChange = QPair<QString, QVariant>;

// The generations (see stateGeneration) of the kept values a write was
// applied to and of those it left: what a stand-in derived from the first may
// be carried over to the second.
struct StateWrite {
    quint64 replaced = 0;
    quint64 written = 0;
};

// Writes the changes in one replacement of the file. False, with a log line on the platform log stream, when the file
// cannot be written; the file is then as it was. `write`, when given, is filled on success.
bool setStates(const QString& component, const QList<StateChange>& changes, StateSync sync = StateSync::None,
               StateWrite* write = nullptr);
bool setState(const QString& component, const QString& key, const QVariant& value,
              StateSync sync = StateSync::None);

void clearState(const QString& component);

}  // namespace VexuPlatform

#endif
