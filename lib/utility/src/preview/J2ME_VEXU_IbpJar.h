#ifndef J2ME_VEXU_IBPJAR_H
#define J2ME_VEXU_IBPJAR_H

#include <QString>

// An IBP JAR carries a whole suite in one uncompressed JAR: a manifest naming
// the two files, the content file (JAR or .dcf) as <MIDlet-Name><ext> and
// the JAD as <MIDlet-Name>.jad, both byte copies.

// The archive tool that builds and unpacks JARs, at its platform path.
QString J2ME_VEXU_ArchiveTool();

// ".dcf" for a path ending in ".dcf" (case as written), else ".jar".
QString J2ME_VEXU_SplitContentName(const QString& contentPath);

// The manifest of an IBP JAR for a suite called `name` (UTF-8 bytes).
QByteArray J2ME_VEXU_IbpManifest(const QByteArray& name, const QString& ext, bool otaSaved);

// Builds the IBP JAR of `jarPath` and `jadPath` (both UTF-8 bytes held one
// character per byte; the JAD path may be empty, which gives a plain copy of
// the JAR) in a new temporary directory:
// ibpPath on success. 0 or -1; on success tempDir stays for the caller to
// remove, on failure it is removed here and tempDir left unchanged.
int J2ME_VEXU_CreateIBPJar(const QString& jarPath, const QString& jadPath, QString& tempDir, QString& ibpPath,
                           const QString& ext, bool otaSaved);

// From a JAR and JAD given as ordinary paths; with otaSaved the result is
// renamed to <tempDir>/<JAR base name>.jar. 0 or -1.
int J2ME_JAM_ToIBPJar(const QString& jarPath, const QString& jadPath, QString& ibpPath, QString& tempDir,
                      bool otaSaved);

// The IBP JAR of an installed suite; the temporary directory is not handed
// out. 0 or -1.
int J2ME_VEXU_SuiteToIBPJar(int suiteId, QString& ibpPath);

#endif
