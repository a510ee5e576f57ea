/*
 * Answers device-management lookups from keys in a state file, where a node's value and its type
 * sit under two separate keys. GetSubtree works only while the counter raised by Initialize is
 * above zero, and gives a tree that holds just a root path. GetNode joins a name to that root, and
 * GetValue reads the state again, so a node object carries a path and no value.
 */
#include "DmtTreeFactory.h"

#include "VexuPlatform.h"

#include <QSettings>
#include <QUrl>

namespace {

const char* const kComponent = "dmt";
int g_open = 0;

QString encoded(const QString& path)
{
    // Encoding turns "/" into "%2F", so "./A/B" is stored as "node/.%2FA%2FB" and stays a direct
    // child of its group, which the childKeys() call in nodePaths relies on.
    return QString::fromLatin1(QUrl::toPercentEncoding(path));
}

QString nodeKey(const QString& path)
{
    return QLatin1String("node/") + encoded(path);
}

QString typeKey(const QString& path)
{
    return QLatin1String("type/") + encoded(path);
}

// Full paths of every node, decoded.
QStringList nodePaths()
{
    QSettings settings(VexuPlatform::stateFile(kComponent), QSettings::IniFormat);
    settings.beginGroup(QStringLiteral("node"));
    QStringList paths;
    for (const QString& key : settings.childKeys())
        paths.append(QUrl::fromPercentEncoding(key.toLatin1()));
    return paths;
}

}  // namespace

void DMString::assign(const char* text)
{
    // An empty text is not null: c_str() then returns "" rather than a null pointer.
    null_ = text == nullptr;
    bytes_ = text == nullptr ? QByteArray() : QByteArray(text);
}

int DmtData::GetString(DMString& out) const
{
    if (type != String)
        return 1;
    out = DMString(value);
    return 0;
}

int DmtNode::GetValue(DmtData& out) const
{
    if (!VexuPlatform::hasState(kComponent, nodeKey(path_)))
        return 1;
    const QString value = VexuPlatform::state(kComponent, nodeKey(path_)).toString();
    // Any type other than "int", a missing one included, reads as a string.
    out.type = VexuPlatform::state(kComponent, typeKey(path_)).toString() == QLatin1String("int") ? DmtData::Integer
                                                                                                  : DmtData::String;
    out.value = value.toUtf8();
    return 0;
}

int DmtTree::GetNode(const DMString& name, PDmtNode& node) const
{
    // No separator is added: root "./A" needs the name "/B" to reach "./A/B".
    const QString path = root_ + QString::fromUtf8(name.bytes());
    if (name.isNull() || !VexuPlatform::hasState(kComponent, nodeKey(path)))
        return 1;
    node = std::make_shared<DmtNode>(path);
    return 0;
}

bool DmtTreeFactory::Initialize()
{
    if (!VexuPlatform::stateBool(kComponent, QStringLiteral("initResult"), true))
        return false;
    ++g_open;
    return true;
}

void DmtTreeFactory::Uninitialize()
{
    if (g_open > 0)
        --g_open;
}

int DmtTreeFactory::GetSubtree(const DMString& principal, const DMString& subtreePath, PDmtTree& tree)
{
    if (g_open == 0 || principal.isNull() || principal.bytes().isEmpty() || subtreePath.isNull())
        return 1;
    const QString root = QString::fromUtf8(subtreePath.bytes());
    for (const QString& path : nodePaths()) {
        // The added slash keeps root "./A" from matching "./AB/C"; a node at the root itself does
        // not count either.
        if (path.startsWith(root + QLatin1Char('/'))) {
            tree = std::make_shared<DmtTree>(root);
            return 0;
        }
    }
    return 1;
}

// The device-management tree outlives a power cut.
bool DmtTreeFactory::setNode(const QString& path, const QString& value)
{
    // The empty type entry replaces an earlier "int", so the node reads as a string again.
    return VexuPlatform::setStates(kComponent, {{nodeKey(path), value}, {typeKey(path), QVariant()}},
                                   VexuPlatform::StateSync::Durable);
}

bool DmtTreeFactory::setIntegerNode(const QString& path, int value)
{
    return VexuPlatform::setStates(kComponent,
                                   {{nodeKey(path), QString::number(value)}, {typeKey(path), QStringLiteral("int")}},
                                   VexuPlatform::StateSync::Durable);
}

bool DmtTreeFactory::removeNode(const QString& path)
{
    return VexuPlatform::setStates(kComponent, {{nodeKey(path), QVariant()}, {typeKey(path), QVariant()}},
                                   VexuPlatform::StateSync::Durable);
}

int DmtTreeFactory::openCount()
{
    return g_open;
}
