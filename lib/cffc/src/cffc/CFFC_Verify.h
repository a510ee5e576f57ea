#ifndef CFFC_VERIFY_H
#define CFFC_VERIFY_H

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
// Result:  0 valid
//         -1 out of memory
//         -2 format error          "className (text)", or the text alone without a name
//         -3 unsupported version   framed the same way
//         -4 not the expected class "expected (wrong name: actual)"
// Nothing throws.
int CFFC_verifyClass(const char* className, const unsigned char* data, int length,
                     char* msgBuf, int msgSize);

#endif
