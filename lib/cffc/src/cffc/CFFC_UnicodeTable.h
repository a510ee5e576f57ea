#ifndef CFFC_UNICODE_TABLE_H
#define CFFC_UNICODE_TABLE_H

// Identifier class of a character of the Basic Multilingual Plane: bit 1 (the
// start bit) when it may begin a name, bit 0 (the part bit) when it may stand
// after the first character. Start characters have both bits; 0 for neither
// and for anything above U+FFFF. The table is CFFC_UnicodeTable.cpp, written by
// make_unicode_table.py.
enum {
    CFFC_UNICODE_PART = 1,
    CFFC_UNICODE_START = 2
};

int CFFC_unicodeClass(unsigned int c);

#endif
