// The field order of the three fixed-layout records, stated once for every
// side: Body is a field sequencer (the transfer file's writer and reader,
// the conduit's reader of the handheld's records, the text dump), Record
// the record (const when writing). Each call moves one field in file order,
// with its name (the record member's), which only the dump uses.
#pragma once

#include "transfer/transfer_records.h"

namespace ts::layout {

#define TS_FIELD(member) r.member, #member

template <class Body, class Record>
Body& UserFields(Body& b, Record& r) {
  return b.Byte(TS_FIELD(field1))
      .Byte(TS_FIELD(field2))
      .Short(TS_FIELD(field3))
      .Byte(TS_FIELD(field4))
      .Unsigned(TS_FIELD(mileageRate))
      .Long(TS_FIELD(flag))
      .Long(TS_FIELD(field7))
      .Text(TS_FIELD(field8))
      .Text(TS_FIELD(field9))
      .Text(TS_FIELD(userName))
      .Text(TS_FIELD(company))
      .Text(TS_FIELD(department))
      .Text(TS_FIELD(field13))
      .Text(TS_FIELD(address))
      .Text(TS_FIELD(mailStop))
      .Text(TS_FIELD(city))
      .Text(TS_FIELD(region))
      .Text(TS_FIELD(postalCode))
      .Text(TS_FIELD(companyPhone))
      .Text(TS_FIELD(directPhone))
      .Text(TS_FIELD(employeeId))
      .Text(TS_FIELD(field22))
      .Text(TS_FIELD(homeCurrencyName))
      .Text(TS_FIELD(homeCurrencyPrefix))
      .Byte(TS_FIELD(field25))
      .Byte(TS_FIELD(field26))
      .Short(TS_FIELD(field27))
      .Text(TS_FIELD(field28))
      .Byte(TS_FIELD(field29))
      .Long(TS_FIELD(field30))
      .Long(TS_FIELD(field31))
      .Short(TS_FIELD(field32))
      .Short(TS_FIELD(field33))
      .Short(TS_FIELD(field34))
      .Byte(TS_FIELD(field35))
      .Text(TS_FIELD(field36))
      .Text(TS_FIELD(field37));
}

template <class Body, class Record>
Body& ReportHeaderFields(Body& b, Record& r) {
  return b.Text(TS_FIELD(title))
      .Text(TS_FIELD(location))
      .Text(TS_FIELD(purpose))
      .Unsigned(TS_FIELD(cashAdvance))
      .Long(TS_FIELD(field5))
      .Long(TS_FIELD(field6))
      .Byte(TS_FIELD(submitted))
      .Byte(TS_FIELD(reimbursed));
}

// The expense record's fields after its index.
template <class Body, class Record>
Body& ExpenseFields(Body& b, Record& r) {
  return b.Short(TS_FIELD(second))
      .Short(TS_FIELD(minute))
      .Short(TS_FIELD(hour))
      .Short(TS_FIELD(day))
      .Short(TS_FIELD(month))
      .Short(TS_FIELD(year))
      .Short(TS_FIELD(dayOfWeek))
      .Short(TS_FIELD(categoryIndex))
      .Short(TS_FIELD(field10))
      .Short(TS_FIELD(expenseType))
      .Short(TS_FIELD(field12))
      .Short(TS_FIELD(field13))
      .Byte(TS_FIELD(hasReceipt))
      .Byte(TS_FIELD(selected))
      .Byte(TS_FIELD(field16))
      .Byte(TS_FIELD(companyPaid))
      .Long(TS_FIELD(amount))
      .Long(TS_FIELD(odometerStart))
      .Long(TS_FIELD(odometerEnd))
      .Long(TS_FIELD(field21))
      .Long(TS_FIELD(mileageRate))
      .Long(TS_FIELD(field23))
      .Long(TS_FIELD(field24))
      .Byte(TS_FIELD(field25))
      .Long(TS_FIELD(exchangeRate))
      .Byte(TS_FIELD(exchangeRateDecimals))
      .Byte(TS_FIELD(field28))
      .Byte(TS_FIELD(field29))
      .Byte(TS_FIELD(field30))
      .Byte(TS_FIELD(field31))
      .Short(TS_FIELD(amountDecimals))
      .Short(TS_FIELD(field33));
}

#undef TS_FIELD

}  // namespace ts::layout
