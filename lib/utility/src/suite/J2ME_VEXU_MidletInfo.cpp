/*
 * Holds one MIDlet's three texts and splits a "name, icon, class" value into them.
 */
#include "suite/J2ME_VEXU_MidletInfo.h"

#include "platform/J2ME_VEXU_ByteText.h"

J2ME_VEXU_MidletInfo::J2ME_VEXU_MidletInfo() = default;

J2ME_VEXU_MidletInfo::~J2ME_VEXU_MidletInfo() = default;

void J2ME_VEXU_MidletInfo::setValue(QString& newName, QString& newIcon, QString& newClassName)
{
    name = newName;
    icon = newIcon;
    className = newClassName;
}

void J2ME_VEXU_SplitMidletValue(const QString& value, QString& name, QString& icon, QString& className)
{
    // "Game, /i.png, a.B" gives "Game", "/i.png" and "a.B"; "Game,,a.B" gives an empty icon;
    // "Game" alone fills all three fields.
    const qsizetype comma = value.indexOf(QLatin1Char(','));
    name = comma < 0 ? value : value.left(comma);
    const QString rest = J2ME_VEXU_TrimAscii(comma < 0 ? value : value.mid(comma + 1));
    const qsizetype restComma = rest.indexOf(QLatin1Char(','));
    icon = restComma < 0 ? rest : rest.left(restComma);
    className = J2ME_VEXU_TrimAscii(restComma < 0 ? rest : rest.mid(restComma + 1));
}
