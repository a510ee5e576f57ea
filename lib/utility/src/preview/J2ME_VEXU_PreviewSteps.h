#ifndef J2ME_VEXU_PREVIEW_STEPS_H
#define J2ME_VEXU_PREVIEW_STEPS_H

#include "AM_Global.h"

#include <QString>

class J2ME_VEXU_SuiteProperties;

// The steps that both descriptor previews take, each refusal logged in the
// same words. `notice` is the error notice of the preview's own kind (a file
// on the phone or a download), shown with every refusal that names one.

// 906, after logging `line` and showing `notice`.
int J2ME_VEXU_RefuseDescriptor(const char* line, int notice);

// 0 when the parsed descriptor holds at least one attribute; else 906,
// logged and `notice` shown.
int J2ME_VEXU_RefuseEmptyDescriptor(J2ME_VEXU_SuiteProperties& jad, int notice);

// 0 for the path of an existing file ending in ".jad"; else 906, the reason
// logged and `notice` shown.
int J2ME_VEXU_CheckJadPath(const QString& jadPath, int notice);

// 0 when the descriptor names the suite (name, version, vendor), its JAR URL
// and a JAR size above 0; else 906 through J2ME_VEXU_RefuseDescriptor.
// `jarUrl` (as read, one character per byte) and `jarSize` (the DRM file size
// when there is one) are handed out as far as the checks got. `logValues`:
// each attribute that passes is logged too.
int J2ME_VEXU_CheckJadAttributes(const J2ME_VEXU_SuiteProperties& jad, int notice, bool logValues, QString& jarUrl,
                                 int& jarSize);

// An installed version of the suite a descriptor describes.
struct VEXU_INSTALLED_VERSION_T {
    bool found = false;
    int suiteId = 0;
    QString version;
    AM_Global::Device device = AM_Global::Device(-1);
};

// J2ME_VEXU_CheckExist into `installed`; its result.
int J2ME_VEXU_FindInstalled(const J2ME_VEXU_SuiteProperties& jad, VEXU_INSTALLED_VERSION_T& installed);

// 0 when nothing is installed or the installed version may be replaced; 999
// when it runs (the running notice shown) or cannot be checked, `errorLine`
// logged.
int J2ME_VEXU_RefuseRunningUpdate(const VEXU_INSTALLED_VERSION_T& installed, const char* errorLine);

// The update question with Yes and No; 1 for Yes.
int J2ME_VEXU_AskUpdate(const QString& question);

#endif
