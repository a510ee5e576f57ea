// The downloading program's side of the queued over-the-air status reports:
// it posts a report and tells the library how the post went. Reports are
// matched by type, sponsor, suite name and vendor only.
#include "interface/J2ME_VEXU_APIs.h"

#include "J2ME_VEXU_DoubleScreenDlg.h"
#include "platform/J2ME_VEXU_Results.h"
#include "store/J2ME_VEXU_AuxQueue.h"

#include "RES_TEXT_Reader.h"

#include <memory>
#include <new>

namespace {

// The sponsor of the post results; the count-down names the other one, which
// matches the same reports.
constexpr int SPONSOR_POST_RESULT = 1;
constexpr int SPONSOR_POST_DONE = 2;

// Fill the fields that the queue does not match on but requires non-empty.
const char* const NOTIFY_URL_FILLER = "-";
const char* const UNKNOWN_FILLER = "AES";

// A posted report leaves the queue: 0, or -1 when none matches or the queue
// refuses or fails.
int removePosted(int type, bool posted, const QString& jadPath, const QString& jadUrl, const QString& jarUrl,
                 int const& jarSize, const QString& name, const QString& vendor, const QString& notifyUrl)
{
    // A failed post keeps the report for the next attempt.
    if (!posted)
        return 0;
    int resultCode = 0;
    int timesRetained = 0;
    const int result = J2ME_VEXU_Aux_Item_Operation(VEXU_AUX_OP_REMOVE, type, SPONSOR_POST_RESULT, jadPath, jadUrl,
                                                    jarUrl, jarSize, name, vendor, notifyUrl, resultCode,
                                                    timesRetained);
    return result == VEXU_AUX_DONE ? 0 : J2ME_VEXU_ERR_FAILED;
}

}  // namespace

int J2ME_VEXU_Notify_PostResult_Install(bool posted, const QString& jadPath, const QString& jadUrl,
                                        const QString& jarUrl, int const& jarSize, const QString& name,
                                        const QString& vendor, const QString& notifyUrl)
{
    return removePosted(VEXU_AUX_TYPE_INSTALL, posted, jadPath, jadUrl, jarUrl, jarSize, name, vendor, notifyUrl);
}

int J2ME_VEXU_Notify_PostResult_Delete(bool posted, const QString& jadPath, const QString& jadUrl,
                                       const QString& jarUrl, int const& jarSize, const QString& name,
                                       const QString& vendor, const QString& notifyUrl)
{
    return removePosted(VEXU_AUX_TYPE_DELETE, posted, jadPath, jadUrl, jarUrl, jarSize, name, vendor, notifyUrl);
}

int J2ME_VEXU_Notify_PostResult_Install(bool posted, const QString& name, const QString& vendor)
{
    const int jarSize = 0;
    return J2ME_VEXU_Notify_PostResult_Install(posted, QString(""), QString(""), QString(""), jarSize, name, vendor,
                                               QString(NOTIFY_URL_FILLER));
}

int J2ME_VEXU_Notify_PostResult_Delete(bool posted, const QString& name, const QString& vendor)
{
    const int jarSize = 0;
    return J2ME_VEXU_Notify_PostResult_Delete(posted, QString(""), QString(""), QString(""), jarSize, name, vendor,
                                              QString(NOTIFY_URL_FILLER));
}

// One post attempt of an install report is over: one attempt fewer, the
// report removed when none is left. -1 only for an empty name or vendor.
int J2ME_VEXU_Notify_Install_Post_Done(const QString& name, const QString& vendor)
{
    if (name.isEmpty() || vendor.isEmpty())
        return J2ME_VEXU_ERR_FAILED;
    const QString filler(UNKNOWN_FILLER);
    const int jarSize = 0;
    int resultCode = 0;
    int timesRetained = 0;
    // Whether a report was there to count down is no concern of the caller.
    J2ME_VEXU_Aux_Item_Operation(VEXU_AUX_OP_DECREASE, VEXU_AUX_TYPE_INSTALL, SPONSOR_POST_DONE, filler, filler,
                                 filler, jarSize, name, vendor, filler, resultCode, timesRetained);
    return 0;
}

// 1 when the user confirmed the notice, else 0.
int J2ME_VEXU_Show_DownloadSuccess(const QString& suiteName)
{
    const QString header = RES_TEXT_Reader::tr("TXT_RID_HEADER_DOWNLOAD_SUCCESSFUL", "Download Successful");
    const QString text =
        RES_TEXT_Reader::tr("FMT_RID_INSTRUCTIONALTXT_THE_FOLLOWING_APPLICATION_WAS_SUCCESSFULLY_DOWNLOADED_1_"
                            "INSTALLATION_WILL_BEGIN_MOMENTARILY",
                            "The following application was successfully downloaded: %1. Installation will begin "
                            "momentarily.")
            .arg(suiteName);
    const QString ok = RES_TEXT_Reader::tr("TXT_RID_SOFTKEY_OK", "OK");
    std::unique_ptr<J2ME_VEXU_DoubleScreenDlg> dialog(new (std::nothrow) J2ME_VEXU_DoubleScreenDlg(
        VEXU_DS_MODE_DOWNLOAD_SUCCESS, ZMessageDlg::TypeInformation, header, text, ok, QString(""), suiteName,
        nullptr, nullptr, true, 0));
    if (!dialog)
        return 0;
    return dialog->exec() == 1 ? 1 : 0;
}
