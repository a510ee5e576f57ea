#ifndef AM_GLOBAL_H
#define AM_GLOBAL_H

#include <QString>

// Stand-in for the application manager's globals of the widget toolkit.
class AM_Global {
public:
    // Storage devices as the platform numbers them.
    enum Device {
        NoDevice = -1,
        PhoneMemory = 1,
        MemoryCard1 = 2,
        MemoryCard2 = 3,
        PreloadArea = 4,
        MegaSim = 5,
    };

    // Where the device keeps installed applications: "<mount>/.system", the
    // mount taken from the same variables the phone's storage uses
    // (CARD1_MOUNT_PATH, MEGASIM1_MOUNT_PATH, TQ_DATA_VISIBLE's device).
    // Empty for a device without storage.
    static QString getInstalledQtDir(Device device);

    // The platform's "system busy" notice, run modally.
    static void systemBusyMessageBox();

    // The operator's switch that puts new applications into the operator's
    // main-menu folder. State component "appbase", key "tvrnFlexBit".
    static bool TVRNFlexBitEnable();
};

#endif
