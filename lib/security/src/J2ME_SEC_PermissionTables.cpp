// The exported tables of the permission set: the names by permission index,
// the function groups the user sees, and the words of permission definitions.
#include "J2ME_SEC_Permission.h"

const char* const J2ME_SEC_Permission::rightbrace = ")";
const char* const J2ME_SEC_Permission::leftbrace = "(";
const char* const J2ME_SEC_Permission::comma = ", ";
const char* const J2ME_SEC_Permission::colon = ": ";
const char* const J2ME_SEC_Permission::no = "no";
const char* const J2ME_SEC_Permission::oneshot = "oneshot";
const char* const J2ME_SEC_Permission::session = "session";
const char* const J2ME_SEC_Permission::blanket = "blanket";
const char* const J2ME_SEC_Permission::allow = "allow";

const char* const J2ME_SEC_Permission::names[numPermission] = {
    "com.sun.midp",                                                  // 0
    "com.sun.midp.midletsuite.ams",                                  // 1
    "javax.microedition.io.Connector.http",                          // 2
    "javax.microedition.io.Connector.socket",                        // 3
    "javax.microedition.io.Connector.https",                         // 4
    "javax.microedition.io.Connector.ssl",                           // 5
    "javax.microedition.io.Connector.serversocket",                  // 6
    "javax.microedition.io.Connector.datagram",                      // 7
    "javax.microedition.io.Connector.datagramreceiver",              // 8
    "javax.microedition.io.Connector.comm",                          // 9
    "javax.microedition.io.PushRegistry",                            // 10
    "javax.microedition.io.Connector.sms",                           // 11
    "javax.microedition.io.Connector.cbs",                           // 12
    "javax.wireless.messaging.sms.send",                             // 13
    "javax.wireless.messaging.sms.receive",                          // 14
    "javax.wireless.messaging.cbs.receive",                          // 15
    "javax.microedition.media.control.RecordControl",                // 16
    "javax.microedition.media.control.VideoControl.getSnapshot",     // 17
    "javax.microedition.io.Connector.mms",                           // 18
    "javax.wireless.messaging.mms.send",                             // 19
    "javax.wireless.messaging.mms.receive",                          // 20
    "javax.microedition.apdu.aid",                                   // 21
    "javax.microedition.jcrmi",                                      // 22
    "javax.microedition.securityservice.CMSMessageSignatureService", // 23
    "javax.microedition.apdu.sat",                                   // 24
    "javax.microedition.content.ContentHandler",                     // 25
    "javax.microedition.location.Location",                          // 26
    "javax.microedition.location.Orientation",                       // 27
    "javax.microedition.location.ProximityListener",                 // 28
    "javax.microedition.location.LandmarkStore.read",                // 29
    "javax.microedition.location.LandmarkStore.write",               // 30
    "javax.microedition.location.LandmarkStore.category",            // 31
    "javax.microedition.location.LandmarkStore.management",          // 32
    "javax.microedition.io.Connector.file.read",                     // 33
    "javax.microedition.io.Connector.file.write",                    // 34
    "javax.microedition.pim.ContactList.read",                       // 35
    "javax.microedition.pim.ContactList.write",                      // 36
    "javax.microedition.pim.EventList.read",                         // 37
    "javax.microedition.pim.EventList.write",                        // 38
    "javax.microedition.pim.ToDoList.read",                          // 39
    "javax.microedition.pim.ToDoList.write",                         // 40
    "javax.microedition.io.Connector.bluetooth.client",              // 41
    "javax.microedition.io.Connector.obex.client",                   // 42
    "javax.microedition.io.Connector.obex.client.tcp",               // 43
    "javax.microedition.io.Connector.bluetooth.server",              // 44
    "javax.microedition.io.Connector.obex.server",                   // 45
    "javax.microedition.io.Connector.obex.server.tcp",               // 46
    "com.qeltrane.phone",                                            // 47
    "com.tvrn.phonebook.read",                                       // 48
    "com.tvrn.phonebook.write",                                      // 49
    "com.qeltrane.smsaccess.readaccess",                             // 50
    "com.qeltrane.smsaccess.writeaccess",                            // 51
    "com.qeltrane.io.file.drm",                                      // 52
};

const unsigned char J2ME_SEC_Permission::phoneCall[2] = {47, 0};
const unsigned char J2ME_SEC_Permission::netAccess[10] = {2, 4, 7, 8, 3, 6, 5, 43, 46, 0};
const unsigned char J2ME_SEC_Permission::messaging[9] = {13, 19, 11, 12, 18, 14, 15, 20, 0};
const unsigned char J2ME_SEC_Permission::autoInvoke[3] = {10, 25, 0};
const unsigned char J2ME_SEC_Permission::localConn[6] = {9, 41, 42, 44, 45, 0};
const unsigned char J2ME_SEC_Permission::mmRecord[3] = {16, 17, 0};
const unsigned char J2ME_SEC_Permission::readData[7] = {33, 35, 37, 39, 48, 50, 0};
const unsigned char J2ME_SEC_Permission::writeData[7] = {34, 36, 38, 40, 49, 51, 0};
const unsigned char J2ME_SEC_Permission::location[8] = {26, 27, 28, 29, 30, 31, 32, 0};
const unsigned char J2ME_SEC_Permission::smartCard[3] = {21, 22, 0};
const unsigned char J2ME_SEC_Permission::authentication[2] = {23, 0};
const unsigned char J2ME_SEC_Permission::usat[2] = {24, 0};
const unsigned char J2ME_SEC_Permission::drm[2] = {52, 0};

const char* const J2ME_SEC_Permission::functionGroupNames[numPermGroup + 1] = {
    "Phone Call",
    "Net Access",
    "Messaging",
    "Application Auto Invocation",
    "Local Connectivity",
    "Multimedia Recording",
    "Read User Data Access",
    "Write User Data Access",
    "Location Based Service",
    "Smart Card Communication",
    "Authentication",
    "Universal SIM App Toolkit",
    "DRM",
    nullptr,
};

const unsigned char* const J2ME_SEC_Permission::functionGroups[numPermGroup + 1] = {
    phoneCall, netAccess, messaging, autoInvoke, localConn, mmRecord, readData,
    writeData, location, smartCard, authentication, usat, drm, nullptr,
};
