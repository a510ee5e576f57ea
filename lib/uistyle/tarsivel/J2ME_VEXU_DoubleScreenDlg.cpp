/*
 * Shows a message box and, in three of its four modes, puts a matching notice on the outer display
 * through a client that lives as long as the dialog. The constructor picks the notice from the
 * mode; the destructor deletes the client. keyPressEvent deals with the end key by mode and leaves
 * every other key to the base class.
 */
#include "J2ME_VEXU_DoubleScreenDlg.h"

#include "CLI_AMClient.h"
#include "ZKeyDef.h"
#include "ZSoftKey.h"

#include <QKeyEvent>

#include <new>

J2ME_VEXU_DoubleScreenDlg::J2ME_VEXU_DoubleScreenDlg(int mode_, ZMessageDlg::MessageDlgType type,
                                                     const QString& header, const QString& text,
                                                     const QString& leftText, const QString& rightText,
                                                     const QString& externalText, QWidget* parent,
                                                     const char* name, bool modal, unsigned int flags)
    : ZMessageDlg(header, text, type, 0, parent, name, modal, flags)
    , mode(mode_)
    , endKeyFlag(0)
    , endKeyMode(VEXU_END_KEY_REJECT)
    , externalClient(nullptr)
{
    // Only the download notice puts a text of its own on the outer display.
    if (mode == VEXU_DS_MODE_DOWNLOAD_SUCCESS)
        externalText_ = externalText;

    ZSoftKey* keys = getSoftKey();
    if (!leftText.isEmpty())
        keys->setText(ZSoftKey::LEFT, leftText, 0);
    if (!rightText.isEmpty())
        keys->setText(ZSoftKey::RIGHT, rightText, 0);
    else
        keys->prevClickedSlot(ZSoftKey::RIGHT);

    CLI::AM_INFO_TYPE info = CLI::AM_INFO_NOTICE;
    switch (mode) {
    case VEXU_DS_MODE_NOTICE:
        info = CLI::AM_INFO_NOTICE;
        break;
    case VEXU_DS_MODE_NEWER_VERSION:
        info = CLI::AM_INFO_QUESTION;
        break;
    case VEXU_DS_MODE_DOWNLOAD_SUCCESS:
        info = CLI::AM_INFO_APP_NAME;
        break;
    default:
        // VEXU_DS_MODE_CHOOSE and unknown modes leave here with externalClient null, which the
        // destructor can delete without effect.
        return;
    }
    // Without memory for the client the dialog still comes up; it just sends nothing to the outer
    // display.
    externalClient = new (std::nothrow) CLI::AMClient(nullptr, nullptr);
    if (externalClient)
        externalClient->displayInfo(info, mode == VEXU_DS_MODE_DOWNLOAD_SUCCESS ? externalText_ : QString());
}

J2ME_VEXU_DoubleScreenDlg::~J2ME_VEXU_DoubleScreenDlg()
{
    delete externalClient;
}

void J2ME_VEXU_DoubleScreenDlg::keyPressEvent(QKeyEvent* event)
{
    if (event->key() != Z_KEY_END) {
        ZMessageDlg::keyPressEvent(event);
        return;
    }
    // Set before the dialog can close, so that afterwards the caller can tell the end key from
    // another way of rejecting it.
    endKeyFlag = 1;
    if (mode == VEXU_DS_MODE_DOWNLOAD_SUCCESS) {
        reject();
        return;
    }
    if (mode == VEXU_DS_MODE_CHOOSE) {
        if (endKeyMode == VEXU_END_KEY_REJECT)
            reject();
        else if (endKeyMode == VEXU_END_KEY_ORDINARY)
            ZMessageDlg::keyPressEvent(event);
        else
            event->accept();  // swallowed: the choice must be made with a soft key
        return;
    }
    ZMessageDlg::keyPressEvent(event);
}
