/*
 * Shows reports in one MDI child window. ReportPageView scrolls and paints the document's pages
 * stacked vertically, and Viewer wraps it with a toolbar for paging, zoom, printing and PDF
 * export. showReport reuses the first Viewer among the main window's children or creates one, then
 * hands it the document, whose shared page model goes to the view. The file-level g_zoom holds the
 * last zoom choice for each new Viewer: 0 fits the width, a negative value fits the page, and a
 * positive value is a factor on points. The view announces the page at the scroll position through
 * currentPageChanged, and the Viewer writes it into its page box.
 */
#include "reports/Viewer.h"
#include "platform/FileDialogs.h"
#include "platform/MessageBox.h"
#include "platform/PrintService.h"
#include "platform/TransactionWatch.h"
#include "platform/report/ReportPainter.h"
#include "reports/ReportRun.h"
#include "platform/MainWindow.h"

#include <QAction>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>
#include <QPaintEvent>
#include <QPrinter>
#include <QScrollBar>
#include <QToolBar>
#include <QVBoxLayout>
#include <cmath>

namespace {
constexpr double kGap = 12; // pixels between pages and around them
// The zoom the user chose last; a new report starts with it (0 = fit width).
double g_zoom = 0;
Viewer *g_viewer = nullptr;
} // namespace

// ---------------------------------------------------------------- page view

ReportPageView::ReportPageView(QWidget *parent) : QAbstractScrollArea(parent)
{
    setObjectName(QStringLiteral("CRViewer"));
    // The gray fill shows through the gaps around and between the white pages.
    viewport()->setAutoFillBackground(true);
    QPalette pal = viewport()->palette();
    pal.setColor(QPalette::Window, QColor(128, 128, 128));
    viewport()->setPalette(pal);
    verticalScrollBar()->setSingleStep(20);
}

// Swapping the model resets the scroll to the top and announces page 0; with a null model the
// scroll ranges are left as they were.
void ReportPageView::setPages(std::shared_ptr<const report::PageModel> pages)
{
    m_pages = std::move(pages);
    updateScrollBars();
    verticalScrollBar()->setValue(0);
    viewport()->update();
    emit currentPageChanged(0);
}

// In fit-width mode the scale is the viewport width minus both gaps over the page width: a
// 824-pixel viewport and a 612-point page give 800 / 612, about 1.31. A fixed zoom of 1 at 96 dpi
// gives 96 / 72, about 1.33. An empty page size returns 1 so nothing divides by zero, and the
// 50-pixel floor keeps the scale positive in a tiny viewport.
double ReportPageView::scale() const
{
    if (!m_pages || m_pages->pageSize.isEmpty())
        return 1;
    const QSizeF page = m_pages->pageSize;
    const double w = std::max(50.0, viewport()->width() - 2 * kGap);
    const double h = std::max(50.0, viewport()->height() - 2 * kGap);
    if (m_zoom == 0)
        return w / page.width();
    if (m_zoom < 0)
        return std::min(w / page.width(), h / page.height());
    return m_zoom * logicalDpiX() / 72.0;
}

void ReportPageView::setZoom(double zoom)
{
    // The current page is read before the zoom changes the page stride, so the view can return to
    // the same page afterwards.
    const int page = currentPage();
    m_zoom = zoom;
    updateScrollBars();
    goToPage(page);
    viewport()->update();
}

double ReportPageView::pageStride() const
{
    // The height of one scaled page plus one gap, in pixels; without pages it is 1, so currentPage
    // never divides by zero.
    return m_pages ? m_pages->pageSize.height() * scale() + kGap : 1;
}

int ReportPageView::currentPage() const
{
    if (!m_pages || m_pages->pageCount() == 0)
        return 0;
    // Rounds to the nearest page slot: with a stride of 1000, a scroll value of 499 is page 0 and
    // 500 is page 1.
    const int page = int((verticalScrollBar()->value() + pageStride() / 2) / pageStride());
    return std::clamp(page, 0, m_pages->pageCount() - 1);
}

