// The Item Entry picture: scaled, saved and thumbnailed with the item, refused when unreadable,
// and left whole when the save fails.
#include "ItemEntryFixture.h"

// Every test slot runs between setUp and tearDown through init and cleanup, so each starts from
// the fixture's fresh state; the helpers used below come from ItemEntryFixture.
class tst_itempicture : public ItemEntryFixture {
    Q_OBJECT

private slots:
    void initTestCase() { setUpTestCase(); }
    void init() { setUp(); }
    void cleanup() { tearDown(); }

    // ---- picture ----------------------------------------------------------------------------

    void pictureScaledSavedAndThumbnailed()
    {
        // A 1600 by 1200 source, so the sizes of the scaled copy and the thumbnail checked below
        // can be worked out from it.
        const QString source = makePicture(QStringLiteral("big.jpg"), 1600, 1200);
        frmItemEntry *w = open();
        fillRequired(w, QStringLiteral("Oak Chair"));
        // The path is set before btnSelect is clicked, so the selection dialog that click opens
        // returns it.
        chooseFile(source);
        w->btnSelect->click();
        // Selecting only fills the two boxes: txtImage gets the bare file name and
        // txtSelectedImage the full source path, which stays pending until Save.
        QCOMPARE(w->txtImage->text(), QStringLiteral("big.jpg"));
        QCOMPARE(w->txtSelectedImage->text(), source);
        QVERIFY(!QFile::exists(itemsFolder() + QStringLiteral("/big.jpg"))); // nothing before Save
        fx::ScriptedMessages msgs;
        w->btnSave->click();
        // The recorder is made before the click so any message box the save raises is captured; an
        // empty list means the save went through without one.
        QVERIFY(msgs.seen().isEmpty());

        const QImage stored(itemsFolder() + QStringLiteral("/big.jpg"));
        // The stored copy is 800 by 600, half of each side, so the 4:3 shape of the source is
        // kept.
        QCOMPARE(stored.size(), QSize(800, 600));
        const QSqlRecord r = db::firstRow(QStringLiteral("SELECT Image, ImageBlob FROM Item"));
        QCOMPARE(r.value(0).toString(), QStringLiteral("big.jpg"));
        QImage thumb;
        // ImageBlob holds the thumbnail as PNG bytes, while Image holds only the file name, not
        // the path.
        QVERIFY(thumb.loadFromData(r.value(1).toByteArray(), "PNG"));
        QCOMPARE(thumb.width(), 150);
        // Scaling 1600 wide to 150 wide takes 1200 to 150 * 1200 / 1600 = 112.5, so either
        // rounding passes.
        QVERIFY(thumb.height() == 112 || thumb.height() == 113);

        // Shown again: file name and picture come back.
        show(w, db::scalar(QStringLiteral("SELECT ID FROM Item")).toLongLong());
        // After show reloads the row by its ID, txtLoadedImage carries the stored name and
        // ImageBox1 displays a picture read back for it.
        QCOMPARE(w->txtLoadedImage->text(), QStringLiteral("big.jpg"));
        QVERIFY(!w->ImageBox1->pixmap().isNull());
    }

    void pictureNotKeptByNewOrCancel()
    {
        const QString source = makePicture(QStringLiteral("p.png"), 100, 50);
        const qint64 id = addItem(
            QStringLiteral("Oak Chair"), QStringLiteral("Acme"), 0, QStringLiteral("Image"), {QStringLiteral("old.png")});
        frmItemEntry *w = open();
        fillRequired(w, QStringLiteral("Pine Chair"));
        chooseFile(source);
        w->btnSelect->click();
        // New drops the pending selection along with the form, so the save after it writes neither
        // the picture file nor a thumbnail.
        w->btnNew->click();
        fillRequired(w, QStringLiteral("Pine Chair"));
        fx::ScriptedMessages msgs;
        w->btnSave->click();
        QVERIFY(!QFile::exists(itemsFolder() + QStringLiteral("/p.png")));
        // A null ImageBlob shows that no thumbnail was stored for the new row.
        QVERIFY(db::scalar(QStringLiteral("SELECT ImageBlob FROM Item WHERE Name = 'Pine Chair'")).isNull());

        // The dialog cancelled: the file-name box is emptied, a stored item keeps its Image.
        show(w, id);
        w->txtImage->setText(QStringLiteral("old.png"));
        // An empty path makes the dialog answer as cancelled.
        chooseFile(QString());
        w->btnSelect->click();
        QVERIFY(w->txtImage->text().isEmpty());
        // The box is now empty, yet with no picture selected the save leaves the stored Image
        // column as it was.
        w->btnSave->click();
        QCOMPARE(column(id, QStringLiteral("Image")).toString(), QStringLiteral("old.png"));

        // A name typed by hand is stored; no file is written and the thumbnail stays.
        db::exec(QStringLiteral("UPDATE Item SET ImageBlob = ? WHERE ID = ?"), {QByteArray("thumb"), id});
        // The known bytes written just above let the check below see that a save without a
        // selected picture does not touch ImageBlob.
        show(w, id);
        w->txtImage->setText(QStringLiteral("typed.png"));
        w->btnSave->click();
        QVERIFY(msgs.seen().isEmpty());
        QCOMPARE(column(id, QStringLiteral("Image")).toString(), QStringLiteral("typed.png"));
        QCOMPARE(column(id, QStringLiteral("ImageBlob")).toByteArray(), QByteArray("thumb"));
        // An empty items folder also confirms that p.png from the first part was never copied.
        QVERIFY(QDir(itemsFolder()).isEmpty());
    }

