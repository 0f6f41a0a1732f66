#pragma once
// What an order bills, in cents, rounded once: the one rule Sales Order Entry shows, the order
// save stores, a shipment's invoice bills and the schema step that brought older orders to it
// wrote (db/tables/BillingSteps.cpp).

#include "platform/core/Money.h"

// What a line of that many units at that price each bills: in cents, rounded once, as its
// invoice bills it (ShipmentBilling). The grid shows it, the order stores it, the subtotal adds it.
Money priceExtension(Money priceEach, double quantity);

// (misc + freight + subtotal - discount% of subtotal) x (1 + tax%), rounded once to cents: the
// total an invoice bills (ShipmentBilling::billing computes it here), and so the one the order
// shows and stores.
Money orderTotal(Money subTotal, Money freight, Money misc, double discountPercent, double taxPercent);

// What builds before this rule stored, which the schema step moves to it only where they are
// its own figures rounded another way.
//
// True where `stored` is `figure` as such a build stored it: as it is, or rounded to cents
// (either way at a half).
bool storedRoundingOf(Money stored, Money figure);
// True where `stored` is that order's total so stored: the formula above worked exactly, or to
// four decimals as orderTotal works it, then stored as storedRoundingOf says.
bool storedRoundingOfTotal(Money stored, Money subTotal, Money freight, Money misc, double discountPercent, double taxPercent);
