/*
 * Shared frame for the search windows: a "Search Criteria" group box (Frame1) at the top and two
 * result frames (Frame2, Frame3), each holding a Grid, with Find, Clear and Exit wired to them.
 * The constructor builds Frame1, and the subclass adds lists, buttons, checks and a date range
 * into it. It then calls addResults, which stores the grids that emptyResults, resizeEvent and the
 * layout rely on. loadActions places the window at the top left, then binds the lists and empties
 * the results under an hourglass.
 */
#include "platform/NavigatorForm.h"

#include "platform/FormKit.h"
#include "platform/MainWindow.h"
#include "platform/NavigatorLayout.h"
#include "platform/TypeAhead.h"
#include "platform/Ui.h"
#include "platform/core/Clock.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QSignalBlocker>

QGroupBox *criteriaFrame(QWidget *window, int width, int height)
{
    // The criteria frame always sits 120 twips from the window's left and top edges, under the
    // object name Frame1.
    auto *frame = placeControl<QGroupBox>(window, "Frame1", 120, 120, width, height);
    frame->setTitle(QStringLiteral("Search Criteria"));
    return frame;
}

void openAtTopLeft(ChildForm *window, int width)
{
    window->placeTwips(0, 0);
    // Without a main window, a height of 10215 twips is assumed. Either way the window gets 90
    // percent of it; for a main window 1000 pixels high that is 900.
    const int mainHeight = MainWindow::isUp() ? MainWindow::size().height() : twips(10215);
    // When the form sits in an MDI sub-window, that outer frame is resized, so the given width and
    // height cover its title bar and borders too.
    QWidget *outer = window->subWindow() ? static_cast<QWidget *>(window->subWindow()) : window;
    outer->resize(twips(width), int(mainHeight * 0.9));
}

void clearCriteria(std::initializer_list<QWidget *> criteria)
{
    for (QWidget *w : criteria) {
        if (auto *list = qobject_cast<QComboBox *>(w)) {
            // Signals are blocked so that clearing a list does not run its selection handlers.
            // Index -1 leaves no item shown.
            const QSignalBlocker block(list);
            list->setCurrentIndex(-1);
        } else if (auto *box = qobject_cast<QLineEdit *>(w)) {
            box->clear();
        } else if (auto *check = qobject_cast<QCheckBox *>(w)) {
            check->setChecked(false);
        } else if (auto *ticks = qobject_cast<QListWidget *>(w)) {
            // Ticked lists are cleared item by item. Widgets of any other type in the list are
            // skipped.
            for (int i = 0; i < ticks->count(); ++i)
                ticks->item(i)->setCheckState(Qt::Unchecked);
        }
    }
}

NavigatorForm::NavigatorForm(const Config &config, QWidget *parent) : ChildForm(parent), m_config(config)
{
    setObjectName(QLatin1String(config.objectName));
    setWindowTitle(QString::fromLatin1(config.title));
    Frame1 = criteriaFrame(this, config.criteriaWidth, config.criteriaHeight);
}

QComboBox *NavigatorForm::addList(const char *name, int left, int top, int width, TypeAhead typeAhead)
{
    // Every criteria list is 315 twips tall, and type-ahead is added only when asked for.
    auto *list = placeControl<QComboBox>(Frame1, name, left, top, width, 315);
    ignoreWheel(list);
    if (typeAhead == TypeAhead::Yes)
        installTypeAhead(list);
    return list;
}

QPushButton *NavigatorForm::addButton(const char *name, const QString &text, int left, int top, int width)
{
    return addButton(Frame1, name, text, left, top, width);
}

QPushButton *NavigatorForm::addButton(QWidget *parent, const char *name, const QString &text, int left, int top, int width)
{
    auto *b = placeControl<QPushButton>(parent, name, left, top, width, 375);
    b->setText(text);
    return b;
}

QCheckBox *NavigatorForm::addCheckBox(const char *name, const QString &text, const Place &place)
{
    auto *c = placeControl<QCheckBox>(Frame1, name, place.left, place.top, place.width, place.height);
    c->setText(text);
    // A check box whose caption needs more room is widened to its size hint. It is never made
    // narrower.
    if (c->sizeHint().width() > c->width())
        c->resize(c->sizeHint().width(), c->height());
    return c;
}

