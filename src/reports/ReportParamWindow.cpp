/*
 * Builds the base report window. The constructor sizes it in twips and places "Ok" and "Cancel" at
 * the bottom right; helpers add captioned lists, date pickers and check lists; static helpers fill
 * and read them. A subclass supplies fillChoices, permission, checkChoices and runReport.
 * loadActions calls the first under the hourglass, and "Ok" calls the other three in that order
 * before closing. Record numbers ride along as item data, either in the list itself or in a hidden
 * companion list at matching indexes.
 */
#include "reports/ReportParamWindow.h"
#include "platform/FormKit.h"
#include "platform/MessageBox.h"
#include "platform/Ui.h"
#include "platform/TypeAhead.h"
#include "platform/core/AppState.h"

#include "platform/core/Clock.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

ReportParamWindow::ReportParamWindow(const QString &caption, int widthTwips, int heightTwips, QWidget *parent)
    : ChildForm(parent), m_width(widthTwips), m_height(heightTwips)
{
    setWindowTitle(caption);
    setFixedSize(twips(widthTwips), twips(heightTwips));
    // In a 4440 by 1500 window, "Ok" sits at left 1920 and "Cancel" at 3135, both at top 945 and
    // 1095 wide. That leaves 120 twips between the buttons, 210 to the right edge and 180 below.
    btnOK = placeControl<QPushButton>(this, "btnOK", widthTwips - 2520, heightTwips - 555, 1095, 375);
    btnOK->setText(QStringLiteral("Ok"));
    btnCancel = placeControl<QPushButton>(this, "btnCancel", widthTwips - 1305, heightTwips - 555, 1095, 375);
    btnCancel->setText(QStringLiteral("Cancel"));
    connect(btnOK, &QPushButton::clicked, this, &ReportParamWindow::btnOK_Click);
    connect(btnCancel, &QPushButton::clicked, this, &ReportParamWindow::btnCancel_Click);
}

void ReportParamWindow::loadActions()
{
    fixedFrame(this, m_width, m_height, false);
    placeTwips(0, 0);
    HourglassGuard hourglass;
    // The choices are filled here rather than in the constructor, because a virtual call made
    // during construction would not reach the subclass's fillChoices.
    guarded([this] { fillChoices(); });
}

QComboBox *ReportParamWindow::addList(const char *name, const QString &caption, int left, int top, int width, bool typeAhead)
{
    // The label's name drops the list's first three letters, so "cmbShipment" gives "lblShipment".
    // The label sits 60 twips lower than the list so their texts line up, and the list starts 1560
    // twips to its right.
    auto *label = placeControl<QLabel>(this, (QByteArray("lbl") + QByteArray(name).mid(3)).constData(), left, top + 60, 1500, 285);
    label->setText(caption);
    auto *list = placeControl<QComboBox>(this, name, left + 1560, top, width, 315);
    list->setEditable(false);
    if (typeAhead)
        installTypeAhead(list);
    ignoreWheel(list);
    makeRoomForCaption(label, list);
    return list;
}

QLabel *ReportParamWindow::addCaption(const char *name, const QString &caption, int left, int top, int width)
{
    auto *label = placeControl<QLabel>(this, (QByteArray("lbl") + name).constData(), left, top, width, 285);
    label->setText(caption);
    makeRoomForCaption(label);
    return label;
}

QListWidget *ReportParamWindow::addHiddenList(const char *name)
{
    auto *list = new QListWidget(this);
    list->setObjectName(QLatin1String(name));
    list->hide();
    return list;
}

void ReportParamWindow::fillHiddenNumbers(QListWidget *list, const QList<qint32> &numbers)
{
    list->clear();
    for (qint32 n : numbers) {
        auto *item = new QListWidgetItem(QString::number(n), list);
        item->setData(Qt::UserRole, n);
    }
}

QList<qint32> ReportParamWindow::checkedNumbers(const QListWidget *list, const QListWidget *numbers)
{
    QList<qint32> out;
    // The loop stops at the shorter of the two lists, so a ticked entry with no companion number
    // is skipped rather than read out of range.
    for (int i = 0; i < list->count() && i < numbers->count(); ++i)
        if (list->item(i)->checkState() == Qt::Checked)
            out << numbers->item(i)->data(Qt::UserRole).toInt();
    return out;
}

void ReportParamWindow::fillNumbers(QComboBox *list, const QList<qint32> &numbers)
{
    QStringList texts;
    texts.reserve(numbers.size());
    for (qint32 n : numbers)
        texts << QString::number(n);
    fillList(list, texts);
    // Each index holds its number both as text and as item data, so chosenNumber reads the data
    // without parsing the text.
    for (int i = 0; i < numbers.size(); ++i)
        list->setItemData(i, numbers[i]);
}

qint32 ReportParamWindow::chosenNumber(const QComboBox *list)
{
    const int i = list->currentIndex();
    // An index of -1, meaning nothing is chosen, gives 0.
    return i < 0 ? 0 : list->itemData(i).toInt();
}

void ReportParamWindow::fillWithAll(
    QComboBox *list, const QString &allText, const QStringList &entries, const QList<qint32> &numbers)
{
    fillList(list, QStringList{allText} + entries);
    // Entry i gets its number at index i + 1, because the all-text takes index 0. With no numbers
    // given, no entry carries data.
    for (int i = 0; i < numbers.size() && i < entries.size(); ++i)
        list->setItemData(i + 1, numbers[i]);
    list->setCurrentIndex(0);
}

bool ReportParamWindow::allChosen(const QComboBox *list)
{
    return list->currentIndex() == 0;
}

QDateEdit *ReportParamWindow::addDatePicker(const char *name, const QString &caption, int left, int top)
{
    // Unlike addList, this drops only the first two letters of the picker's name to form the
    // label's name.
    auto *label = placeControl<QLabel>(this, (QByteArray("lbl") + QByteArray(name).mid(2)).constData(), left, top + 60, 1500, 285);
    label->setText(caption);
    auto *picker = datePicker(this, name, left + 1560, top, 1500, 315);
    picker->setDate(Clock::today());
    makeRoomForCaption(label, picker);
    return picker;
}

QListWidget *ReportParamWindow::addCheckList(const char *name, int left, int top, int width, int height)
{
    return placeControl<QListWidget>(this, name, left, top, width, height);
}

void ReportParamWindow::fillCheckList(QListWidget *list, const QStringList &entries)
{
    list->clear();
    for (const QString &e : entries) {
        auto *item = new QListWidgetItem(e, list);
        item->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
        item->setCheckState(Qt::Unchecked);
    }
}

QStringList ReportParamWindow::checkedTexts(const QListWidget *list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->checkState() == Qt::Checked)
            out << list->item(i)->text();
    return out;
}

void ReportParamWindow::btnOK_Click()
{
    const QString perm = permission();
    // An empty permission skips the check. When the permission is refused, the window stays open
    // with its choices as they were.
    if (!perm.isEmpty() && !permitted(perm, AppState::kRefuseRunReport))
        return;
    const QString problem = checkChoices();
    if (!problem.isEmpty()) {
        Msg::show(problem, QStringLiteral("Invalid Selection"), Msg::Buttons::OK, Msg::Icon::None);
        return;
    }
    {
        HourglassGuard hourglass;
        // The hourglass scope ends before closeForm runs, so the window closes with the cursor
        // already restored.
        guarded([this] { runReport(); });
    }
    closeForm();
}

void ReportParamWindow::btnCancel_Click()
{
    closeForm();
}
