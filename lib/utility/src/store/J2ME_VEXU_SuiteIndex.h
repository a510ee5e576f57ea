#ifndef J2ME_VEXU_SUITE_INDEX_H
#define J2ME_VEXU_SUITE_INDEX_H

#include "J2ME_VEXU_Export.h"

#include "AM_Global.h"

#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <functional>

class J2ME_VEXU_SuiteProperties;

// Readers of the per-device suite index, <Java home>/JAMInfo/index: one line
// per installed suite, "ID||name||vendor||version||suite directory||secure-file
// identifier", the ID as "%05d". Nothing is cached; every call reads the file
// (but see J2ME_VEXU_KnownSuiteHome).
//
// Only lines of exactly six fields with a five-digit ID and no control
// character are taken: a damaged line (a field holding "||" or a NUL, a line
// cut by a line break) yields nothing, so that no reader hands out a piece of
// another field as, say, a directory. A suite directory is taken only below
// the Java home of the device that owns the suite's ID.
//
// Names, vendors and identifiers are compared and handed out in the index's
// byte form, one character per byte (the form the descriptor parser gives);
// a caller's text holding characters above U+00FF is taken as its UTF-8 bytes.

QString J2ME_VEXU_GetIndexPath(const QString& javaHome);
QString J2ME_VEXU_GetIndexPathOfDevice(AM_Global::Device device);
QString J2ME_VEXU_GetMaxSuiteIdPath(const QString& javaHome);
// 0 with the owning device's index path; -4 (and an empty path) for an ID in
// no device range.
VEXU_EXPORT int J2ME_VEXU_GetIndexById(int suiteId, QString& indexPath);

// Each line of the index file, its bytes without the line end, in order;
// false when the file cannot be opened. For the walks that look at every
// line: no line is made a text.
bool J2ME_VEXU_ForEachIndexLine(const QString& indexPath, const std::function<void(QByteArrayView)>& visit);

// Lines of exactly six fields with a five-digit first field and no control
// character go into `fields` (true); any other line leaves `fields` empty
// (false).
bool J2ME_VEXU_SplitIndexLine(const QString& line, QStringList& fields);

// The suite's directory: its index line's, or <Java home>/DownloadApps/
// MIDlet%05d when there is none; empty for an ID in no device range.
VEXU_EXPORT QString J2ME_VEXU_GetSuiteHome(int suiteId);

// While one stands, J2ME_VEXU_GetSuiteHome of its suite on its thread gives
// the home it was made with instead of reading the index again: for a query
// that looks the home up and then reads the suite's files through calls that
// look it up too.
class J2ME_VEXU_KnownSuiteHome {
public:
    J2ME_VEXU_KnownSuiteHome(int suiteId, const QString& home);
    ~J2ME_VEXU_KnownSuiteHome();
    J2ME_VEXU_KnownSuiteHome(const J2ME_VEXU_KnownSuiteHome&) = delete;
    J2ME_VEXU_KnownSuiteHome& operator=(const J2ME_VEXU_KnownSuiteHome&) = delete;

    // The home of the innermost one standing for `suiteId`; null when none.
    static const QString* of(int suiteId);

private:
    const J2ME_VEXU_KnownSuiteHome* outer_;
    int suiteId_;
    QString home_;
};

// The suite's name, decoded from UTF-8; `name` unchanged when there is none.
VEXU_EXPORT int J2ME_VEXU_GetSuiteNameFromIndexByJavaID(int suiteId, QString& name);
// The Java home of the suite's device and its secure-file identifier;
// J2ME_VEXU_ERR_NO_SUITE no device, J2ME_VEXU_ERR_NOT_FOUND no Java home or no
// identifier, J2ME_VEXU_ERR_IO index unreadable.
VEXU_EXPORT int J2ME_VEXU_GetBrintossSuiteId(int suiteId, QString& javaHome, QString& secureFileId);

// By name and vendor: 0 with `found`, the ID and the version; -2 when an index
// cannot be read.
int J2ME_VEXU_FindSuiteInIndex(const QString& indexPath, const QString& name, const QString& vendor,
                               bool& found, int& suiteId, QString& version);
// Phone memory, memory card, MegaSIM in this order; `device` is the one searched last.
int J2ME_VEXU_FindSuiteOnDevices(const QString& name, const QString& vendor, bool& found, int& suiteId,
                                 QString& version, AM_Global::Device& device);
int J2ME_VEXU_CheckExist(const J2ME_VEXU_SuiteProperties& props, bool& found, int& suiteId,
                         QString& version, AM_Global::Device& device);
// As the finders, but a preloaded suite's line matches by name alone; suiteId -1
// when none.
VEXU_EXPORT int J2ME_VEXU_GetSuiteID_Index(QString indexPath, QString name, QString vendor, int& suiteId);
VEXU_EXPORT int J2ME_VEXU_GetSuiteID(QString name, QString vendor, int& suiteId);

extern "C" {
// The secure-file identifier of the suite of that vendor and name (note the
// order), allocated with malloc for the caller to free; null when not found.
VEXU_EXPORT char* J2ME_VEXU_GetSuiteIDExtern(const char* vendor, const char* name);
// The ID of the suite whose identifier is exactly `secureFileId`; 0 when none.
VEXU_EXPORT int J2ME_VEXU_GetSuiteIDByBrintossID(const QString& secureFileId);
}

#endif
