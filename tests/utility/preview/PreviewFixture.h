#ifndef VEXU_TEST_PREVIEW_FIXTURE_H
#define VEXU_TEST_PREVIEW_FIXTURE_H

#include "PhoneTree.h"
#include "ScriptedUser.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <gtest/gtest.h>

using Attributes = QList<QPair<QByteArray, QByteArray>>;

// A phone tree with a descriptor directory and the attributes of a complete
// JAD of "Game" by "Acme" (the suite that InstalledSuite puts on the phone).
class PreviewTest : public ::testing::Test {
protected:
    void SetUp() override;

    // The complete JAD's attributes with `changes` applied: a key given with
    // an empty value is left out, any other replaces or adds.
    static Attributes jadWith(const Attributes& changes, const QByteArray& version = "1.0");
    // Writes a JAD under the phone memory's root and returns its path.
    QString writeJad(const Attributes& attributes, const QString& name = QStringLiteral("game.jad"));
    QString phoneDir() const;
    // Installs Game 1.0 by Acme on the phone memory as suite 512.
    void installGame();
    void markRunning(int suiteId);

    PhoneTree tree;
};

#endif
