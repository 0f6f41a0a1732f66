#pragma once
// The navigators' shared frame: the "Search Criteria" frame on top, two frames of results
// below it with one grid each (Frame2 above Frame3), opened at the main window's top-left
// corner and sized by NavigatorLayout's rule; Find searches, Clear and Exit are wired. Each
// navigator gives its names, places and grid settings in a Config, builds its criteria and
// commands inside Frame1 (in tab order) and fills the grids from its own column tables.

#include "platform/ChildForm.h"
#include "platform/Grid.h"

#include <initializer_list>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QPushButton;

// The criteria frame, "Search Criteria", at (120, 120) twips of the window: named Frame1.
QGroupBox *criteriaFrame(QWidget *window, int width, int height);

// Places a navigator as it opens: at the main window's top-left corner, `width` twips wide
// (outer size) and 0.9 of the main window's height high.
void openAtTopLeft(ChildForm *window, int width);

// Criteria back to none: lists to no entry (raising no change events), text boxes emptied,
// check boxes and the ticks of check lists cleared.
void clearCriteria(std::initializer_list<QWidget *> criteria);

class NavigatorForm : public ChildForm {
    Q_OBJECT
public:
    // The format of the navigators' money columns.
    static inline const QString kMoney = QStringLiteral("$#,###.##");
    // A place in twips; captions and check boxes are 255 high.
    struct Place {
        int left, top, width, height = 255;
    };
    // One frame of results: its caption, top and height; its grid at (120, 240) inside it,
    // 240 narrower than the frame, with its name, height and selection. A sortable grid sorts
    // by a header click and lets its columns be dragged.
    struct Results {
        const char *title;
        int top, height;
        const char *grid;
        int gridHeight;
        Grid::Selection selection = Grid::Selection::Cell;
        bool sortable = false;
    };
    struct Config {
        const char *objectName;
        const char *title;
        int width;                         // outer width when it opens
        int criteriaWidth, criteriaHeight; // Frame1
        int resultsWidth;                  // Frame2 and Frame3
        Results upper, lower;
        // NavigatorLayout's figures for the lower grid.
        int lowerGridThreshold = 350;
        int lowerGridMargin = 350;
    };
    // The date range of the criteria: a check box that switches it on, the first date, a
    // centred "to" and the last date.
    struct DateRange {
        const char *check;
        const char *caption;
        Place checkPlace;
        Place from;
        const char *to;
        Place toPlace;
        Place until;
        bool widenCheck = false; // the check box as wide as its caption needs
    };

    // Placed and sized as it opens; BindLists fills the lists; both grids empty.
    void loadActions() override;

    // Runs the search with the criteria as they stand and rebuilds the upper grid.
    virtual void UpdateGrids() = 0;

    QGroupBox *Frame1;
    QGroupBox *Frame2 = nullptr;
    QGroupBox *Frame3 = nullptr;

public slots:
    virtual void btnFind_Click();
    virtual void btnClear_Click() = 0;

protected:
    NavigatorForm(const Config &config, QWidget *parent);

    virtual void BindLists() = 0;

    // Controls of the criteria, made inside Frame1 in the order they are called: a list
    // (315 high, the mouse wheel ignored, searchable by typing unless told not), a button
    // (375 high; in Frame1 unless another parent is given), a check box as wide as its caption
    // needs, and the date range (its dates set to today by datesToToday).
    enum class TypeAhead { Yes, No };
    QComboBox *addList(const char *name, int left, int top, int width, TypeAhead typeAhead = TypeAhead::Yes);
    QPushButton *addButton(const char *name, const QString &text, int left, int top, int width);
    QPushButton *addButton(QWidget *parent, const char *name, const QString &text, int left, int top, int width);
    QCheckBox *addCheckBox(const char *name, const QString &text, const Place &place);
    void addDateRange(const DateRange &range, QCheckBox *&check, QDateEdit *&from, QLabel *&to, QDateEdit *&until);
    // Frame2 and Frame3 with their grids, made after the criteria so that the grids follow
    // them in tab order.
    void addResults(Grid *&upper, Grid *&lower);
    // Find searches (UpdateGrids, its failure shown), Clear clears, Exit closes the window.
    void connectFindClearExit(QPushButton *find, QPushButton *clear, QPushButton *exit);

    void datesToToday();
    // Both grids without rows, the header included; Restore gives Frame3 its first caption.
    enum class LowerTitle { Keep, Restore };
    void emptyResults(LowerTitle title = LowerTitle::Keep);

    void resizeEvent(QResizeEvent *event) override;

private:
    const Config m_config;
    Grid *m_upper = nullptr;
    Grid *m_lower = nullptr;
    QDateEdit *m_from = nullptr;
    QDateEdit *m_until = nullptr;
};
