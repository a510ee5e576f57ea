/*
 * Supplies the preview tests with a phone tree holding a downloads directory, and with descriptors
 * to put there. A test varies a complete set of attributes through jadWith, and writeJad turns the
 * result into a file below phoneDir, which SetUp has created.
 */
#include "PreviewFixture.h"

#include "InstalledSuite.h"
#include "platform/J2ME_VEXU_Device.h"

#include <QDir>

void PreviewTest::SetUp()
{
    ScriptedUser::ensureApplication();
    QDir().mkpath(phoneDir());
}

Attributes PreviewTest::jadWith(const Attributes& changes, const QByteArray& version)
{
    Attributes attributes = {
        {"MIDlet-Name", "Game"},         {"MIDlet-Vendor", "Acme"}, {"MIDlet-Version", version},
        {"MIDlet-Jar-URL", "Game.jar"}, {"MIDlet-Jar-Size", "1000"}, {"MIDlet-1", "Game, , game.Main"},
    };
    for (const auto& change : changes) {
        bool replaced = false;
        for (int i = 0; i < attributes.size(); ++i) {
            if (attributes[i].first == change.first) {
                // An empty value removes the key, so {"MIDlet-Name", ""} gives a JAD without a
                // name. The loop must stop afterwards, because removal shifts the later entries
                // down.
                if (change.second.isEmpty())
                    attributes.removeAt(i);
                else
                    attributes[i].second = change.second;
                replaced = true;
                break;
            }
        }
        // Leaving out a key that is not there changes nothing.
        if (!replaced && !change.second.isEmpty())
            attributes.append(change);
    }
    return attributes;
}

QString PreviewTest::writeJad(const Attributes& attributes, const QString& name)
{
    QByteArray text;
    for (const auto& attribute : attributes)
        text += attribute.first + ": " + attribute.second + "\n";
    const QString path = phoneDir() + QLatin1Char('/') + name;
    EXPECT_TRUE(PhoneTree::writeFile(path, text));
    return path;
}

QString PreviewTest::phoneDir() const
{
    return J2ME_VEXU_GetDeviceRoot(AM_Global::Device(1)) + QStringLiteral("/downloads");
}

void PreviewTest::installGame()
{
    InstalledSuite suite;
    // A failed ASSERT leaves just this helper; the calling test runs on.
    ASSERT_TRUE(suite.install());
}

void PreviewTest::markRunning(int suiteId)
{
    ASSERT_TRUE(PhoneTree::writeFile(tree.path(QStringLiteral("/tmp/.javarunningid")), QByteArray::number(suiteId)));
}
