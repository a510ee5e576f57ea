// The splash screen: shown once per process, its picture drawn, hidden
// five seconds after the first call.
#include "ScreenFixture.h"

#include "J2ME_VEXU_SplashScreen.h"
#include "interface/J2ME_VEXU_APIs.h"

#include "RES_ICON_Reader.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QImage>
#include <QTimer>

namespace {

class SplashScreenTest : public ScreenTest {};

TEST_F(SplashScreenTest, isShownOnceAndHidesAfterFiveSeconds)
{
    // The picture, stored under its platform name without a usual suffix.
    QImage picture(240, 320, QImage::Format_RGB32);
    picture.fill(Qt::darkBlue);
    for (int y = 100; y < 220; ++y)
        for (int x = 60; x < 180; ++x)
            picture.setPixel(x, y, qRgb(240, 120, 0));
    ASSERT_TRUE(QDir().mkpath(RES_ICON_Reader::iconDir()));
    ASSERT_TRUE(picture.save(RES_ICON_Reader::iconDir() + "/splash_java_s_full.g", "PNG"));

    J2ME_VEXU_SplashScreen* splash = J2ME_VEXU_SplashScreen::getInstance();
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(J2ME_VEXU_Splashscreen(), 0);
    EXPECT_TRUE(splash->isVisible());
    EXPECT_TRUE(splash->hideTimer->isActive());
    EXPECT_TRUE(splash->hideTimer->isSingleShot());
    EXPECT_EQ(splash->size(), QSize(240, 320));
    render(splash, "splash");
    const QImage shown = splash->grab().toImage();
    EXPECT_EQ(shown.pixel(120, 160), qRgb(240, 120, 0)) << "the picture is drawn at 0, 0";

    // A second call neither restarts the timer nor shows anything again.
    QEventLoop wait;
    QTimer::singleShot(300, &wait, &QEventLoop::quit);
    wait.exec();
    const int left = splash->hideTimer->remainingTime();
    EXPECT_EQ(J2ME_VEXU_Splashscreen(), 0);
    EXPECT_LE(splash->hideTimer->remainingTime(), left);

    QTimer::singleShot(5000 - static_cast<int>(clock.elapsed()) + 300, &wait, &QEventLoop::quit);
    wait.exec();
    EXPECT_FALSE(splash->isVisible());
    EXPECT_GE(clock.elapsed(), 5000);
    EXPECT_EQ(J2ME_VEXU_Splashscreen(), 0);
    EXPECT_FALSE(splash->isVisible()) << "never shown twice in a process";
    EXPECT_FALSE(splash->hideTimer->isActive());
}

}  // namespace
