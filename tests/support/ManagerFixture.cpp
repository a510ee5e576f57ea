/*
 * Writes a suite's JAR and optional JAD to disk and composes the attribute text that both can
 * hold.
 */
#include "ManagerFixture.h"

#include "PhoneTree.h"
#include "ZipWriter.h"

bool SourceSuite::write(const QString& dir, const QString& name)
{
    ZipWriter zip;
    zip.add("META-INF/MANIFEST.MF", manifest);
    for (const auto& entry : entries)
        zip.add(entry.first, entry.second);
    // Both paths are set before anything is written, so they are filled in even when write()
    // returns false; without a JAD, jadPath is null.
    jarPath = dir + "/" + name + ".jar";
    jadPath = jad.isEmpty() ? QString() : dir + "/" + name + ".jad";
    return PhoneTree::writeFile(jarPath, zip.bytes()) && (jad.isEmpty() || PhoneTree::writeFile(jadPath, jad));
}

QByteArray descriptor(const QByteArray& name, const QByteArray& version, const QByteArray& extra)
{
    return "MIDlet-Name: " + name + "\nMIDlet-Version: " + version + "\nMIDlet-Vendor: Acme\n" + extra;
}
