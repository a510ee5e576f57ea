#ifndef AM_GLOBAL_H
#define AM_GLOBAL_H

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

    // The platform's "system busy" notice, run modally.
    static void systemBusyMessageBox();

    // The operator's switch that puts new applications into the operator's
    // main-menu folder. State component "appbase", key "tvrnFlexBit".
    static bool TVRNFlexBitEnable();
};

#endif
