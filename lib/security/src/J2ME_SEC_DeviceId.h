#ifndef J2ME_SEC_DEVICEID_H
#define J2ME_SEC_DEVICEID_H

// The phone's identity for certificates bound to particular phones: the
// hardware unique ID from the maker's security library (loaded on first need,
// and again while loading fails) and the length of one device entry of a
// bound-tag extension (HWUIDLength in the platform's security setup).
namespace J2ME_SEC_DeviceId {

// Bytes of the unique ID that identify the phone: bytes 2 to 8.
const int kDeviceIdOffset = 2;
const int kDeviceIdLength = 7;
const int kDefaultHwUidLength = 14;

// True when one entry of the bound-tag content begins with this phone's ID.
bool matchesBoundTag(const unsigned char* content, int length);

// HWUIDLength, read once.
int hwUidLength();

// Forgets what was loaded, as at library unload.
void reset();

}  // namespace J2ME_SEC_DeviceId

#endif
