#include "suite/J2ME_VEXU_SuiteProperties.h"

J2ME_VEXU_SuiteProperties::J2ME_VEXU_SuiteProperties()
    : jarSize(0), drmFileSize(0), dataSize(0), programSpace(0), dataSpace(0), heapSize(0),
      autoLaunch(false), midletCount(0), pushCount(0), certificateCount(0)
{
}

J2ME_VEXU_SuiteProperties::~J2ME_VEXU_SuiteProperties() = default;

int J2ME_VEXU_SuiteProperties::parse(const QString&) { return -4; }
int J2ME_VEXU_SuiteProperties::parseJad(QString&) { return 906; }
int J2ME_VEXU_SuiteProperties::parseManifest(QString&) { return 907; }
int J2ME_VEXU_SuiteProperties::parseAttribute(QString&, bool) { return 906; }
int J2ME_VEXU_SuiteProperties::buildLists() { return 0; }
int J2ME_VEXU_SuiteProperties::checkJadKey(QString&) { return 0; }
int J2ME_VEXU_SuiteProperties::checkJadValue(QString&) { return 0; }
int J2ME_VEXU_SuiteProperties::checkManifestKey(QString&) { return 0; }
int J2ME_VEXU_SuiteProperties::checkManifestValue(QString&) { return 0; }
bool J2ME_VEXU_SuiteProperties::isEmpty() { return true; }
