// Every registered window on a real display (Xvfb, the xcb platform and the installed fonts;
// the offscreen platform measures text differently), opened as its command opens it in the
// main window at its start size, beside Sales Order Entry as the dialogs of that window open:
// the window lies wholly inside the main window's client area, every control wholly inside its
// window, none covered by a sibling shown at the same time, and every caption has room for its
// text in the window's font, off its frame and clear of its neighbours.
#include "Fixture.h"

#include "db/Database.h"
#include "orders/frmOrderEntry.h"
#include "platform/Ui.h"
#include "shell/MDI.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTabWidget>

namespace {

// Space kept between a caption's text and what lies beside it, in pixels.
constexpr int kGap = 4;

QString where(const QWidget *w)
{
    return w->objectName().isEmpty() ? QStringLiteral("\"%1\"").arg(w->property("text").toString()) : w->objectName();
}

QString rectText(const QRect &r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// Shown along with its window: pages behind a tab count, controls the window hides do not.
bool shownWith(const QWidget *w, const QWidget *window)
{
    for (; w && w != window; w = w->parentWidget())
        if (w->isHidden() && !qobject_cast<const QStackedWidget *>(w->parentWidget()))
            return false;
    return w == window;
}

bool isCaption(const QLabel *l)
{
    return !l->text().isEmpty() && l->textFormat() != Qt::RichText && !Qt::mightBeRichText(l->text());
}

// Where the caption paints its text, in its parent's coordinates.
QRect textRect(const QLabel *l)
{
    QRect r = l->contentsRect().adjusted(l->margin(), l->margin(), -l->margin(), -l->margin());
    int flags = int(QStyle::visualAlignment(l->layoutDirection(), l->alignment())) | Qt::TextShowMnemonic;
    if (l->wordWrap())
        flags |= Qt::TextWordWrap;
    return l->fontMetrics().boundingRect(r, flags, l->text()).translated(l->pos());
}

// What a neighbour shows, in its parent's coordinates: a caption its text, a picture its
// picture, a check box or option button its mark and text, any other control all of itself.
QRect inkRect(const QWidget *w)
{
    if (qobject_cast<const QCheckBox *>(w) || qobject_cast<const QRadioButton *>(w))
        return QRect(w->pos(), QSize(std::min(w->width(), w->sizeHint().width()), w->height()));
    if (const auto *l = qobject_cast<const QLabel *>(w)) {
        if (isCaption(l))
            return textRect(l);
        const QPixmap pix = l->pixmap();
        if (pix.isNull())
            return l->frameShape() == QFrame::NoFrame ? QRect() : l->geometry();
        if (l->hasScaledContents())
            return l->geometry();
        return QStyle::alignedRect(l->layoutDirection(), l->alignment(), pix.deviceIndependentSize().toSize(), l->contentsRect())
            .translated(l->pos());
    }
    return w->geometry();
}

// A sibling that lies wholly under the control's whole box is its background (a framed panel
// or a frame the controls sit on), not a neighbour.
bool isBackdrop(const QWidget *sibling, const QWidget *control)
{
    return sibling->geometry().contains(control->geometry());
}

// Controls that hold the window's own controls: frames, panels and tab pages.
bool holdsControls(const QWidget *w)
{
    const QMetaObject *m = w->metaObject();
    return qobject_cast<const QGroupBox *>(w) || m == &QWidget::staticMetaObject || m == &QFrame::staticMetaObject;
}

// The window's controls, frames and tab pages included, but not the parts Qt builds its own
// controls of (a list's edit box, a grid's scroll bars). Each comes with the control it sits in.
void collectControls(QWidget *parent, QList<QWidget *> &out)
{
    for (QObject *o : parent->children()) {
        auto *w = qobject_cast<QWidget *>(o);
        if (!w || w->isWindow())
            continue;
        out << w;
        if (auto *tabs = qobject_cast<QTabWidget *>(w)) {
            for (int i = 0; i < tabs->count(); ++i)
                collectControls(tabs->widget(i), out);
        } else if (holdsControls(w)) {
            collectControls(w, out);
        }
    }
}

// The controls a control sits beside: its parent's (for a tab page's control, the page's).
QList<QWidget *> siblingsOf(const QWidget *w, const QWidget *window)
{
    QList<QWidget *> out;
    for (QObject *o : w->parentWidget()->children())
        if (auto *s = qobject_cast<QWidget *>(o); s && s != w && !s->isWindow() && shownWith(s, window))
            out << s;
    return out;
}

// A caption: room for its text, off its parent's frame, clear of its neighbours.
void checkCaption(const QLabel *l, const QWidget *window, QStringList &faults)
{
    const QSize need = l->wordWrap() ? QSize(0, l->heightForWidth(l->width())) : l->sizeHint();
    if (need.width() > l->width() || need.height() > l->height())
        faults << QStringLiteral("%1: \"%2\" needs %3x%4, has %5x%6")
                      .arg(where(l), l->text())
                      .arg(need.width())
                      .arg(need.height())
                      .arg(l->width())
                      .arg(l->height());

    const QWidget *parent = l->parentWidget();
    const QRect text = textRect(l);
    const QRect clear = text.adjusted(-kGap, 0, kGap, 0);
    // Across its parent, inside the frame line (a group box's or a framed panel's).
    const QRect inside = parent->contentsRect();
    if (clear.left() < inside.left() || clear.right() > inside.right() || text.top() < 0 || text.bottom() >= parent->height())
        faults << QStringLiteral("%1: \"%2\" reaches the edge of %3").arg(where(l), l->text(), where(parent));
    for (const QWidget *sibling : siblingsOf(l, window)) {
        if (isBackdrop(sibling, l))
            continue;
        if (clear.intersects(inkRect(sibling)))
            faults << QStringLiteral("%1: \"%2\" runs into %3").arg(where(l), l->text(), where(sibling));
    }
}

// A check box or option button: room for its text beside its mark.
void checkButtonText(const QAbstractButton *b, QStringList &faults)
{
    if (b->text().isEmpty())
        return;
    QStyleOptionButton opt;
    opt.initFrom(b);
    opt.text = b->text();
    const auto element = qobject_cast<const QCheckBox *>(b) ? QStyle::SE_CheckBoxContents : QStyle::SE_RadioButtonContents;
    const QRect room = b->style()->subElementRect(element, &opt, b);
    const int need = b->fontMetrics().horizontalAdvance(QString(b->text()).remove(QLatin1Char('&')));
    if (need > room.width())
        faults << QStringLiteral("%1: \"%2\" needs %3 wide, has %4").arg(where(b), b->text()).arg(need).arg(room.width());
}

// A push button: its caption inside the button's face, within its frame.
void checkPushButtonText(const QPushButton *b, QStringList &faults)
{
    if (b->text().isEmpty())
        return;
    QStyleOptionButton opt;
    opt.initFrom(b);
    opt.text = b->text();
    const QRect room = b->style()->subElementRect(QStyle::SE_PushButtonContents, &opt, b);
    const QSize need = b->fontMetrics().size(Qt::TextShowMnemonic, b->text());
    if (need.width() > room.width() || need.height() > room.height())
        faults << QStringLiteral("%1: \"%2\" needs %3x%4, has %5x%6")
                      .arg(where(b), b->text())
                      .arg(need.width())
                      .arg(need.height())
                      .arg(room.width())
                      .arg(room.height());
}

// A frame's title across the top of its frame.
void checkGroupTitle(const QGroupBox *g, QStringList &faults)
{
    if (g->title().isEmpty())
        return;
    const int need = g->fontMetrics().horizontalAdvance(g->title()) + 2 * kGap;
    if (need > g->width())
        faults << QStringLiteral("%1: title \"%2\" needs %3 wide, has %4").arg(where(g), g->title()).arg(need).arg(g->width());
}

// Wholly inside what holds it (a frame, a tab page or the window's client area), so that no
// part of it is cut off.
void checkInside(const QWidget *w, const QWidget *window, QStringList &faults)
{
    const QWidget *parent = w->parentWidget();
    // A tab page behind the one shown takes the size of the pages' stack once it is shown.
    QRect room = parent->rect();
    if (const auto *stack = qobject_cast<const QStackedWidget *>(parent->parentWidget()))
        room = QRect(QPoint(0, 0), stack->contentsRect().size());
    if (!room.contains(w->geometry()))
        faults << QStringLiteral("%1 at %2 lies outside %3 (%4)")
                      .arg(where(w), rectText(w->geometry()), parent == window ? QStringLiteral("the window") : where(parent),
                          rectText(room));
}

// No other control shown at the same time lies over it. A caption counts by its text; a
// frame or panel the control sits on is its background; two frames or lines that share one
// row or column of pixels (their places rounded from twips) hide nothing of each other.
void checkUncovered(const QWidget *w, const QWidget *window, QStringList &faults)
{
    const QRect ink = inkRect(w);
    if (ink.isEmpty())
        return;
    for (const QWidget *sibling : siblingsOf(w, window)) {
        // Each pair once.
        if (w->parentWidget()->children().indexOf(sibling) < w->parentWidget()->children().indexOf(w))
            continue;
        if (isBackdrop(sibling, w) || isBackdrop(w, sibling))
            continue;
        const QRect other = inkRect(sibling);
        const QRect common = ink.intersected(other);
        if (common.width() > 1 && common.height() > 1)
            faults << QStringLiteral("%1 (%2) and %3 (%4) overlap").arg(where(w), rectText(ink), where(sibling), rectText(other));
    }
}

} // namespace

class tst_windowlayout : public QObject {
    Q_OBJECT
    std::unique_ptr<fx::TestDb> m_db;

