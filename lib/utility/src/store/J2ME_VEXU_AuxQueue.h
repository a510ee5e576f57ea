#ifndef J2ME_VEXU_AUXQUEUE_H
#define J2ME_VEXU_AUXQUEUE_H

#include "J2ME_VEXU_Export.h"

#include <QByteArray>
#include <QList>
#include <QString>

// The queue of over-the-air status reports still owed to provisioning servers
// (install reports and delete reports), kept in "AuxFile.dat" directly in the
// phone memory's Java home. The downloading program posts them; each report
// carries the number of attempts it has left.
//
// File layout: the items one after the other, no header, no count. Each item
// is the 17 fields of auxDataItem in declaration order, big-endian:
//   text  32-bit byte count, then that many bytes of UTF-16 code units
//         (0 for an empty text; 0xFFFFFFFF, with nothing after it, also reads
//         as an empty text)
//   char  one byte
// A file of VEXU_AUX_FILE_LIMIT bytes or more is dropped when it is loaded.

// File names in the phone memory's Java home.
#define VEXU_AUX_FILE_NAME "AuxFile.dat"
#define VEXU_AUX_MD_FILE_NAME "AuxFile_md.dat"

// A file must be smaller than this to be read.
constexpr qint64 VEXU_AUX_FILE_LIMIT = 10240;

// Retry count when the platform has no "Ota-Post-Times" setting.
constexpr int VEXU_AUX_DEFAULT_POST_TIMES = 20;

// Operations of J2ME_VEXU_Aux_Item_Operation.
enum VEXU_AUX_OP_T {
    VEXU_AUX_OP_ADD = 1,       // add, or replace the matching item
    VEXU_AUX_OP_REMOVE = 2,
    VEXU_AUX_OP_QUERY = 3,
    VEXU_AUX_OP_LIST = 4,      // list form only
    VEXU_AUX_OP_DECREASE = 6,  // one attempt fewer; removed when none is left
};

// Results of J2ME_VEXU_Aux_Item_Operation.
enum VEXU_AUX_RESULT_T {
    VEXU_AUX_DONE = 1,
    VEXU_AUX_FAILED = 2,
    VEXU_AUX_NOT_FOUND = 4,      // remove
    VEXU_AUX_FOUND = 5,          // query
    VEXU_AUX_QUERY_MISSING = 6,  // query
};

// Report types, stored as '0' + the type.
enum VEXU_AUX_TYPE_T {
    VEXU_AUX_TYPE_INSTALL = 1,
    VEXU_AUX_TYPE_DELETE = 2,
};

// One pending report. The field order is the file order.
struct auxDataItem {
    QString index;    // operation counter when the item was made; log only
    char type = '0';
    char sponsor = '0';
    char obsolet = '0';
    char aux = '0';
    QString name;
    QString vendor;
    QString jadPath;
    QString jadUrl;
    QString jarUrl;
    QString jarSize;
    QString notifyInstallUrl;  // install reports
    QString notifyDeleteUrl;   // delete reports
    QString resultCode;        // status code to post, decimal
    QString timesRetained;     // attempts left, decimal
    QString auxString;
    QString endString;
};

// Item form, operations 1, 2, 3 and 6. `resultCode` and `timesRetained` are
// the values of a new item (operation 1) and receive those of the matching
// item when there is one. 1 done; 2 failed (also: bad operation, empty name,
// vendor or notify URL, no match for operation 6); 4 nothing to remove;
// 5 / 6 found / not found for the query.
VEXU_EXPORT int J2ME_VEXU_Aux_Item_Operation(int op, int type, int sponsor, const QString& jadPath,
                                             const QString& jadUrl, const QString& jarUrl,
                                             const int& jarSize, const QString& name,
                                             const QString& vendor, const QString& notifyUrl,
                                             int& resultCode, int& timesRetained);

// List form, operation 4 only: for every item of `type` (1 install reports,
// anything else delete reports) appends its notify URL, name, vendor and
// result code to `out`, in file order; `out` is not cleared and `sponsor` is
// not looked at. 1 done, 2 failed.
VEXU_EXPORT int J2ME_VEXU_Aux_Item_Operation(int op, int type, int sponsor, QList<QString>& out);

// Appends every complete item of the file to `list`; 0, or -1 when there is
// no phone-memory Java home, the file cannot be opened or created, it was
// missing and `op` is a remove, or it had reached VEXU_AUX_FILE_LIMIT (it is
// deleted then). A damaged file yields the items before the damage.
int J2ME_VEXU_Aux_Load(QList<auxDataItem>& list, int op);

// The initial retry count: the platform setting SYS_JAVA / Ota-Post-Times,
// VEXU_AUX_DEFAULT_POST_TIMES when it is absent.
void J2ME_VEXU_GetOtaPostTimes(int& times);

// Writes the item to the debug log.
void J2ME_VEXU_Aux_Item_Display(const auxDataItem& item);

// The file bytes of one item, and the reverse: false (offset unchanged) when
// the data ends before the item does or a text count is odd.
QByteArray J2ME_VEXU_Aux_EncodeItem(const auxDataItem& item);
bool J2ME_VEXU_Aux_DecodeItem(const QByteArray& data, qsizetype& offset, auxDataItem& item);

// Test seam: the operation counter that numbers new items.
void J2ME_VEXU_Aux_SetOperationCounter(int value);

#endif
