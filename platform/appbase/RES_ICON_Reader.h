#ifndef RES_ICON_READER_H
#define RES_ICON_READER_H

#include <QPixmap>
#include <QString>

// The phone's icon store: icons by file name under /usr/data_resource/icons
// (below the platform root).
class RES_ICON_Reader {
public:
    // A null pixmap when the icon is missing or unreadable. `cache` asks the
    // phone to keep the icon loaded; the stand-in reads it each time.
    static QPixmap getIcon(const QString& name, bool cache = true);

    static QString iconDir();
};

#endif
