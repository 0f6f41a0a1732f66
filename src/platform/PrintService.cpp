#include "platform/PrintService.h"

#include "platform/FileDialogs.h"
#include "platform/MessageBox.h"
#include "platform/core/AppSettings.h"

#include <QBuffer>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

namespace {
PrintCapture *&currentCapture()
{
    static PrintCapture *capture = nullptr;
    return capture;
}
} // namespace

QStringList PrintedDocument::lines() const
{
    QStringList out;
    for (const QStringList &page : pages)
        out += page;
    return out;
}

namespace {
// Print opens the Output file itself before it asks whether to overwrite it (and closes it
// again, which drops SQLite's locks when it is the database's), so a file of the database is
// refused as Print is pressed, before Qt's own check; the dialog stays open to choose again.
void refuseDatabaseOutputFile(QPrintDialog &dialog)
{
    auto *buttons = dialog.findChild<QDialogButtonBox *>(QString(), Qt::FindDirectChildrenOnly);
    auto *file = dialog.findChild<QLineEdit *>(QStringLiteral("filename"));
    if (!buttons || !file || !QObject::disconnect(buttons, SIGNAL(accepted()), &dialog, SLOT(_q_checkFields())))
        return;
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, [&dialog, file] {
        if (file->isEnabled() && FileDialogs::refuseDatabaseFile(file->text(), dialog.windowTitle()))
            return;
        QMetaObject::invokeMethod(&dialog, "_q_checkFields");
    });
}
} // namespace

bool PrintService::printDialog(QWidget *parent, QPrinter &printer)
{
    if (PrintCapture *capture = currentCapture()) {
        ++capture->m_dialogs;
        return capture->m_accept;
    }
    // The Output file box's completer has begun to list the home folder: it tells the types
    // by name before it takes what it found (so does the "..." dialog, FileDialogs::install).
    FileDialogs::install();
    QPrintDialog dialog(&printer, parent);
    FileDialogs::tellTypesByName(&dialog);
    refuseDatabaseOutputFile(dialog);
    for (;;) {
        if (dialog.exec() != QDialog::Accepted)
            return false;
        // Should the check above not be in place, the file is at least never written.
        if (!FileDialogs::refuseDatabaseFile(printer.outputFileName(), dialog.windowTitle()))
            return true;
    }
}

PrintedDocument PrintService::print(QPrinter &printer, const Render &render)
{
    PrintedDocument doc;
    doc.name = printer.docName();
    doc.orientation = printer.pageLayout().orientation();
    PrintCapture *capture = currentCapture();
    if (!capture) {
        doc.pages = render(&printer);
        return doc;
    }
    QBuffer buffer(&doc.pdf);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setResolution(300);
        writer.setPageLayout(printer.pageLayout());
        writer.setTitle(doc.name);
        doc.pages = render(&writer);
    }
    buffer.close();
    capture->m_documents.append(doc);
    return doc;
}

namespace {
void printError(const QString &text)
{
    Msg::show(text, QStringLiteral("Print Error"), Msg::Buttons::OK, Msg::Icon::Exclamation);
}

// "<name>.pdf" in the folder, or "<name> (2).pdf" and so on when that is taken.
QString freeFileName(const QString &folder, const QString &name)
{
    QString safe = name;
    safe.replace(QLatin1Char('/'), QLatin1Char('-'));
    QDir dir(folder);
    QString candidate = dir.filePath(safe + QStringLiteral(".pdf"));
    for (int n = 2; QFileInfo::exists(candidate); ++n)
        candidate = dir.filePath(QStringLiteral("%1 (%2).pdf").arg(safe).arg(n));
    return candidate;
}
} // namespace

bool PrintService::paintJob(QPagedPaintDevice *device, const PrintJob &job, int copies)
{
    QPainter painter;
    if (!painter.begin(device))
        return false;
    const double scale = device->logicalDpiX() / 72.0;
    bool first = true;
    for (int c = 0; c < copies; ++c) {
        for (int p = 0; p < job.pageCount; ++p) {
            if (!first && !device->newPage())
                return false;
            first = false;
            job.paintPage(painter, p, scale);
        }
    }
    return painter.end();
}

bool PrintService::printCopies(QPrinter &printer, const PrintJob &job, int copies)
{
    if (copies < 1)
        return true;
    printer.setDocName(job.name);
    printer.setFullPage(true);
    printer.setPageLayout(job.pageLayout);
    // PDF and file output ignore the copy count: those get every copy painted.
    if (printer.outputFormat() == QPrinter::NativeFormat && printer.supportsMultipleCopies()) {
        printer.setCopyCount(copies);
        printer.setCollateCopies(true);
        return paintJob(&printer, job, 1);
    }
    return paintJob(&printer, job, copies);
}

bool PrintService::printNow(const PrintJob &job, int copies)
{
    if (copies < 1)
        return true;
    const QString folder = AppSettings::value(QStringLiteral("Printing/PrintToFolder")).toString();
    if (!folder.isEmpty()) {
        QPdfWriter writer(freeFileName(folder, job.name));
        writer.setResolution(1200);
        writer.setTitle(job.name);
        writer.setPageLayout(job.pageLayout);
        if (!paintJob(&writer, job, copies)) {
            printError(QStringLiteral("The document could not be printed."));
            return false;
        }
        return true;
    }
    if (PrintCapture *capture = currentCapture()) {
        if (!capture->m_printerAvailable) {
            printError(QStringLiteral("No printer is available. The document was not printed."));
            return false;
        }
        if (capture->m_printerFails) {
            printError(QStringLiteral("The document could not be printed."));
            return false;
        }
        PrintedDocument doc;
        doc.name = job.name;
        doc.orientation = job.pageLayout.orientation();
        doc.copies = copies;
        for (int p = 0; p < job.pageCount; ++p)
            doc.pages.append(job.pageText ? job.pageText(p) : QStringList());
        capture->m_documents.append(doc);
        return true;
    }
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull()) {
        printError(QStringLiteral("No printer is available. The document was not printed."));
        return false;
    }
    QPrinter printer(info, QPrinter::HighResolution);
    if (!printCopies(printer, job, copies)) {
        printError(QStringLiteral("The document could not be printed."));
        return false;
    }
    return true;
}

PrintCapture::PrintCapture(bool acceptDialogs) : m_accept(acceptDialogs), m_previous(currentCapture())
{
    currentCapture() = this;
}

PrintCapture::~PrintCapture()
{
    currentCapture() = m_previous;
}
