/*
 * Asks the user where to install a suite, offering the phone and those other devices whose install
 * directory can be reached. The list is built once, on construction, and each row carries its
 * device code, which is read back from the checked row afterwards. The name shown for the MegaSIM
 * comes from the device management tree, with a fixed name if it cannot be read.
 */
#include "AM_InstallDlg.h"

#include "DmtTreeFactory.h"
#include "ZKeyDef.h"
#include "ZListBox.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QKeyEvent>

#include <sys/vfs.h>

namespace {

const char* const kContext = "AM_InstallDlg";
const char* const kMegaSimNamePath = "./DevDetail/Ext/Conf/MegaSIM/MegaSIMName";
// The phone itself as the tree's principal.
const char* const kLocalPrincipal = "localhost";
// Where a row keeps its device code.
constexpr int kDeviceRole = Qt::UserRole + 2;

// translate() returns the ID itself when it finds no translation, so an unchanged result means
// that the English text is to be used: without one, TXT_RID_LIST_A_PHONE shows as "Phone".
QString text(const char* id, const char* english)
{
    const QString translated = QCoreApplication::translate(kContext, id);
    return translated == QLatin1String(id) ? QString::fromUtf8(english) : translated;
}

// The device code is stored under kDeviceRole, where getSelectedDevice() looks for it; a row added
// without it would count as no device. The item is handed to the list and not deleted here.
void appendRow(ZListBox* list, const QString& rowText, AM_Global::Device device)
{
    auto* item = new ZListBoxItem(nullptr, QString());
    item->setSubItem(1, rowText);
    item->setData(kDeviceRole, static_cast<int>(device));
    list->insertItem(item, -1);
}

}  // namespace

// Only the success of statfs() matters, not the figures it fills in. An empty directory name means
// that the device is not available.
bool isDeviceAvailable(AM_Global::Device device)
{
    const QString dir = AM_Global::getInstalledQtDir(device);
    struct statfs st {};
    return !dir.isEmpty() && ::statfs(QFile::encodeName(dir).constData(), &st) == 0;
}

AM_InstallDlg::AM_InstallDlg(int kind, const QString& suiteName, int flags, QWidget* parent, const char* name)
    : ZSingleSelectDlg(QString(), parent, name, true, 0)
{
    (void)flags;
    initDialog(kind, suiteName);
}

AM_InstallDlg::~AM_InstallDlg() = default;

bool AM_InstallDlg::eventFilter(QObject* watched, QEvent* event)
{
    // The key type is tested first, as the cast is valid only for key events. The End key closes
    // the dialog as a cancel and goes no further; other events take the base class's path.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Z_KEY_END) {
        reject();
        return true;
    }
    return ZSingleSelectDlg::eventFilter(watched, event);
}

void AM_InstallDlg::initDialog(int kind, const QString& suiteName)
{
    (void)kind;
    setTitle(text("TXT_RID_HEADER_CHOOSE_LOCATION", "Choose Location"));
    // The suite name is filled in after the translation, so a translated text has to keep the %1.
    setInstructText(text("FMT_RID_INSTRUCTIONALTXT_PLEASE_SELECT_THE_LOCATION_TO_INSTALL_1",
                         "Please select the location to install %1?")
                        .arg(suiteName));
    setSoftkeyTextLeft(text("TXT_RID_SOFTKEY_CONTINUE", "Continue"));
    setSoftkeyTextRight(text("TXT_RID_SOFTKEY_CANCEL", "Cancel"));
    ZListBox* list = getListBox();
    if (list == nullptr)
        return;
    if (isDeviceAvailable(AM_Global::MegaSim))
        appendRow(list, getMegaSIMName(), AM_Global::MegaSim);
    // The phone is added without a test, so the list has at least this row even with no other
    // device present.
    appendRow(list, text("TXT_RID_LIST_A_PHONE", "Phone"), AM_Global::PhoneMemory);
    if (isDeviceAvailable(AM_Global::MemoryCard1))
        appendRow(list, text("TXT_RID_LIST_A_REMOVABLE_MEMORY_CARD", "Removable memory card"),
                  AM_Global::MemoryCard1);
}

// Gives NoDevice both when no row is checked and when the row's data is not a number, so callers
// have one value to test.
int AM_InstallDlg::getSelectedDevice() const
{
    const ZListBoxItem* item = getCheckedItem();
    if (item == nullptr)
        return AM_Global::NoDevice;
    bool ok = false;
    const int device = item->data(kDeviceRole).toInt(&ok);
    return ok ? device : static_cast<int>(AM_Global::NoDevice);
}

QString AM_InstallDlg::getMegaSIMName()
{
    QString name;
    if (readDmTreeString(QString::fromLatin1(kMegaSimNamePath), name) != 0)
        return QStringLiteral("MegaSIM");
    return name;
}

// Returns 0 on success and 1 on failure, and leaves value untouched when it fails.
int AM_InstallDlg::readDmTreeString(const QString& path, QString& value)
{
    if (!DmtTreeFactory::Initialize())
        return 1;
    int result = 1;
    DMString principal;
    principal.assign(kLocalPrincipal);
    // The path is cut at its last slash, which stays with the node name: the MegaSIM path gives
    // the subtree "./DevDetail/Ext/Conf/MegaSIM" and the node "/MegaSIMName".
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    if (slash >= 0) {
        PDmtTree tree;
        PDmtNode node;
        DmtData data;
        DMString string;
        // Each call needs what the one before it delivered, so the chain stops at the first code
        // other than 0.
        if (DmtTreeFactory::GetSubtree(principal, DMString(path.left(slash).toLatin1()), tree) == 0 &&
            tree->GetNode(DMString(path.mid(slash).toLatin1()), node) == 0 && node->GetValue(data) == 0 &&
            data.GetString(string) == 0) {
            value = string.c_str() != nullptr ? QString::fromUtf8(string.c_str()) : QString();
            result = 0;
        }
        // The node and the tree are released here, before the factory goes.
    }
    // Reached after a failed lookup as well, so that each successful Initialize() is matched by
    // one call here.
    DmtTreeFactory::Uninitialize();
    return result;
}
