#pragma once
// Item pictures: loading, scaling, saving and the thumbnail, and where a picture file goes.

#include <QByteArray>
#include <QImage>
#include <QString>

namespace Picture {

// A null image when the file is missing or not a picture.
QImage loadImage(const QString &path);
// The image `width` wide, its height in proportion, smoothly scaled (up or down).
QImage scaledToWidth(const QImage &image, int width);
// Saves in the format of the path's extension; false (and the reason) when it cannot.
bool save(const QImage &image, const QString &targetPath, int quality = 75, QString *error = nullptr);
// PNG bytes of the image `width` wide (height in proportion); empty for a null image.
QByteArray thumbnailPng(const QImage &image, int width = 150);

struct PathResult {
    bool ok = false;
    QString path;
    QString error;
};

// The path of a picture file in the "items" folder of the image directory. The directory may
// end in "/" or "\" (or neither); the file name must be a bare name. The folder must exist and
// be writable: it is not created here.
PathResult itemsPicturePath(const QString &imageDirectory, const QString &fileName);

} // namespace Picture
