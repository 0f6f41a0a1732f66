#pragma once
// The pickers of scanned batches ("Load BC Order", "Load BC Shipment"): one list of batches,
// OK and Cancel. The chosen batch goes to the window that opened the picker, which stays
// disabled while the picker is open, however it closes. The picker opens above that window
// and gives it the focus back when it closes. Each picker gives its names and places, the
// query of its batches and what taking one does.

#include "platform/ChildForm.h"

#include <QPointer>
#include <QStringList>
#include <functional>
#include <vector>

class QComboBox;
class QLabel;
class QPushButton;

class ScannedBatchPicker : public ChildForm {
    Q_OBJECT
public:
    struct Config {
        const char *objectName;
        const char *title;
        // The caption's and the list's left edge and width, in twips.
        int captionLeft, captionWidth, listLeft, listWidth;
        // OK closes the picker even when no batch was taken (its window has gone, or taking
        // failed); otherwise the picker stays open and its window disabled.
        bool okAlwaysCloses;
    };

    ~ScannedBatchPicker() override;
    void loadActions() override;

    QLabel *Label1;
    QComboBox *cmbOrder;
    QPushButton *btnOK;
    QPushButton *btnCancel;

public slots:
    void btnOK_Click();

protected:
    ScannedBatchPicker(const Config &config, QWidget *parent);

    // The window the batch goes into, disabled from now until the picker closes, and then
    // brought forward again. `enable` switches it on and off, and is called only while
    // `window` is open. The picker comes forward above it.
    void setOwnerWindow(QObject *window, std::function<void(bool enabled)> enable);
    // The query: reads the batches and gives their labels, in the list's order.
    virtual QStringList readBatches() = 0;
    // Hands the batch at that place of the list to the owner, which is open and enabled
    // meanwhile; true when it took it.
    virtual bool takeBatch(int index) = 0;
    // The list's entries for the batches a query read.
    template <class Batch> static QStringList labelsOf(const std::vector<Batch> &batches)
    {
        QStringList labels;
        for (const Batch &b : batches)
            labels << b.label;
        return labels;
    }

    void closeEvent(QCloseEvent *event) override;

private:
    void releaseOwner();

    bool m_okAlwaysCloses;
    int m_batchCount = 0;
    QPointer<QObject> m_owner;
    QPointer<ChildForm> m_returnTo; // the owner's window, for the focus once the picker is gone
    std::function<void(bool)> m_enableOwner;
};