    // select says whether btnSelect is clicked, typedName overwrites txtImage when not empty,
    // folderMissing deletes the items folder first, and messageStart is the prefix the single
    // error box must begin with.
    void pictureRefusals_data()
    {
        QTest::addColumn<bool>("select");
        QTest::addColumn<QString>("typedName");
        QTest::addColumn<bool>("folderMissing");
        QTest::addColumn<QString>("messageStart");
        QTest::newRow("folder in name") << true << "sub/evil.png" << false
                                        << "The image \"sub/evil.png\" must be a plain file name";
        QTest::newRow("backslash in name") << true << "..\\evil.png" << false
                                           << "The image \"..\\evil.png\" must be a plain file name";
        // A name that only contains '..', with no separator at all, is refused the same way.
        QTest::newRow("parent folder") << true << "..evil.png" << false << "The image \"..evil.png\" must be a plain file name";
        // With no picture selected, a typed name is still checked.
        QTest::newRow("typed without a picture")
            << false << "../evil.png" << false << "The image \"../evil.png\" must be a plain file name";
        // Here txtImage keeps the selected name p.png, and only the start of the message is
        // pinned.
        QTest::newRow("items folder missing") << true << "" << true << "The folder";
    }
    void pictureRefusals()
    {
        QFETCH(bool, select);
        QFETCH(QString, typedName);
        QFETCH(bool, folderMissing);
        QFETCH(QString, messageStart);
        const QString source = makePicture(QStringLiteral("p.png"), 100, 50);
        // Removed before the form opens, so the save meets a missing destination folder.
        if (folderMissing)
            QVERIFY(QDir(itemsFolder()).removeRecursively());
        frmItemEntry *w = open();
        fillRequired(w, QStringLiteral("Oak Chair"));
        chooseFile(source);
        if (select)
            w->btnSelect->click();
        if (!typedName.isEmpty())
            w->txtImage->setText(typedName);
        fx::ScriptedMessages msgs;
        // Every box is answered OK, so the refusal cannot block the test.
        msgs.answerAll(Answer::OK);
        w->btnSave->click();
        QCOMPARE(msgs.seen().size(), 1);
        QVERIFY2(msgs.seen().first().text.startsWith(messageStart), qPrintable(msgs.seen().first().text));
        QCOMPARE(msgs.seen().first().title, QStringLiteral("Invalid Image"));
        // A refused save inserts no row, leaves the source folder holding only its picture, and
        // keeps what the user entered so the save can be tried again.
        QCOMPARE(itemCount(), 0);
        QCOMPARE(QDir(m_images->path()).entryList(QDir::Files), QStringList{QStringLiteral("p.png")});
        QCOMPARE(w->txtItem->text(), QStringLiteral("Oak Chair"));
        // The pending path stays only if a picture was selected; the typed-only row never had one.
        QCOMPARE(w->txtSelectedImage->text(), select ? source : QString()); // still pending
    }

    // A statement failing after the row is written, or the picture file failing last:
    // neither the row nor the file is left behind.
    void failureMidwayLeavesNothing_data()
    {
        // true makes the thumbnail's UPDATE fail after the row is inserted; false lets the
        // database work and makes the file write fail instead.
        QTest::addColumn<bool>("thumbnailFails");
        QTest::newRow("thumbnail statement fails") << true;
        QTest::newRow("picture file cannot be written") << false;
    }
    void failureMidwayLeavesNothing()
    {
        QFETCH(bool, thumbnailFails);
        const QString source = makePicture(QStringLiteral("p.png"), 100, 50);
        // The failure is set up before the form opens, so the save meets it on its first attempt.
        if (thumbnailFails)
            fx::failStatements(QStringLiteral("Item"), QStringLiteral("UPDATE OF ImageBlob"), QStringLiteral("forced failure"));
        else
            QVERIFY(QDir(itemsFolder()).mkdir(QStringLiteral("p.png"))); // a folder where the file goes
        frmItemEntry *w = open();
        fillRequired(w, QStringLiteral("Oak Chair"));
        chooseFile(source);
        w->btnSelect->click();
        fx::ScriptedMessages msgs;
        // Exactly one box titled Database Error is expected and answered OK; pendingExpectations
        // then proves it was shown.
        msgs.expect(Answer::OK, {}, QStringLiteral("Database Error"));
        w->btnSave->click();
        QVERIFY(!msgs.pendingExpectations());
        // No Item row survives in either case, so the inserted row was undone.
        QCOMPARE(itemCount(), 0);
        // The file is checked only when the statement failed, since in the other case p.png is the
        // folder made above.
        if (thumbnailFails)
            QVERIFY(!QFile::exists(itemsFolder() + QStringLiteral("/p.png")));
        QCOMPARE(w->txtItem->text(), QStringLiteral("Oak Chair"));
        // txtItemID still reads 0, so the form was not given the failed row's ID.
        QCOMPARE(w->txtItemID->text(), QStringLiteral("0"));
    }

