#ifndef VEXU_TEST_SUITE_FIXTURE_H
#define VEXU_TEST_SUITE_FIXTURE_H

#include <QByteArray>
#include <QStringList>

// The smallest class file the checker accepts: class `internalName`
// ("a/Game") extending java/lang/Object, version 48.0, no members.
QByteArray minimalClass(const QByteArray& internalName);

// The installer's log lines without their file and line: "[jError_port]text".
QStringList installerLines(const QStringList& lines);

#endif
