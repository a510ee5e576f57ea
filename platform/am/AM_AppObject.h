#ifndef AM_APP_OBJECT_H
#define AM_APP_OBJECT_H

#include <QString>

// One object of the main menu as the registry view lists it.
class AM_AppObject {
public:
    AM_AppObject(const QString& uid, int type, int javaID);
    virtual ~AM_AppObject();
    AM_AppObject(const AM_AppObject&) = delete;
    AM_AppObject& operator=(const AM_AppObject&) = delete;

    // 2 for a Java suite.
    virtual int getType() const;
    // The suite ID of a Java suite; -1 when the object carries none.
    virtual int getJavaID() const;
    virtual QString getUid() const;

private:
    QString uid_;
    int type_;
    int javaID_;
};

#endif
