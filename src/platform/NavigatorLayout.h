#pragma once
// The navigators' shared resize rule: a criteria frame on top that keeps its size, then two
// frames of results stacked below it that share the spare height, each holding one grid.

class ChildForm;
class QWidget;

struct NavigatorLayout {
    QWidget *criteria = nullptr;   // Frame1: never moved or resized
    QWidget *upperFrame = nullptr; // Frame2: keeps its top
    QWidget *upperGrid = nullptr;
    QWidget *lowerFrame = nullptr; // Frame3: follows Frame2
    QWidget *lowerGrid = nullptr;
    int upperGridThreshold = 700; // twips: the upper grid follows its frame only above this height
    int lowerGridThreshold = 350;
    int lowerGridMargin = 350; // twips taken from the lower frame's height for its grid
};

// Applies the rule for the window's current outer size (all figures in twips): frames W - 300
// wide, grids 200 narrower; each frame 0.48 x (H - criteria height - 650) high, 100 apart.
// Does nothing while the window is minimised; keeps the heights when the window is too low.
void layoutNavigator(const ChildForm *window, const NavigatorLayout &parts);
