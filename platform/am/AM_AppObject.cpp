/*
 * Holds a menu object's uid, type and Java ID, fixed at construction and read back through virtual
 * getters.
 */
#include "AM_AppObject.h"

AM_AppObject::AM_AppObject(const QString& uid, int type, int javaID)
    : uid_(uid),
      type_(type),
      javaID_(javaID)
{
}

AM_AppObject::~AM_AppObject() = default;

int AM_AppObject::getType() const
{
    return type_;
}

int AM_AppObject::getJavaID() const
{
    return javaID_;
}

QString AM_AppObject::getUid() const
{
    return uid_;
}
