#pragma once
// The one way out to a printer: the print dialog and the printing of a job. Under a
// PrintCapture (tests) the dialog is answered unseen and the pages are kept, not printed.

#include <QByteArray>
#include <QList>
#include <QPageLayout>
#include <QStringList>
#include <functional>

class QPagedPaintDevice;
class QPainter;
class QPrinter;
class QWidget;

// What one job printed: its text page by page (a line per printed row, cells tab-separated)
// and, under a capture, the painted pages as PDF.
struct PrintedDocument {
    QString name;
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    QList<QStringList> pages;
    QByteArray pdf;
    int copies = 1; // print-at-once jobs: the copies asked for

    QStringList lines() const; // every page's lines, one after another
};

// A job printed at once: its pages painted one at a time, in points scaled to the device.
struct PrintJob {
    QString name;           // the job's name: "Invoice 1234"
    QPageLayout pageLayout; // page size and orientation; drawn from the page's corner
    int pageCount = 0;
    std::function<void(QPainter &painter, int page, double scale)> paintPage;
    std::function<QStringList(int page)> pageText; // what a capture keeps of each page
};

class PrintService {
public:
    // Paints the job on the device and returns its text, page by page.
    using Render = std::function<QList<QStringList>(QPagedPaintDevice *device)>;

    // The print dialog for the printer; true when the user chose to print.
    static bool printDialog(QWidget *parent, QPrinter &printer);
    // Prints on the printer (or, under a capture, into the capture).
    static PrintedDocument print(QPrinter &printer, const Render &render);

    // Prints at once on the default printer, without a dialog, in that many copies (below 1:
    // nothing). Failures are shown ("Print Error") and false returned. With the setting
    // Printing/PrintToFolder the job goes to "<job name>.pdf" files in that folder instead.
    static bool printNow(const PrintJob &job, int copies);
    // The copies on this printer: its own copy count where it has one, else painted again.
    static bool printCopies(QPrinter &printer, const PrintJob &job, int copies);
    // Paints every page, `copies` times over, on the device; false when it cannot be painted.
    static bool paintJob(QPagedPaintDevice *device, const PrintJob &job, int copies);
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
    // Print at once: whether there is a default printer, and whether it fails the job.
    void setPrinterAvailable(bool available) { m_printerAvailable = available; }
    void setPrinterFails(bool fails) { m_printerFails = fails; }
    int dialogsShown() const { return m_dialogs; }
    const QList<PrintedDocument> &documents() const { return m_documents; }

private:
    friend class PrintService;
    bool m_accept;
    bool m_printerAvailable = true;
    bool m_printerFails = false;
    int m_dialogs = 0;
    QList<PrintedDocument> m_documents;
    PrintCapture *m_previous;
};
