#ifndef ZPOPUP_H
#define ZPOPUP_H

#include "ZResponder.h"

#include <QDialog>
#include <QPixmap>

class QLabel;
class QVBoxLayout;
class ZSoftKey;

// The toolkit's modal pop-up: a title line with an optional icon, an optional
// instruction line, the content of the derived dialog, and the soft-key bar.
// exec returns 1 when the user took the left soft key; the right soft key and
// reject close it with 0, the end key (ordinary handling) with EndKeyResult.
class ZPopup : public QDialog {
    Q_OBJECT
public:
    enum { RejectedResult = 0, AcceptedResult = 1, EndKeyResult = -1 };

    // `popupType` and `flags` select the phone's skin; the stand-in draws one.
    explicit ZPopup(int popupType = 0, QWidget* parent = nullptr, const char* name = nullptr,
                    bool modal = true, unsigned int flags = 0);
    ~ZPopup() override;

    // Runs the popup modally: through the installed responder when there is
    // one, otherwise in a real Qt modal loop.
    int exec() override;
    void done(int result) override;

    void setSoftkeyText(const QString& left, const QString& right);
    void setSoftkeyTextLeft(const QString& text);
    void setSoftkeyTextRight(const QString& text);
    ZSoftKey* getSoftKey() const;
    void setTitleIcon(const QPixmap& icon);
    QPixmap titleIcon() const;
    void setTitle(const QString& title);
    QString title() const;
    void setInstructText(const QString& text);
    QString instructText() const;

    // Puts a widget into the popup's body, under what is there.
    void insertChild(QWidget* child);

    // What the popup shows now; derived dialogs add their type and texts.
    virtual ZDialogInfo dialogInfo() const;

    // A key press sent through the popup's event filters and key handler, as
    // the keypad would send it.
    void deliverKey(int key);

    // True once done (or reject) closed it during the current exec.
    bool isFinished() const { return finished_; }

    // The process-wide responder; null: real modal loops. Not owned.
    static void setResponder(ZResponder* responder);
    static ZResponder* responder();

public slots:
    // The soft keys' actions: left accepts (1), right rejects (0). A derived
    // dialog overrides them to check its choice first.
    virtual void slotLSKClicked();
    virtual void slotRSKClicked();
    // Called with the new width whenever the popup is resized.
    virtual void slotResizeAllChild(int width);

signals:
    // The C key was pressed (it does nothing else by itself).
    void signalClearKeyPressed();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    // Where a derived dialog puts its body.
    QVBoxLayout* contentLayout() const { return content_; }

private:
    int popupType_;
    QLabel* icon_;
    QLabel* title_;
    QLabel* instruct_;
    QVBoxLayout* content_;
    ZSoftKey* softKey_;
    QPixmap titleIcon_;
    bool finished_ = false;
};

#endif
