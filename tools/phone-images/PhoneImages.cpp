#include "PhoneImages.h"

#include "GifWriter.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QSaveFile>

namespace {

// Sizes as the screens show them: the splash fills the 240 x 320 screen,
// tab icons sit in a tab, the Java icon in a dialog's title or a list row.
constexpr int SCREEN_WIDTH = 240;
constexpr int SCREEN_HEIGHT = 320;
constexpr int TAB_ICON = 24;
constexpr int SMALL_ICON = 20;

const QColor kInk(40, 48, 64);
const QColor kPaper(252, 252, 246);
const QColor kBlue(52, 112, 196);
const QColor kOrange(232, 120, 24);
const QColor kRed(200, 40, 40);

QImage transparentCanvas(int size)
{
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    return image;
}

// A sheet of paper with a folded corner and lines of text.
QImage propertiesTab()
{
    QImage image = transparentCanvas(TAB_ICON);
    QPainter p(&image);
    p.setPen(kInk);
    p.setBrush(kPaper);
    const QPolygon sheet({QPoint(4, 1), QPoint(14, 1), QPoint(19, 6), QPoint(19, 22), QPoint(4, 22)});
    p.drawPolygon(sheet);
    p.setBrush(kBlue.lighter(150));
    p.drawPolygon(QPolygon({QPoint(14, 1), QPoint(14, 6), QPoint(19, 6)}));
    p.setPen(Qt::NoPen);
    p.setBrush(kBlue);
    for (int y = 9; y <= 18; y += 3)
        p.drawRect(7, y, y == 18 ? 6 : 10, 1);
    return image;
}

// A certificate: a sheet lying across with two lines and a red seal with
// ribbons.
QImage certificateTab()
{
    QImage image = transparentCanvas(TAB_ICON);
    QPainter p(&image);
    p.setPen(kInk);
    p.setBrush(kPaper);
    p.drawRect(1, 3, 21, 14);
    p.setPen(Qt::NoPen);
    p.setBrush(kInk);
    p.drawRect(4, 6, 15, 1);
    p.drawRect(4, 9, 9, 1);
    p.setBrush(kRed.darker(130));
    p.drawPolygon(QPolygon({QPoint(13, 17), QPoint(16, 17), QPoint(14, 22), QPoint(12, 20)}));
    p.drawPolygon(QPolygon({QPoint(17, 17), QPoint(20, 17), QPoint(22, 20), QPoint(20, 22)}));
    p.setPen(kRed.darker(150));
    p.setBrush(kRed);
    p.drawEllipse(QPoint(17, 14), 4, 4);
    return image;
}

// A cup with steam on an orange tile: the mark of a Java application.
void drawCup(QPainter& p, const QRectF& box, const QColor& colour)
{
    const qreal w = box.width();
    const qreal h = box.height();
    const qreal x = box.x();
    const qreal y = box.y();
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    // The cup's body, a saucer and the handle.
    QPainterPath body;
    body.moveTo(x + 0.15 * w, y + 0.45 * h);
    body.lineTo(x + 0.70 * w, y + 0.45 * h);
    body.lineTo(x + 0.62 * w, y + 0.85 * h);
    body.lineTo(x + 0.23 * w, y + 0.85 * h);
    body.closeSubpath();
    p.drawPath(body);
    p.drawRect(QRectF(x + 0.05 * w, y + 0.88 * h, 0.80 * w, 0.08 * h));
    QPen handle(colour, qMax<qreal>(1.0, 0.07 * w));
    p.setPen(handle);
    p.setBrush(Qt::NoBrush);
    p.drawArc(QRectF(x + 0.58 * w, y + 0.50 * h, 0.25 * w, 0.22 * h), -90 * 16, 180 * 16);
    // Steam: two upright strokes above the cup.
    for (qreal sx : {0.35, 0.52})
        p.drawLine(QPointF(x + sx * w, y + 0.10 * h), QPointF(x + sx * w, y + 0.35 * h));
}

QImage javaSmall()
{
    QImage image = transparentCanvas(SMALL_ICON);
    QPainter p(&image);
    p.setPen(kOrange.darker(140));
    p.setBrush(kOrange);
    p.drawRect(0, 0, SMALL_ICON - 1, SMALL_ICON - 1);
    drawCup(p, QRectF(2, 1, SMALL_ICON - 4, SMALL_ICON - 3), Qt::white);
    return image;
}

// The splash: a dark gradient, a light disc holding the cup, and three bars
// below it where a title would stand.
QImage splash()
{
    QImage image(SCREEN_WIDTH, SCREEN_HEIGHT, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, SCREEN_HEIGHT);
    sky.setColorAt(0, QColor(16, 40, 88));
    sky.setColorAt(1, QColor(8, 96, 120));
    p.fillRect(image.rect(), sky);
    p.setPen(QPen(kOrange, 4));
    p.setBrush(kPaper);
    p.drawEllipse(QPointF(SCREEN_WIDTH / 2.0, 130), 70, 70);
    drawCup(p, QRectF(SCREEN_WIDTH / 2.0 - 45, 80, 90, 95), kOrange);
    p.setPen(Qt::NoPen);
    p.setBrush(kPaper);
    p.drawRoundedRect(QRectF(50, 230, 140, 14), 7, 7);
    p.setBrush(kOrange);
    p.drawRoundedRect(QRectF(70, 256, 100, 8), 4, 4);
    p.drawRoundedRect(QRectF(90, 274, 60, 8), 4, 4);
    return image;
}

QByteArray png(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QList<PhoneImages::Image> draw()
{
    return {
        {QStringLiteral("splash_java_s_full.g"), png(splash())},
        {QStringLiteral("gen_properties_tab.gif"), GifWriter::encode(propertiesTab())},
        {QStringLiteral("certificate_tab.gif"), GifWriter::encode(certificateTab())},
        {QStringLiteral("fm_java_midlet_small.gif"), GifWriter::encode(javaSmall())},
    };
}

}  // namespace

const QList<PhoneImages::Image>& PhoneImages::all()
{
    static const QList<Image> images = draw();
    return images;
}

QString PhoneImages::iconDir(const QString& platformRoot)
{
    return platformRoot + QStringLiteral("/usr/data_resource/icons");
}

bool PhoneImages::install(const QString& platformRoot)
{
    const QString dir = iconDir(platformRoot);
    if (!QDir().mkpath(dir))
        return false;
    for (const Image& image : all()) {
        if (image.bytes.isEmpty())
            return false;
        QSaveFile file(dir + '/' + image.name);
        if (!file.open(QIODevice::WriteOnly) || file.write(image.bytes) != image.bytes.size() || !file.commit())
            return false;
    }
    return true;
}
