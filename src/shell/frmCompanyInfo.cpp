#include "shell/frmCompanyInfo.h"
#include "admin/core/ReferenceLists.h"
#include "platform/FormKit.h"
#include "platform/MessageBox.h"
#include "platform/Ui.h"
#include "shell/core/Company.h"
#include "shell/core/MainMod.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>
#include <utility>

namespace {

// A box of a text column stops at the column's width; the number boxes take 50 characters.
template <class Box = QLineEdit>
Box *box(QWidget *frame, const char *name, const char *caption, int x, int y, int labelWidth, int width, const char *column)
{
    const QByteArray labelName = "lbl" + QByteArray(name).mid(3);
    auto *l = placeControl<QLabel>(frame, labelName.constData(), x, y + 30, labelWidth, 255);
    l->setText(QString::fromUtf8(caption));
    auto *b = placeControl<Box>(frame, name, x + labelWidth + 60, y, width, 285);
    if (column)
        limitToColumn(b, "Company", column);
    else
        b->setMaxLength(50);
    l->setBuddy(b);
    return b;
}

// The caption box() put beside the box, paired with it.
std::pair<QLabel *, QWidget *> beside(QWidget *box)
{
    const QString name = QStringLiteral("lbl") + box->objectName().mid(3);
    return {box->parentWidget()->findChild<QLabel *>(name, Qt::FindDirectChildrenOnly), box};
}

} // namespace

