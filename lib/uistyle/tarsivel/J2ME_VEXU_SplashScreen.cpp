/*
 * Puts a picture over the whole screen the first time J2ME_VEXU_Splashscreen() is called in a
 * process, and takes it away when the one-shot timer started by show() runs slotHide().
 */
#include "J2ME_VEXU_SplashScreen.h"

#include "interface/J2ME_VEXU_APIs.h"

#include "RES_ICON_Reader.h"

#include <QPainter>
#include <QTimer>

namespace {

// The platform's resource name, as stored (20 characters).
const char* const kSplashIcon = "splash_java_s_full.g";

J2ME_VEXU_SplashScreen* g_instance = nullptr;

}  // namespace

bool J2ME_VEXU_SplashScreen::notYetShown_ = true;

J2ME_VEXU_SplashScreen* J2ME_VEXU_SplashScreen::getInstance()
{
    if (!g_instance)
        g_instance = new J2ME_VEXU_SplashScreen;
    return g_instance;
}

J2ME_VEXU_SplashScreen::J2ME_VEXU_SplashScreen()
    : ZKbMainWidget(nullptr)
    , hideTimer(new QTimer)
{
    setGeometry(0, 0, ScreenWidth, ScreenHeight);
    hideTimer->setSingleShot(true);
    connect(hideTimer, &QTimer::timeout, this, &J2ME_VEXU_SplashScreen::slotHide);
    setFullScreenMode(true);
}

J2ME_VEXU_SplashScreen::~J2ME_VEXU_SplashScreen()
{
    delete hideTimer;
}

void J2ME_VEXU_SplashScreen::show()
{
    if (!notYetShown_)
        return;
    // Never set back to true: a later call stops at the check above even after the picture was
    // hidden.
    notYetShown_ = false;
    QWidget::show();
    raise();
    hideTimer->start(HideAfterMs);
}

void J2ME_VEXU_SplashScreen::slotHide()
{
    hide();
}

void J2ME_VEXU_SplashScreen::paintEvent(QPaintEvent* event)
{
    (void)event;
    const QPixmap picture = RES_ICON_Reader::getIcon(QString::fromLatin1(kSplashIcon));
    // A picture that cannot be read leaves this method drawing nothing; the timer hides the widget
    // all the same.
    if (picture.isNull())
        return;
    QPainter painter(this);
    painter.drawPixmap(0, 0, picture);
}

int J2ME_VEXU_Splashscreen()
{
    J2ME_VEXU_SplashScreen::getInstance()->show();
    return 0;
}
