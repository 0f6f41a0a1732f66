#include "orders/frmBCOrd.h"

#include "platform/FormKit.h"
#include "platform/MessageBox.h"
#include "platform/Ui.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>

frmBCOrd::frmBCOrd(QWidget *parent) : ChildForm(parent)
{
    setObjectName(QStringLiteral("frmBCOrd"));
    setWindowTitle(QStringLiteral("Load BC Order"));
    Label1 = label(this, "Label1", QStringLiteral("Select Order:"), 0, 150, 975, Qt::AlignRight);
    cmbOrder = placeControl<QComboBox>(this, "cmbOrder", 1080, 120, 4095, 315);
    makeRoomForCaption(Label1, cmbOrder);
    ignoreWheel(cmbOrder);
    btnOK = placeControl<QPushButton>(this, "btnOK", 1320, 600, 1215, 375);
    btnOK->setText(QStringLiteral("Ok"));
    btnCancel = placeControl<QPushButton>(this, "btnCancel", 2760, 600, 1215, 375);
    btnCancel->setText(QStringLiteral("Cancel"));
    connect(btnOK, &QPushButton::clicked, this, &frmBCOrd::btnOK_Click);
    connect(btnCancel, &QPushButton::clicked, this, &ChildForm::closeForm);
}

frmBCOrd::~frmBCOrd()
{
    releaseOwner();
}

void frmBCOrd::loadActions()
{
    fixedFrame(this, 5295, 1065, false);
    guarded([this] {
        m_batches = ScannedOrderBatches::batches();
        QStringList labels;
        for (const ScannedOrderBatches::Batch &b : m_batches)
            labels << b.label;
        fillList(cmbOrder, labels);
    });
}

void frmBCOrd::Open()
{
    releaseOwner();
    m_owner = NeighbourHandle<IOrderEntry>(Neighbours::orderEntry());
    if (IOrderEntry *owner = m_owner.get())
        owner->setFormEnabled(false);
}

void frmBCOrd::releaseOwner()
{
    if (IOrderEntry *owner = m_owner.get())
        owner->setFormEnabled(true);
    m_owner = {};
}

void frmBCOrd::btnOK_Click()
{
    const int i = cmbOrder->currentIndex();
    if (i < 0 || i >= int(m_batches.size())) {
        Msg::show(QStringLiteral("You must select an Order."), QStringLiteral("Invalid Selection"));
        return;
    }
    {
        HourglassGuard hourglass;
        // Order entry is enabled while it takes the batch, so its lists and grid react.
        IOrderEntry *entry = m_owner.get();
        releaseOwner();
        if (entry) {
            const ScannedOrderBatches::Batch &b = m_batches.at(size_t(i));
            guarded([&] {
                entry->SetBCOrderLoaded(b.orderNumber, b.orderDate, b.saleType);
                entry->LoadBCOrd();
            });
        }
    }
    closeForm();
}

void frmBCOrd::closeEvent(QCloseEvent *event)
{
    ChildForm::closeEvent(event);
    if (event->isAccepted())
        releaseOwner();
}
