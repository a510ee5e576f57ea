#include "AM_AppStore.h"

#include "AM_AppRegistryEntry.h"
#include "VexuPlatform.h"

#include <QHash>

#include <mutex>

namespace AM_AppStore {

const char* const kComponent = "am";

namespace {

using VexuPlatform::StateChange;
using VexuPlatform::StateMap;

QString key(const QString& uid, const char* field)
{
    return QLatin1String("app/") + uid + QLatin1Char('/') + QLatin1String(field);
}

// Readers over one view of the store, the same rules as VexuPlatform's.
class Fields {
public:
    Fields(const StateMap& values, const QString& uid)
        : values_(values)
        , uid_(uid)
    {
    }
    QVariant value(const char* field) const { return values_.value(key(uid_, field)); }
    QString text(const char* field) const { return value(field).toString(); }
    bool flag(const char* field) const
    {
        const QString s = text(field).trimmed().toLower();
        return s == "1" || s == "true" || s == "yes" || s == "on";
    }
    int number(const char* field, int fallback) const
    {
        bool ok = false;
        const int v = text(field).trimmed().toInt(&ok, 0);
        return ok ? v : fallback;
    }

private:
    const StateMap& values_;
    const QString& uid_;
};

// An empty list is stored as no value: the file would read it back as one empty text.
QVariant list(const QList<QString>& items)
{
    return items.isEmpty() ? QVariant() : QVariant(QStringList(items));
}

// Every stored field but the uid itself, so that a removal leaves nothing.
const char* const kFields[] = {"type", "appType", "javaID", "size", "bigIcon", "smallIcon", "aniIcon",
                               "svgIcon", "appId", "directory", "name", "extraText", "isLockEnabled", "isShared",
                               "isErasable", "parentFolderUid", "folderValue", "firstList", "secondList",
                               "isPreloaded", "device"};

// The order of the entries and the lookups by uid and by Java ID, built once
// per change of the store.
struct Index {
    quint64 generation = 0;
    QStringList order;
    QList<Object> objects;  // in registry order
    QHash<QString, qsizetype> positions;
    QHash<int, QString> javaUids;

