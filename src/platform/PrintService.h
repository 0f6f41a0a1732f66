#pragma once
// The one way out to a printer: the print dialog and the printing of a job. Under a
// PrintCapture (tests) the dialog is answered unseen and the pages are kept, not printed.

#include <QByteArray>
#include <QList>
#include <QPageLayout>
#include <QStringList>
#include <functional>

class QPagedPaintDevice;
class QPrinter;
class QWidget;

// What one job printed: its text page by page (a line per printed row, cells tab-separated)
// and, under a capture, the painted pages as PDF.
struct PrintedDocument {
    QString name;
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    QList<QStringList> pages;
    QByteArray pdf;

    QStringList lines() const;      // every page's lines, one after another
};

class PrintService {
public:
    // Paints the job on the device and returns its text, page by page.
    using Render = std::function<QList<QStringList>(QPagedPaintDevice *device)>;

    // The print dialog for the printer; true when the user chose to print.
    static bool printDialog(QWidget *parent, QPrinter &printer);
    // Prints on the printer (or, under a capture, into the capture).
    static PrintedDocument print(QPrinter &printer, const Render &render);
};

// While one of these lives, print dialogs are answered without being shown and printed jobs
// are kept here, painted into an in-memory PDF, instead of going to a printer.
class PrintCapture {
public:
    explicit PrintCapture(bool acceptDialogs = true);
    ~PrintCapture();
    PrintCapture(const PrintCapture &) = delete;
    PrintCapture &operator=(const PrintCapture &) = delete;

    void setAcceptDialogs(bool accept) { m_accept = accept; }
    int dialogsShown() const { return m_dialogs; }
    const QList<PrintedDocument> &documents() const { return m_documents; }

private:
    friend class PrintService;
    bool m_accept;
    int m_dialogs = 0;
    QList<PrintedDocument> m_documents;
    PrintCapture *m_previous;
};
