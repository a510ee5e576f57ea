#ifndef J2ME_VEXU_IBPJARCHECK_H
#define J2ME_VEXU_IBPJARCHECK_H

#include <QString>

// Installing from a JAR that may be an IBP JAR: a plain suite JAR, or a
// wrapper whose manifest names the JAD and the content file it carries.

// Looks at the manifest of `jarPath`. A plain JAR: 0, and innerJarPath,
// innerJadPath and tempDir are left as passed (callers pass their own copy of
// the JAR path in innerJarPath and install what it holds). An IBP JAR is
// unpacked into a new temporary directory, its two files are checked against
// the names its manifest announces and the inner JAD is previewed: 1 when the
// user accepted it, with the unpacked files and the directory handed to the
// caller, who removes the directory; otaSaved then tells whether the content
// was saved from an over-the-air download. VEXU_OTA_USER_CANCELLED when the
// preview failed or the user declined; J2ME_VEXU_ERR_FAILED for a JAR that
// cannot be read or an IBP JAR that cannot be unpacked or does not agree with
// its manifest. On these failures the outputs are left as passed, nothing
// unpacked is left and the input JAR stays.
int J2ME_VEXU_CheckIBPJAR(const QString& jarPath, QString& innerJarPath, QString& innerJadPath,
                          QString& tempDir, bool& otaSaved);

// Reads a JAR's manifest text: 1 it is an IBP JAR's (Distribution-Package
// 1.0, a descriptor name ending in ".jad" and a content name ending in
// ".jar" or ".dcf", both without regard to case), with the two names and
// whether Qelo-OTA-Save says "1"; 0 a plain JAR's (outputs untouched);
// J2ME_VEXU_ERR_FAILED the parser refused the text.
int J2ME_VEXU_ReadIbpManifest(QString& text, QString& jadName, QString& contentName, bool& otaSaved);

// Unpacks a JAR into a new temporary directory (tempDir, set once it is
// made) and picks up its JAD and content file (jadOut set only when exactly
// one JAD is found). The archive's members are listed first: one that would
// land outside the directory refuses the whole JAR, and a refused or failed
// unpacking takes the directory away again. 0; J2ME_VEXU_ERR_NO_SUITE the
// path does not end in ".jar" or the file does not exist; J2ME_VEXU_ERR_IO no
// temporary directory; J2ME_VEXU_ERR_FAILED refused, the archive tool failed,
// or no single content file was found.
int J2ME_VEXU_ExtractIBPJar(const QString& jarPath, QString& jarOut, QString& jadOut, QString& tempDir);

#endif
