#ifndef J2ME_VEXU_PERMISSION_DIALOG_H
#define J2ME_VEXU_PERMISSION_DIALOG_H

#include "ZPopup.h"

#include <QString>

class ZListBox;
class ZListBoxItem;

// The texts of one function group on the permission screen, its picker and
// its full-access notice (resource identifier and English text each).
struct VEXU_PERM_GROUP_TEXTS_T {
    int group;
    const char* rowId;
    const char* row;
    const char* pickerId;
    const char* picker;
    const char* noticeHeaderId;
    const char* noticeHeader;
    const char* noticeGroupId;
    const char* noticeGroup;
};

// The permission screen: one row per function group that the suite's domain
// allows at all, with the suite's current mode; choosing a row opens the
// mode picker of the group. One instance per process, never deleted.
class J2ME_VEXU_PermissionDialog : public ZPopup {
    Q_OBJECT
public:
    enum { MaxRows = 9, GroupCount = 13 };

    static J2ME_VEXU_PermissionDialog* getInstance();

    // Reads the suite's domain and settings and shows the screen; when either
    // cannot be read the screen is not shown and an earlier display stays.
    void display(int suiteID);

    // The row text of a level.
    static QString getSettingText(char level);
    // The shown groups in row order (9 of them), or null past the end.
    static const VEXU_PERM_GROUP_TEXTS_T* groupTexts(int rowOrder);
    static const VEXU_PERM_GROUP_TEXTS_T* textsOfGroup(int group);
    static QString text(const char* id, const char* english);

    bool eventFilter(QObject* watched, QEvent* event) override;

    // Writes a new level of one group (the picker's accepted row). False when
    // the write failed (settings and row then as they were); true also when
    // the level did not change (nothing written).
    bool writeBack(int group, char level);
    QString suiteName() const;

    int groupOfRow[MaxRows];
    int rowCount;
    int suiteID;
    int selectedRow;
    ZListBox* list;
    char settings[GroupCount][2];

public slots:
    void slotEmpty();
    void slotHide();
    void slotListItemClicked(ZListBoxItem* item);
    void slotResizeAllChild(int width) override;

private:
    J2ME_VEXU_PermissionDialog();
    void makeList();
    void showFullAccessNotice(int group);
};

#endif
