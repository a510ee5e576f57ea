#ifndef VEXU_TEST_PHONE_TREE_H
#define VEXU_TEST_PHONE_TREE_H

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QTemporaryDir>
#include <QVariant>

// A private phone tree for one test: a fresh temporary platform root with every
// storage and Java-home variable pointed into it, and the phone's own pictures
// in its icon store (tools/phone-images). The previous environment is restored
// and the tree removed when it goes out of scope.
class PhoneTree {
public:
    PhoneTree();
    ~PhoneTree();
    PhoneTree(const PhoneTree&) = delete;
    PhoneTree& operator=(const PhoneTree&) = delete;

    QString root() const { return root_; }
    // An absolute path under the root: path("/tmp/.unsocket").
    QString path(const QString& absolute) const { return root_ + absolute; }

    QString javaHomeFlash() const;
    QString javaHomeCard() const;  // without the IMEI suffix
    QString javaHomeMegaSim() const;
    QString midpHome() const;

    // Sets (or with a null value, unsets) one variable until destruction.
    void setEnv(const char* name, const QString& value);
    void unsetEnv(const char* name);
    // Takes a card out until destruction: its mount variable (CARD1_MOUNT_PATH,
    // MEGASIM1_MOUNT_PATH, ...) names a plain file, so no device is mounted there.
    void removeCard(const char* mountVariable);
    // One key of a stand-in's state file.
    void setState(const QString& component, const QString& key, const QVariant& value);

    // Writes a file, creating its directories.
    static bool writeFile(const QString& path, const QByteArray& data);
    static QByteArray readFile(const QString& path);
    // Puts another file with the same bytes under `path` (a copy renamed over
    // it), so that a reader keeping what it read while the file stays the
    // same reads it again.
    static bool replaceWithCopy(const QString& path);
    // Every file under `dir` with its bytes, and every directory as "<dir>",
    // by path relative to `dir` (hidden ones too): two of them compare whole.
    static QMap<QString, QByteArray> snapshot(const QString& dir);

private:
    QTemporaryDir dir_;
    QString root_;
    QList<QPair<QByteArray, QPair<bool, QByteArray>>> saved_;
};

#endif
