#ifndef AM_APP_STORE_H
#define AM_APP_STORE_H

#include <QList>
#include <QString>
#include <QStringList>

class AM_AppRegistryEntry;

// Where the registry stand-ins keep the main menu: state component "am"
// (<root>/etc/am.ini, see VexuPlatform.h), so a test or the host can preset
// entries and see what was changed. The file is parsed once per change; an
// entry is found by its uid and a Java suite's entry by its Java ID through an
// index built when the file was changed by another writer and brought up to
// date by this process's own writes, and each operation writes the file once
// (and syncs it: the main menu outlives a power cut).
//
//   uids                      the entries' uids in registry order
//   app/<uid>/type            application-object type: 2 a Java suite (written
//                             for an AM_JavaAppRegistryEntry), 1 otherwise
//   app/<uid>/appType         type in the installed-applications list: 5 for
//                             a Java suite, 4 otherwise, unless preset (3 is
//                             the list's other suite kind)
//   app/<uid>/javaID, size    of a Java suite
//   app/<uid>/<field>         every other AM_AppRegistryEntry field by its name
//                             (device as its number, appId as text)
//   calls                     the registry calls made, in order: "init",
//                             "get <uid>", "add <name>", "modify <uid>",
//                             "remove <uid>"; kept in the process and written
//                             with its next change of the file; the last 256
//
// Failure switches (a non-zero value is the call's result, nothing changed):
//   instanceFails  AM_AppRegistryImpl::getInstance gives null (a boolean)
//   initResult, getResult, addResult, modifyResult, removeResult
//                  AM_AppRegistryImpl::init and the entry operations
//   viewInitResult, listResult
//                  AM_AppRegistry::init and its two listings
//   addRefused     a string list: an add of an entry with one of these names
//                  fails with 1
namespace AM_AppStore {

extern const char* const kComponent;

// One entry as the registry view lists it.
struct Object {
    QString uid;
    int type = 1;
    int javaID = -1;
};
// Every entry in registry order.
QList<Object> objects();

QStringList uids();
int count();
bool exists(const QString& uid);
// The uid of the first Java suite entry (type 2) in registry order whose Java
// ID is `javaID`; empty when there is none.
QString javaUid(int javaID);
// Fills `entry` from the stored fields; the Java fields too when it is an
// AM_JavaAppRegistryEntry.
void read(const QString& uid, AM_AppRegistryEntry& entry);
// Stores the entry under `uid`, appending the uid to the order when new.
// False when the file cannot be written (nothing changed).
bool write(const QString& uid, const AM_AppRegistryEntry& entry);
bool remove(const QString& uid);

int objectType(const QString& uid);
int appType(const QString& uid);
int javaID(const QString& uid);

int failure(const char* key);
bool refusesName(const QString& name);
void recordCall(const QString& call);
QStringList calls();
void clearCalls();

}  // namespace AM_AppStore

#endif
