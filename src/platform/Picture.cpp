#include "platform/Picture.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>

namespace Picture {

QImage loadImage(const QString &path)
{
    QImageReader reader(path);
    reader.setAutoTransform(true);
    return reader.read();
}

QImage scaledToWidth(const QImage &image, int width)
{
    if (image.isNull() || width <= 0)
        return {};
    return image.scaledToWidth(width, Qt::SmoothTransformation);
}

bool save(const QImage &image, const QString &targetPath, int quality, QString *error)
{
    auto fail = [&](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    if (image.isNull())
        return fail(QStringLiteral("There is no picture to save."));
    const QByteArray format = QFileInfo(targetPath).suffix().toLower().toLatin1();
    if (format.isEmpty() || !QImageWriter::supportedImageFormats().contains(format))
        return fail(QStringLiteral("The picture type of \"%1\" is not known.").arg(targetPath));
    QImageWriter writer(targetPath, format);
    writer.setQuality(quality);
    if (!writer.write(image))
        return fail(QStringLiteral("The picture could not be saved as \"%1\": %2").arg(targetPath, writer.errorString()));
    return true;
}

QByteArray thumbnailPng(const QImage &image, int width)
{
    const QImage small = scaledToWidth(image, width);
    if (small.isNull())
        return {};
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    small.save(&buffer, "PNG");
    return bytes;
}

PathResult itemsPicturePath(const QString &imageDirectory, const QString &fileName)
{
    PathResult result;
    if (fileName.isEmpty() || fileName.contains(QLatin1Char('/')) || fileName.contains(QLatin1Char('\\'))
        || fileName.contains(QLatin1String(".."))) {
        result.error = QStringLiteral("\"%1\" is not a plain file name.").arg(fileName);
        return result;
    }
    QString dir = imageDirectory.trimmed();
    dir.replace(QLatin1Char('\\'), QLatin1Char('/'));
    while (dir.size() > 1 && dir.endsWith(QLatin1Char('/')))
        dir.chop(1);
    if (dir.isEmpty()) {
        result.error = QStringLiteral("No image directory is set up.");
        return result;
    }
    const QString folder = dir + QStringLiteral("/items");
    const QFileInfo info(folder);
    if (!info.isDir()) {
        result.error = QStringLiteral("The folder \"%1\" does not exist.").arg(folder);
        return result;
    }
    if (!info.isWritable()) {
        result.error = QStringLiteral("The folder \"%1\" cannot be written to.").arg(folder);
        return result;
    }
    result.ok = true;
    result.path = folder + QLatin1Char('/') + fileName;
    return result;
}

} // namespace Picture
