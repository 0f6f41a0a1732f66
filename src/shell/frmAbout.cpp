/*
 * Builds the About box at fixed twip positions, paints a carton picture sized to the room the
 * captions leave, and starts the system information program from a registry path. The constructor
 * places every control and connects both buttons. loadActions fixes the subwindow frame if there
 * is one, then moves the form to the origin, resets the title and captions and gives OK the focus.
 * The OK button and the Escape, Return and Enter keys all close the form through cmdOK's click.
 * System Info goes through StartSysInfo, which shows a message when neither registry route starts
 * a program.
 */
#include "shell/frmAbout.h"
#include "platform/FormKit.h"
#include "platform/MessageBox.h"
#include "platform/Ui.h"

#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QMdiSubWindow>
#include <QPainter>
#include <QPixmap>
#include <QProcess>
#include <QPushButton>
#include <algorithm>

namespace {
// A stack of cartons on a pale ground.
QPixmap aboutPicture(QSize size)
{
    // The gradient below fills the pixmap edge to edge, so its uninitialised contents never show.
    QPixmap pix(size);
    QPainter p(&pix);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, size.height());
    sky.setColorAt(0, QColor(232, 240, 248));
    sky.setColorAt(1, QColor(196, 212, 228));
    p.fillRect(pix.rect(), sky);
    // Every measure scales with the height. For a label 166 pixels high, unit is 33, the base line
    // sits 16 pixels above the bottom, and the stack starts 132 pixels left of the right edge.
    const int unit = size.height() / 5;
    const int baseY = size.height() - unit / 2;
    const int left = size.width() - 4 * unit;
    p.setPen(QPen(QColor(110, 80, 40), 1));
    // There are three rows of 3, 2 and 1 boxes. Each row moves right by half a unit so it sits
    // centred on the two boxes below it, and each box is two pixels smaller than the unit to leave
    // a gap.
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3 - row; ++col) {
            const QRect box(left + col * unit + row * unit / 2, baseY - (row + 1) * unit, unit - 2, unit - 2);
            p.setBrush(QColor(196, 150, 90));
            p.drawRect(box);
            // A short seam, a quarter unit long, runs down from the middle of each carton's top
            // edge.
            p.drawLine(box.center().x(), box.top(), box.center().x(), box.top() + unit / 4);
        }
    return pix;
}

// The PATH value under this key names the program to start directly.
const char *const kSysInfoKey = "SOFTWARE\\Microsoft\\Shared Tools\\MSINFO";
// The MSINFO value under this key names a directory expected to hold MSINFO32.EXE.
const char *const kSysInfoLocationKey = "SOFTWARE\\Microsoft\\Shared Tools Location";
} // namespace