void NavigatorForm::addDateRange(const DateRange &range, QCheckBox *&check, QDateEdit *&from, QLabel *&to, QDateEdit *&until)
{
    const Place &c = range.checkPlace;
    // widenCheck chooses between addCheckBox, which may widen the box, and a box kept exactly at
    // its given place.
    if (range.widenCheck) {
        check = addCheckBox(range.check, QString::fromLatin1(range.caption), c);
    } else {
        check = placeControl<QCheckBox>(Frame1, range.check, c.left, c.top, c.width, c.height);
        check->setText(QString::fromLatin1(range.caption));
    }
    // Whatever the range, the pickers are always named dtStartDate and dtEndDate. datesToToday
    // uses the ones stored here, so it needs addDateRange to have run first.
    from = datePicker(Frame1, "dtStartDate", range.from.left, range.from.top, range.from.width, range.from.height);
    to = label(
        Frame1, range.to, QStringLiteral("to"), range.toPlace.left, range.toPlace.top, range.toPlace.width, Qt::AlignCenter);
    until = datePicker(Frame1, "dtEndDate", range.until.left, range.until.top, range.until.width, range.until.height);
    m_from = from;
    m_until = until;
}

void NavigatorForm::addResults(Grid *&upper, Grid *&lower)
{
    const auto frame = [this](const char *name, const Results &r, Grid *&grid) {
        // Each results frame starts 120 twips from the left at its configured top and height. Its
        // grid sits at 120, 240 inside it and is 240 twips narrower, so a resultsWidth of 11000
        // gives a grid 10760 wide.
        auto *f = placeControl<QGroupBox>(this, name, 120, r.top, m_config.resultsWidth, r.height);
        f->setTitle(QString::fromLatin1(r.title));
        grid = placeControl<Grid>(f, r.grid, 120, 240, m_config.resultsWidth - 240, r.gridHeight);
        grid->setSelectionMode(r.selection);
        // Only sortable results get clickable header sorting and movable columns.
        if (r.sortable) {
            grid->setHeaderSorting(true);
            grid->setColumnsMovable(true);
        }
        return f;
    };
    Frame2 = frame("Frame2", m_config.upper, upper);
    Frame3 = frame("Frame3", m_config.lower, lower);
    m_upper = upper;
    m_lower = lower;
}

void NavigatorForm::connectFindClearExit(QPushButton *find, QPushButton *clear, QPushButton *exit)
{
    connect(find, &QPushButton::clicked, this, &NavigatorForm::btnFind_Click);
    connect(clear, &QPushButton::clicked, this, &NavigatorForm::btnClear_Click);
    // Exit closes the form directly, with no handler of its own.
    connect(exit, &QPushButton::clicked, this, &ChildForm::closeForm);
}

void NavigatorForm::loadActions()
{
    openAtTopLeft(this, m_config.width);
    // The hourglass is taken after placement, so it covers only the list binding and the clearing
    // of results.
    HourglassGuard hourglass;
    BindLists();
    emptyResults();
}

void NavigatorForm::btnFind_Click()
{
    guarded([this] { UpdateGrids(); });
}

void NavigatorForm::datesToToday()
{
    m_from->setDate(Clock::today());
    m_until->setDate(Clock::today());
}

void NavigatorForm::emptyResults(LowerTitle title)
{
    // Both grids are emptied, which needs addResults to have stored them.
    m_upper->setRows(0);
    m_lower->setRows(0);
    // Restore puts back the lower frame's configured title, which a search may have replaced.
    if (title == LowerTitle::Restore)
        Frame3->setTitle(QString::fromLatin1(m_config.lower.title));
}

void NavigatorForm::resizeEvent(QResizeEvent *event)
{
    ChildForm::resizeEvent(event);
    // Resize events can arrive before addResults has built the grids. Until m_upper is set, the
    // layout is skipped.
    if (!m_upper)
        return;
    // Only the lower grid's threshold and margin come from the Config; the frames and grids are
    // the ones built by the constructor and addResults.
    layoutNavigator(this, {.criteria = Frame1,
                              .upperFrame = Frame2,
                              .upperGrid = m_upper,
                              .lowerFrame = Frame3,
                              .lowerGrid = m_lower,
                              .lowerGridThreshold = m_config.lowerGridThreshold,
                              .lowerGridMargin = m_config.lowerGridMargin});
}
