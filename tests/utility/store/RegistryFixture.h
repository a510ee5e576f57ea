#ifndef VEXU_TEST_REGISTRY_FIXTURE_H
#define VEXU_TEST_REGISTRY_FIXTURE_H

#include <QByteArray>
#include <QString>

class PhoneTree;

// The directory of a suite in the phone memory's Java home, as the index
// names it: <Java home>/DownloadApps/MIDlet%05d.
QString phoneSuiteHome(const PhoneTree& tree, int suiteId);

// Writes <suite home>/registry.txt of a phone-memory suite; its path.
QString writeRegistryFile(const PhoneTree& tree, int suiteId, const QByteArray& text);

// Appends the suite's line to the phone memory's index.
void addIndexLine(const PhoneTree& tree, int suiteId, const QByteArray& name, const QByteArray& vendor,
                  const QByteArray& version);

// A registry.txt as the install engine writes it for a suite with two
// MIDlets (the second without an icon), a descriptor profile "Home" and
// automatic launch; `home` is the suite's directory.
QByteArray installedRegistry(const QString& home);

#endif
