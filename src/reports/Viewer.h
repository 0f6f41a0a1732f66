#pragma once
// Report Viewer: the one preview window. Shows the pages of the last previewed report one
// below another, painting only those in view straight from the page model.

#include "platform/ChildForm.h"
#include "platform/report/ReportDocument.h"

#include <QAbstractScrollArea>
#include <memory>

class QAction;
class QLabel;
class QLineEdit;
class QToolBar;

// The scrolling page area.
class ReportPageView : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit ReportPageView(QWidget *parent = nullptr);
    void setPages(std::shared_ptr<const report::PageModel> pages);
    // Page sizes: zoom 0 fits the width, -1 the whole page, otherwise the factor (1 = 100%).
    void setZoom(double zoom);
    double zoom() const { return m_zoom; }
    double scale() const;    // screen pixels per point
    int currentPage() const; // 0-based: the page at the top of the view
    void goToPage(int page);
    int pagesPainted() const { return m_painted; }

signals:
    void currentPageChanged(int page);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void updateScrollBars();
    double pageStride() const;

    std::shared_ptr<const report::PageModel> m_pages;
    double m_zoom = 0;
    int m_painted = 0; // pages painted by the last paint event (tests)
};

class Viewer : public ChildForm {
    Q_OBJECT
public:
    explicit Viewer(QWidget *parent = nullptr);
    ~Viewer() override;

    // Shows the report in the one Viewer, opening it when it is closed; the report shown
    // before is released. The window is brought to the front but never moved or resized.
    static Viewer *showReport(std::unique_ptr<report::ReportDocument> doc);
    // The open Viewer and the report it shows (nullptr when closed).
    static Viewer *instance();
    static report::ReportDocument *current();

    report::ReportDocument *document() const { return m_doc.get(); }
    ReportPageView *pageView() const { return m_view; }
    int currentPage() const { return m_view->currentPage(); } // 0-based
    int pageCount() const;

    QToolBar *toolBar;
    QLineEdit *txtPage;
    QLabel *lblPageCount;

public slots:
    void firstPage();
    void previousPage();
    void nextPage();
    void lastPage();
    void zoomIn();
    void zoomOut();
    void fitWidth();
    void fitPage();
    void printReport();
    void exportPdf();

private:
    void setDocument(std::unique_ptr<report::ReportDocument> doc);
    void showPageNumber(int page);
    QAction *addCommand(const QString &text, const QKeySequence &key, void (Viewer::*slot)());

    std::unique_ptr<report::ReportDocument> m_doc;
    ReportPageView *m_view;
};
