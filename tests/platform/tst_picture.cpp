/*
 * Checks the picture helpers that load a chosen image, scale it to a width, build its path under
 * an items folder, save it and encode a PNG thumbnail, and checks that the open-file dialog goes
 * through a replaceable handler. Qt Test calls init before each test function, so every test gets
 * a fresh temporary directory holding an empty items folder, which itemsPicturePath needs to
 * exist. makeImage supplies drawn images of any size, so scaling and encoding work on real pixels.
 * Each _data function gives rows that QFETCH reads back in the test of the same name.
 */
#include "platform/FileDialogs.h"
#include "platform/Picture.h"

#include <QBuffer>
#include <QDir>
#include <QImageReader>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

class tst_Picture : public QObject {
    Q_OBJECT
private slots:
    void init();
    void storesChosenPictureAt800UnderItems_data();
    void storesChosenPictureAt800UnderItems();
    void thumbnailIsPng150Wide();
    void fileNameMustBeBare_data();
    void fileNameMustBeBare();
    void folderProblemsAreErrors_data();
    void folderProblemsAreErrors();
    void unreadableAndUnsavablePictures();
    void openDialogGoesThroughHandler();

private:
    // White image with a red top-left quarter and a blue bottom-right quarter; at 1600x1200 the
    // red part covers 800x600.
    QImage makeImage(int w, int h) const;
    // Replaced in init, so the unique_ptr drops the previous test's directory, which QTemporaryDir
    // removes on destruction by default.
    std::unique_ptr<QTemporaryDir> m_dir;
};

QImage tst_Picture::makeImage(int w, int h) const
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.fillRect(0, 0, w / 2, h / 2, Qt::red);
    p.fillRect(w / 2, h / 2, w / 2, h / 2, Qt::blue);
    return img;
}

void tst_Picture::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // itemsPicturePath reports a missing items folder as an error, so it must exist before any
    // test builds a path.
    QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("items")));
}

void tst_Picture::storesChosenPictureAt800UnderItems_data()
{
    QTest::addColumn<QString>("ending");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QByteArray>("format");
    // The ending is appended to the folder path: a backslash, a slash or nothing must lead to the
    // same items file. The expected format is what QImageReader finds in the written file, so the
    // file extension chooses the encoder.
    QTest::newRow("backslash, jpeg") << "\\"
                                     << "chair.jpg" << QByteArray("jpeg");
    QTest::newRow("slash, png") << "/"
                                << "chair.png" << QByteArray("png");
    // A name with a space in it still counts as a bare name.
    QTest::newRow("no separator, bmp") << ""
                                       << "Chair Large.bmp" << QByteArray("bmp");
}

void tst_Picture::storesChosenPictureAt800UnderItems()
{
    QFETCH(QString, ending);
    QFETCH(QString, fileName);
    QFETCH(QByteArray, format);
    const QString source = m_dir->filePath(QStringLiteral("source.png"));
    QVERIFY(makeImage(1600, 1200).save(source));

    const QImage chosen = Picture::loadImage(source);
    QCOMPARE(chosen.size(), QSize(1600, 1200));
    // Width 800 of 1600 is half, so the height goes from 1200 to 600.
    const QImage scaled = Picture::scaledToWidth(chosen, 800);
    QCOMPARE(scaled.size(), QSize(800, 600));

    const Picture::PathResult target = Picture::itemsPicturePath(m_dir->path() + ending, fileName);
    QVERIFY2(target.ok, qPrintable(target.error));
    // Absolute paths are compared so the separator the folder was given with plays no part.
    QCOMPARE(QFileInfo(target.path).absoluteFilePath(), QDir(m_dir->path()).absoluteFilePath(QStringLiteral("items/") + fileName));
    QString error;
    QVERIFY2(Picture::save(scaled, target.path, 75, &error), qPrintable(error));

    QImageReader stored(target.path);
    QCOMPARE(stored.format(), format);
    QCOMPARE(stored.size(), QSize(800, 600));
    // A second save under the same name replaces the file.
    QVERIFY(Picture::save(Picture::scaledToWidth(makeImage(400, 100), 800), target.path));
    // The 400x100 image scaled up by 2 is 800x200; reading 200 back shows the new content is what
    // is stored.
    QCOMPARE(QImageReader(target.path).size(), QSize(800, 200));
}

void tst_Picture::thumbnailIsPng150Wide()
{
    const QByteArray png = Picture::thumbnailPng(makeImage(1600, 1200), 150);
    // The encoded bytes start with the PNG file signature.
    QVERIFY(png.startsWith("\x89PNG"));
    QImage thumb;
    QVERIFY(thumb.loadFromData(png, "PNG"));
    QCOMPARE(thumb.width(), 150);
    // 1200 x 150 / 1600 is 112.5, so either rounding is accepted.
    QVERIFY(thumb.height() == 112 || thumb.height() == 113);
    // Smaller pictures are brought up to the width too.
    QImage up;
    QVERIFY(up.loadFromData(Picture::thumbnailPng(makeImage(100, 50), 150)));
    // 100x50 times 1.5 gives 150x75; here loadFromData detects the format itself.
    QCOMPARE(up.size(), QSize(150, 75));
    // A null image gives no bytes at all, not an empty PNG.
    QVERIFY(Picture::thumbnailPng(QImage(), 150).isEmpty());
}

