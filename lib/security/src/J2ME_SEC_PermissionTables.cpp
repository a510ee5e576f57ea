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

const unsigned char J2ME_SEC_Permission::phoneCall[2] = {J2ME_SEC_PERM_PHONE, 0};
const unsigned char J2ME_SEC_Permission::netAccess[10] = {
    J2ME_SEC_PERM_HTTP, J2ME_SEC_PERM_HTTPS, J2ME_SEC_PERM_DATAGRAM, J2ME_SEC_PERM_DATAGRAM_RECEIVER,
    J2ME_SEC_PERM_SOCKET, J2ME_SEC_PERM_SERVER_SOCKET, J2ME_SEC_PERM_SSL, J2ME_SEC_PERM_OBEX_CLIENT_TCP,
    J2ME_SEC_PERM_OBEX_SERVER_TCP, 0};
const unsigned char J2ME_SEC_Permission::messaging[9] = {
    J2ME_SEC_PERM_SMS_SEND, J2ME_SEC_PERM_MMS_SEND, J2ME_SEC_PERM_CONNECTOR_SMS, J2ME_SEC_PERM_CONNECTOR_CBS,
    J2ME_SEC_PERM_CONNECTOR_MMS, J2ME_SEC_PERM_SMS_RECEIVE, J2ME_SEC_PERM_CBS_RECEIVE, J2ME_SEC_PERM_MMS_RECEIVE, 0};
const unsigned char J2ME_SEC_Permission::autoInvoke[3] = {J2ME_SEC_PERM_PUSH_REGISTRY, J2ME_SEC_PERM_CONTENT_HANDLER, 0};
const unsigned char J2ME_SEC_Permission::localConn[6] = {
    J2ME_SEC_PERM_COMM, J2ME_SEC_PERM_BLUETOOTH_CLIENT, J2ME_SEC_PERM_OBEX_CLIENT, J2ME_SEC_PERM_BLUETOOTH_SERVER,
    J2ME_SEC_PERM_OBEX_SERVER, 0};
const unsigned char J2ME_SEC_Permission::mmRecord[3] = {J2ME_SEC_PERM_RECORD_CONTROL, J2ME_SEC_PERM_VIDEO_SNAPSHOT, 0};
const unsigned char J2ME_SEC_Permission::readData[7] = {
    J2ME_SEC_PERM_FILE_READ, J2ME_SEC_PERM_CONTACT_READ, J2ME_SEC_PERM_EVENT_READ, J2ME_SEC_PERM_TODO_READ,
    J2ME_SEC_PERM_PHONEBOOK_READ, J2ME_SEC_PERM_SMS_ACCESS_READ, 0};
const unsigned char J2ME_SEC_Permission::writeData[7] = {
    J2ME_SEC_PERM_FILE_WRITE, J2ME_SEC_PERM_CONTACT_WRITE, J2ME_SEC_PERM_EVENT_WRITE, J2ME_SEC_PERM_TODO_WRITE,
    J2ME_SEC_PERM_PHONEBOOK_WRITE, J2ME_SEC_PERM_SMS_ACCESS_WRITE, 0};
const unsigned char J2ME_SEC_Permission::location[8] = {
    J2ME_SEC_PERM_LOCATION, J2ME_SEC_PERM_ORIENTATION, J2ME_SEC_PERM_PROXIMITY_LISTENER, J2ME_SEC_PERM_LANDMARK_READ,
    J2ME_SEC_PERM_LANDMARK_WRITE, J2ME_SEC_PERM_LANDMARK_CATEGORY, J2ME_SEC_PERM_LANDMARK_MANAGEMENT, 0};
const unsigned char J2ME_SEC_Permission::smartCard[3] = {J2ME_SEC_PERM_APDU_AID, J2ME_SEC_PERM_JCRMI, 0};
const unsigned char J2ME_SEC_Permission::authentication[2] = {J2ME_SEC_PERM_SIGNATURE_SERVICE, 0};
const unsigned char J2ME_SEC_Permission::usat[2] = {J2ME_SEC_PERM_APDU_SAT, 0};
const unsigned char J2ME_SEC_Permission::drm[2] = {J2ME_SEC_PERM_FILE_DRM, 0};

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
