#ifndef DMT_TREE_FACTORY_H
#define DMT_TREE_FACTORY_H

#include <QString>

#include <memory>

// Stand-in for the phone's device-management tree: named nodes under paths
// such as "./DevDetail/Ext/Conf/MegaSIM/MegaSIMName", each holding a value.
//
// State: component "dmt". Each node is a key "node/<percent-encoded full
// path>" with its string value; "type/<percent-encoded full path>" = "int"
// makes the node's value an integer (not a string). Switch: "initResult"
// false makes Initialize fail. setNode and removeNode write the keys.

// The tree's own string (a byte string as the tree keeps it).
class DMString {
public:
    DMString() = default;
    explicit DMString(const QByteArray& bytes) : bytes_(bytes), null_(false) {}
    void assign(const char* text);
    const char* c_str() const { return null_ ? nullptr : bytes_.constData(); }
    bool isNull() const { return null_; }
    QByteArray bytes() const { return bytes_; }

private:
    QByteArray bytes_;
    bool null_ = true;
};

// A node's value.
class DmtData {
public:
    enum Type { Null, String, Integer };
    // 0 and the string; non-zero when the value is not a string.
    int GetString(DMString& out) const;
    Type type = Null;
    QByteArray value;
};

class DmtNode {
public:
    explicit DmtNode(const QString& path) : path_(path) {}
    // 0 and the node's value, non-zero when it cannot be read.
    int GetValue(DmtData& out) const;

private:
    QString path_;
};
using PDmtNode = std::shared_ptr<DmtNode>;

// A subtree opened for one principal.
class DmtTree {
public:
    explicit DmtTree(const QString& root) : root_(root) {}
    // `name` is the rest of the node's path below the subtree, "/" included.
    // 0 and the node; non-zero when there is no such node.
    int GetNode(const DMString& name, PDmtNode& node) const;

private:
    QString root_;
};
using PDmtTree = std::shared_ptr<DmtTree>;

class DmtTreeFactory {
public:
    static bool Initialize();
    static void Uninitialize();
    // 0 and the subtree; non-zero when the factory is not initialised, the
    // principal is empty or no node lies under the path.
    static int GetSubtree(const DMString& principal, const DMString& subtreePath, PDmtTree& tree);

    // For tests and the host.
    // False when the file cannot be written.
    static bool setNode(const QString& path, const QString& value);
    static bool setIntegerNode(const QString& path, int value);
    static bool removeNode(const QString& path);
    // Initialize calls minus Uninitialize calls (a read must leave it at 0).
    static int openCount();
};

#endif
