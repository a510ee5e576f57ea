#ifndef J2ME_VEXU_CLASSCHECK_H
#define J2ME_VEXU_CLASSCHECK_H

struct JAR_INFO_T;

// The class check of an open JAR: every entry whose name ends in ".class",
// in the central directory's order, is read with its CRC-32 checked and
// checked as a class file. A large JAR's classes are read and checked on a
// few threads at once; the log is the one thread's: two lines per class in
// the JAR's order up to the first that fails, then that failure. 0;
// J2ME_VEXU_INVALID_JAR for a bad class; J2ME_VEXU_ERR_NOT_FOUND when a
// class or an entry name cannot be read; VEXU_OTA_INSUFFICIENT_MEMORY.
int J2ME_VEXU_CheckClasses(JAR_INFO_T& info);

#endif
