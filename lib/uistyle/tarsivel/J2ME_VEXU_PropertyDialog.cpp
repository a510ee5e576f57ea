/*
 * Shows the properties of one suite in a single reused window. J2ME_VEXU_DisplayProperty() is the
 * entry: it fetches the instance and either hides it or calls display(), which copies the caller's
 * values into the members, replaces the tab widget and lets the two build methods fill it. The
 * details tab comes first, because the path it returns decides whether the viewer is shown. The
 * rows combine those members with the suite's stored properties, its registry and its storage
 * device.
 */
#include "J2ME_VEXU_PropertyDialog.h"

#include "interface/J2ME_VEXU_APIs.h"
#include "platform/J2ME_VEXU_Device.h"
#include "platform/J2ME_VEXU_Log.h"
#include "store/J2ME_VEXU_Registry.h"
#include "store/J2ME_VEXU_RegistryQueries.h"

#include "AM_LauncherClient.h"
#include "QCopChannel.h"
#include "RES_ICON_Reader.h"
#include "ZDetailView.h"
#include "ZNavTabWidget.h"
#include "ZSoftKey.h"

#include <QDataStream>
#include <QIODevice>
#include <QStringList>

#include <new>

namespace {

const char* const kMainMenuChannel = "AM_MainMenuChannel";

J2ME_VEXU_PropertyDialog* g_instance = nullptr;

// What J2ME_VEXU_GetJavaProperties tells of a suite.
struct SuiteProperties {
    QString description, vendor, version, domain, signer, path;
};

// The strings in p are meant for use only when this returns true, that is, when the call gave 0.
bool readProperties(int suiteID, SuiteProperties& p)
{
    const int result =
        J2ME_VEXU_GetJavaProperties(suiteID, p.description, p.vendor, p.version, p.domain, p.signer, p.path);
    if (result != 0)
        VEXU_LOG(VEXU_LOG_ERROR, "Error: J2ME_VEXU_GetJavaProperties() returns %d\n", result);
    return result == 0;
}

// A tab shows its icon only: its text stays empty.
void addIconTab(ZNavTabWidget* tabs, ZDetailView* view, const char* iconName)
{
    tabs->addTab(view, QIcon(RES_ICON_Reader::getIcon(QString::fromLatin1(iconName))), QString());
}

const char* const kDetailsIcon = "gen_properties_tab.gif";
const char* const kCertificateIcon = "certificate_tab.gif";

}  // namespace

// Creates the viewer on first use. The check takes no lock, so call it on the GUI thread, where Qt
// widgets must live anyway.
J2ME_VEXU_PropertyDialog* J2ME_VEXU_PropertyDialog::getInstance()
{
    if (!g_instance)
        g_instance = new J2ME_VEXU_PropertyDialog;
    return g_instance;
}

J2ME_VEXU_PropertyDialog::J2ME_VEXU_PropertyDialog()
    : ZKbMainWidget(nullptr)
    , tabWidget(nullptr)
    , softKeys(new ZSoftKey("CST_2A", this))
    , suiteID(-1)
    , kind(0)
{
    setBackgroundMode(NoBackground);
    setGeometry(0, 0, ScreenWidth, ScreenHeight);
    // The right soft key and the clear key share one slot, so both leave the viewer in the same
    // way.
    connect(softKeys, &ZSoftKey::rightClicked, this, &J2ME_VEXU_PropertyDialog::slotRightBtnClick);
    setSoftKey(softKeys);
    connect(this, &ZKbMainWidget::clearKeyClicked, this, &J2ME_VEXU_PropertyDialog::slotRightBtnClick);
}

// Defined here and not in the header, because the unique_ptr member needs the complete
// J2ME_VEXU_Registry type to delete it, and the header only declares that class.
J2ME_VEXU_PropertyDialog::~J2ME_VEXU_PropertyDialog() = default;

