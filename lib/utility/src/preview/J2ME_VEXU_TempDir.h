#ifndef J2ME_VEXU_TEMPDIR_H
#define J2ME_VEXU_TEMPDIR_H

#include <QString>

// Makes a fresh private directory (mode 0700) below the platform's
// "/tmp/.vexutmp" and sets `dir` to its path; 0 or -2. The parent is created
// mode 0700 when missing and refused when it is a link, not a directory, or
// belongs to another user, so that nobody else can plant or watch what is
// unpacked there. Every call makes a new directory; none is ever reused.
int J2ME_VEXU_MakeTempDir(QString& dir);

#endif
