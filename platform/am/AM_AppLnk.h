#ifndef AM_APP_LNK_H
#define AM_APP_LNK_H

#include <QString>

// One installed application as the registry view's installed-applications
// list gives it: a plain record.
class AM_AppLnk {
public:
    AM_AppLnk(const QString& uid, int type, int javaID, int device, const QString& name,
              const QString& iconName);

    QString uid() const { return uid_; }
    // 5 a Java suite, 4 another application, as stored (see AM_AppStore.h).
    int type() const { return type_; }
    int javaID() const { return javaID_; }
    int device() const { return device_; }
    QString name() const { return name_; }
    // The small icon's name; null when there is none.
    QString iconName() const { return iconName_; }

private:
    QString uid_;
    int type_;
    int javaID_;
    int device_;
    QString name_;
    QString iconName_;
};

#endif
