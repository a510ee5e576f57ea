#ifndef J2ME_VEXU_DOUBLE_SCREEN_DLG_H
#define J2ME_VEXU_DOUBLE_SCREEN_DLG_H

#include "ZMessageDlg.h"

#include <QString>

namespace CLI {
class AMClient;
}

// Modes of J2ME_VEXU_DoubleScreenDlg: what it mirrors on the phone's outer
// display, and how its end key behaves.
enum VEXU_DOUBLE_SCREEN_MODE_T {
    VEXU_DS_MODE_NEWER_VERSION = 963,     // outer display: info type 1
    VEXU_DS_MODE_NOTICE = 964,            // outer display: info type 0
    VEXU_DS_MODE_DOWNLOAD_SUCCESS = 975,  // outer display: the suite name; end key rejects
    VEXU_DS_MODE_CHOOSE = 2901,           // a choice box; end key per endKeyMode
};

// End-key modes of a choice box.
enum VEXU_END_KEY_MODE_T {
    VEXU_END_KEY_REJECT = 1,    // closes the dialog as rejected
    VEXU_END_KEY_ORDINARY = 2,  // the dialog's ordinary key handling
    // any other value: the key is swallowed
};

// A message dialog that also mirrors a notice on the outer display and can
// serve as a choice box with a configurable end key. It keeps ZMessageDlg's
// class name: no Q_OBJECT, no signals or slots of its own.
class J2ME_VEXU_DoubleScreenDlg : public ZMessageDlg {
public:
    J2ME_VEXU_DoubleScreenDlg(int mode, ZMessageDlg::MessageDlgType type, const QString& header,
                              const QString& text, const QString& leftText, const QString& rightText,
                              const QString& externalText, QWidget* parent, const char* name, bool modal,
                              unsigned int flags);
    ~J2ME_VEXU_DoubleScreenDlg() override;

    int isEndKeyPressed() const { return endKeyFlag; }
    void setEndKeyMode(int value) { endKeyMode = value; }

    int mode;
    int endKeyFlag;   // 1 once the end key was pressed while the dialog was up
    int endKeyMode;   // VEXU_END_KEY_MODE_T; 1 when made
    CLI::AMClient* externalClient;  // owned; modes 963, 964 and 975 only

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QString externalText_;
};

#endif
