/*
 * Edits the company's own record and the program-wide settings in two group boxes of captioned
 * boxes. The constructor places every control from tables, then sets lengths, buddies, layout, tab
 * order and Enter handling, then connects the number-box checks and the buttons. loadActions fills
 * the state list and calls FillForm, which loads the stored record and keeps it in m_loaded.
 * Saving checks permission, the two required fields and every number box. It then builds a
 * CompanyTexts from the boxes, hands it to Company::save with m_loaded, closes the form, and
 * reapplies either the current login or the company info.
 */
#include "shell/frmCompanyInfo.h"
#include "admin/core/ReferenceLists.h"
#include "platform/ControlTable.h"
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

// The caption beside a box, "lbl" and the rest of the box's name, paired with it.
std::pair<QLabel *, QWidget *> beside(QWidget *box)
{
    // mid(3) drops the three-letter prefix, so "txtCompany" gives "lblCompany" and "cmbState"
    // gives "lblState". The label is sought only among the direct children of the box's parent,
    // and first is null when none has that name.
    const QString name = QStringLiteral("lbl") + box->objectName().mid(3);
    return {box->parentWidget()->findChild<QLabel *>(name, Qt::FindDirectChildrenOnly), box};
}

} // namespace

frmCompanyInfo::frmCompanyInfo(QWidget *parent) : ChildForm(parent)
{
    setObjectName(QStringLiteral("frmCompanyInfo"));
    setWindowTitle(QStringLiteral("Setup"));
    placeAllControls();
    setUpBoxes();
    connectHandlers();
}

void frmCompanyInfo::placeAllControls()
{
    // Each box follows its caption, "lbl" and the rest of the box's name.
    using R = ControlRow;
    // Each placeControls call fills the pointer fields named in its table. The group box is placed
    // first so the next call can use it as parent.
    placeControls(this, {{&fraCompanyInfo, "fraCompanyInfo", {120, 60, 7560, 2760}, "Company Info"}});
    placeControls(fraCompanyInfo, {
        {{"lblCompany", "Company", {120, 330, 975}}, &txtCompany, "txtCompany", {1155, 300, 2460, 285}},
        {{"lblAddress1", "Address1", {120, 720, 975}}, &txtAddress1, "txtAddress1", {1155, 690, 2460, 285}},
        {{"lblAddress2", "Address2", {120, 1110, 975}}, &txtAddress2, "txtAddress2", {1155, 1080, 2460, 285}},
        {{"lblCity", "City", {120, 1500, 975}}, &txtCity, "txtCity", {1155, 1470, 2460, 285}},
        {{"lblState", "State", {120, 1890, 975}}, &cmbState, "cmbState", {1155, 1860, 1455, 315}},
        {{"lblZip", "Zip", {120, 2280, 975}}, &txtZip, "txtZip", {1155, 2250, 2460, 285}},
        {{"lblPhone", "Phone", {3840, 330, 915}}, &txtPhone, "txtPhone", {4815, 300, 2700, 285}},
        {{"lblFax", "Fax", {3840, 720, 915}}, &txtFax, "txtFax", {4815, 690, 2700, 285}},
        {{"lblEmail", "Email", {3840, 1110, 915}}, &txtEmail, "txtEmail", {4815, 1080, 2700, 285}},
        {{"lblWebsite", "Website", {3840, 1500, 915}}, &txtWebsite, "txtWebsite", {4815, 1470, 2700, 285}},
        {{"lblTaxID", "Tax ID", {3840, 1890, 915}}, &txtTaxID, "txtTaxID", {4815, 1860, 2700, 285}},
    });

    // The Setup frame starts at 2940 twips, just below Company Info, which ends at 60 + 2760 =
    // 2820.
    placeControls(this, {{&fraSetup, "fraSetup", {120, 2940, 7560, 3300}, "Setup"}});
    placeControls(fraSetup, {
        {{"lblImageDirectory", "Image Directory", {120, 330, 1575}},
            &txtImageDirectory, "txtImageDirectory", {1755, 300, 1350, 285}},
        {{"lblLogo", "Logo", {120, 690, 1575}}, &txtLogo, "txtLogo", {1755, 660, 1350, 285}},
        {{"lblKeyPressDelay", "Keypress Delay", {120, 1050, 1575}},
            &txtKeyPressDelay, "txtKeyPressDelay", {1755, 1020, 600, 285}},
        R::caption({"lblSeconds", "(Seconds)", {2370, 1050, 900}}),
        {{"lblEmailNotification", "Email Notification", {120, 1410, 1575}},
            &txtEmailNotification, "txtEmailNotification", {1755, 1380, 1350, 285}},
        {{"lblSalesOrderFooter", "Sales Order Footer", {3300, 330, 2340}},
            &txtSalesOrderFooter, "txtSalesOrderFooter", {5700, 300, 1740, 285}},
        {{"lblInvoiceFooter", "Invoice Footer", {3300, 690, 2340}},
            &txtInvoiceFooter, "txtInvoiceFooter", {5700, 660, 1740, 285}},
        {{"lblPackingSlipFooter", "Packing Slip Footer", {3300, 1050, 2340}},
            &txtPackingSlipFooter, "txtPackingSlipFooter", {5700, 1020, 1740, 285}},
        {{"lblAcknowledgementFooter", "Acknowledgement Footer", {3300, 1410, 2340}},
            &txtAcknowledgementFooter, "txtAcknowledgementFooter", {5700, 1380, 1740, 285}},
        {{"lblSalesOrderPrintQty", "Sales Order Print Qty", {3300, 1770, 2340}},
            &txtSalesOrderPrintQty, "txtSalesOrderPrintQty", {5700, 1740, 735, 285}},
        {{"lblInvoicePrintQty", "Invoice Print Qty", {3300, 2130, 2340}},
            &txtInvoicePrintQty, "txtInvoicePrintQty", {5700, 2100, 735, 285}},
        {{"lblPackingSlipPrintQty", "Packing Slip Print Qty", {3300, 2490, 2340}},
            &txtPackingSlipPrintQty, "txtPackingSlipPrintQty", {5700, 2460, 735, 285}},
        {{"lblPickTicketPrintQty", "Pick Ticket Print Qty", {3300, 2850, 2340}},
            &txtPickTicketPrintQty, "txtPickTicketPrintQty", {5700, 2820, 735, 285}},
    });

    // The buttons sit at 6390 twips, below the Setup frame, which ends at 2940 + 3300 = 6240.
    placeControls(this, {
        {&btnSave, "btnSave", {4800, 6390, 1455, 375}, "Save And Close"},
        {&btnExit, "btnExit", {6360, 6390, 1320, 375}, "Exit"},
    });
}

