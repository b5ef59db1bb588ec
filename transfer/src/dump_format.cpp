// Text form of the reader's storage (see dump_format.h).
#include "transfer/dump_format.h"

#include <cstdio>

#include "transfer/error_report.h"

namespace ts {

namespace {

// Turns the contents of a transfer file into text, one line each for the header, the user, the
// report, an expense or a result code. The functions for the first four start a Line with a
// leading word, chain Number and Text calls that append " name=value" in a fixed order, and take
// the finished string with Done. Their texts pass through QuoteText, so a stored control character
// cannot break a line in two. Nothing is kept between calls, and the storage is only read.
class Line {
public:
    explicit Line(std::string start) : text_(std::move(start)) {}
    // The long long parameter makes the std::int8_t fields print as numbers, not characters, and
    // holds every std::uint32_t without turning it negative: a field1 of 65 gives " field1=65".
    Line& Number(const char* name, long long value) {
        text_ += ' ';
        text_ += name;
        text_ += '=';
        text_ += std::to_string(value);
        return *this;
    }
    // A null value gives a bare -, an empty text gives "", and a text of one hyphen gives "-" in
    // quotes, so the three stay distinct.
    Line& Text(const char* name, const char* value) {
        text_ += ' ';
        text_ += name;
        text_ += '=';
        text_ += value != nullptr ? QuoteText(value) : std::string("-");
        return *this;
    }
    // Moves the text out, so this must be the last call on a Line.
    std::string Done() { return std::move(text_); }

private:
    std::string text_;
};

// Entry i labels the text of code 1000 + i: entry 3, "description", belongs to TextDescription
// (1003). The order must follow TextCode.
const char* const kTextNames[ExpenseTextCount] = {
    "category", "paymentType", "folder", "description", "detailName",
    "detailLocation", "detailDescription", "extra", "currencyName", "currencyPrefix",
};

}  // namespace

// Quotes and backslashes get a backslash; bytes outside 0x20..0x7E become \xNN. The byte 0xE9
// comes out as \xE9, so the result is plain ASCII.
std::string QuoteText(std::string_view text) {
    std::string out = "\"";
    // Unsigned matters from 0x80 up: a negative char would reach %02X as FFFFFFE9 instead of E9.
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20 || c >= 0x7f) {
            // Room for the backslash, the x, two digits and the NUL.
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        } else {
            out += static_cast<char>(c);
        }
    }
    out += '"';
    return out;
}

// The swap value is not in the file; ReadAllRecords derives it from the byte order.
std::string DumpHeader(const RecordFile& f) {
    return Line("header")
        .Text("signature", f.signature.c_str())
        .Number("first", f.firstNumber).Number("second", f.secondNumber)
        .Number("byteorder", f.byteOrder).Number("fourth", f.fourthNumber)
        .Number("markers", f.markerFlag).Number("swap", f.swapFlag)
        .Done();
}

// These texts are arrays and never null, so an empty one prints as "", not as -. Each relies on
// its closing NUL.
std::string DumpUser(const UserRecord& u) {
    return Line("user")
        .Number("field1", u.field1).Number("field2", u.field2).Number("field3", u.field3)
        .Number("field4", u.field4).Number("mileageRate", u.mileageRate)
        .Number("flag", u.flag).Number("field7", u.field7)
        .Text("field8", u.field8).Text("field9", u.field9)
        .Text("userName", u.userName).Text("company", u.company)
        .Text("department", u.department).Text("field13", u.field13)
        .Text("address", u.address).Text("mailStop", u.mailStop).Text("city", u.city)
        .Text("region", u.region).Text("postalCode", u.postalCode)
        .Text("companyPhone", u.companyPhone).Text("directPhone", u.directPhone)
        .Text("employeeId", u.employeeId).Text("field22", u.field22)
        .Text("homeCurrencyName", u.homeCurrencyName)
        .Text("homeCurrencyPrefix", u.homeCurrencyPrefix)
        .Number("field25", u.field25).Number("field26", u.field26).Number("field27", u.field27)
        .Text("field28", u.field28).Number("field29", u.field29)
        .Number("field30", u.field30).Number("field31", u.field31)
        .Number("field32", u.field32).Number("field33", u.field33).Number("field34", u.field34)
        .Number("field35", u.field35).Text("field36", u.field36).Text("field37", u.field37)
        .Done();
}

std::string DumpReport(const ReportHeaderRecord& h) {
    return Line("report")
        .Text("title", h.title).Text("location", h.location).Text("purpose", h.purpose)
        .Number("cashAdvance", h.cashAdvance).Number("field5", h.field5)
        .Number("field6", h.field6).Number("submitted", h.submitted)
        .Number("reimbursed", h.reimbursed)
        .Done();
}

// The position is printed as the caller gives it; the record itself holds no index.
std::string DumpExpense(std::int32_t position, const StoredExpense& x) {
    const ExpenseRecord& e = x.record;
    Line line("expense " + std::to_string(position));
    line.Number("second", e.second).Number("minute", e.minute).Number("hour", e.hour)
        .Number("day", e.day).Number("month", e.month).Number("year", e.year)
        .Number("dayOfWeek", e.dayOfWeek).Number("categoryIndex", e.categoryIndex)
        .Number("field10", e.field10).Number("expenseType", e.expenseType)
        .Number("field12", e.field12).Number("field13", e.field13)
        .Number("hasReceipt", e.hasReceipt).Number("selected", e.selected)
        .Number("field16", e.field16).Number("companyPaid", e.companyPaid)
        .Number("amount", e.amount).Number("odometerStart", e.odometerStart)
        .Number("odometerEnd", e.odometerEnd).Number("field21", e.field21)
        .Number("mileageRate", e.mileageRate).Number("field23", e.field23)
        .Number("field24", e.field24).Number("field25", e.field25)
        .Number("exchangeRate", e.exchangeRate)
        .Number("exchangeRateDecimals", e.exchangeRateDecimals)
        .Number("field28", e.field28).Number("field29", e.field29)
        .Number("field30", e.field30).Number("field31", e.field31)
        .Number("amountDecimals", e.amountDecimals).Number("field33", e.field33);
    // A slot still null, its text never received, prints as -.
    for (std::size_t i = 0; i < ExpenseTextCount; ++i)
        line.Text(kTextNames[i], x.texts[i]);
    return line.Done();
}

// Codes for which MainErrorText has no text, such as 0 or 150, give the number alone. The text is
// added unquoted.
std::string DumpResult(ResultCode code) {
    std::string line = "result " + std::to_string(code);
    if (auto text = MainErrorText(static_cast<std::int16_t>(code), ReceiverStringTable()))
        line += " " + *text;
    return line;
}

}  // namespace ts