frmCompanyInfo::frmCompanyInfo(QWidget *parent) : ChildForm(parent)
{
    setObjectName(QStringLiteral("frmCompanyInfo"));
    setWindowTitle(QStringLiteral("Setup"));

    fraCompanyInfo = placeControl<QGroupBox>(this, "fraCompanyInfo", 120, 60, 7560, 2760);
    fraCompanyInfo->setTitle(QStringLiteral("Company Info"));
    QWidget *f = fraCompanyInfo;
    constexpr int step = 390;
    int y = 300;
    txtCompany = box(f, "txtCompany", "Company", 120, y, 975, 2460, "Name");
    txtAddress1 = box(f, "txtAddress1", "Address1", 120, y += step, 975, 2460, "Address1");
    txtAddress2 = box(f, "txtAddress2", "Address2", 120, y += step, 975, 2460, "Address2");
    txtCity = box(f, "txtCity", "City", 120, y += step, 975, 2460, "City");
    y += step;
    auto *lblState = placeControl<QLabel>(f, "lblState", 120, y + 30, 975, 255);
    lblState->setText(QStringLiteral("State"));
    cmbState = placeControl<QComboBox>(f, "cmbState", 1155, y, 1455, 315);
    lblState->setBuddy(cmbState);
    txtZip = box(f, "txtZip", "Zip", 120, y += step, 975, 2460, "Zip");

    y = 300;
    txtPhone = box<PhoneEdit>(f, "txtPhone", "Phone", 3840, y, 915, 2700, "Phone");
    txtFax = box<PhoneEdit>(f, "txtFax", "Fax", 3840, y += step, 915, 2700, "Fax");
    txtEmail = box(f, "txtEmail", "Email", 3840, y += step, 915, 2700, "Email");
    txtWebsite = box(f, "txtWebsite", "Website", 3840, y += step, 915, 2700, "Website");
    txtTaxID = box(f, "txtTaxID", "Tax ID", 3840, y += step, 915, 2700, "TaxID");

    fraSetup = placeControl<QGroupBox>(this, "fraSetup", 120, 2940, 7560, 3300);
    fraSetup->setTitle(QStringLiteral("Setup"));
    f = fraSetup;
    constexpr int row = 360;
    y = 300;
    txtImageDirectory = box(f, "txtImageDirectory", "Image Directory", 120, y, 1575, 1350, "ImageDirectory");
    // The save adds the closing separator, which the column leaves room for.
    txtImageDirectory->setMaxLength(txtImageDirectory->maxLength() - 1);
    txtLogo = box(f, "txtLogo", "Logo", 120, y += row, 1575, 1350, "Logo");
    txtLogo->hide();
    if (QWidget *l = f->findChild<QLabel *>(QStringLiteral("lblLogo")))
        l->hide();
    txtKeyPressDelay = box(f, "txtKeyPressDelay", "Keypress Delay", 120, y += row, 1575, 600, nullptr);
    auto *seconds = placeControl<QLabel>(f, "lblSeconds", 2370, y + 30, 900, 255);
    seconds->setText(QStringLiteral("(Seconds)"));
    txtEmailNotification = box(f, "txtEmailNotification", "Email Notification", 120, y += row, 1575, 1350, "ReqEmailAddress");

    y = 300;
    txtSalesOrderFooter = box(f, "txtSalesOrderFooter", "Sales Order Footer", 3300, y, 2340, 1740, "SalesOrderFooter");
    txtInvoiceFooter = box(f, "txtInvoiceFooter", "Invoice Footer", 3300, y += row, 2340, 1740, "InvoiceFooter");
    txtPackingSlipFooter = box(f, "txtPackingSlipFooter", "Packing Slip Footer", 3300, y += row, 2340, 1740, "PackingSlipFooter");
    txtAcknowledgementFooter = box(
        f, "txtAcknowledgementFooter", "Acknowledgement Footer", 3300, y += row, 2340, 1740, "AcknowledgementFooter");
    txtSalesOrderPrintQty = box(f, "txtSalesOrderPrintQty", "Sales Order Print Qty", 3300, y += row, 2340, 735, nullptr);
    txtInvoicePrintQty = box(f, "txtInvoicePrintQty", "Invoice Print Qty", 3300, y += row, 2340, 735, nullptr);
    txtPackingSlipPrintQty = box(f, "txtPackingSlipPrintQty", "Packing Slip Print Qty", 3300, y += row, 2340, 735, nullptr);
    txtPickTicketPrintQty = box(f, "txtPickTicketPrintQty", "Pick Ticket Print Qty", 3300, y += row, 2340, 735, nullptr);

    // Captions sized from their text in this font; each column's boxes keep one left edge.
    makeRoomForCaptions(
        {beside(txtCompany), beside(txtAddress1), beside(txtAddress2), beside(txtCity), beside(cmbState), beside(txtZip)});
    makeRoomForCaptions({beside(txtPhone), beside(txtFax), beside(txtEmail), beside(txtWebsite), beside(txtTaxID)});
    makeRoomForCaptions({beside(txtImageDirectory), beside(txtKeyPressDelay), beside(txtEmailNotification)});
    makeRoomForCaptions({beside(txtSalesOrderFooter), beside(txtInvoiceFooter), beside(txtPackingSlipFooter),
        beside(txtAcknowledgementFooter), beside(txtSalesOrderPrintQty), beside(txtInvoicePrintQty),
        beside(txtPackingSlipPrintQty), beside(txtPickTicketPrintQty)});
    // "(Seconds)" follows the delay box and stays clear of the footers' captions: where the
    // two do not fit, the delay box gives up room on its right.
    seconds->resize(seconds->sizeHint().width(), seconds->height());
    const int secondsLatest = beside(txtPackingSlipFooter).first->x() - kCaptionGap - seconds->width();
    if (const int over = txtKeyPressDelay->geometry().right() + 1 + kCaptionGap - secondsLatest; over > 0)
        txtKeyPressDelay->resize(std::max(0, txtKeyPressDelay->width() - over), txtKeyPressDelay->height());
    seconds->move(
        std::min(std::max(seconds->x(), txtKeyPressDelay->geometry().right() + 1 + kCaptionGap), secondsLatest), seconds->y());

    btnSave = placeControl<QPushButton>(this, "btnSave", 4800, 6390, 1455, 375);
    btnSave->setText(QStringLiteral("Save And Close"));
    btnSave->setDefault(true);
    btnExit = placeControl<QPushButton>(this, "btnExit", 6360, 6390, 1320, 375);
    btnExit->setText(QStringLiteral("Exit"));

    const QList<QWidget *> order = {txtCompany, txtAddress1, txtAddress2, txtCity, cmbState, txtZip, txtPhone, txtFax, txtEmail,
        txtWebsite, txtTaxID, txtImageDirectory, txtKeyPressDelay, txtSalesOrderFooter, txtInvoiceFooter, txtPackingSlipFooter,
        txtAcknowledgementFooter, txtSalesOrderPrintQty, txtInvoicePrintQty, txtPackingSlipPrintQty, txtPickTicketPrintQty,
        btnSave, btnExit, txtEmailNotification};
    for (int i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
    for (QWidget *w : order)
        if (w != btnSave)
            pressOnEnter(btnSave, {w});
    selectAllOnFocus({txtCompany, txtAddress1, txtAddress2, txtCity, txtZip, txtPhone, txtFax, txtEmail, txtWebsite, txtTaxID});

    for (QLineEdit *n :
        {txtKeyPressDelay, txtSalesOrderPrintQty, txtInvoicePrintQty, txtPackingSlipPrintQty, txtPickTicketPrintQty})
        onFocusLeave(n, [this, n] {
            if (!m_closing && !MainMod::Exiting)
                checkNumberBox(n);
        });

    connect(btnSave, &QPushButton::clicked, this, &frmCompanyInfo::btnSave_Click);
    connect(btnExit, &QPushButton::clicked, this, &frmCompanyInfo::btnExit_Click);
}

void frmCompanyInfo::loadActions()
{
    fixedFrame(this, 7800, 6900, false);
    placeTwips(0, 0);
    HourglassGuard hourglass;
    guarded([this] {
        cmbState->clear();
        cmbState->addItems(ReferenceLists::names(ReferenceLists::List::State));
        cmbState->setCurrentIndex(-1);
        FillForm();
    });
}

void frmCompanyInfo::FillForm()
{
    const std::optional<Company::CompanyTexts> c = Company::load();
    if (!c) {
        txtPhone->setText(QString());
        txtFax->setText(QString());
        for (QLineEdit *b : {txtCompany, txtAddress1, txtAddress2, txtCity, txtZip, txtEmail, txtWebsite, txtTaxID, txtLogo,
                 txtEmailNotification})
            b->clear();
        cmbState->setCurrentIndex(-1);
        return;
    }
    txtCompany->setText(c->address.name);
    txtAddress1->setText(c->address.address1);
    txtAddress2->setText(c->address.address2);
    txtCity->setText(c->address.city);
    cmbState->setCurrentIndex(c->address.state.isEmpty() ? -1 : cmbState->findText(c->address.state, Qt::MatchFixedString));
    txtZip->setText(c->address.zip);
    txtPhone->setText(c->address.phone);
    txtFax->setText(c->address.fax);
    txtEmail->setText(c->Email);
    txtWebsite->setText(c->Website);
    txtTaxID->setText(c->TaxID);
    txtLogo->setText(c->Logo);
    txtKeyPressDelay->setText(c->KeyPressDelay);
    txtImageDirectory->setText(c->ImageDirectory);
    txtSalesOrderFooter->setText(c->SalesOrderFooter);
    txtInvoiceFooter->setText(c->InvoiceFooter);
    txtPackingSlipFooter->setText(c->PackingSlipFooter);
    txtAcknowledgementFooter->setText(c->AcknowledgementFooter);
    txtSalesOrderPrintQty->setText(c->SalesOrderPrintQty);
    txtInvoicePrintQty->setText(c->InvoicePrintQty);
    txtPackingSlipPrintQty->setText(c->PackingSlipPrintQty);
    txtPickTicketPrintQty->setText(c->PickTicketPrintQty);
    txtEmailNotification->setText(c->ReqEmailAddress);
}

bool frmCompanyInfo::checkNumberBox(QLineEdit *n)
{
    if (!Company::belowOne(n->text()))
        return true;
    Msg::info(QString::fromLatin1(n == txtKeyPressDelay ? Company::kQuantityMessage : Company::kPrintQtyMessage),
        QString::fromLatin1(Company::kInvalidEntry));
    returnFocus(n);
    return false;
}

void frmCompanyInfo::btnSave_Click()
{
    guarded([this] {
        if (!permitted(QStringLiteral("Company Info")))
            return;
        if (txtCompany->text().isEmpty() || cmbState->currentText().isEmpty()) {
            Msg::info(QStringLiteral("Name and State Required."), QStringLiteral("Required Fields"));
            return;
        }
        // The boxes are checked when they lose the focus, which a box that never had it
        // or Enter does not do; nothing but a number reaches a number column.
        const std::pair<QLineEdit *, QString (*)(const QString &)> numbers[] = {{txtKeyPressDelay, &Company::keyPressDelayProblem},
            {txtSalesOrderPrintQty, &Company::printQtyProblem}, {txtInvoicePrintQty, &Company::printQtyProblem},
            {txtPackingSlipPrintQty, &Company::printQtyProblem}, {txtPickTicketPrintQty, &Company::printQtyProblem}};
        for (const auto &[n, problem] : numbers) {
            const QString text = problem(n->text());
            if (!text.isEmpty()) {
                Msg::info(text, QString::fromLatin1(Company::kInvalidEntry));
                returnFocus(n);
                return;
            }
        }

        Company::CompanyTexts c;
        c.address.name = txtCompany->text();
        c.address.address1 = txtAddress1->text();
        c.address.address2 = txtAddress2->text();
        c.address.city = txtCity->text();
        c.address.state = cmbState->currentText();
        c.address.zip = txtZip->text();
        c.address.phone = txtPhone->number();
        c.address.fax = txtFax->number();
        c.Email = txtEmail->text();
        c.Website = txtWebsite->text();
        c.TaxID = txtTaxID->text();
        c.Logo = txtLogo->text();
        c.KeyPressDelay = txtKeyPressDelay->text();
        c.ImageDirectory = txtImageDirectory->text();
        c.SalesOrderFooter = txtSalesOrderFooter->text();
        c.InvoiceFooter = txtInvoiceFooter->text();
        c.PackingSlipFooter = txtPackingSlipFooter->text();
        c.AcknowledgementFooter = txtAcknowledgementFooter->text();
        c.SalesOrderPrintQty = txtSalesOrderPrintQty->text();
        c.InvoicePrintQty = txtInvoicePrintQty->text();
        c.PackingSlipPrintQty = txtPackingSlipPrintQty->text();
        c.PickTicketPrintQty = txtPickTicketPrintQty->text();
        c.ReqEmailAddress = txtEmailNotification->text();
        Company::save(c);
        closeForm();

        // The logged-in user's own copy counts stay in force after the reload.
        if (AppState::CurrentUser.ID != 0) {
            MainMod::LoginMatch user;
            user.id = AppState::CurrentUser.ID;
            user.username = AppState::CurrentUser.Username;
            user.type = AppState::CurrentUser.Type;
            MainMod::ApplyLogin(user);
        } else {
            MainMod::LoadCompanyInfo();
        }
    });
}

void frmCompanyInfo::btnExit_Click()
{
    closeForm();
}