void frmCompanyInfo::setUpBoxes()
{
    // A box of a text column stops at the column's width; the number boxes take 50 characters.
    const std::pair<QLineEdit *, const char *> columns[] = {{txtCompany, "Name"}, {txtAddress1, "Address1"},
        {txtAddress2, "Address2"}, {txtCity, "City"}, {txtZip, "Zip"}, {txtPhone, "Phone"}, {txtFax, "Fax"},
        {txtEmail, "Email"}, {txtWebsite, "Website"}, {txtTaxID, "TaxID"}, {txtImageDirectory, "ImageDirectory"},
        {txtLogo, "Logo"}, {txtEmailNotification, "ReqEmailAddress"}, {txtSalesOrderFooter, "SalesOrderFooter"},
        {txtInvoiceFooter, "InvoiceFooter"}, {txtPackingSlipFooter, "PackingSlipFooter"},
        {txtAcknowledgementFooter, "AcknowledgementFooter"}};
    // Each text box's maximum length comes from its column in the Company table. The box and
    // column names need not agree: txtCompany maps to Name and txtEmailNotification to
    // ReqEmailAddress.
    for (const auto &[box, column] : columns)
        limitToColumn(box, "Company", column);
    for (QLineEdit *number :
        {txtKeyPressDelay, txtSalesOrderPrintQty, txtInvoicePrintQty, txtPackingSlipPrintQty, txtPickTicketPrintQty})
        number->setMaxLength(50);
    // The save adds the closing separator, which the column leaves room for.
    txtImageDirectory->setMaxLength(txtImageDirectory->maxLength() - 1);
    // Every widget listed here must have a caption found by beside, because its label is used
    // directly. cmbState's caption is lblState.
    const QList<QWidget *> boxes = {txtCompany, txtAddress1, txtAddress2, txtCity, cmbState, txtZip, txtPhone, txtFax,
        txtEmail, txtWebsite, txtTaxID, txtImageDirectory, txtLogo, txtKeyPressDelay, txtEmailNotification,
        txtSalesOrderFooter, txtInvoiceFooter, txtPackingSlipFooter, txtAcknowledgementFooter, txtSalesOrderPrintQty,
        txtInvoicePrintQty, txtPackingSlipPrintQty, txtPickTicketPrintQty};
    for (QWidget *box : boxes)
        beside(box).first->setBuddy(box);
    // txtLogo is still filled by FillForm and read by the save; only it and its caption are
    // hidden.
    txtLogo->hide();
    beside(txtLogo).first->hide();

    // Captions sized from their text in this font; each column's boxes keep one left edge.
    makeRoomForCaptions(
        {beside(txtCompany), beside(txtAddress1), beside(txtAddress2), beside(txtCity), beside(cmbState), beside(txtZip)});
    // There is one call per column: two columns in Company Info and two in Setup. Each column's
    // captions are sized together.
    makeRoomForCaptions({beside(txtPhone), beside(txtFax), beside(txtEmail), beside(txtWebsite), beside(txtTaxID)});
    makeRoomForCaptions({beside(txtImageDirectory), beside(txtKeyPressDelay), beside(txtEmailNotification)});
    makeRoomForCaptions({beside(txtSalesOrderFooter), beside(txtInvoiceFooter), beside(txtPackingSlipFooter),
        beside(txtAcknowledgementFooter), beside(txtSalesOrderPrintQty), beside(txtInvoicePrintQty),
        beside(txtPackingSlipPrintQty), beside(txtPickTicketPrintQty)});
    // "(Seconds)" follows the delay box and stays clear of the footers' captions: where the
    // two do not fit, the delay box gives up room on its right.
    QLabel *seconds = fraSetup->findChild<QLabel *>(QStringLiteral("lblSeconds"), Qt::FindDirectChildrenOnly);
    // The caption's width becomes its text's natural width; its height is kept.
    seconds->resize(seconds->sizeHint().width(), seconds->height());
    // Example: footer captions at x 220, a gap of 6, and "(Seconds)" 60 wide give secondsLatest
    // 154. A delay box ending at right() 160 gives over = 161 + 6 − 154 = 13. The box narrows by
    // 13 to end at 147, leaving the caption room at 154.
    const int secondsLatest = beside(txtPackingSlipFooter).first->x() - kCaptionGap - seconds->width();
    if (const int over = txtKeyPressDelay->geometry().right() + 1 + kCaptionGap - secondsLatest; over > 0)
        txtKeyPressDelay->resize(std::max(0, txtKeyPressDelay->width() - over), txtKeyPressDelay->height());
    // The caption stays at its placed x or just right of the delay box, whichever is further
    // right, but never past secondsLatest. When the two clash, the limit wins, even if that moves
    // the caption left.
    seconds->move(
        std::min(std::max(seconds->x(), txtKeyPressDelay->geometry().right() + 1 + kCaptionGap), secondsLatest), seconds->y());
    btnSave->setDefault(true);

    // Tab runs down each column in this order. The hidden txtLogo is left out, and
    // txtEmailNotification comes last, after both buttons.
    const QList<QWidget *> order = {txtCompany, txtAddress1, txtAddress2, txtCity, cmbState, txtZip, txtPhone, txtFax, txtEmail,
        txtWebsite, txtTaxID, txtImageDirectory, txtKeyPressDelay, txtSalesOrderFooter, txtInvoiceFooter, txtPackingSlipFooter,
        txtAcknowledgementFooter, txtSalesOrderPrintQty, txtInvoicePrintQty, txtPackingSlipPrintQty, txtPickTicketPrintQty,
        btnSave, btnExit, txtEmailNotification};
    for (int i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
    for (QWidget *w : order)
        if (w != btnSave)
            pressOnEnter(btnSave, {w});
    // Only the Company Info text boxes select their text on focus; cmbState and the Setup boxes do
    // not.
    selectAllOnFocus({txtCompany, txtAddress1, txtAddress2, txtCity, txtZip, txtPhone, txtFax, txtEmail, txtWebsite, txtTaxID});
}

void frmCompanyInfo::connectHandlers()
{
    // Each number box is checked as it loses the focus, but not once closeActions has set
    // m_closing or the program is exiting. This keeps closing from raising the message.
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
    // The hourglass lasts to the end of loadActions and covers both the state list load and
    // FillForm.
    HourglassGuard hourglass;
    guarded([this] {
        cmbState->clear();
        cmbState->addItems(ReferenceLists::names(ReferenceLists::List::State));
        // No state is chosen until FillForm picks the stored one.
        cmbState->setCurrentIndex(-1);
        FillForm();
    });
}

void frmCompanyInfo::FillForm()
{
    const std::optional<Company::CompanyTexts> c = Company::load();
    m_loaded = c;
    // With no stored record, the company boxes are emptied. The delay, image directory, footer and
    // print quantity boxes keep whatever text they had.
    if (!c) {
        // Phone and fax are PhoneEdit boxes and are emptied through setText.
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
    // MatchFixedString finds the state regardless of letter case. A stored state that is not in
    // the list gives −1 and leaves nothing chosen, as an empty one does.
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
    // Only text that Company::belowOne flags is refused; anything else passes without a message.
    if (!Company::belowOne(n->text()))
        return true;
    // The delay box gets the quantity message and the four print quantity boxes get the print
    // message, both under the invalid-entry title.
    Msg::info(QString::fromLatin1(n == txtKeyPressDelay ? Company::kQuantityMessage : Company::kPrintQtyMessage),
        QString::fromLatin1(Company::kInvalidEntry));
    returnFocus(n);
    return false;
}

void frmCompanyInfo::btnSave_Click()
{
    guarded([this] {
        // Each check below returns early without saving or closing: permission first, then the two
        // required fields, then the number boxes in table order.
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
        // The first box whose checker returns a non-empty message stops the save. An empty message
        // means the text is accepted.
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
        // Phone and fax are saved through PhoneEdit::number, while FillForm sets them from the
        // stored value with setText.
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
        Company::save(c, m_loaded);
        // The form closes only after save returns, before the login or company info is reapplied.
        closeForm();

        // The logged-in user's own copy counts stay in force after the reload.
        if (AppState::CurrentUser.ID != 0) {
            // Only the current user's id, username and type go into the LoginMatch. A user ID of 0
            // takes the else branch, which reloads the company info on its own.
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
