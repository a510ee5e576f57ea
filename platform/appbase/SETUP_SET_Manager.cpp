/*
 * Reads and writes settings, numbered bits and the Java timeout in one shared state component. A
 * group and key join into "group/key", and writes ask for durable syncing. The application number
 * is stored but does not enter the key.
 */
#include "SETUP_SET_Manager.h"

#include "VexuPlatform.h"

namespace {
const char* const kComponent = "settings";
}

SETUP_SET_Manager::SETUP_SET_Manager(int application)
    : application_(application)
{
}

bool SETUP_SET_Manager::getSettingInfo(const QString& group, const QString& key, QString& value) const
{
    const QVariant v = VexuPlatform::state(kComponent, group + "/" + key);
    if (!v.isValid())
        return false;
    value = v.toString();
    return true;
}

// Builds on the text overload and assigns only after the whole trimmed text parses: " 12 " gives
// 12, while "12s" returns false and leaves the value alone.
bool SETUP_SET_Manager::getSettingInfo(const QString& group, const QString& key, int& value) const
{
    QString text;
    if (!getSettingInfo(group, key, text))
        return false;
    bool ok = false;
    const int number = text.trimmed().toInt(&ok);
    if (!ok)
        return false;
    value = number;
    return true;
}

// Settings outlive a power cut.
bool SETUP_SET_Manager::setSetting(const QString& group, const QString& key, const QString& value)
{
    // Only a null string becomes the invalid QVariant that removes the key; an empty, non-null
    // string is stored as a value.
    return VexuPlatform::setState(kComponent, group + "/" + key, value.isNull() ? QVariant() : QVariant(value),
                                  VexuPlatform::StateSync::Durable);
}

bool SETUP_Utility::getFlexBit(int bit)
{
    return VexuPlatform::stateBool(kComponent, QString("flexbits/%1").arg(bit), false);
}

void SETUP_Utility::getFlexBit(int bit, bool& value)
{
    value = getFlexBit(bit);
}

void SETUP_Utility::getJavaOTATimeout(int& seconds)
{
    const QString key = "java/OTATimeout";
    if (VexuPlatform::hasState(kComponent, key))
        seconds = VexuPlatform::stateInt(kComponent, key, seconds);
}

bool SETUP_Utility::setFlexBit(int bit, bool value)
{
    return VexuPlatform::setState(kComponent, QString("flexbits/%1").arg(bit), value,
                                  VexuPlatform::StateSync::Durable);
}