void J2ME_VEXU_PropertyDialog::display(const JAVA_APP_PROP& prop)
{
    // The members must be set before the tabs are built, since buildDetailsTab() takes the suite
    // number and the row values from them.
    suiteID = prop.suiteId;
    name = prop.name;
    size = prop.size;
    installed = prop.installed;
    // Only the low byte counts: 0x101 is kept as 1, the value shown as Preloaded.
    kind = static_cast<unsigned char>(prop.kind & 0xff);
    setTitle(name);

    // Deleting the tab widget also deletes the views of the previous suite, which are its
    // children, together with their connections. On the first display the pointer is null and the
    // delete does nothing.
    delete tabWidget;
    tabWidget = new ZNavTabWidget(this, nullptr, 53);
    tabWidget->setObjectName("propertyTabs");
    setContentWidget(tabWidget);

    jarPath = buildDetailsTab();
    // An empty path ends the display before show(), also when the properties were read but hold no
    // path.
    if (jarPath.isEmpty()) {
        VEXU_LOG(VEXU_LOG_ERROR, "Error when display prop tab!\n");
        return;
    }
    buildCertificateTab();
    softKeys->setText(ZSoftKey::LEFT, QString());
    softKeys->setKeyEnabled(ZSoftKey::LEFT, false);
    softKeys->setText(ZSoftKey::RIGHT, tr("TXT_RID_SOFTKEY_BACK", "Back"));
    show();
}

// Adds rows in the order they appear on screen. Name, vendor and version are left out when empty,
// while later rows such as URL and Storage stay with an empty value.
QString J2ME_VEXU_PropertyDialog::buildDetailsTab()
{
    auto* view = new ZDetailView(tabWidget, nullptr, 73);
    view->setObjectName("detailsView");
    if (!name.isEmpty())
        view->addDetailItem(new ZDetailItem(tr("TXT_RID_EMPHASIS_NAME", "Name:"), name));

    SuiteProperties props;
    if (!readProperties(suiteID, props)) {
        // The view is not a tab yet, so it is removed here instead of lingering as a stray child
        // of the tab widget.
        delete view;
        return QString();
    }
    if (!props.vendor.isEmpty())
        view->addDetailItem(new ZDetailItem(tr("TXT_RID_EMPHASIS_VENDOR", "Vendor:"), props.vendor));
    if (!props.version.isEmpty())
        view->addDetailItem(new ZDetailItem(tr("TXT_RID_EMPHASIS_VERSION", "Version:"), props.version));

    // The nothrow form gives null when memory runs out. The tab is then added with the rows made
    // so far, and the path is still returned so that the viewer can open.
    registry.reset(new (std::nothrow) J2ME_VEXU_Registry(suiteID));
    if (!registry) {
        VEXU_LOG(VEXU_LOG_ERROR, "new J2ME_VEXU_Registry error!\n");
        addIconTab(tabWidget, view, kDetailsIcon);
        return props.path;
    }
    registry->parseRegistry();
    infoUrl = registry->infoUrl;
    auto* urlRow = new ZDetailItem(tr("TXT_RID_EMPHASIS_URL", "URL:"), infoUrl, true);
    view->addDetailItem(urlRow);
    // Without a URL the return key is left unconnected. The view is new at each display, so
    // connections do not pile up.
    if (!infoUrl.isEmpty()) {
        VEXU_LOG(VEXU_LOG_ERROR, "getInfoURL() return [%s]\n", infoUrl.toUtf8().constData());
        connect(view, &ZDetailView::returnPressed, this, &J2ME_VEXU_PropertyDialog::slotGoToUrl);
    }

    view->addDetailItem(new ZDetailItem(tr("TXT_RID_EMPHASIS_TYPE", "Type:"),
                                        kind == 1 ? tr("TXT_RID_STANDARD_PRELOADED", "Preloaded")
                                                  : tr("TXT_RID_STANDARD_INSTALLED", "Installed")));
    view->addDetailItem(new ZDetailItem(tr("TXT_RID_EMPHASIS_SIZE", "Size:"), size));

    QString jar, jad, perm, icon;
    int midletCount = 0;
    J2ME_VEXU_OwningList<J2ME_VEXU_MidletInfo> midlets;
    // Only the count is used from this call. When it fails the row stays empty, so that a failure
    // does not look like a suite with 0 applications.
    const bool counted = J2ME_VEXU_GetRegistry_New(suiteID, jar, jad, perm, icon, midletCount, midlets) == 0;
    view->addDetailItem(new ZDetailItem(tr("TXT_RID_EMPHASIS_APPLICATIONS_IN_SUITE", "Applications in Suite:"),
                                        counted ? QString::number(midletCount) : QString()));

    AM_Global::Device device = AM_Global::NoDevice;
    QString storage;
    // Storage stays empty when the device cannot be found and also for the preload area; any
    // device not named in the tests counts as the phone.
    if (J2ME_VEXU_GetDeviceById(suiteID, device) == 0) {
        if (device == AM_Global::MemoryCard1)
            storage = tr("TXT_RID_STANDARD_MEMORY_CARD", "Memory Card");
        else if (device == AM_Global::PreloadArea)
            storage = QString();
        else if (device == J2ME_VEXU_GetMegaSimDevice())
            storage = QStringLiteral("MegaSIM card");  // a name of the card, not translated
        else
            storage = tr("TXT_RID_STANDARD_PHONE", "Phone");
    }
    view->addDetailItem(new ZDetailItem(tr("TXT_RID_EMPHASIS_STORAGE", "Storage:"), storage));
    view->addDetailItem(new ZDetailItem(tr("TXT_RID_EMPHASIS_INSTALLED", "Installed:"), installed));

    addIconTab(tabWidget, view, kDetailsIcon);
    return props.path;
}

