// Every registered window, opened as its command opens it: each caption has room for its
// text in the window's font, stays off its frame and keeps clear of its neighbours.
#include "Fixture.h"

#include "shell/MDI.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QMdiSubWindow>
#include <QRadioButton>
#include <QStackedWidget>
#include <QStyle>
#include <QStyleOptionButton>

namespace {

// Space kept between a caption's text and what lies beside it, in pixels.
constexpr int kGap = 4;

QString where(const QWidget *w)
{
    return w->objectName().isEmpty() ? QStringLiteral("\"%1\"").arg(w->property("text").toString()) : w->objectName();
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
// picture, any other control all of itself.
QRect inkRect(const QWidget *w)
{
    if (const auto *l = qobject_cast<const QLabel *>(w)) {
        if (isCaption(l))
            return textRect(l);
        const QPixmap pix = l->pixmap();
        if (pix.isNull())
            return {};
        if (l->hasScaledContents())
            return l->geometry();
        return QStyle::alignedRect(l->layoutDirection(), l->alignment(), pix.deviceIndependentSize().toSize(), l->contentsRect())
            .translated(l->pos());
    }
    return w->geometry();
}

// A sibling that lies wholly under the caption's whole box is its background (a framed
// panel the captions sit on), not a neighbour.
bool isBackdrop(const QWidget *sibling, const QWidget *caption)
{
    return sibling->geometry().contains(caption->geometry());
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
    for (const QObject *o : parent->children()) {
        const auto *sibling = qobject_cast<const QWidget *>(o);
        if (!sibling || sibling == l || sibling->isWindow() || !shownWith(sibling, window) || isBackdrop(sibling, l))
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

} // namespace

class tst_windowlayout : public QObject {
    Q_OBJECT
    std::unique_ptr<fx::TestDb> m_db;

private slots:
    void initTestCase() { fx::initTestCase(); }
    void init()
    {
        m_db = std::make_unique<fx::TestDb>();
        fx::loginAs(QStringLiteral("Admin"));
        m_db->mdi()->show();
    }
    void cleanup() { m_db.reset(); }

    void captionsFit_data()
    {
        QTest::addColumn<QString>("window");
        const QStringList windows = MDI::registeredWindows();
        QVERIFY(!windows.isEmpty());
        for (const QString &w : windows)
            QTest::newRow(qPrintable(w)) << w;
    }
    void captionsFit()
    {
        QFETCH(QString, window);
        fx::ScriptedMessages msgs;
        msgs.answerAll(Msg::Answer::OK);
        ChildForm *form = m_db->mdi()->openWindow(window);
        QVERIFY(form);
        QVERIFY(form->subWindow());

        // VARNOCK_WINDOW_SHOTS=<folder> keeps a picture of each window for a look by eye.
        const QString shots = qEnvironmentVariable("VARNOCK_WINDOW_SHOTS");
        if (!shots.isEmpty())
            form->subWindow()->grab().save(QDir(shots).filePath(window + QStringLiteral(".png")));

        QStringList faults;
        for (const QWidget *w : form->findChildren<QWidget *>()) {
            if (!shownWith(w, form))
                continue;
            if (const auto *l = qobject_cast<const QLabel *>(w); l && isCaption(l))
                checkCaption(l, form, faults);
            else if (qobject_cast<const QCheckBox *>(w) || qobject_cast<const QRadioButton *>(w))
                checkButtonText(static_cast<const QAbstractButton *>(w), faults);
        }
        if (!faults.isEmpty())
            QFAIL(qPrintable(faults.join(QStringLiteral("\n   "))));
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
        for (const QObject *o : w->parentWidget()->children()) {
            const auto *sibling = qobject_cast<const QWidget *>(o);
            if (!sibling || sibling == w || !shownWith(sibling, form) || isBackdrop(sibling, w))
                continue;
            QVERIFY2(!w->geometry().intersects(inkRect(sibling)), qPrintable(where(sibling)));
        }
    }
};

QTEST_MAIN(tst_windowlayout)
#include "tst_windowlayout.moc"
