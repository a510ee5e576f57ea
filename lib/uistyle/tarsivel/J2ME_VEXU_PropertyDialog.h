#ifndef J2ME_VEXU_PROPERTY_DIALOG_H
#define J2ME_VEXU_PROPERTY_DIALOG_H

#include "ZKbMainWidget.h"

#include <QString>

#include <memory>

class J2ME_VEXU_Registry;
class ZDetailView;
class ZNavTabWidget;
class ZSoftKey;
struct JAVA_APP_PROP;

// The property viewer of one suite: a details tab and a certificate tab.
// One instance per process, never deleted.
class J2ME_VEXU_PropertyDialog : public ZKbMainWidget {
    Q_OBJECT
public:
    static J2ME_VEXU_PropertyDialog* getInstance();

    // Fills the two tabs and shows the viewer; a suite whose properties or
    // JAR path cannot be read is not shown.
    void display(const JAVA_APP_PROP& prop);

    ZNavTabWidget* tabWidget;
    ZSoftKey* softKeys;
    std::unique_ptr<J2ME_VEXU_Registry> registry;  // the shown suite's, read at each display
    QString infoUrl;
    int suiteID;
    QString name;
    QString size;
    QString installed;
    unsigned char kind;
    QString jarPath;

public slots:
    void slotRightBtnClick();
    void slotGoToUrl();
    void slotViewMem();

private:
    J2ME_VEXU_PropertyDialog();
    ~J2ME_VEXU_PropertyDialog() override;
    // The JAR path of the suite; empty when its properties cannot be read.
    QString buildDetailsTab();
    void buildCertificateTab();
};

#endif
