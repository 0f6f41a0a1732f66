#pragma once
// The direct sale: the order shipped in full, invoiced and paid in the save that stores it,
// and its stock relieved at the ship-from location. Runs inside the order save's
// transaction, after the stock commitment.

#include "orders/core/OrderSave.h"

namespace DirectSale {

struct Result {
    qint32 shipmentId = 0;
    qint32 invoiceId = 0;
};

// The shipment with one line per order line, its invoice, the payment and the stock relief;
// the shipment takes the order save's change number.
Result write(const OrderSave::Draft &d, qint32 orderId, qint64 change);

} // namespace DirectSale
