#ifndef VEXU_TEST_MANAGER_FIXTURE_H
#define VEXU_TEST_MANAGER_FIXTURE_H

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

// A suite's source files in a test's phone tree: a JAR holding `manifest`
// and `entries`, and, when `jad` is not empty, a JAD beside it.
struct SourceSuite {
    explicit SourceSuite(const QByteArray& manifestText, const QByteArray& jadText = QByteArray(),
                         const QList<QPair<QByteArray, QByteArray>>& jarEntries = {})
        : manifest(manifestText), jad(jadText), entries(jarEntries)
    {
    }

    QByteArray manifest;
    QByteArray jad;
    QList<QPair<QByteArray, QByteArray>> entries;  // name, bytes

    // Writes <dir>/<name>.jar (and .jad); false when a file cannot be written.
    bool write(const QString& dir, const QString& name = QStringLiteral("game"));
    QString jarPath;
    QString jadPath;
};

// Manifest or JAD text of a suite named `name` by Acme, version `version`,
// with `extra` lines appended (each ending in "\n").
QByteArray descriptor(const QByteArray& name = "Game", const QByteArray& version = "1.0",
                      const QByteArray& extra = QByteArray());

#endif