void tst_Picture::fileNameMustBeBare_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::newRow("slash") << "sub/chair.jpg";
    QTest::newRow("backslash") << "C:\\photos\\chair.jpg";
    QTest::newRow("parent") << "..";
    QTest::newRow("parent then name") << "..\\chair.jpg";
    // Two dots anywhere in the name are refused, even between the name and its extension.
    QTest::newRow("dots inside") << "chair..jpg";
    QTest::newRow("empty") << "";
}

void tst_Picture::fileNameMustBeBare()
{
    QFETCH(QString, fileName);
    // The folder is valid and ends in a slash, so only the name can cause the refusal.
    const Picture::PathResult r = Picture::itemsPicturePath(m_dir->path() + QLatin1Char('/'), fileName);
    // A refusal carries no path and a non-empty error text.
    QVERIFY(!r.ok);
    QVERIFY(r.path.isEmpty());
    QVERIFY(!r.error.isEmpty());
}

void tst_Picture::folderProblemsAreErrors_data()
{
    QTest::addColumn<QString>("directory");
    QTest::newRow("no items folder") << "no-such-place/";
    QTest::newRow("not set up") << "";
    QTest::newRow("items is a file") << "file-items/";
}

void tst_Picture::folderProblemsAreErrors()
{
    QFETCH(QString, directory);
    // file-items holds a plain file named items, so the items entry exists but is no folder.
    QDir(m_dir->path()).mkdir(QStringLiteral("file-items"));
    QFile f(m_dir->filePath(QStringLiteral("file-items/items")));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();
    // The empty row passes a null folder, the case where no folder is set up.
    const QString dir = directory.isEmpty() ? QString() : m_dir->filePath(directory);
    const Picture::PathResult r = Picture::itemsPicturePath(dir, QStringLiteral("chair.jpg"));
    QVERIFY(!r.ok);
    QVERIFY(!r.error.isEmpty());
    QVERIFY(!QFileInfo::exists(m_dir->filePath(QStringLiteral("no-such-place")))); // nothing is created
}

void tst_Picture::unreadableAndUnsavablePictures()
{
    // A missing file and a text file with a .jpg name both load as a null image.
    QVERIFY(Picture::loadImage(m_dir->filePath(QStringLiteral("missing.jpg"))).isNull());
    QFile notPicture(m_dir->filePath(QStringLiteral("note.jpg")));
    QVERIFY(notPicture.open(QIODevice::WriteOnly));
    notPicture.write("not a picture");
    notPicture.close();
    QVERIFY(Picture::loadImage(notPicture.fileName()).isNull());

    QString error;
    // An unknown extension and a missing parent folder each make save return false with an error
    // text.
    QVERIFY(!Picture::save(makeImage(10, 10), m_dir->filePath(QStringLiteral("items/chair.unknownext")), 75, &error));
    QVERIFY(!error.isEmpty());
    error.clear();
    QVERIFY(!Picture::save(makeImage(10, 10), m_dir->filePath(QStringLiteral("gone/chair.png")), 75, &error));
    QVERIFY(!error.isEmpty());
    // A null image is refused as well; the error pointer may be left out.
    QVERIFY(!Picture::save(QImage(), m_dir->filePath(QStringLiteral("items/x.png"))));
}

void tst_Picture::openDialogGoesThroughHandler()
{
    QString askedCaption, askedFilter;
    // setOpenHandler returns the handler it replaces, which is put back at the end so later tests
    // get the usual dialog.
    const auto previous = FileDialogs::setOpenHandler(
        [&](QWidget *, const QString &caption, const QString &filter, const QString &) {
            askedCaption = caption;
            askedFilter = filter;
            return QStringLiteral("/pictures/chair.jpg");
        });
    // getOpenFileName hands caption and filter to the handler unchanged and returns its answer.
    QCOMPARE(FileDialogs::getOpenFileName(nullptr, QStringLiteral("Select Image"), QStringLiteral("PNG Files (*.png)")),
        QStringLiteral("/pictures/chair.jpg"));
    QCOMPARE(askedCaption, QStringLiteral("Select Image"));
    QCOMPARE(askedFilter, QStringLiteral("PNG Files (*.png)"));
    // An empty answer from the handler comes back empty, as a cancelled dialog's would.
    FileDialogs::setOpenHandler([](QWidget *, const QString &, const QString &, const QString &) { return QString(); });
    QVERIFY(FileDialogs::getOpenFileName(nullptr, QStringLiteral("Select Image"), {}).isEmpty());
    FileDialogs::setOpenHandler(previous);
}

QTEST_MAIN(tst_Picture)
#include "tst_picture.moc"