frmAbout::frmAbout(QWidget *parent) : ChildForm(parent)
{
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("About Screen"));
    setFixedSize(twips(5790), twips(3675));

    Shape1 = placeControl<QFrame>(this, "Shape1", 120, 120, 5535, 2775);
    Shape1->setFrameShape(QFrame::Box);
    Shape1->setAutoFillBackground(true);
    Shape1->setBackgroundRole(QPalette::Base);

    Image1 = placeControl<QLabel>(this, "Image1", 1800, 240, 3750, 2490);

    // The labels lie over the picture and let it show through.
    lblTitle = placeControl<QLabel>(this, "lblTitle", 360, 240, 3885, 360);
    lblTitle->setText(QStringLiteral(" Varnock"));
    lblVersion = placeControl<QLabel>(this, "lblVersion", 360, 600, 3885, 225);
    lblVersion->setText(QStringLiteral("Version 5.3"));
    lblDescription = placeControl<QLabel>(this, "lblDescription", 360, 960, 3165, 330);
    lblDescription->setText(QStringLiteral("Designed and Written By:"));
    Label1 = placeControl<QLabel>(this, "Label1", 360, 1320, 2775, 375);
    Label1->setText(QStringLiteral("Tovrane"));
    QFont maker(QStringLiteral("Times New Roman"), 12);
    maker.setBold(true);
    Label1->setFont(maker);
    // The captions' text keeps clear of the picture: in a wider font it starts further right.
    int captionsEnd = 0;
    // captionsEnd ends as the rightmost pixel that any of the four captions needs at its natural
    // text width in its own font.
    for (const QLabel *caption : {lblTitle, lblVersion, lblDescription, Label1})
        captionsEnd = std::max(captionsEnd, caption->x() + caption->sizeHint().width());
    // Example: captions end at 250, the gap is 8 and the picture starts at 120. Then shift is 138,
    // so the picture moves right by 138 and narrows by the same amount, keeping its right edge.
    // Its width never goes below zero.
    if (const int shift = captionsEnd + kCaptionGap - Image1->x(); shift > 0)
        Image1->setGeometry(Image1->x() + shift, Image1->y(), std::max(0, Image1->width() - shift), Image1->height());
    // The picture is painted only after the shift, so it matches the label's final size.
    Image1->setPixmap(aboutPicture(Image1->size()));

    // An etched rule: a white line two pixels high under a grey one.
    Line1[1] = new QFrame(this);
    Line1[1]->setObjectName(QStringLiteral("Line1"));
    // Line1[1] is the white line, two pixels high, starting 15 twips further left and ending
    // sooner than the grey one. Because it is created first, the grey one-pixel line lies on top
    // of it at the same top edge, and the white shows below the grey.
    Line1[1]->setGeometry(twips(105), twips(3000), twips(5654) - twips(105), 2);
    Line1[0] = new QFrame(this);
    Line1[0]->setObjectName(QStringLiteral("Line1"));
    Line1[0]->setGeometry(twips(120), twips(3000), twips(5684) - twips(120), 1);
    // The colours are indexed like Line1: grey for [0], white for [1]. autoFillBackground makes
    // each frame paint its palette's Window colour.
    const QColor lineColours[2] = {QColor(128, 128, 128), QColor(255, 255, 255)};
    for (int i = 0; i < 2; ++i) {
        QPalette pal = Line1[i]->palette();
        pal.setColor(QPalette::Window, lineColours[i]);
        Line1[i]->setPalette(pal);
        Line1[i]->setAutoFillBackground(true);
    }

    cmdSysInfo = placeControl<QPushButton>(this, "cmdSysInfo", 3000, 3240, 1245, 345);
    cmdSysInfo->setText(QStringLiteral("&System Info..."));
    cmdSysInfo->setAutoDefault(true);
    cmdOK = placeControl<QPushButton>(this, "cmdOK", 4320, 3240, 1260, 345);
    cmdOK->setText(QStringLiteral("OK"));
    cmdOK->setAutoDefault(true);
    cmdOK->setDefault(true);
    makeRoomInButtonRow({cmdSysInfo, cmdOK});

    connect(cmdOK, &QPushButton::clicked, this, &frmAbout::cmdOK_Click);
    connect(cmdSysInfo, &QPushButton::clicked, this, &frmAbout::cmdSysInfo_Click);
}

void frmAbout::loadActions()
{
    // Without a subwindow, only the position, title, captions and focus are set.
    if (QMdiSubWindow *sub = subWindow()) {
        // A fixed dialog border without minimise and maximise buttons.
        sub->setWindowFlags(closableFrameFlags());
        sub->adjustSize();
    }
    placeTwips(0, 0);
    setWindowTitle(QStringLiteral("About Screen"));
    lblVersion->setText(QStringLiteral("Version 5.3"));
    lblTitle->setText(QStringLiteral(" Varnock"));
    cmdOK->setFocus();
}

void frmAbout::cmdOK_Click()
{
    closeForm();
}

void frmAbout::cmdSysInfo_Click()
{
    StartSysInfo();
}

void frmAbout::StartSysInfo()
{
    QString value;
    // The directory key is read only when the PATH value cannot be read at all.
    if (GetKeyValue(Registry::Root::LocalMachine, QString::fromLatin1(kSysInfoKey), QStringLiteral("PATH"), value)) {
        // A path that is there but does not start is not tried elsewhere.
        if (!value.isEmpty() && QProcess::startDetached(value, {}))
            return;
    } else if (GetKeyValue(Registry::Root::LocalMachine, QString::fromLatin1(kSysInfoLocationKey), QStringLiteral("MSINFO"), value)
               && !value.isEmpty()) {
        // filePath joins the directory and the file name. The file must exist as a regular file
        // before it is started.
        const QString program = QDir(value).filePath(QStringLiteral("MSINFO32.EXE"));
        if (QFileInfo(program).isFile() && QProcess::startDetached(program, {}))
            return;
    }
    // This message is reached whenever neither route started a program.
    Msg::show(QStringLiteral("System Information Is Unavailable At This Time"));
}

void frmAbout::keyPressEvent(QKeyEvent *event)
{
    // OK is both the default and the cancel button.
    switch (event->key()) {
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // click() emits clicked, so these keys close the form exactly as OK does. Every other key
        // goes to the base class.
        cmdOK->click();
        event->accept();
        return;
    default: ChildForm::keyPressEvent(event);
    }
}