void ReportPageView::goToPage(int page)
{
    if (!m_pages)
        return;
    page = std::clamp(page, 0, std::max(0, m_pages->pageCount() - 1));
    // Scrolling to page times stride puts that page one gap below the viewport's top edge.
    verticalScrollBar()->setValue(int(std::lround(page * pageStride())));
    viewport()->update();
    emit currentPageChanged(currentPage());
}

void ReportPageView::updateScrollBars()
{
    if (!m_pages)
        return;
    const double s = scale();
    // The content height is every page with its trailing gap plus one leading gap; the scroll
    // range subtracts one viewport height, so the last page can reach the bottom edge.
    const double total = m_pages->pageCount() * pageStride() + kGap;
    const double width = m_pages->pageSize.width() * s + 2 * kGap;
    verticalScrollBar()->setPageStep(viewport()->height());
    verticalScrollBar()->setRange(0, std::max(0, int(total - viewport()->height())));
    horizontalScrollBar()->setPageStep(viewport()->width());
    horizontalScrollBar()->setRange(0, std::max(0, int(width - viewport()->width())));
}

void ReportPageView::resizeEvent(QResizeEvent *event)
{
    const int page = currentPage();
    QAbstractScrollArea::resizeEvent(event);
    updateScrollBars();
    // In the two fit modes the scale follows the viewport size, so the page is restored after a
    // resize; a fixed zoom keeps its scroll value.
    if (m_zoom <= 0)
        goToPage(page);
}

// The deltas are ignored: paintEvent places every page from the scroll bar values, so the whole
// viewport is repainted.
void ReportPageView::scrollContentsBy(int, int)
{
    viewport()->update();
    emit currentPageChanged(currentPage());
}

void ReportPageView::paintEvent(QPaintEvent *event)
{
    // m_painted counts the pages drawn in this pass.
    m_painted = 0;
    if (!m_pages)
        return;
    QPainter painter(viewport());
    const double s = scale();
    const double pageW = m_pages->pageSize.width() * s;
    const double pageH = m_pages->pageSize.height() * s;
    const double stride = pageStride();
    const double top = verticalScrollBar()->value();
    // A page narrower than the viewport is centered; a wider one starts one gap from the left and
    // moves with the horizontal scroll bar.
    const double x = std::max(kGap, (viewport()->width() - pageW) / 2) - horizontalScrollBar()->value();
    const QRect dirty = event->rect();
    // The first page whose slot can reach the dirty area: with a stride of 1000, a scroll of 2500
    // and a dirty top of 0, drawing starts at page 2.
    const int first = std::max(0, int((top + dirty.top() - kGap) / stride));
    for (int p = first; p < m_pages->pageCount(); ++p) {
        const double y = kGap + p * stride - top;
        // Pages are drawn in order, so the first one starting below the dirty area ends the loop.
        if (y > dirty.bottom())
            break;
        const QRectF pageRect(x, y, pageW, pageH);
        painter.fillRect(pageRect, Qt::white);
        painter.save();
        painter.translate(pageRect.topLeft());
        // The clip keeps each page's content inside its white rectangle.
        painter.setClipRect(QRectF(0, 0, pageW, pageH));
        report::paintPage(*m_pages, m_pages->pages[size_t(p)], painter, s);
        painter.restore();
        ++m_painted;
    }
}

// ---------------------------------------------------------------- window

