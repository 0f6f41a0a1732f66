/*
 * Edits a set of payment terms: a name, a description, due days and an optional pair of discount
 * days and discount percent. Typing or choosing in the name box looks the name up and refills the
 * other boxes, keeping in m_loaded what was stored. loadActions first puts 0 in each number box
 * and fills the name list. The three number boxes take only numbers through validators and fall
 * back to 0 when they lose the focus holding anything else. Save checks the required and paired
 * fields, turns the texts into numbers and passes them with m_loaded to Terms::save before
 * closing.
 */
#include "admin/frmTermsEntry.h"
#include "db/UniqueNames.h"
#include "admin/core/Terms.h"
#include "platform/FormKit.h"
#include "platform/MessageBox.h"
#include "platform/Ui.h"
#include "platform/core/AppState.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {
// Invoicing copies the day counts as 16-bit numbers.
constexpr int kMaxDays = 32767;
} // namespace

frmTermsEntry::frmTermsEntry(QWidget *parent) : ChildForm(parent)
{
    setObjectName(QStringLiteral("frmTermsEntry"));
    setWindowTitle(QStringLiteral("Terms Entry/Edit"));

    lblName = placeControl<QLabel>(this, "lblName", 120, 180, 1440, 255);
    lblName->setText(QStringLiteral("Term Name"));
    cmbName = placeControl<QComboBox>(this, "cmbName", 1620, 135, 2505, 315);
    makeTypedList(cmbName);
    limitToColumn(cmbName, "Term", "Name");

    lblDescription = placeControl<QLabel>(this, "lblDescription", 120, 600, 1440, 255);
    lblDescription->setText(QStringLiteral("Description"));
    txtDescription = placeControl<MultiLineTextBox>(this, "txtDescription", 1620, 570, 2505, 855);
    limitToColumn(txtDescription, "Term", "Description");

    lblDueDays = placeControl<QLabel>(this, "lblDueDays", 120, 1560, 1440, 255);
    lblDueDays->setText(QStringLiteral("Due (Days)"));
    txtDueDays = placeControl<QLineEdit>(this, "txtDueDays", 1620, 1530, 915, 285);

    lblDiscountDays = placeControl<QLabel>(this, "lblDiscountDays", 120, 1950, 1440, 255);
    lblDiscountDays->setText(QStringLiteral("Discount (Days)"));
    txtDiscountDays = placeControl<QLineEdit>(this, "txtDiscountDays", 1620, 1920, 915, 285);

    lblDiscountPercent = placeControl<QLabel>(this, "lblDiscountPercent", 120, 2340, 1440, 255);
    lblDiscountPercent->setText(QStringLiteral("Discount (%)"));
    txtDiscountPercent = placeControl<QLineEdit>(this, "txtDiscountPercent", 1620, 2310, 915, 285);

    btnSave = placeControl<QPushButton>(this, "btnSave", 2640, 1530, 1485, 375);
    btnSave->setText(QStringLiteral("Save And Close"));
    btnSave->setDefault(true);
    btnExit = placeControl<QPushButton>(this, "btnExit", 2640, 2010, 1485, 375);
    btnExit->setText(QStringLiteral("Exit"));

    // The day boxes take whole numbers, the percent a plain decimal number.
    txtDueDays->setValidator(new WholeNumberValidator(kMaxDays, txtDueDays));
    txtDiscountDays->setValidator(new WholeNumberValidator(kMaxDays, txtDiscountDays));
    txtDiscountPercent->setValidator(new DecimalValidator(txtDiscountPercent));
    // Each number box is capped at 50 characters and, on losing the focus, is reset to 0 unless it
    // holds a valid number as isNumber judges it.
    for (QLineEdit *box : {txtDueDays, txtDiscountDays, txtDiscountPercent}) {
        box->setMaxLength(50);
        onFocusLeave(box, [this, box] { numberBoxLeft(box); });
    }
    selectAllOnFocus({txtDueDays, txtDiscountDays, txtDiscountPercent});
    pressOnEnter(btnSave, {cmbName, txtDescription, txtDueDays, txtDiscountDays, txtDiscountPercent, btnExit});

    setTabOrder(cmbName, txtDescription);
    setTabOrder(txtDescription, txtDueDays);
    setTabOrder(txtDueDays, txtDiscountDays);
    setTabOrder(txtDiscountDays, txtDiscountPercent);
    setTabOrder(txtDiscountPercent, btnSave);
    setTabOrder(btnSave, btnExit);

    // Typing goes through cmbName_Change, which refuses an apostrophe before loading; choosing
    // from the list goes straight to LoadTerm, and activated fires even when the same entry is
    // chosen again.
    connect(cmbName, &QComboBox::editTextChanged, this, &frmTermsEntry::cmbName_Change);
    connect(cmbName, &QComboBox::activated, this, &frmTermsEntry::cmbName_Click);
    connect(btnSave, &QPushButton::clicked, this, &frmTermsEntry::btnSave_Click);
    connect(btnExit, &QPushButton::clicked, this, &frmTermsEntry::btnExit_Click);
}

void frmTermsEntry::loadActions()
{
    fixedFrame(this, 4245, 2820, false);
    placeTwips(0, 0);
    HourglassGuard hourglass;
    // Set before the list is read, so the boxes hold 0 even if reading the names fails.
    txtDueDays->setText(QStringLiteral("0"));
    txtDiscountDays->setText(QStringLiteral("0"));
    txtDiscountPercent->setText(QStringLiteral("0"));
    guarded([this] { fillList(cmbName, Terms::names()); });
}

