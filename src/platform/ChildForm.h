#pragma once
// Base of every child window of the main window: placement in twips, load and closing actions.

#include <QWidget>

class QMdiSubWindow;

// The frame of a child window with a title, a close box and no maximise button (a minimise
// button when asked). The style shows and answers the close button of a sub-window's title
// bar only together with the system menu, so the two always go together.
Qt::WindowFlags closableFrameFlags(bool minimiseButton = false);

class ChildForm : public QWidget {
    Q_OBJECT
public:
    explicit ChildForm(QWidget *parent = nullptr);

    // The frame that holds the form inside the main window, if any.
    QMdiSubWindow *subWindow() const;
    // Places the window's outer frame at (left, top) twips of the main window's client area,
    // wholly inside that area (keepInsideWorkArea).
    void placeTwips(int left, int top);
    // The client area grows to hold every control the window shows: a window's size may be
    // stated as its outer size (title bar and borders included) while its controls are placed in
    // the client area. A window with a fixed border, which the user cannot enlarge, also keeps
    // the margin its layout has at the top and left at the bottom and right. The main window
    // does this once the window has loaded.
    void fitToControls();
    // Moves the window's frame wholly inside the main window's client area, as a person would
    // drag it in; one larger than that area goes to its top-left corner. The main window does
    // this for every window it opens, whatever place the window's own rule gave it.
    void keepInsideWorkArea();
    // Closes the window as its close box would (closing actions run).
    void closeForm();
    // Makes the window the main window's active one, above the others (its last focused
    // control gets the focus back).
    void bringToFront();

    // Run once when the window is opened, after it has been put into the main window.
    virtual void loadActions() {}

    // The main window calls this when the program ends by File > Exit: from then on the
    // window closes without asking and without its closing actions.
    void skipClosingActions() { m_skipClosingActions = true; }

protected:
    // Run when the window closes, unless the main window said to skip them.
    virtual void closeActions() {}
    // A window may refuse to close (for example to keep unsaved work after a question).
    virtual bool queryClose() { return true; }
    void closeEvent(QCloseEvent *event) override;

private:
    bool m_skipClosingActions = false;
};
