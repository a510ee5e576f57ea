// vexu-phone-images: draws the phone's pictures that the screens load into
// the icon store of a phone tree (the platform root given, or
// $VEXU_PLATFORM_ROOT) and lists what it wrote.
#include "PhoneImages.h"

#include <QCoreApplication>
#include <QDir>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    const QString root = !args.isEmpty() ? args.first() : qEnvironmentVariable("VEXU_PLATFORM_ROOT");
    if (root.isEmpty() || args.size() > 1 || root.startsWith('-')) {
        std::fprintf(stderr, "usage: vexu-phone-images [PLATFORM_ROOT]  (default $VEXU_PLATFORM_ROOT)\n");
        return 2;
    }
    const QString absolute = QDir(root).absolutePath();
    if (!PhoneImages::install(absolute)) {
        std::fprintf(stderr, "vexu-phone-images: cannot write into %s\n", qPrintable(PhoneImages::iconDir(absolute)));
        return 1;
    }
    for (const PhoneImages::Image& image : PhoneImages::all())
        std::printf("%s/%s (%lld bytes)\n", qPrintable(PhoneImages::iconDir(absolute)), qPrintable(image.name),
                    static_cast<long long>(image.bytes.size()));
    return 0;
}
