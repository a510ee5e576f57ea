#ifndef J2ME_VEXU_PUSH_CLIENT_H
#define J2ME_VEXU_PUSH_CLIENT_H

// The client side of the phone's push daemon: one request and its answer per
// call, over a local stream socket bound at "/tmp/.pushregkvm" and connected to
// the daemon at "/tmp/.unsocket" (both platform paths). No state outlives a call.
//
// Message (what the callers build, at least 6 bytes):
//   0     1
//   1     flag: 1 register and move, 0 unregister (the caller's)
//   2-5   suite ID, 32-bit little-endian (the old ID for a move)
//   6..   text: "\n" then the request's own bytes; it ends at the first zero
//         byte, except for a move, whose text is always 5 bytes ("\n" and the
//         new ID, 32-bit little-endian, zero bytes included)
//
// Packet on the socket, sent in one piece:
//   0-1   message code, 16-bit little-endian
//   2-3   L = 6 + text length, 16-bit little-endian
//   4..   the 6 header bytes and the text, no terminating zero: L + 4 bytes
//
// Answer to a register request: 8 bytes; 0-1 a message code (logged only),
// 2-3 the status, 16-bit signed little-endian, 0 when the daemon accepted.

// Message codes.
enum {
    VEXU_PUSH_MSG_REGISTER = 5,    // answer awaited, 8 bytes read
    VEXU_PUSH_MSG_UNREGISTER = 8,  // no answer awaited
    VEXU_PUSH_MSG_MOVE = 9,        // answer awaited, nothing read
};

constexpr int VEXU_PUSH_HEADER_SIZE = 6;
constexpr int VEXU_PUSH_REPLY_SIZE = 8;
// Bytes of the length field's largest value: header and text together.
constexpr int VEXU_PUSH_MAX_MESSAGE = 0xFFFF;
// How long an exchange waits for the daemon's answer.
constexpr int VEXU_PUSH_ANSWER_TIMEOUT_SECONDS = 3;

// Writes byte 0 (1) and bytes 2-5 (the suite ID) of `buffer`; 6, the header
// length. Byte 1 and what follows byte 5 are the caller's.
int makeimsg(char* buffer, int suiteId);

// One exchange with the daemon. `reply` (8 bytes or null) receives the answer
// of a register request. 0 exchange done, whatever the answer holds;
// -98 no exchange or no answer (also a register answer shorter than its
// status, a packet too long for the length field, a peer running as another
// user than root or this process's); -99 no memory for the packet.
int sendPushMsg(short code, char* message, short* reply);

// The status of a register answer (bytes 2-3).
int pushReplyStatus(const short* reply);

// Asks the daemon to drop every registration of the suite; the result is not
// looked at.
void unRegPush(int suiteId);

// Asks the daemon to move the registrations of `oldId` to `newId`; nothing is
// sent when either ID is 0 or negative. The result is not looked at.
void movePushRegistry(int newId, int oldId);

#endif
