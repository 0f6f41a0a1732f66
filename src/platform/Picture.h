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

// A picture file written under a temporary name beside its place, and moved there only once
// the record that names it is committed; a save that fails or is killed before then leaves the
// old picture. Destroyed without moveIntoPlace(), it removes its temporary file.
class PendingFile {
public:
    PendingFile() = default;
    ~PendingFile();
    PendingFile(const PendingFile &) = delete;
    PendingFile &operator=(const PendingFile &) = delete;

    // Writes the bytes to a temporary file in the target's folder, after removing the stale
    // temporary files of saves that never finished there; false (and the reason) when it cannot.
    bool write(const QString &targetPath, const QByteArray &bytes, QString *error = nullptr);
    // Replaces the target with the written file in one step.
    bool moveIntoPlace(QString *error = nullptr);

private:
    QString m_target;
    QString m_temporary;
};

// The temporary files of our own name pattern in the folder (".varnock-picture-*.tmp")
// older than `minimumAgeSeconds`, removed: a save in progress elsewhere keeps its file.
void removeStaleTemporaryFiles(const QString &folder, qint64 minimumAgeSeconds = 600);

} // namespace Picture