    static QString focusName()
    {
        const QWidget *w = QApplication::focusWidget();
        return w ? QStringLiteral("the focus is on %1 (%2)").arg(w->objectName(), QLatin1String(w->metaObject()->className()))
                 : QStringLiteral("no control has the focus");
    }

    // Opens the window as its command does, beside Sales Order Entry (which opens at the
    // top-left corner), so that a window the window system places finds that corner taken.
    ChildForm *openBesideOrderEntry(const QString &window)
    {
        if (window != QLatin1String("frmOrderEntry"))
            m_db->mdi()->openWindow(QStringLiteral("frmOrderEntry"));
        ChildForm *form = m_db->mdi()->openWindow(window);
        QCoreApplication::processEvents();
        return form;
    }

private slots:
    void initTestCase()
    {
        fx::initTestCase();
        QVERIFY2(QGuiApplication::platformName() == QLatin1String("xcb"),
            "runs on a real display: Xvfb with the xcb platform (tests/support/on-xvfb.sh)");
    }
    void init()
    {
        m_db = std::make_unique<fx::TestDb>();
        fx::loginAs(QStringLiteral("Admin"));
        m_db->mdi()->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_db->mdi()));
    }
    void cleanup() { m_db.reset(); }

    // The main window opens with a client area of 13680 x 10215 twips.
    void mainWindowStartSize()
    {
        const QSize client = m_db->mdi()->area()->viewport()->size();
        QCOMPARE(client, QSize(twips(13680), twips(10215)));
    }

    void windows_data()
    {
        QTest::addColumn<QString>("window");
        const QStringList windows = MDI::registeredWindows();
        QVERIFY(!windows.isEmpty());
        for (const QString &w : windows)
            QTest::newRow(qPrintable(w)) << w;
    }
    void windows()
    {
        QFETCH(QString, window);
        fx::ScriptedMessages msgs;
        msgs.answerAll(Msg::Answer::OK);
        ChildForm *form = openBesideOrderEntry(window);
        QVERIFY(form);
        QMdiSubWindow *sub = form->subWindow();
        QVERIFY(sub);

        // VARNOCK_WINDOW_SHOTS=<folder> keeps a picture of each window for a look by eye.
        const QString shots = qEnvironmentVariable("VARNOCK_WINDOW_SHOTS");
        if (!shots.isEmpty())
            sub->grab().save(QDir(shots).filePath(window + QStringLiteral(".png")));

        QStringList faults;
        const QRect client = m_db->mdi()->area()->viewport()->rect();
        if (!client.contains(sub->geometry()))
            faults << QStringLiteral("the window at %1 lies outside the main window's client area (%2)")
                          .arg(rectText(sub->geometry()), rectText(client));

        QList<QWidget *> controls;
        collectControls(form, controls);
        for (const QWidget *w : std::as_const(controls)) {
            if (!shownWith(w, form))
                continue;
            checkInside(w, form, faults);
            checkUncovered(w, form, faults);
            if (const auto *l = qobject_cast<const QLabel *>(w); l && isCaption(l))
                checkCaption(l, form, faults);
            else if (qobject_cast<const QCheckBox *>(w) || qobject_cast<const QRadioButton *>(w))
                checkButtonText(static_cast<const QAbstractButton *>(w), faults);
            else if (const auto *b = qobject_cast<const QPushButton *>(w))
                checkPushButtonText(b, faults);
            else if (const auto *g = qobject_cast<const QGroupBox *>(w))
                checkGroupTitle(g, faults);
        }
        faults.removeDuplicates();
        if (!faults.isEmpty())
            QFAIL(qPrintable(faults.join(QStringLiteral("\n   "))));
    }

    // A picker of scanned batches ("Load BC Order", "Load BC Ship") is the top window when it
    // opens, above its owner and a navigator opened before; closed, it gives the focus back
    // to its owner.
    void pickerIsTheTopWindow_data()
    {
        QTest::addColumn<QString>("owner");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("picker");
        QTest::newRow("Load BC Order") << "frmOrderEntry"
                                       << "btnLoadBCOrder"
                                       << "frmBCOrd";
        QTest::newRow("Load BC Ship") << "frmShipmentEntry"
                                      << "btnLoadBCShip"
                                      << "frmBCShip";
    }
    void pickerIsTheTopWindow()
    {
        QFETCH(QString, owner);
        QFETCH(QString, button);
        QFETCH(QString, picker);
        db::exec(QStringLiteral("INSERT INTO Customer (Name, Inactive) VALUES ('Acme', 0)"));
        m_db->mdi()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_db->mdi()));
        QMdiArea *area = m_db->mdi()->area();
        m_db->mdi()->openWindow(QStringLiteral("frmOrderNavigator"));
        ChildForm *form = m_db->mdi()->openWindow(owner);
        QVERIFY(form);
        if (auto *entry = qobject_cast<frmOrderEntry *>(form))
            entry->setCustomerText(QStringLiteral("Acme"));
        QTRY_COMPARE(area->activeSubWindow(), form->subWindow());

        QTest::mouseClick(fx::find<QPushButton>(form, button), Qt::LeftButton);
        ChildForm *opened = m_db->mdi()->findWindow(picker);
        QVERIFY(opened);
        QTest::qWait(50);
        QCOMPARE(area->subWindowList(QMdiArea::StackingOrder).constLast(), opened->subWindow());
        QCOMPARE(area->activeSubWindow(), opened->subWindow());
        QVERIFY2(opened->isAncestorOf(QApplication::focusWidget()), qPrintable(focusName()));

        QTest::mouseClick(fx::find<QPushButton>(opened, QStringLiteral("btnCancel")), Qt::LeftButton);
        QTRY_VERIFY(!m_db->mdi()->findWindow(picker));
        QTest::qWait(50);
        QCOMPARE(area->activeSubWindow(), form->subWindow());
        QCOMPARE(area->subWindowList(QMdiArea::StackingOrder).constLast(), form->subWindow());
        QVERIFY(form->isEnabled());
        QVERIFY2(form->isAncestorOf(QApplication::focusWidget()), qPrintable(focusName()));
    }

    // Controls whose places are too narrow for their text in common fonts: each is as wide as
    // its text needs and keeps clear of the controls beside it.
    void controlsShowTheirText_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("control");
        const std::pair<const char *, const char *> controls[] = {
            {"frmOrderNavigator", "dtStartDate"},
            {"frmOrderNavigator", "dtEndDate"},
            {"frmOrderNavigator", "btnPrintSearchShort"},
            {"frmOrderNavigator", "btnPrintSearch"},
            {"frmOrderReqNavigator", "dtStartDate"},
            {"frmOrderReqNavigator", "dtEndDate"},
            {"frmOrderReqNavigator", "btnDeny"},
            {"frmShipmentNavigator", "dtStartDate"},
            {"frmShipmentNavigator", "dtEndDate"},
            {"frmShipmentNavigator", "btnPrintPackSlip"},
        };
        for (const auto &[window, control] : controls)
            QTest::addRow("%s %s", window, control) << QString::fromLatin1(window) << QString::fromLatin1(control);
    }
    void controlsShowTheirText()
    {
        QFETCH(QString, window);
        QFETCH(QString, control);
        ChildForm *form = m_db->mdi()->openWindow(window);
        QVERIFY(form);
        const auto *w = fx::find<QWidget>(form, control);
        QVERIFY2(w->width() >= w->sizeHint().width(),
            qPrintable(QStringLiteral("%1 wide, needs %2").arg(w->width()).arg(w->sizeHint().width())));
        for (const QWidget *sibling : siblingsOf(w, form)) {
            if (isBackdrop(sibling, w))
                continue;
            QVERIFY2(!w->geometry().intersects(inkRect(sibling)), qPrintable(where(sibling)));
        }
    }
};

QTEST_MAIN(tst_windowlayout)
#include "tst_windowlayout.moc"
