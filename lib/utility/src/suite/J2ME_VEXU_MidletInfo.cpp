#include "suite/J2ME_VEXU_MidletInfo.h"

J2ME_VEXU_MidletInfo::J2ME_VEXU_MidletInfo() = default;

J2ME_VEXU_MidletInfo::~J2ME_VEXU_MidletInfo() = default;

void J2ME_VEXU_MidletInfo::setValue(QString& newName, QString& newIcon, QString& newClassName)
{
    name = newName;
    icon = newIcon;
    className = newClassName;
}
