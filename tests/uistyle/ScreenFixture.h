#ifndef VEXU_TEST_SCREEN_FIXTURE_H
#define VEXU_TEST_SCREEN_FIXTURE_H

#include "InstalledSuite.h"
#include "PhoneTree.h"
#include "ScriptedUser.h"

#include "J2ME_SEC_DomainManager.h"
#include "J2ME_SEC_Permission.h"

#include "ZListBox.h"
#include "ZSoftKey.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QKeyEvent>
#include <QSet>
#include <QStringList>
#include <QWidget>

#include <gtest/gtest.h>

#include <ostream>

// Readable strings in failure messages.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

// One screen test's phone: a fresh tree, the process's group tables
// forgotten, a widget application.
class ScreenTest : public ::testing::Test {
protected:
    ScreenTest() { J2ME_SEC_DomainManager::clearGroupTables(); }
    ~ScreenTest() override { J2ME_SEC_DomainManager::clearGroupTables(); }
    void SetUp() override
    {
        ScriptedUser::ensureApplication();
        // A device policy naming only the Untrusted domain: the group tables
        // are then the built-in ones.
        ASSERT_TRUE(PhoneTree::writeFile(tree.root() + "/usr/SYSjava/.policy/_devdomain.txt",
                                         "domain: Untrusted\ntype: 4\n"));
    }

    // A suite with its registry.txt (plus `extraRegistry` lines) and, when
    // `levels` is given, its .ss.
    InstalledSuite install(int id, const char* name, const char* domain, const QByteArray& levels = QByteArray(),
                           const QByteArray& extraRegistry = QByteArray(),
                           AM_Global::Device device = AM_Global::PhoneMemory)
    {
        InstalledSuite suite;
        suite.id = id;
        suite.name = name;
        suite.domain = domain;
        suite.trusted = qstrcmp(domain, "Untrusted") != 0;
        suite.device = device;
        EXPECT_TRUE(suite.install());
        if (!extraRegistry.isEmpty()) {
            EXPECT_TRUE(
                PhoneTree::writeFile(registryPath(suite), PhoneTree::readFile(registryPath(suite)) + extraRegistry));
        }
        if (!levels.isEmpty()) {
            EXPECT_TRUE(suite.writeRecord(".ss", InstalledSuite::ssRecord(levels)));
        }
        return suite;
    }
    static QString registryPath(const InstalledSuite& suite) { return suite.home() + "/registry.txt"; }

    // 53 levels with each listed group's permissions at its level, the rest NEVER.
    static QByteArray groupLevels(std::initializer_list<std::pair<int, unsigned char>> groups)
    {
        QByteArray levels = InstalledSuite::levels(0);
        for (const auto& [group, level] : groups)
            for (const unsigned char* m = J2ME_SEC_Permission::functionGroups[group]; *m != 0; ++m)
                levels[*m] = static_cast<char>(level);
        return levels;
    }

    // Saves what the widget shows as build-tree/screens/<name>.png and
    // checks that it is not one flat colour.
    static void render(QWidget* widget, const QString& name)
    {
        QApplication::processEvents();
        const QImage image = widget->grab().toImage();
        ASSERT_FALSE(image.isNull()) << name.toStdString();
        const QString dir = QStringLiteral(VEXU_BINARY_DIR "/screens");
        QDir().mkpath(dir);
        EXPECT_TRUE(image.save(dir + "/" + name + ".png")) << name.toStdString();
        QSet<QRgb> colours;
        for (int y = 0; y < image.height() && colours.size() < 2; y += 2)
            for (int x = 0; x < image.width() && colours.size() < 2; x += 2)
                colours.insert(image.pixel(x, y));
        EXPECT_GE(colours.size(), 2) << name.toStdString() << " looks blank";
    }

    static QStringList rows(const ZListBox* list)
    {
        QStringList texts;
        for (int i = 0; list && i < list->count(); ++i)
            texts << list->itemAt(i)->shownText();
        return texts;
    }

    static void key(QWidget* target, int code)
    {
        QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier);
        QApplication::sendEvent(target, &press);
    }

    PhoneTree tree;
};

#endif
