#ifndef J2ME_VEXU_EXPORT_H
#define J2ME_VEXU_EXPORT_H

// The library is built with hidden visibility: only what carries VEXU_EXPORT is
// part of its exported interface.
#define VEXU_EXPORT __attribute__((visibility("default")))

#endif