Viewer::Viewer(QWidget *parent) : ChildForm(parent)
{
    setObjectName(QStringLiteral("Viewer"));
    setWindowTitle(QStringLiteral("Report Viewer"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    toolBar = new QToolBar(this);
    toolBar->setObjectName(QStringLiteral("toolBar"));
    layout->addWidget(toolBar);
    m_view = new ReportPageView(this);
    layout->addWidget(m_view, 1);

    addCommand(QStringLiteral("First Page"), QKeySequence(Qt::Key_Home), &Viewer::firstPage);
    addCommand(QStringLiteral("Previous Page"), QKeySequence(Qt::Key_PageUp), &Viewer::previousPage);
    txtPage = new QLineEdit(toolBar);
    txtPage->setObjectName(QStringLiteral("txtPage"));
    txtPage->setFixedWidth(60);
    txtPage->setAlignment(Qt::AlignRight);
    // The box accepts only positive numbers; a page number past the end is clamped by goToPage.
    txtPage->setValidator(new QIntValidator(1, 99999999, txtPage));
    toolBar->addWidget(txtPage);
    lblPageCount = new QLabel(toolBar);
    lblPageCount->setObjectName(QStringLiteral("lblPageCount"));
    lblPageCount->setContentsMargins(4, 0, 8, 0);
    toolBar->addWidget(lblPageCount);
    addCommand(QStringLiteral("Next Page"), QKeySequence(Qt::Key_PageDown), &Viewer::nextPage);
    addCommand(QStringLiteral("Last Page"), QKeySequence(Qt::Key_End), &Viewer::lastPage);
    toolBar->addSeparator();
    addCommand(QStringLiteral("Zoom In"), QKeySequence(Qt::CTRL | Qt::Key_Plus), &Viewer::zoomIn);
    addCommand(QStringLiteral("Zoom Out"), QKeySequence(Qt::CTRL | Qt::Key_Minus), &Viewer::zoomOut);
    addCommand(QStringLiteral("Fit Width"), QKeySequence(), &Viewer::fitWidth);
    addCommand(QStringLiteral("Fit Page"), QKeySequence(), &Viewer::fitPage);
    toolBar->addSeparator();
    addCommand(QStringLiteral("Print..."), QKeySequence(Qt::CTRL | Qt::Key_P), &Viewer::printReport);
    addCommand(QStringLiteral("Export PDF..."), QKeySequence(), &Viewer::exportPdf);

    // The box counts from 1 and the view from 0.
    connect(txtPage, &QLineEdit::returnPressed, this, [this] { m_view->goToPage(txtPage->text().toInt() - 1); });
    connect(m_view, &ReportPageView::currentPageChanged, this, &Viewer::showPageNumber);
    // A new viewer starts at the zoom the user chose last.
    m_view->setZoom(g_zoom);
    // The most recently constructed viewer becomes the one instance() and current() return.
    g_viewer = this;
}

Viewer::~Viewer()
{
    // The global is cleared only if it still points here, so destroying an older viewer leaves a
    // newer one registered.
    if (g_viewer == this)
        g_viewer = nullptr;
}

QAction *Viewer::addCommand(const QString &text, const QKeySequence &key, void (Viewer::*slot)())
{
    auto *action = new QAction(text, this);
    if (!key.isEmpty()) {
        action->setShortcut(key);
        // The shortcuts fire only while focus is inside this viewer; the action is also added to
        // the window itself, which that shortcut context needs.
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    }
    connect(action, &QAction::triggered, this, slot);
    toolBar->addAction(action);
    addAction(action);
    return action;
}

Viewer *Viewer::instance()
{
    return g_viewer;
}

report::ReportDocument *Viewer::current()
{
    return g_viewer ? g_viewer->document() : nullptr;
}

Viewer *Viewer::showReport(std::unique_ptr<report::ReportDocument> doc)
{
    // Returns nullptr while the main window is not up; callers must handle a report that has
    // nowhere to show.
    if (!MainWindow::isUp())
        return nullptr;
    Viewer *viewer = nullptr;
    // The first Viewer among the child windows is reused, so a new report replaces the one on
    // screen.
    for (ChildForm *form : MainWindow::windows())
        if ((viewer = qobject_cast<Viewer *>(form)))
            break;
    if (!viewer) {
        viewer = new Viewer;
        MainWindow::addChild(viewer);
        // The first preview fills the main window's client area from its top-left corner.
        if (QMdiSubWindow *sub = viewer->subWindow())
            sub->setGeometry(QRect(QPoint(0, 0), MainWindow::clientSize()));
    }
    // The unique_ptr takes over the new document and destroys the one shown before.
    viewer->setDocument(std::move(doc));
    if (QMdiSubWindow *sub = viewer->subWindow()) {
        sub->showNormal();
        sub->raise();
        if (QMdiArea *area = sub->mdiArea())
            area->setActiveSubWindow(sub);
    }
    return viewer;
}

void Viewer::setDocument(std::unique_ptr<report::ReportDocument> doc)
{
    m_doc = std::move(doc);
    m_view->setPages(m_doc ? m_doc->sharedPages() : nullptr);
    // The count is set once per document; the page box follows the scroll through showPageNumber.
    lblPageCount->setText(QStringLiteral("of %1").arg(pageCount()));
    showPageNumber(m_view->currentPage());
}

int Viewer::pageCount() const
{
    return m_doc ? m_doc->pages().pageCount() : 0;
}

void Viewer::showPageNumber(int page)
{
    // The box is not overwritten while the user is typing a page number in it.
    if (!txtPage->hasFocus())
        txtPage->setText(QString::number(page + 1));
}

void Viewer::firstPage()
{
    m_view->goToPage(0);
}
void Viewer::previousPage()
{
    m_view->goToPage(m_view->currentPage() - 1);
}
void Viewer::nextPage()
{
    m_view->goToPage(m_view->currentPage() + 1);
}
void Viewer::lastPage()
{
    m_view->goToPage(pageCount() - 1);
}

void Viewer::zoomIn()
{
    // The current scale is converted back to a zoom factor, so zooming in from a fit mode
    // continues from the size shown: a scale of 1.31 at 96 dpi is about 0.98, and zooming in makes
    // it about 1.23, capped at 8.
    const double now = m_view->scale() * 72.0 / logicalDpiX();
    g_zoom = std::min(8.0, now * 1.25);
    m_view->setZoom(g_zoom);
}

void Viewer::zoomOut()
{
    const double now = m_view->scale() * 72.0 / logicalDpiX();
    // Zooming out divides by the same 1.25 step, with a floor of 0.1.
    g_zoom = std::max(0.1, now / 1.25);
    m_view->setZoom(g_zoom);
}

void Viewer::fitWidth()
{
    g_zoom = 0;
    m_view->setZoom(g_zoom);
}

void Viewer::fitPage()
{
    g_zoom = -1;
    m_view->setZoom(g_zoom);
}

void Viewer::printReport()
{
    TransactionWatch::CommandScope command("the Report Viewer's Print");
    if (!m_doc)
        return;
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(m_doc->layout().title);
    printer.setFullPage(true);
    printer.setPageLayout(m_doc->layout().pageLayout());
    // The dialog offers every page by default.
    printer.setFromTo(1, pageCount());
    if (!PrintService::printDialog(this, printer))
        return;
    PrintJob job = ReportRun::printJob(*m_doc, m_doc->layout().title);
    // The user's page range.
    const int from = printer.fromPage() > 0 ? printer.fromPage() - 1 : 0;
    const int to = printer.toPage() > 0 ? std::min(printer.toPage(), job.pageCount) : job.pageCount;
    PrintService::print(printer, [&](QPagedPaintDevice *device) {
        QList<QStringList> texts;
        QPainter painter;
        // If the painter cannot start on the device, an empty text list is returned and nothing is
        // painted.
        if (!painter.begin(device))
            return texts;
        // The device's logical dpi over 72 maps the job's 1/72-inch units to device pixels.
        const double scale = device->logicalDpiX() / 72.0;
        for (int p = from; p < to; ++p) {
            // Every page but the first starts with newPage, so no blank sheet comes first.
            if (p > from)
                device->newPage();
            job.paintPage(painter, p, scale);
            // One text list is collected per printed page and handed back to PrintService with the
            // output.
            texts << job.pageText(p);
        }
        painter.end();
        return texts;
    });
}

void Viewer::exportPdf()
{
    TransactionWatch::CommandScope command("the Report Viewer's Export PDF");
    if (!m_doc)
        return;
    const QString title = m_doc->layout().title;
    const QString file = FileDialogs::getSaveFileName(
        this, QStringLiteral("Export PDF"), title + QStringLiteral(".pdf"), QStringLiteral("PDF Files (*.pdf)"));
    if (file.isEmpty())
        return;
    // A failed write is reported in a message box; nothing is thrown.
    if (!report::writePdf(m_doc->pages(), title, file))
        Msg::show(QStringLiteral("The file %1 could not be written.").arg(file), QStringLiteral("Export PDF"), Msg::Buttons::OK,
            Msg::Icon::Exclamation);
}
