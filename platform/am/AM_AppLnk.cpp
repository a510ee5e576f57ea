/*
 * Fills a plain record once at construction; afterwards its getters only return copies.
 */
#include "AM_AppLnk.h"

AM_AppLnk::AM_AppLnk(const QString& uid, int type, int javaID, int device, const QString& name,
                     const QString& iconName)
    : uid_(uid),
      type_(type),
      javaID_(javaID),
      device_(device),
      name_(name),
      iconName_(iconName)
{
}
