#ifndef ZKBMAINWIDGET_H
#define ZKBMAINWIDGET_H

#include <QWidget>

class QLabel;
class QVBoxLayout;
class ZSoftKey;

// The toolkit's full-screen main widget: a title line, one content widget
// and a soft-key bar, the size of the phone's screen (240 x 320). The keypad's
// soft keys press the bar's keys and are announced as rightSoftkeyClicked /
// leftSoftkeyClicked; the C key as clearKeyClicked.
class ZKbMainWidget : public QWidget {
    Q_OBJECT
public:
    enum { ScreenWidth = 240, ScreenHeight = 320 };
    // Background modes of the phone's skin; the stand-in paints a plain one.
    enum BackgroundMode { FixedColor = 0, FixedPixmap = 1, NoBackground = 2 };

    explicit ZKbMainWidget(QWidget* parent = nullptr, const char* name = nullptr, unsigned int flags = 0);
    ~ZKbMainWidget() override;

    void setTitle(const QString& title);
    QString title() const;
    // The widget takes the content over; a previous content is not deleted.
    void setContentWidget(QWidget* content);
    QWidget* getContentWidget() const { return content_; }
    // The bar replaces the one shown; a previous bar is not deleted.
    void setSoftKey(ZSoftKey* softKey);
    ZSoftKey* getSoftKey() const { return softKey_; }
    void setBackgroundMode(int mode) { backgroundMode_ = mode; }
    int backgroundMode() const { return backgroundMode_; }
    void setFullScreenMode(bool on);
    bool isFullScreenMode() const { return fullScreen_; }

signals:
    void leftSoftkeyClicked();
    void rightSoftkeyClicked();
    void clearKeyClicked();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QLabel* title_;
    QVBoxLayout* layout_;
    QWidget* content_ = nullptr;
    ZSoftKey* softKey_ = nullptr;
    int backgroundMode_ = FixedColor;
    bool fullScreen_ = false;
};

#endif
