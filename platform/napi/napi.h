#ifndef NAPI_H
#define NAPI_H

// Stand-in for the phone's network-profile library: the names of the
// data-connection profiles.
//
// State (component "napi", see VexuPlatform.h):
//   profiles    the profile names in the platform's order (a string list);
//               each is handed out as its UTF-8 bytes, cut to 64 bytes, with
//               no terminator when it has 64 bytes or more
//   listResult  result of a listing call with a buffer (0); when it is not 0
//               the buffer and the count are left as they were

#define NAPI_PROFILE_NAME_SIZE 64

extern "C" {
// With a null buffer: *count := the number of profiles, result 0.
// With a buffer of *count entries of NAPI_PROFILE_NAME_SIZE bytes: fills at
// most that many entries in order, *count := the number filled, result 0.
int NAPI_ListAllProfile(char* buffer, int* count);
}

#endif
