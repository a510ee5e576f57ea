#ifndef VEXU_GIF_WRITER_H
#define VEXU_GIF_WRITER_H

#include <QByteArray>

class QImage;

// Writes a picture as a GIF89a file: one frame, a global colour table of the
// picture's own colours (256 at most, one of them kept for transparency when
// any pixel is less than half opaque) and LZW-coded pixels. Qt reads GIFs
// but cannot write them, and the phone's icons are GIFs.
class GifWriter {
public:
    // The file's bytes; empty when the picture is null or holds more colours
    // than a GIF's table takes.
    static QByteArray encode(const QImage& picture);
};

#endif
