#ifndef CFFC_VERIFY_H
#define CFFC_VERIFY_H

#include "platform/J2ME_VEXU_Results.h"

// The class-file checker: tests one class file held in memory for format
// errors (structure, constant pool, modifiers, names and signatures) in a
// single pass. It neither verifies bytecode nor loads anything.
//
// className: the expected name in internal form ("com/x/Game", no ".class"),
//            or null for no name test.
// data, length: the class file; only read.
// msgBuf, msgSize: receives the message, cut to msgSize and NUL-terminated;
//            the empty text on success and on out of memory.
//
// Result (J2ME_VEXU_Results.h):
//         CFFC_VALID
//         CFFC_ERR_NO_MEMORY
//         CFFC_ERR_FORMAT       "className (text)", or the text alone without a name
//         CFFC_ERR_VERSION      unsupported version, framed the same way
//         CFFC_ERR_WRONG_CLASS  "expected (wrong name: actual)"
// Nothing throws.
int CFFC_verifyClass(const char* className, const unsigned char* data, int length,
                     char* msgBuf, int msgSize);

#endif
