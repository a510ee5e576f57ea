#ifndef VEXU_TEST_INSTALL_SCENARIO_H
#define VEXU_TEST_INSTALL_SCENARIO_H

#include "CertFactory.h"
#include "ManagerFixture.h"

#include "AM_Global.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

// A suite to install end to end: a manifest (and a JAD, sized to the JAR it
// goes with) written into a source directory of the test's phone tree.
struct SampleSuite {
    QByteArray name = "Game";
    QByteArray version = "1.0";
    bool withJad = true;
    QStringList push;           // MIDlet-Push-<n> values of the JAD
    QByteArray extraJad;        // more JAD lines
    QByteArray extraManifest;   // more manifest lines
    QList<QPair<QByteArray, QByteArray>> entries = {{"icons/g.png", "PNG!"}};
    QByteArray permissions;             // MIDlet-Permissions of both descriptors
    QList<CertFactory::Cert> signedBy;  // the chain, signer first, that signs the JAR; empty: unsigned

    // Writes <dir>/<file>.jar (and .jad). false when a file cannot be written.
    bool write(const QString& dir, const QString& file = QStringLiteral("game"));
    QString jarPath;
    QString jadPath;
    QByteArray manifestText() const;
};

// The phone's device policy with the Untrusted domain alone (and `extra`
// domain records before it), the process's group tables forgotten.
bool writeUntrustedPolicy(const QString& root, const QByteArray& extra = QByteArray());

// What an install runs through J2ME_VEXU_Manager::install, and what it gave.
struct InstallRun {
    int result = -100;
    bool isUpdate = false;
    int suiteId = -1;
    int oldSuiteId = -1;
    int size = 0;
    QString name, directory, icon, notifyUrl;
    int device = -1;
    QString folder;
};

// A silent install on `device` (the caller fixed location and folder).
InstallRun installSilently(const SampleSuite& suite, AM_Global::Device device, const QString& folder = "F1");
// An interactive install: the user is asked for what is not fixed.
InstallRun installInteractively(const SampleSuite& suite, AM_Global::Device device = AM_Global::NoDevice);

// Every file below `root` with its bytes, and every directory (value
// "<dir>") except those that an install may leave behind empty (the Java
// homes' DownloadApps, JAMInfo and SystemApps, the devices' .system) and the
// platform's sockets and state. Paths relative to `root`.
QMap<QString, QByteArray> snapshotTree(const QString& root);
// The differences of two snapshots, one line each, for a failure message.
QStringList treeDifferences(const QMap<QString, QByteArray>& before, const QMap<QString, QByteArray>& after);

#endif
