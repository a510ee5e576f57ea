#ifndef QELSECURITY_H
#define QELSECURITY_H

// Stand-in for the maker's security library libqelsecurity.so, which the
// system opens at run time (from /usr/lib/libqelsecurity.so under the platform
// root) for the phone's hardware unique ID.
//
// State (component "qelsecurity", see VexuPlatform.h):
//   uniqueId   the ID as hexadecimal digits; absent or empty: length 0
//   idResult   forced result of qel_security_getuniqueid (0)

extern "C" {
// The unique ID's length in bytes.
int qel_security_getuniqueid_length(void);
// Copies the ID into `buffer`, which holds `*length` bytes; `*length`
// receives the number of bytes written. 0 on success.
int qel_security_getuniqueid(unsigned char* buffer, int* length);
}

#endif
