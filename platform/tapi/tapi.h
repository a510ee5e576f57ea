#ifndef TAPI_H
#define TAPI_H

// Stand-in for the phone's telephony client: the IMEI and the network time.
//
// State (component "tapi", see VexuPlatform.h):
//   imei              the IMEI text; copied byte for byte, at most 16 bytes and
//                     with no terminator when it has 16 or more
//   imeiResult        result of TAPI_ACCE_GetImei when the client may answer (0)
//   requireInit       when true, calls answer TAPI_ERR_NOT_INITIALISED (12)
//                     until TAPI_CLIENT_Init succeeded in this process
//   initResult        result of TAPI_CLIENT_Init (0)
//   networkTime       "yyyy-MM-dd hh:mm:ss"; absent: the call answers 1
//   networkTimeResult forced result of TAPI_NETWORK_GetNetworkTime (0)
//   traceCalls        when true, every call appends its name and result to
//                     trace (false)
//   trace             the calls traced ("GetImei=12,"); only the last 64 are
//                     kept; a call whose trace cannot be written answers -1

#include <stdint.h>

#define TAPI_IMEI_BUFFER_SIZE 16
#define TAPI_ERR_NOT_INITIALISED 12

struct TAPI_NETWORK_TIME_T {
    uint16_t year;
    uint8_t month;
    uint8_t day;
    uint8_t hour;
    uint8_t minute;
    uint8_t second;
};

extern "C" {
int TAPI_CLIENT_Init(int arg1, int arg2);
int TAPI_CLIENT_Fini();
// Fills TAPI_IMEI_BUFFER_SIZE bytes of `imei`.
int TAPI_ACCE_GetImei(char* imei);
int TAPI_NETWORK_GetNetworkTime(TAPI_NETWORK_TIME_T* time);
}

#endif
