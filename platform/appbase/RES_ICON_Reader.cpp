#include "RES_ICON_Reader.h"

#include "VexuPlatform.h"

#include <QFile>

QString RES_ICON_Reader::iconDir()
{
    return VexuPlatform::path("/usr/data_resource/icons");
}

QPixmap RES_ICON_Reader::getIcon(const QString& name, bool cache)
{
    (void)cache;
    QPixmap pixmap;
    // A name is one file of the store, never a path out of it.
    if (name.isEmpty() || name.contains('/'))
        return pixmap;
    const QString path = iconDir() + "/" + name;
    if (QFile::exists(path))
        pixmap.load(path);
    return pixmap;
}
