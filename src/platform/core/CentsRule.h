#pragma once
// What an order bills, in cents, rounded once: the one rule Sales Order Entry shows, the order
// save stores, a shipment's invoice bills and the schema step that brought older orders to it
// wrote (db/tables/Steps.cpp).

#include "platform/core/Money.h"

// What a line of that many units at that price each bills: in cents, rounded once, as its
// invoice bills it (ShipmentBilling). The grid shows it, the order stores it, the subtotal adds it.
Money priceExtension(Money priceEach, double quantity);

// (misc + freight + subtotal - discount% of subtotal) x (1 + tax%), rounded once to cents: the
// total an invoice bills (ShipmentBilling::billing computes it here), and so the one the order
// shows and stores.
Money orderTotal(Money subTotal, Money freight, Money misc, double discountPercent, double taxPercent);
// The same to four decimals, before its rounding to cents: what the build before this rule
// stored, or rounded, as an order's total (the schema step that brought older orders to the
// rule moves only totals it accounts for).
Money orderTotalBeforeRounding(Money subTotal, Money freight, Money misc, double discountPercent, double taxPercent);
