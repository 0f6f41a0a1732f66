/*
 * Fits a navigator's two result frames and their grids to the window's outer size, in twips at 15
 * per pixel. It reads the MDI sub-window's size when the form sits in one, else the form's own,
 * sets the widths first, then splits the height left under the criteria frame between the frames
 * and moves the lower frame to 100 twips under the upper.
 */
#include "platform/NavigatorLayout.h"

#include "platform/ChildForm.h"
#include "platform/Ui.h"

#include <QMdiSubWindow>
#include <QWidget>

namespace {
int tw(const QWidget *w)
{
    return w->width() * 15;
}
int th(const QWidget *w)
{
    return w->height() * 15;
}
void setWidthTwips(QWidget *w, int t)
{
    w->resize(twips(t), w->height());
}
void setHeightTwips(QWidget *w, int t)
{
    w->resize(w->width(), twips(t));
}
} // namespace

void layoutNavigator(const ChildForm *window, const NavigatorLayout &p)
{
    const QWidget *outer = window->subWindow() ? static_cast<const QWidget *>(window->subWindow()) : window;
    if (outer->isMinimized())
        return;
    const int w = outer->width() * 15, h = outer->height() * 15;

    if (w - 300 > 0) {
        setWidthTwips(p.upperFrame, w - 300);
        setWidthTwips(p.lowerFrame, w - 300);
        if (tw(p.upperFrame) - 200 > 0) {
            setWidthTwips(p.upperGrid, tw(p.upperFrame) - 200);
            setWidthTwips(p.lowerGrid, tw(p.upperFrame) - 200);
        }
    }
    // For example, an outer height of 9000 twips with a 1500-high criteria frame leaves 6850, so
    // each frame is int(6850 x 0.48) = 3288 high and each grid 2938.
    const int spare = h - th(p.criteria) - 650;
    if (spare <= 0)
        return;
    const int frameHeight = int(spare * 0.48);
    setHeightTwips(p.upperFrame, frameHeight);
    if (frameHeight > p.upperGridThreshold)
        setHeightTwips(p.upperGrid, frameHeight - 350);
    p.lowerFrame->move(p.lowerFrame->x(), p.upperFrame->y() + p.upperFrame->height() + twips(100));
    setHeightTwips(p.lowerFrame, frameHeight);
    if (frameHeight > p.lowerGridThreshold)
        setHeightTwips(p.lowerGrid, frameHeight - p.lowerGridMargin);
}
