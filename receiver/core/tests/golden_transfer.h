// The transfer file behind the checked-in golden report: a user, a header
// and five expenses covering a custom category, a foreign currency, a
// mileage expense, two expenses at the same time and an earlier-dated one
// imported last.
#pragma once

#include "transfer_fixture.h"

namespace fixture {

inline Transfer GoldenTransfer() {
  Transfer t;
  SetText(t.user.userName, "Pat Doe");
  SetText(t.user.company, "Brightfold Test Co");
  SetText(t.user.department, "Sales");
  SetText(t.user.address, "1 Main St");
  SetText(t.user.mailStop, "MS-4");
  SetText(t.user.city, "Springfield");
  SetText(t.user.region, "IL");
  SetText(t.user.postalCode, "62701");
  SetText(t.user.companyPhone, "555-0100");
  SetText(t.user.directPhone, "555-0199");
  SetText(t.user.employeeId, "E1234");
  SetText(t.user.homeCurrencyName, "");  // the home currency has no name
  SetText(t.user.homeCurrencyPrefix, "$");
  t.user.mileageRate = 325;

  SetText(t.header.title, "Boston: Q3/Client");
  SetText(t.header.location, "Boston, MA");
  SetText(t.header.purpose, "Client \"kick-off\"");
  t.header.cashAdvance = 20000;

  // The lunch of the format's own example.
  Expense lunch = MakeExpense("Lunch", 2000, 7, 11, 12, 30, 0, "");
  lunch.record.categoryIndex = 9;
  lunch.record.amount = 1250;
  lunch.record.amountDecimals = 2;
  lunch.record.hasReceipt = 1;
  lunch.record.selected = 1;

  Expense dinner = MakeExpense("Dinner", 2000, 7, 11, 20, 37, 17, "Euro");
  dinner.record.categoryIndex = 3;
  dinner.record.amount = 4550;
  dinner.record.amountDecimals = 2;
  dinner.record.exchangeRate = 9000;
  dinner.record.exchangeRateDecimals = 4;
  dinner.record.expenseType = 1;
  dinner.Text(ts::TextCurrencyPrefix) = "\x80";  // the euro sign, one byte
  dinner.Text(ts::TextDescription) = "Team dinner at \"Chez Marie\"";
  dinner.Text(ts::TextPaymentType) = "Visa";
  dinner.Text(ts::TextDetailName) = "J. Smith, K. Lee";

  Expense fee = MakeExpense("Conference Fee", 2000, 7, 12, 9, 0, 0, "");
  fee.record.categoryIndex = 0;
  fee.record.amount = 29900;
  fee.record.amountDecimals = 2;
  fee.record.companyPaid = 1;
  fee.record.selected = 1;
  fee.Text(ts::TextDescription) = "Day 1\nDay 2";
  fee.Text(ts::TextFolder) = "Conferences";

  Expense mileage = MakeExpense("Mileage", 2000, 7, 12, 9, 0, 0, "");
  mileage.record.categoryIndex = 10;
  mileage.record.amount = 1381;
  mileage.record.amountDecimals = 2;
  mileage.record.odometerStart = 12000;
  mileage.record.odometerEnd = 12425;
  mileage.record.mileageRate = 325;
  mileage.record.expenseType = 2;
  mileage.Text(ts::TextDetailLocation) = "Springfield - Boston";

  Expense taxi = MakeExpense("Taxi", 2000, 7, 10, 18, 5, 0, "Euro");
  taxi.record.categoryIndex = 18;
  taxi.record.amount = 18;
  taxi.record.amountDecimals = 0;
  taxi.record.exchangeRate = 95;
  taxi.record.exchangeRateDecimals = 2;
  taxi.record.hasReceipt = 1;
  taxi.Text(ts::TextDetailLocation) = "JFK";
  taxi.Text(ts::TextDetailName) = "Yellow Cab";
  taxi.Text(ts::TextDetailDescription) = "to the hotel";

  t.expenses = {lunch, dinner, fee, mileage, taxi};
  return t;
}

}  // namespace fixture
