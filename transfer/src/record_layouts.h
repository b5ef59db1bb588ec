// The field order of the three fixed-layout records, stated once for both
// sides: Body is the writer's or the reader's field sequencer, Record the
// record (const when writing). Each call moves one field in file order.
#pragma once

#include "transfer/transfer_records.h"

namespace ts::layout {

template <class Body, class Record>
Body& UserFields(Body& b, Record& u) {
    return b.Byte(u.field1).Byte(u.field2).Short(u.field3).Byte(u.field4)
        .Unsigned(u.mileageRate).Long(u.flag).Long(u.field7)
        .Text(u.field8).Text(u.field9).Text(u.userName).Text(u.company)
        .Text(u.department).Text(u.field13).Text(u.address).Text(u.mailStop)
        .Text(u.city).Text(u.region).Text(u.postalCode).Text(u.companyPhone)
        .Text(u.directPhone).Text(u.employeeId).Text(u.field22)
        .Text(u.homeCurrencyName).Text(u.homeCurrencyPrefix)
        .Byte(u.field25).Byte(u.field26).Short(u.field27).Text(u.field28)
        .Byte(u.field29).Long(u.field30).Long(u.field31)
        .Short(u.field32).Short(u.field33).Short(u.field34).Byte(u.field35)
        .Text(u.field36).Text(u.field37);
}

template <class Body, class Record>
Body& ReportHeaderFields(Body& b, Record& h) {
    return b.Text(h.title).Text(h.location).Text(h.purpose)
        .Unsigned(h.cashAdvance).Long(h.field5).Long(h.field6)
        .Byte(h.submitted).Byte(h.reimbursed);
}

// The expense record's fields after its index.
template <class Body, class Record>
Body& ExpenseFields(Body& b, Record& e) {
    return b.Short(e.second).Short(e.minute).Short(e.hour).Short(e.day).Short(e.month)
        .Short(e.year).Short(e.dayOfWeek).Short(e.categoryIndex).Short(e.field10)
        .Short(e.expenseType).Short(e.field12).Short(e.field13)
        .Byte(e.hasReceipt).Byte(e.selected).Byte(e.field16).Byte(e.companyPaid)
        .Long(e.amount).Long(e.odometerStart).Long(e.odometerEnd).Long(e.field21)
        .Long(e.mileageRate).Long(e.field23).Long(e.field24).Byte(e.field25)
        .Long(e.exchangeRate).Byte(e.exchangeRateDecimals)
        .Byte(e.field28).Byte(e.field29).Byte(e.field30).Byte(e.field31)
        .Short(e.amountDecimals).Short(e.field33);
}

}  // namespace ts::layout
