#ifndef CFFC_NAMES_H
#define CFFC_NAMES_H

#include "cffc/CFFC_State.h"

// Names and signatures of a class file, tested on its constant-pool strings in
// place. The check functions end the whole class check on an illegal name or
// signature; the skip functions only return null.

enum CFFC_NAME_KIND_T {
    CFFC_NAME_CLASS,
    CFFC_NAME_FIELD,
    CFFC_NAME_METHOD,
    CFFC_NAME_VARIABLE
};

// Reads identifier characters; the position after them when the name ended
// at length or at a character that may follow a name, else null (nothing read,
// or two slashes in a row).
const u8* CFFC_skipName(const u8* name, bool slashOkay, int length);
// Reads one field type; the position after it, or null.
const u8* CFFC_skipFieldSignature(const u8* sig, bool voidOkay, int length);
void CFFC_checkName(CFFC_STATE_T* state, const u8* utf8, CFFC_NAME_KIND_T kind);
void CFFC_checkFieldSignature(CFFC_STATE_T* state, const u8* nameUtf8, const u8* sigUtf8);
// The number of argument slots (long and double take two).
int CFFC_checkMethodSignature(CFFC_STATE_T* state, const u8* nameUtf8, const u8* sigUtf8);

#endif
