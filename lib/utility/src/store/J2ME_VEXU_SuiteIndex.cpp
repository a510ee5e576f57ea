#include "store/J2ME_VEXU_SuiteIndex.h"

#include "platform/J2ME_VEXU_Device.h"
#include "suite/J2ME_VEXU_SuiteProperties.h"

QString J2ME_VEXU_GetIndexPath(const QString& javaHome) { return javaHome + "/JAMInfo/index"; }
QString J2ME_VEXU_GetIndexPathOfDevice(AM_Global::Device device) { return J2ME_VEXU_GetIndexPath(J2ME_VEXU_GetJavaHome(device)); }
QString J2ME_VEXU_GetMaxSuiteIdPath(const QString& javaHome) { return javaHome + "/JAMInfo/maxsuiteid"; }
int J2ME_VEXU_GetIndexById(int, QString& indexPath) { indexPath = QString(); return -4; }
bool J2ME_VEXU_SplitIndexLine(const QString&, QStringList& fields) { fields.clear(); return false; }
QString J2ME_VEXU_GetSuiteHome(int) { return QString(); }
int J2ME_VEXU_GetSuiteNameFromIndexByJavaID(int, QString&) { return -4; }
int J2ME_VEXU_GetBrintossSuiteId(int, QString&, QString&) { return -4; }
int J2ME_VEXU_FindSuiteInIndex(const QString&, const QString&, const QString&, bool& found, int& suiteId, QString& version) { found = false; suiteId = -1; version = QString(); return 0; }
int J2ME_VEXU_FindSuiteOnDevices(const QString&, const QString&, bool& found, int& suiteId, QString& version, AM_Global::Device& device) { found = false; suiteId = -1; version = QString(); device = AM_Global::MegaSim; return 0; }
int J2ME_VEXU_CheckExist(const J2ME_VEXU_SuiteProperties& props, bool& found, int& suiteId, QString& version, AM_Global::Device& device) { return J2ME_VEXU_FindSuiteOnDevices(props.midletName, props.midletVendor, found, suiteId, version, device); }
int J2ME_VEXU_GetSuiteID_Index(QString, QString, QString, int& suiteId) { suiteId = -1; return 0; }
int J2ME_VEXU_GetSuiteID(QString, QString, int& suiteId) { suiteId = -1; return 0; }
extern "C" char* J2ME_VEXU_GetSuiteIDExtern(const char*, const char*) { return nullptr; }
extern "C" int J2ME_VEXU_GetSuiteIDByBrintossID(const QString&) { return 0; }
