#include "platform/PrintService.h"

#include <QBuffer>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>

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

bool PrintService::printDialog(QWidget *parent, QPrinter &printer)
{
    if (PrintCapture *capture = currentCapture()) {
        ++capture->m_dialogs;
        return capture->m_accept;
    }
    QPrintDialog dialog(&printer, parent);
    return dialog.exec() == QDialog::Accepted;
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

PrintCapture::PrintCapture(bool acceptDialogs)
    : m_accept(acceptDialogs), m_previous(currentCapture())
{
    currentCapture() = this;
}

PrintCapture::~PrintCapture()
{
    currentCapture() = m_previous;
}