    // The lookups from `order` and `objects`.
    void findPositions()
    {
        positions.clear();
        positions.reserve(order.size());
        for (qsizetype i = 0; i < order.size(); ++i)
            positions.insert(order.at(i), i);  // a uid listed twice: its last place
    }
    void findJavaUids()
    {
        javaUids.clear();
        for (const Object& object : objects) {
            if (object.type == 2 && !javaUids.contains(object.javaID))
                javaUids.insert(object.javaID, object.uid);
        }
    }
};

std::mutex g_indexMutex;

// Never destroyed: freeing the index of a large main menu entry by entry at
// exit only costs time.
Index& keptIndex()
{
    static auto* kept = new Index;
    return *kept;
}

Index index()
{
    Index& kept = keptIndex();
    const quint64 generation = VexuPlatform::stateGeneration(kComponent);
    std::lock_guard<std::mutex> lock(g_indexMutex);
    if (kept.generation != generation || generation == 0) {
        Index fresh;
        fresh.generation = generation;
        fresh.order = VexuPlatform::state(kComponent, "uids").toStringList();
        fresh.positions.reserve(fresh.order.size());
        fresh.objects.reserve(fresh.order.size());
        for (qsizetype i = 0; i < fresh.order.size(); ++i) {
            const QString& uid = fresh.order.at(i);
            fresh.positions.insert(uid, i);
            Object object;
            object.uid = uid;
            fresh.objects.append(object);
        }
        // The two fields of every entry in one walk of the entries' keys
        // ("app/<uid>/<field>", together in the map), not two searches each
        // nor a text made of each. The fields of one entry come together:
        // its uid is looked up once.
        QString lastUid;
        qsizetype lastAt = -1;
        VexuPlatform::visitStateNumbers(
            kComponent, QStringLiteral("app/"), {QStringLiteral("type"), QStringLiteral("javaID")},
            [&](QStringView uid, int name, int number, bool ok) {
                if (lastUid.isNull() || uid != lastUid) {
                    lastUid = uid.toString();
                    lastAt = fresh.positions.value(lastUid, -1);
                }
                if (lastAt >= 0 && ok)
                    (name == 0 ? fresh.objects[lastAt].type : fresh.objects[lastAt].javaID) = number;
            });
        // A uid listed twice (a damaged order) has its fields at each place.
        for (qsizetype i = 0; i < fresh.objects.size(); ++i) {
            const qsizetype at = fresh.positions.value(fresh.order.at(i));
            if (at != i) {
                fresh.objects[i].type = fresh.objects[at].type;
                fresh.objects[i].javaID = fresh.objects[at].javaID;
            }
        }
        fresh.findJavaUids();
        kept = fresh;
    }
    return kept;
}

// The index after this process's own write of the store, made from the one
// the write started from instead of a walk of the whole store again: taken
// only when the write was applied to the values that index was built from
// and nothing was read since (no other writer's file came between).
void adopt(Index updated, quint64 builtFrom, const VexuPlatform::StateWrite& write)
{
    const quint64 generation = VexuPlatform::stateGeneration(kComponent);
    std::lock_guard<std::mutex> lock(g_indexMutex);
    Index& kept = keptIndex();
    if (kept.generation != builtFrom || write.replaced != builtFrom || generation != write.written)
        return;  // rebuilt at the next use
    updated.generation = generation;
    kept = std::move(updated);
}

// The same for a change that `update` makes to the kept index where it
// stands: an index of many entries is not copied for one entry's change.
template <typename Update>
void adoptChange(quint64 builtFrom, const VexuPlatform::StateWrite& write, Update update)
{
    const quint64 generation = VexuPlatform::stateGeneration(kComponent);
    std::lock_guard<std::mutex> lock(g_indexMutex);
    Index& kept = keptIndex();
    if (kept.generation != builtFrom || write.replaced != builtFrom || generation != write.written)
        return;
    kept.generation = 0;  // rebuilt at the next use should the change not complete
    update(kept);
    kept.generation = generation;
}

// The calls recorded since this process last wrote the store, per store
// file: a call costs no write of the whole file; they go out with the next
// change (the registry is used from one thread).
QStringList& pendingCalls()
{
    static QHash<QString, QStringList> pending;
    return pending[VexuPlatform::stateFile(kComponent)];
}

// The record keeps the last calls only: every write carries it.
constexpr qsizetype kKeptCalls = 256;

// Writes the changes with the calls recorded so far.
bool store(QList<StateChange>& changes, VexuPlatform::StateWrite& write)
{
    QStringList all = calls();
    if (all.size() > kKeptCalls)
        all = all.mid(all.size() - kKeptCalls);
    changes.append(StateChange("calls", all.isEmpty() ? QVariant() : QVariant(all)));
    if (!VexuPlatform::setStates(kComponent, changes, VexuPlatform::StateSync::Durable, &write))
        return false;
    pendingCalls().clear();
    return true;
}

}  // namespace

QList<Object> objects()
{
    return index().objects;
}

QStringList uids()
{
    return index().order;
}

int count()
{
    return static_cast<int>(index().order.size());
}

bool exists(const QString& uid)
{
    return !uid.isEmpty() && index().positions.contains(uid);
}

QString javaUid(int javaID)
{
    return index().javaUids.value(javaID);
}

void read(const QString& uid, AM_AppRegistryEntry& entry)
{
    StateMap values;
    for (const StateChange& field : VexuPlatform::stateRange(kComponent, key(uid, "")))
        values.insert(values.cend(), field.first, field.second);
    const Fields f(values, uid);
    entry.uid = uid;
    entry.bigIcon = f.text("bigIcon");
    entry.smallIcon = f.text("smallIcon");
    entry.aniIcon = f.text("aniIcon");
    entry.svgIcon = f.text("svgIcon");
    entry.appId = QUuid::fromString(f.text("appId"));
    entry.directory = f.text("directory");
    entry.name = f.text("name");
    entry.extraText = f.text("extraText");
    entry.isLockEnabled = f.flag("isLockEnabled");
    entry.isShared = f.flag("isShared");
    entry.isErasable = f.flag("isErasable");
    entry.parentFolderUid = f.text("parentFolderUid");
    entry.folderValue = f.number("folderValue", 0);
    entry.firstList = f.value("firstList").toStringList();
    entry.secondList = f.value("secondList").toStringList();
    entry.isPreloaded = f.flag("isPreloaded");
    entry.device = static_cast<AM_Global::Device>(f.number("device", AM_Global::NoDevice));
    if (auto* java = dynamic_cast<AM_JavaAppRegistryEntry*>(&entry)) {
        java->javaID = f.number("javaID", -1);
        java->size = f.number("size", 0);
    }
}

bool write(const QString& uid, const AM_AppRegistryEntry& entry)
{
    Index current = index();
    const bool isNew = !current.positions.contains(uid);
    const auto* java = dynamic_cast<const AM_JavaAppRegistryEntry*>(&entry);
    QList<StateChange> changes;
    auto set = [&](const char* field, const QVariant& v) { changes.append(StateChange(key(uid, field), v)); };
    // A field at what a read of no value gives (an empty text, false, a
    // folder value of 0) is stored as no value: every operation reads and
    // writes the whole store, and most entries leave several fields so.
    auto setText = [&](const char* field, const QString& text) {
        set(field, text.isEmpty() ? QVariant() : QVariant(text));
    };
    auto setFlag = [&](const char* field, bool on) { set(field, on ? QVariant(true) : QVariant()); };
    if (isNew) {
        set("type", java != nullptr ? 2 : 1);
        set("appType", java != nullptr ? 5 : 4);
    }
    setText("bigIcon", entry.bigIcon);
    setText("smallIcon", entry.smallIcon);
    setText("aniIcon", entry.aniIcon);
    setText("svgIcon", entry.svgIcon);
    set("appId", entry.appId.toString(QUuid::WithoutBraces));
    setText("directory", entry.directory);
    setText("name", entry.name);
    setText("extraText", entry.extraText);
    setFlag("isLockEnabled", entry.isLockEnabled);
    setFlag("isShared", entry.isShared);
    setFlag("isErasable", entry.isErasable);
    setText("parentFolderUid", entry.parentFolderUid);
    set("folderValue", entry.folderValue != 0 ? QVariant(entry.folderValue) : QVariant());
    set("firstList", list(entry.firstList));
    set("secondList", list(entry.secondList));
    setFlag("isPreloaded", entry.isPreloaded);
    set("device", static_cast<int>(entry.device));
    if (java != nullptr) {
        set("javaID", java->javaID);
        set("size", java->size);
    }
    if (isNew)
        changes.append(StateChange("uids", QStringList(current.order) << uid));
    const quint64 builtFrom = current.generation;
    current = Index();  // the kept index is then changed where it stands, not copied
    VexuPlatform::StateWrite written;
    if (!store(changes, written))
        return false;
    adoptChange(builtFrom, written, [&](Index& kept) {
        if (isNew) {
            Object object;
            object.uid = uid;
            object.type = java != nullptr ? 2 : 1;
            object.javaID = java != nullptr ? java->javaID : -1;
            kept.positions.insert(uid, kept.order.size());
            kept.order.append(uid);
            kept.objects.append(object);
            if (object.type == 2 && !kept.javaUids.contains(object.javaID))
                kept.javaUids.insert(object.javaID, uid);
        } else if (java != nullptr) {
            for (Object& object : kept.objects) {
                if (object.uid == uid)
                    object.javaID = java->javaID;
            }
            kept.findJavaUids();
        }
    });
    return true;
}

bool remove(const QString& uid)
{
    Index updated = index();
    const quint64 builtFrom = updated.generation;
    updated.order.removeAll(uid);
    QList<StateChange> changes;
    changes.append(StateChange("uids", updated.order.isEmpty() ? QVariant() : QVariant(updated.order)));
    for (const char* field : kFields)
        changes.append(StateChange(key(uid, field), QVariant()));
    VexuPlatform::StateWrite written;
    if (!store(changes, written))
        return false;
    updated.objects.removeIf([&uid](const Object& object) { return object.uid == uid; });
    updated.findPositions();
    updated.findJavaUids();
    adopt(std::move(updated), builtFrom, written);
    return true;
}

int objectType(const QString& uid)
{
    return VexuPlatform::stateInt(kComponent, key(uid, "type"), 1);
}

int appType(const QString& uid)
{
    return VexuPlatform::stateInt(kComponent, key(uid, "appType"), objectType(uid) == 2 ? 5 : 4);
}

int javaID(const QString& uid)
{
    return VexuPlatform::stateInt(kComponent, key(uid, "javaID"), -1);
}

int failure(const char* key)
{
    return VexuPlatform::stateInt(kComponent, QLatin1String(key), 0);
}

bool refusesName(const QString& name)
{
    return VexuPlatform::state(kComponent, "addRefused").toStringList().contains(name);
}

void recordCall(const QString& call)
{
    pendingCalls().append(call);
}

QStringList calls()
{
    return VexuPlatform::state(kComponent, "calls").toStringList() + pendingCalls();
}

void clearCalls()
{
    pendingCalls().clear();
    if (VexuPlatform::hasState(kComponent, "calls"))
        VexuPlatform::setState(kComponent, "calls", QVariant());
}

}  // namespace AM_AppStore
