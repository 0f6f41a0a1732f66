/*
 * Sets up and tears down the state each item entry test needs, plus helpers for the steps a user
 * takes in the window. setUp builds a fresh test database with two categories and two vendors and
 * makes a temporary folder with an items subfolder. It points the company image directory there
 * and logs in a clerk holding only the Item Entry right. Tests open the window with open(), seed
 * rows with addItem(), then fill or show a record and feed the picture chooser through
 * chooseFile(). setUpTestCase keeps the file dialog handler it replaces and installs an empty one;
 * setUp and tearDown run around each test.
 */
#pragma once

// Shared by the item entry tests: a database with categories and vendors, a folder for the
// pictures, and the steps a user takes in the window.
#include "Fakes.h"
#include "Fixture.h"

#include "db/Database.h"
#include "inventory/core/StockLedger.h"
#include "inventory/frmItemEntry.h"
#include "platform/FileDialogs.h"
#include "platform/FormKit.h"
#include "platform/Grid.h"
#include "platform/MoneyEdit.h"
#include "platform/Ui.h"
#include "platform/core/Clock.h"
#include "shell/MDI.h"
#include "platform/Neighbours.h"
#include "platform/TypeAhead.h"
#include "shell/core/MainMod.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFocusEvent>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>

using Msg::Answer;

// Reads one column of one item. The column name is spliced into the SQL text, so it must be a real
// column name, while the ID is bound as a value.
inline QVariant column(qint64 id, const QString &name)
{
    return db::scalar(QStringLiteral("SELECT %1 FROM Item WHERE ID = ?").arg(name), {id});
}

inline int itemCount()
{
    return db::scalar(QStringLiteral("SELECT COUNT(*) FROM Item")).toInt();
}

class ItemEntryFixture : public QObject {
protected:
    std::unique_ptr<fx::TestDb> m_db;
    std::unique_ptr<QTemporaryDir> m_images;
    FileDialogs::OpenHandler m_previousDialog;

    frmItemEntry *open() { return m_db->mdi()->child<frmItemEntry>(); }

    // Inserts an item in category Chairs with the given vendor. Extra columns are appended as a
    // comma list with one placeholder per extra value, so the list and the values must agree in
    // count. For example, "Price, Cost" with two values gives six placeholders. Returns the new
    // row's ID.
    qint64 addItem(const QString &name, const QString &vendor = QStringLiteral("Acme"), int inactive = 0,
        const QString &extraColumns = {}, const QVariantList &extraValues = {})
    {
        QString cols = QStringLiteral("Name, Category, Vendor, Inactive");
        QString marks = QStringLiteral("?, ?, ?, ?");
        if (!extraColumns.isEmpty()) {
            cols += QStringLiteral(", ") + extraColumns;
            for (int i = 0; i < extraValues.size(); ++i)
                marks += QStringLiteral(", ?");
        }
        QVariantList values{name, QStringLiteral("Chairs"), vendor, inactive};
        values += extraValues;
        return db::lastInsertId(db::exec(QStringLiteral("INSERT INTO Item (%1) VALUES (%2)").arg(cols, marks), values));
    }

    // The user leaves the name box for another control.
    void leaveNameBox(frmItemEntry *w)
    {
        // Sent straight to the name box, so its focus-out handling runs without real focus having
        // to move.
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QCoreApplication::sendEvent(w->txtItem, &out);
    }

    void fillRequired(frmItemEntry *w, const QString &name)
    {
        w->txtItem->setText(name);
        w->cmbCategory->setCurrentText(QStringLiteral("Chairs"));
        w->cmbVendor->setCurrentText(QStringLiteral("Acme"));
    }

    void show(frmItemEntry *w, qint64 id)
    {
        w->txtItemID->setText(QString::number(id));
        // The ID box is set first because FillForm takes no argument and loads the record named in
        // that box.
        w->FillForm();
    }

    QString itemsFolder() const { return m_images->filePath(QStringLiteral("items")); }

    QString makePicture(const QString &fileName, int width, int height)
    {
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(QColor(20, 120, 200));
        const QString path = m_images->filePath(fileName);
        // qFatal ends the run, since a missing picture would make later checks fail for an
        // unrelated reason.
        if (!image.save(path))
            qFatal("test picture not written");
        return path;
    }

    void chooseFile(const QString &path)
    {
        // Every later open dialog returns the given path. A wrong caption or selected filter only
        // warns, so the test still gets the path back.
        FileDialogs::setOpenHandler([path](QWidget *, const QString &caption, const QString &, const QString &selected) {
            if (caption != QLatin1String("Select Image") || !selected.startsWith(QLatin1String("All Image Files")))
                qWarning("unexpected dialog");
            return path;
        });
    }

    void setUpTestCase()
    {
        fx::initTestCase();
        m_previousDialog = FileDialogs::setOpenHandler({});
    }
    void setUp()
    {
        m_db = std::make_unique<fx::TestDb>();
        m_images = std::make_unique<QTemporaryDir>();
        QDir(m_images->path()).mkdir(QStringLiteral("items"));
        fx::loginAs(QStringLiteral("User"), {QStringLiteral("Item Entry")}, QStringLiteral("clerk"));
        // Points the company image folder at the temporary one, with a trailing separator.
        AppState::CompanySettings.ImageDirectory = m_images->path() + QLatin1Char('/');
        for (const char *c : {"Chairs", "Tables"})
            db::exec(QStringLiteral("INSERT INTO Category (Name) VALUES (?)"), {QString::fromLatin1(c)});
        for (const char *v : {"Acme", "Birch & Co"})
            db::exec(QStringLiteral("INSERT INTO Vendor (Name) VALUES (?)"), {QString::fromLatin1(v)});
    }
    void tearDown()
    {
        // Cleared first, so no later dialog gets a stale path from an earlier chooseFile.
        FileDialogs::setOpenHandler({});
        // Resets the clock to a fixed day, so a test that moved it leaves later tests unaffected.
        Clock::setToday(QDate(2026, 12, 13));
        m_db.reset();
        m_images.reset();
    }
};