// Reads the properties afresh, as buildDetailsTab() keeps its copy local. If that fails, the
// viewer opens with the details tab alone.
void J2ME_VEXU_PropertyDialog::buildCertificateTab()
{
    SuiteProperties props;
    if (!readProperties(suiteID, props))
        return;
    const QString& signer = props.signer;
    VEXU_LOG(VEXU_LOG_ERROR, "nJavaId=%d, strSigner:[%s]\n", suiteID, signer.toUtf8().constData());
    auto* view = new ZDetailView(tabWidget, nullptr, 73);
    view->setObjectName("certificateView");
    if (signer.isEmpty()) {
        view->addDetailItem(
            new ZDetailItem(QString(), tr("TXT_RID_STANDARD_NO_CERTIFICATE_EXISTS", "No certificate exists.")));
    } else {
        QString commonName, country, organization, serial;
        // A signer of "CN=A;C=DE;SN=12" gives common name A, country DE and serial 12, and leaves
        // the organization row empty. A prefix must start its piece, so a space after the
        // semicolon would hide it; unknown pieces are ignored, and a repeated prefix keeps its
        // last value.
        for (const QString& piece : signer.split(';', Qt::SkipEmptyParts)) {
            if (piece.startsWith("CN="))
                commonName = piece.mid(3);
            else if (piece.startsWith("C="))
                country = piece.mid(2);
            else if (piece.startsWith("O="))
                organization = piece.mid(2);
            else if (piece.startsWith("SN="))
                serial = piece.mid(3);
        }
        view->addDetailItem(new ZDetailItem(tr("TXT_RID_EMPHASIS_SIGNER_COLON", "Signer:"), commonName));
        // The vendor comes from the suite's properties, not from the signer string.
        view->addDetailItem(new ZDetailItem(tr("TXT_RID_EMPHASIS_VENDOR", "Vendor:"), props.vendor));
        view->addDetailItem(new ZDetailItem(tr("TXT_RID_LIST_A_COUNTRY", "Country:"), country));
        view->addDetailItem(new ZDetailItem(tr("TXT_RID_LIST_A_ORGANIZATION", "Organization:"), organization));
        view->addDetailItem(new ZDetailItem(tr("TXT_RID_SETTING_A_SERIAL_NUMBER", "Serial Number:"), serial));
    }
    addIconTab(tabWidget, view, kCertificateIcon);
}

void J2ME_VEXU_PropertyDialog::slotGoToUrl()
{
    if (infoUrl.isEmpty())
        return;
    VEXU_LOG(VEXU_LOG_ERROR, "Before goto url [%s]\n", infoUrl.toUtf8().constData());
    AM_LauncherClient::loadURL(infoUrl);
    hide();
}

// Only hides: the tabs and the registry stay in memory until the next display replaces them.
void J2ME_VEXU_PropertyDialog::slotRightBtnClick()
{
    hide();
}

void J2ME_VEXU_PropertyDialog::slotViewMem()
{
    // Checked first so that no message goes out when nobody has registered the channel.
    if (!QCopChannel::isRegistered(kMainMenuChannel)) {
        VEXU_LOG(VEXU_LOG_ERROR, "AM_MainMenuChannel not registered!\n");
        return;
    }
    QByteArray data;
    QDataStream stream(&data, QIODevice::WriteOnly);
    // The message carries the channel's own name as its one argument, serialized as a QString.
    stream << QString::fromLatin1(kMainMenuChannel);
    QCopChannel::send(kMainMenuChannel, "SHOWMEMORY", data);
}

// Returns 0 in every case, even when display() gave up without showing, so callers cannot tell
// from the result. With hide set, prop is not used.
int J2ME_VEXU_DisplayProperty(JAVA_APP_PROP prop, bool hide)
{
    J2ME_VEXU_PropertyDialog* viewer = J2ME_VEXU_PropertyDialog::getInstance();
    if (hide)
        viewer->hide();
    else
        viewer->display(prop);
    return 0;
}
