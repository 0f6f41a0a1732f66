#pragma once
// The report windows that preview one document chosen by its number: the sales order, the
// back order, the pick ticket, the invoice and the packing slip. One window, configured by a
// row each; each keeps its own class name and controls.

#include "reports/ReportParamWindow.h"

#include <QList>

class DocumentReportWindow : public ReportParamWindow {
    Q_OBJECT
public:
    struct Row {
        const char *objectName;
        const char *caption;
        const char *list; // the number list; its caption is "lbl" and the rest of its name
        const char *listCaption;
        const char *permission;
        const char *nothingChosen; // the check's message
        QList<qint32> (*numbers)(); // newest first
        void (*print)(qint32 number);
        // The number is read from a hidden companion list, "cmbOrdersID", at the chosen index.
        bool companionNumbers = false;
    };

protected:
    DocumentReportWindow(const Row &row, QWidget *parent);

    void fillChoices() override;
    QString permission() const override;
    QString checkChoices() override;
    void runReport() override;

    QComboBox *const m_list;
    QLabel *const m_caption;
    QComboBox *const m_numbers; // the companion list, or nullptr

private:
    const Row &m_row;
};

class frmSalesOrderRpt : public DocumentReportWindow {
    Q_OBJECT
public:
    explicit frmSalesOrderRpt(QWidget *parent = nullptr);
    QLabel *lblOrdersID;
    QComboBox *cmbOrdersID;
};

class frmSalesOrderBORpt : public DocumentReportWindow {
    Q_OBJECT
public:
    explicit frmSalesOrderBORpt(QWidget *parent = nullptr);
    QLabel *lblOrdersID;
    QComboBox *cmbOrdersID;
};

class frmPickTicketRpt : public DocumentReportWindow {
    Q_OBJECT
public:
    explicit frmPickTicketRpt(QWidget *parent = nullptr);
    QLabel *lblOrders;
    QComboBox *cmbOrders;
    QComboBox *cmbOrdersID; // hidden: the numbers at the same index
};

class frmInvoiceReport : public DocumentReportWindow {
    Q_OBJECT
public:
    explicit frmInvoiceReport(QWidget *parent = nullptr);
    QLabel *lblInvoice;
    QComboBox *cmbInvoice;
};

class frmPackingSlipRpt : public DocumentReportWindow {
    Q_OBJECT
public:
    explicit frmPackingSlipRpt(QWidget *parent = nullptr);
    QLabel *lblShipment;
    QComboBox *cmbShipment;
};
