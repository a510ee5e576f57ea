#ifndef J2ME_VEXU_MOVE_SECURE_FILES_H
#define J2ME_VEXU_MOVE_SECURE_FILES_H

#include <QString>

// The re-key of a moved suite's secure files. Their key is the text after
// "MIDlet" of the suite's secure-file identifier, the path of its records
// below the Java home ("DownloadApps/MIDlet00512/Files/Game"); a suite that
// moves gets a new ID, so the copies in its new directory are deciphered
// under the old identifier's key and enciphered under the new one's.

// The largest plain content of one secure file: the .ss record is 62 bytes,
// the .rh record 20.
constexpr int VEXU_SECURE_FILE_PLAIN_MAX = 256;
// The largest secure file read: that content enciphered (one check byte
// more). A file is sized by its own status, never by seeking: a directory or
// a damaged file would otherwise claim any size.
constexpr int VEXU_SECURE_FILE_MAX = VEXU_SECURE_FILE_PLAIN_MAX + 1;

// Re-keys <newSuiteDir>/Files/<JAR name>.ss, and .rh when there is one, from
// the key of `oldSecureFileId` to that of the identifier the suite has in
// `newSuiteDir` ("<area>/MIDlet%05d", its last two path components, followed
// by the old identifier's "/Files/<JAR name>"). 0, or -1 when either file
// could not be re-keyed.
int moveSecureFiles(const QString& newSuiteDir, const QString& oldSecureFileId);

// Replaces the file at `filePath` by its content enciphered under the key of
// `newSecureFileId` instead of `oldSecureFileId`, through a new file renamed
// over it. 0, or -1; a file that is not a regular file, cannot be deciphered,
// or is longer than VEXU_SECURE_FILE_MAX, is left as it was.
int rekeySecureFile(QString filePath, QString oldSecureFileId, QString newSecureFileId);

#endif
