#include "AM_Global.h"

#include "RES_TEXT_Reader.h"
#include "VexuPlatform.h"
#include "ZNoticeDlg.h"

void AM_Global::systemBusyMessageBox()
{
    auto* notice = new ZNoticeDlg(ZNoticeDlg::Warning,
                                  RES_TEXT_Reader::tr("TXT_RID_INSTRUCTIONALTXT_SYSTEM_BUSY",
                                                      "System busy. Please try again later."),
                                  QString(), nullptr, nullptr, true, 0, true);
    notice->exec();
    delete notice;
}

bool AM_Global::TVRNFlexBitEnable()
{
    return VexuPlatform::stateBool("appbase", "tvrnFlexBit", false);
}
