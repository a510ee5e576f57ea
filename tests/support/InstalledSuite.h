#ifndef VEXU_TEST_INSTALLED_SUITE_H
#define VEXU_TEST_INSTALLED_SUITE_H

#include "AM_Global.h"

#include <QByteArray>
#include <QString>

// One suite in a test's phone tree as an install leaves it on the phone
// memory: its index line, its registry.txt, and the enciphered .ss and .rh
// records written through the system's cipher with the key of its
// identifier (the cipher has its own known-answer tests).
struct InstalledSuite {
    int id = 512;
    QByteArray name = "Game";
    QByteArray domain = "Untrusted";
    bool trusted = false;
    // "SystemApps" for a preloaded suite.
    QByteArray area = "DownloadApps";
    // The device whose Java home holds it; its ID must lie in that device's range.
    AM_Global::Device device = AM_Global::PhoneMemory;

    QString javaHome() const;
    QString home() const;
    // "<area>/MIDlet%05d/Files/<name>", the index line's last field.
    QByteArray secureFileId() const;
    QString recordPath(const char* extension) const;

    // Appends the index line, writes registry.txt and makes the Files directory.
    bool install() const;
    // The JAD and a JAR whose manifest holds the same attributes (name,
    // Acme, 1.0, one MIDlet), at the paths registry.txt names.
    bool writeJarAndJad() const;
    bool writeRecord(const char* extension, const QByteArray& plain) const;
    QByteArray readRecord(const char* extension) const;

    // The plain .ss record: push level, count (little-endian), the levels,
    // then the four reserved bytes.
    static QByteArray ssRecord(const QByteArray& levels, int count = 53, char pushLevel = 0,
                               const QByteArray& reserved = QByteArray(4, '\0'));
    // 53 levels, all `fill`.
    static QByteArray levels(char fill = 0);
};

#endif
