#ifndef VEXU_TEST_PLUGIN_SUITE_H
#define VEXU_TEST_PLUGIN_SUITE_H

#include "AM_Global.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

// One installed suite as the plug-in finds it: index line, registry.txt with
// its MIDlets, JAD and JAR in Files/, and its main-menu entry in the
// registry stand-in.
struct PluginSuite {
    int id = 512;
    QByteArray name = "Game";
    AM_Global::Device device = AM_Global::PhoneMemory;
    QString folderUid = "2a58c0d6-05c6-45aa-8938-63059d41a4e9";
    // MIDlet name and class, in order; an empty class writes none.
    QList<QPair<QByteArray, QByteArray>> midlets = {{"Game", "g.Game"}};
    // Without its main-menu entry.
    bool withEntry = true;

    QString home() const;
    QString jarPath() const;
    // Writes the files and the entry; the entry's uid.
    QString install() const;
};

#endif
