#pragma once
// The statements of the administrative listings: named columns in the layouts' order.

#include <QSqlQuery>

namespace ListingQueries {

QSqlQuery categories();
QSqlQuery locations();
QSqlQuery terms();
QSqlQuery salesTypes();
// Sales reps, inactive ones too; the password column is always null.
QSqlQuery salesReps();
// In stored order.
QSqlQuery vendors();
// Users other than sales reps, one row per permission (one with none for a user without).
QSqlQuery userPrivileges();
enum class Customers { All, Active, Contacts };
QSqlQuery customers(Customers which);

} // namespace ListingQueries