    // The commit itself fails after the new picture is written: the old picture and the old
    // thumbnail stay together, and no temporary file is left in the folder.
    void failedCommitKeepsOldPicture()
    {
        const QString source = makePicture(QStringLiteral("p.png"), 100, 50);
        // The old picture file holds known text so the check below can tell whether it was
        // overwritten.
        const QString stored = itemsFolder() + QStringLiteral("/oak.png");
        {
            QFile old(stored);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("old picture");
        }
        const qint64 id = addItem(QStringLiteral("Oak Chair"), QStringLiteral("Acme"), 0, QStringLiteral("Image, ImageBlob"),
            {QStringLiteral("oak.png"), QByteArray("thumb")});
        // Checked only at COMMIT, broken by the thumbnail's update.
        fx::failStatements(QStringLiteral("Item"), QStringLiteral("UPDATE OF ImageBlob"), QStringLiteral("refused at commit"), {}, true);
        frmItemEntry *w = open();
        show(w, id);
        chooseFile(source);
        w->btnSelect->click();
        // Naming the new picture oak.png aims it at the very file the item already uses.
        w->txtImage->setText(QStringLiteral("oak.png"));
        fx::ScriptedMessages msgs;
        msgs.expect(Answer::OK, {}, QStringLiteral("Database Error"));
        w->btnSave->click();
        QVERIFY(!msgs.pendingExpectations());
        // The error text differs by engine: the server reports the forced message, the other
        // engine a FOREIGN KEY failure.
        QVERIFY2(msgs.seen().value(0).text.contains(QLatin1String(fx::onServer() ? "refused at commit" : "FOREIGN KEY")),
            qPrintable(msgs.seen().value(0).text));
        QFile kept(stored);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray("old picture"));
        // Hidden is included so a leftover temporary file with a leading-dot name would be listed
        // here too.
        QCOMPARE(QDir(itemsFolder()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("oak.png")});
        // ImageBlob still holds thumb, matching the old file that was kept.
        QCOMPARE(column(id, QStringLiteral("ImageBlob")).toByteArray(), QByteArray("thumb"));
    }

    // Temporary picture files left by killed saves go at the next picture save; one still
    // being written by another save (recent), and files of other names, stay.
    void staleTemporaryPicturesRemovedAtNextSave()
    {
        // touch writes a one-byte file in the items folder and backdates its modification time by
        // ageSeconds.
        auto touch = [this](const QString &name, int ageSeconds) {
            QFile f(itemsFolder() + QLatin1Char('/') + name);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("x");
            f.flush(); // else closing would write, and date, it now
            QVERIFY(f.setFileTime(QDateTime::currentDateTime().addSecs(-ageSeconds), QFileDevice::FileModificationTime));
        };
        // Three files: a temporary picture an hour old, one only five seconds old, and an old file
        // whose name lacks the temporary-picture prefix.
        touch(QStringLiteral(".varnock-picture-killed.tmp"), 3600);
        touch(QStringLiteral(".varnock-picture-busy.tmp"), 5);
        touch(QStringLiteral("notes.tmp"), 3600);
        const QString source = makePicture(QStringLiteral("big.jpg"), 160, 120);
        frmItemEntry *w = open();
        fillRequired(w, QStringLiteral("Oak Chair"));
        chooseFile(source);
        w->btnSelect->click();
        fx::ScriptedMessages msgs;
        w->btnSave->click();
        QVERIFY(msgs.seen().isEmpty());
        QStringList left = QDir(itemsFolder()).entryList(QDir::Files | QDir::Hidden);
        left.sort();
        // Only the hour-old temporary picture is gone; the new big.jpg sits beside the two files
        // that were kept.
        QCOMPARE(left,
            (QStringList{QStringLiteral(".varnock-picture-busy.tmp"), QStringLiteral("big.jpg"), QStringLiteral("notes.tmp")}));
    }
};

QTEST_MAIN(tst_itempicture)
#include "tst_itempicture.moc"
