#ifndef VEXU_PHONE_IMAGES_H
#define VEXU_PHONE_IMAGES_H

#include <QByteArray>
#include <QList>
#include <QString>

// The phone's own pictures that the screens and dialogs load from the icon
// store (/usr/data_resource/icons): stand-ins of ours, drawn here with plain
// shapes so that no art comes from anywhere else. Icons named ".gif" are
// GIFs; the splash picture's ".g" is the platform's name for a picture, which
// the icon reader takes by its content, so it is stored as a PNG.
namespace PhoneImages {

struct Image {
    QString name;      // the file name in the icon store
    QByteArray bytes;  // the file's content
};

// Every picture, drawn once per process.
const QList<Image>& all();

// The icon store below a platform root.
QString iconDir(const QString& platformRoot);

// Writes every picture into the icon store below `platformRoot`, each
// through a new file renamed into place; false when one could not be written.
bool install(const QString& platformRoot);

}  // namespace PhoneImages

#endif