void frmTermsEntry::cmbName_Change()
{
    const QString text = cmbName->currentText();
    // Only the last character is dropped: typing Net' gives Net.
    if (text.contains(QLatin1Char('\''))) {
        Msg::info(QStringLiteral("You cannot use apostrophe in term names"), QStringLiteral("Invalid Input"));
        // Changing the text raises this event again, which checks and loads anew.
        cmbName->setEditText(text.left(text.size() - 1));
        return;
    }
    LoadTerm();
}

void frmTermsEntry::cmbName_Click()
{
    LoadTerm();
}

void frmTermsEntry::LoadTerm()
{
    // Nothing is loaded until the look-up answers: after one that fails, Save adds the term named.
    m_loaded.reset();
    const QString name = cmbName->currentText();
    if (name.isEmpty())
        return;
    guarded([&] {
        const std::optional<Terms::TermView> term = Terms::find(name);
        m_loaded = term;
        if (!term) {
            // An unknown name clears the list's chosen entry and resets the boxes to a blank
            // description and zero numbers, the state a new term starts from.
            clearChosenEntry(cmbName);
            txtDescription->clear();
            txtDueDays->setText(QStringLiteral("0"));
            txtDiscountDays->setText(QStringLiteral("0"));
            txtDiscountPercent->setText(QStringLiteral("0"));
            return;
        }
        // The box takes the stored spelling, but keeps the blanks typed around it: the name
        // is found without them, and eating a typed blank would stop "Net 30 days" from
        // being typed while "Net 30" is stored. An older name stored with blanks around it
        // gives its letters only, so that the box still finds it and not the same name
        // without them.
        const QString typed = cmbName->currentText();
        // start and end bracket the typed text without its leading and trailing blanks; for "  net
        // 30 " they are 2 and 8, so with "Net 30" stored the box shows "  Net 30 ".
        qsizetype start = 0, end = typed.size();
        while (start < end && typed.at(start).isSpace())
            ++start;
        while (end > start && typed.at(end - 1).isSpace())
            --end;
        const QString shown = typed.left(start) + db::uniquenames::asSaved(term->Name) + typed.mid(end);
        if (typed != shown) {
            // Blocked because setEditText raises editTextChanged, which would run cmbName_Change
            // and this look-up again for the text just set.
            const QSignalBlocker block(cmbName);
            cmbName->setEditText(shown);
        }
        txtDescription->setText(term->Description);
        // The day counts and the percent come back as text and are shown as stored.
        txtDueDays->setText(term->DueDays);
        txtDiscountDays->setText(term->DiscountDays);
        txtDiscountPercent->setText(term->Discount);
    });
}

// The percent box needs text that converts to a double and that DecimalValidator accepts, so an
// empty box fails; a day box needs non-empty text that passes the same whole-number check its
// validator uses, so 30 passes and an empty box fails.
bool frmTermsEntry::isNumber(QLineEdit *box) const
{
    const QString t = box->text();
    if (box == txtDiscountPercent) {
        bool ok = false;
        t.toDouble(&ok);
        return ok && DecimalValidator::isValid(t);
    }
    return !t.isEmpty() && WholeNumberValidator(kMaxDays, nullptr).isValid(t);
}

void frmTermsEntry::numberBoxLeft(QLineEdit *box)
{
    // A failing box is set to 0 rather than emptied; leaving an empty Due (Days) box, for example,
    // shows 0.
    if (!isNumber(box))
        box->setText(QStringLiteral("0"));
}

void frmTermsEntry::btnSave_Click()
{
    guarded([this] {
        // The permission is checked before any box is touched.
        if (!permitted(QStringLiteral("Terms Entry")))
            return;
        // Enter saves without the box losing the focus: what its leaving would have
        // turned into "0" does so now, so only numbers reach the number columns.
        for (QLineEdit *box : {txtDueDays, txtDiscountDays, txtDiscountPercent})
            if (!box->text().isEmpty() && !isNumber(box))
                box->setText(QStringLiteral("0"));

        // DueDays can only be empty here because the loop above leaves empty boxes alone.
        if (db::uniquenames::asSaved(cmbName->currentText()).isEmpty() || txtDueDays->text().isEmpty()) {
            Msg::info(QStringLiteral("Term Name and DueDays are Required Fields."), QStringLiteral("Required Fields"));
            return;
        }
        const QString percent = txtDiscountPercent->text();
        const QString days = txtDiscountDays->text();
        // The discount fields go together, either both 0 or both set, and the test compares the
        // text with 0: percent 2 with days 0 gives the first message, and percent 0 with days 10
        // gives the second.
        if (percent != QLatin1String("0") && days == QLatin1String("0")) {
            Msg::info(QStringLiteral("Discount(Days) is required if Discount(%) is selected."), QStringLiteral("Required Fields"));
            return;
        }
        if (percent == QLatin1String("0") && days != QLatin1String("0")) {
            Msg::info(QStringLiteral("Discount(%) is required if Discount(Days) is selected."), QStringLiteral("Required Fields"));
            return;
        }
        Terms::TermInput t;
        t.Name = cmbName->currentText();
        t.Description = txtDescription->text();
        // toInt cannot fail here, because the box is non-empty and has passed the whole-number
        // check.
        t.DueDays = txtDueDays->text().toInt();
        // An empty discount box is saved as zero.
        t.DiscountDays = days.isEmpty() ? 0 : days.toInt();
        t.Discount = percent.isEmpty() ? 0.0 : percent.toDouble();
        // closeForm is reached only if save returns normally.
        Terms::save(t, m_loaded);
        closeForm();
    });
}

void frmTermsEntry::btnExit_Click()
{
    closeForm();
}
