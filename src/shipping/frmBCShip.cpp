#include "shipping/frmBCShip.h"
#include "platform/FormKit.h"
#include "platform/MessageBox.h"
#include "platform/Ui.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>

frmBCShip::frmBCShip(QWidget *parent) : ChildForm(parent)
{
    setObjectName(QStringLiteral("frmBCShip"));
    setWindowTitle(QStringLiteral("Load BC Shipment"));
    Label1 = label(this, "Label1", QStringLiteral("Select Order:"), 60, 150, 1185, Qt::AlignRight);
    cmbOrder = placeControl<QComboBox>(this, "cmbOrder", 1320, 120, 3855, 315);
    makeRoomForCaption(Label1, cmbOrder);
    ignoreWheel(cmbOrder);
    btnOK = placeControl<QPushButton>(this, "btnOK", 1320, 600, 1215, 375);
    btnOK->setText(QStringLiteral("Ok"));
    btnCancel = placeControl<QPushButton>(this, "btnCancel", 2760, 600, 1215, 375);
    btnCancel->setText(QStringLiteral("Cancel"));
    connect(btnOK, &QPushButton::clicked, this, &frmBCShip::btnOK_Click);
    connect(btnCancel, &QPushButton::clicked, this, &ChildForm::closeForm);
}

frmBCShip::~frmBCShip()
{
    releaseOwner();
}

void frmBCShip::loadActions()
{
    fixedFrame(this, 5295, 1065, false);
    guarded([this] {
        m_batches = ScannedShipments::batches();
        QStringList labels;
        for (const ScannedShipments::Batch &b : m_batches)
            labels << b.label;
        fillList(cmbOrder, labels);
    });
}

void frmBCShip::setOwner(QWidget *owner, std::function<bool(const ScannedShipments::Batch &)> take)
{
    releaseOwner();
    m_owner = owner;
    m_take = std::move(take);
    if (m_owner)
        m_owner->setEnabled(false);
}

void frmBCShip::releaseOwner()
{
    if (m_owner)
        m_owner->setEnabled(true);
    m_owner = nullptr;
}

void frmBCShip::btnOK_Click()
{
    const int i = cmbOrder->currentIndex();
    if (i < 0 || i >= int(m_batches.size())) {
        Msg::show(QStringLiteral("You must select an Order."), QStringLiteral("Invalid Selection"));
        return;
    }
    bool taken = false;
    {
        HourglassGuard hourglass;
        if (m_owner && m_take) {
            // The owner is enabled while it takes the batch, so its lists and grid react.
            m_owner->setEnabled(true);
            guarded([&] { taken = m_take(m_batches.at(size_t(i))); });
            if (!taken && m_owner)
                m_owner->setEnabled(false);
        }
    }
    if (taken)
        closeForm();
}

void frmBCShip::closeEvent(QCloseEvent *event)
{
    ChildForm::closeEvent(event);
    if (event->isAccepted())
        releaseOwner();
}
