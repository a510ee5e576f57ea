#ifndef VEXU_TEST_REGISTRY_FIELDS_H
#define VEXU_TEST_REGISTRY_FIELDS_H

#include <QStringList>

class J2ME_VEXU_Registry;

// The fields a rewrite of the settings lines of registry.txt must leave as
// they were, as texts in a fixed order (so that two reads compare whole).
QStringList registryKeptFields(const J2ME_VEXU_Registry& r);

#endif
