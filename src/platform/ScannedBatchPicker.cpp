/*
 * A picker form: the constructor lays out a caption, the batch list and OK and Cancel from the
 * Config, and loadActions fills the list from the subclass's readBatches, counting the entries
 * read. setOwnerWindow disables the owner through its enable callback until releaseOwner, run on
 * close and on destruction, switches it back on. OK hands the chosen index to takeBatch with the
 * owner enabled, then closes, or, when nothing was taken and okAlwaysCloses is false, disables the
 * owner again and stays open. Closing brings the owner's window forward at once and again on the
 * next event loop turn.
 */
#include "platform/ScannedBatchPicker.h"
#include "platform/FormKit.h"
#include "platform/MessageBox.h"
#include "platform/Ui.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <utility>

ScannedBatchPicker::ScannedBatchPicker(const Config &config, QWidget *parent)
    : ChildForm(parent), m_okAlwaysCloses(config.okAlwaysCloses)
{
    setObjectName(QLatin1String(config.objectName));
    setWindowTitle(QLatin1String(config.title));
    Label1 = label(this, "Label1", QStringLiteral("Select Order:"), config.captionLeft, 150, config.captionWidth, Qt::AlignRight);
    cmbOrder = placeControl<QComboBox>(this, "cmbOrder", config.listLeft, 120, config.listWidth, 315);
    makeRoomForCaption(Label1, cmbOrder);
    ignoreWheel(cmbOrder);
    btnOK = placeControl<QPushButton>(this, "btnOK", 1320, 600, 1215, 375);
    btnOK->setText(QStringLiteral("Ok"));
    btnCancel = placeControl<QPushButton>(this, "btnCancel", 2760, 600, 1215, 375);
    btnCancel->setText(QStringLiteral("Cancel"));
    connect(btnOK, &QPushButton::clicked, this, &ScannedBatchPicker::btnOK_Click);
    connect(btnCancel, &QPushButton::clicked, this, &ChildForm::closeForm);
}

ScannedBatchPicker::~ScannedBatchPicker()
{
    // The owner is switched back on here too, so a picker destroyed without a close event never
    // leaves it disabled.
    releaseOwner();
}

void ScannedBatchPicker::loadActions()
{
    fixedFrame(this, 5295, 1065, false);
    guarded([this] {
        const QStringList labels = readBatches();
        // Kept so OK can refuse any index outside what readBatches gave, such as -1 on an empty
        // list.
        m_batchCount = int(labels.size());
        fillList(cmbOrder, labels);
    });
}

void ScannedBatchPicker::setOwnerWindow(QObject *window, std::function<void(bool enabled)> enable)
{
    // An earlier owner is enabled again before a new one is taken, so setting an owner twice never
    // leaves the first disabled.
    releaseOwner();
    m_owner = window;
    m_returnTo = qobject_cast<ChildForm *>(window);
    m_enableOwner = std::move(enable);
    if (m_owner)
        m_enableOwner(false);
    // Finding the owner may have brought it forward over this picker.
    bringToFront();
    cmbOrder->setFocus();
}

void ScannedBatchPicker::releaseOwner()
{
    if (m_owner)
        m_enableOwner(true);
    m_owner = nullptr;
    m_enableOwner = {};
}

void ScannedBatchPicker::btnOK_Click()
{
    const int i = cmbOrder->currentIndex();
    if (i < 0 || i >= m_batchCount) {
        Msg::show(QStringLiteral("You must select an Order."), QStringLiteral("Invalid Selection"));
        return;
    }
    bool taken = false;
    {
        HourglassGuard hourglass;
        // The owner is enabled while it takes the batch, so its lists and grid react.
        QPointer<QObject> owner = std::exchange(m_owner, nullptr);
        std::function<void(bool)> enable = std::exchange(m_enableOwner, {});
        if (owner) {
            enable(true);
            guarded([&] { taken = takeBatch(i); });
            // Left with the picker: disabled again until it closes.
            if (!taken && !m_okAlwaysCloses && owner) {
                enable(false);
                m_owner = owner;
                m_enableOwner = std::move(enable);
            }
        }
    }
    if (taken || m_okAlwaysCloses)
        closeForm();
}

void ScannedBatchPicker::closeEvent(QCloseEvent *event)
{
    ChildForm::closeEvent(event);
    if (!event->isAccepted())
        return;
    releaseOwner();
    // Back to the owner, not to whichever window the main window would activate next; once
    // more after this picker's frame has gone, which activates another window again.
    if (QPointer<ChildForm> owner = m_returnTo) {
        owner->bringToFront();
        QTimer::singleShot(0, owner, [owner] {
            if (owner && owner->isEnabled())
                owner->bringToFront();
        });
    }
}
