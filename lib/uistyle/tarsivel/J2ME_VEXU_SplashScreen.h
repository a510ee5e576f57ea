#ifndef J2ME_VEXU_SPLASH_SCREEN_H
#define J2ME_VEXU_SPLASH_SCREEN_H

#include "ZKbMainWidget.h"

class QTimer;

// The Java splash picture, shown once per process and hidden after five
// seconds. One instance per process, never deleted.
class J2ME_VEXU_SplashScreen : public ZKbMainWidget {
    Q_OBJECT
public:
    enum { HideAfterMs = 5000 };

    static J2ME_VEXU_SplashScreen* getInstance();

    // Shows the splash the first time it is called in the process; later
    // calls do nothing (nor restart the timer).
    void show();

    QTimer* hideTimer;

public slots:
    void slotHide();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    J2ME_VEXU_SplashScreen();
    ~J2ME_VEXU_SplashScreen() override;

    static bool notYetShown_;
};

#endif
