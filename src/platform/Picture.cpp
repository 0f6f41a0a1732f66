/*
 * Picture helpers for item images: loading with orientation metadata applied, scaling, saving in
 * the format named by the extension, PNG thumbnails, finding a path in the image directory's items
 * folder, and writing a file in two steps. PendingFile::write puts the bytes in a uniquely named
 * temporary file beside the target. moveIntoPlace then renames that file over the target, and the
 * destructor deletes a temporary that was never moved, so without moveIntoPlace the target is left
 * as it was.
 */
#include "platform/Picture.h"
#include "db/Database.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace Picture {

QImage loadImage(const QString &path)
{
    // Reading the database's file here would drop SQLite's locks when it is closed again.
    if (db::isDatabaseFile(path))
        return {};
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
    // The suffix picks the format. "photo.JPG" gives "jpg", which must be among the writer's
    // formats, and a name with no suffix fails.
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
    // An empty or scaled-away image has already returned an empty array above, so only a real
    // thumbnail is encoded.
    small.save(&buffer, "PNG");
    return bytes;
}

PathResult itemsPicturePath(const QString &imageDirectory, const QString &fileName)
{
    PathResult result;
    // Names with a separator or ".." are refused, so that "../x.png" cannot lead out of the items
    // folder.
    if (fileName.isEmpty() || fileName.contains(QLatin1Char('/')) || fileName.contains(QLatin1Char('\\'))
        || fileName.contains(QLatin1String(".."))) {
        result.error = QStringLiteral("\"%1\" is not a plain file name.").arg(fileName);
        return result;
    }
    QString dir = imageDirectory.trimmed();
    dir.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // Trailing slashes are dropped but a lone "/" is kept, so "C:\Images\" becomes "C:/Images" and
    // the folder is "C:/Images/items".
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

namespace {
const char *kTemporaryPrefix = ".varnock-picture-";
const char *kTemporarySuffix = ".tmp";
} // namespace

void removeStaleTemporaryFiles(const QString &folder, qint64 minimumAgeSeconds)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    QDir dir(folder);
    const QStringList pattern{QLatin1String(kTemporaryPrefix) + QLatin1Char('*') + QLatin1String(kTemporarySuffix)};
    for (const QFileInfo &info : dir.entryInfoList(pattern, QDir::Files | QDir::Hidden | QDir::System)) {
        // Only files at least minimumAgeSeconds old are removed, so a temporary file that another
        // write is still using is left alone.
        if (info.lastModified().toUTC().secsTo(now) >= minimumAgeSeconds)
            QFile::remove(info.absoluteFilePath());
    }
}

PendingFile::~PendingFile()
{
    if (!m_temporary.isEmpty())
        QFile::remove(m_temporary);
}

bool PendingFile::write(const QString &targetPath, const QByteArray &bytes, QString *error)
{
    auto fail = [&](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    const QFileInfo target(targetPath);
    // The move after the commit must not fail where a check now can tell.
    if (target.exists() && !target.isFile())
        return fail(QStringLiteral("\"%1\" is not a file.").arg(targetPath));
    if (db::isDatabaseFile(targetPath))
        return fail(QStringLiteral("\"%1\" is a file of Varnock's database.").arg(targetPath));
    const QString folder = target.absolutePath();
    // Temporary files left behind by earlier writes that never reached moveIntoPlace are cleared
    // from the folder first.
    removeStaleTemporaryFiles(folder);
    // Created new with the folder's usual permissions, so others can read the picture.
    QFile file;
    // NewOnly fails when the name already exists, so a clash between the random base-36 names is
    // retried, up to 8 times in all.
    for (int attempt = 0; attempt < 8 && !file.isOpen(); ++attempt) {
        file.setFileName(
            QDir(folder).filePath(QLatin1String(kTemporaryPrefix) + QString::number(QRandomGenerator::global()->generate64(), 36)
                                  + QLatin1String(kTemporarySuffix)));
        file.open(QIODevice::WriteOnly | QIODevice::NewOnly);
    }
    if (!file.isOpen())
        return fail(file.errorString());
    // The names are recorded before the bytes are written, so a partial file left by a failed
    // write is removed by the destructor.
    m_target = targetPath;
    m_temporary = file.fileName();
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        const QString why = file.errorString();
        file.close();
        return fail(why);
    }
    file.close();
    return true;
}

bool PendingFile::moveIntoPlace(QString *error)
{
    // With no pending temporary there is nothing to move, which counts as success.
    if (m_temporary.isEmpty())
        return true;
    // rename() replaces the old picture in one step; QFile::rename would not replace it.
    if (std::rename(QFile::encodeName(m_temporary).constData(), QFile::encodeName(m_target).constData()) != 0) {
        if (error)
            *error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    // Cleared so that the destructor does not delete the file now in place.
    m_temporary.clear();
    return true;
}

} // namespace Picture
