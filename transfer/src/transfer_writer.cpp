// Writing side of the transfer file: the conduit's record writers.
#include "transfer/transfer_records.h"

namespace ts {

namespace {

// Runs writes in order and keeps the first failure; later writes are skipped.
class BodyWriter {
public:
    explicit BodyWriter(RecordFile& file) : file_(file) {}

    BodyWriter& Byte(std::int8_t value) {
        if (code_ == ErrNone)
            code_ = WriteChars(file_, 1, &value);
        return *this;
    }
    BodyWriter& Short(std::int16_t value) {
        if (code_ == ErrNone)
            code_ = WriteShorts(file_, 1, &value);
        return *this;
    }
    BodyWriter& Long(std::int32_t value) {
        if (code_ == ErrNone)
            code_ = WriteLongs(file_, 1, &value);
        return *this;
    }
    BodyWriter& Unsigned(std::uint32_t value) {
        if (code_ == ErrNone)
            code_ = WriteLongs(file_, 1, &value);
        return *this;
    }
    // The field's width without the structure's extra NUL byte.
    template <std::size_t N>
    BodyWriter& Text(const char (&field)[N]) {
        if (code_ == ErrNone)
            code_ = WriteChars(file_, static_cast<std::int32_t>(N - 1), field);
        return *this;
    }
    ResultCode Code() const { return code_; }

private:
    RecordFile& file_;
    ResultCode code_ = ErrNone;
};

constexpr std::size_t MaxTextLength = 0xFFFF - ExpenseTextHeaderLength - 1;

}  // namespace

ResultCode BeginTransferFile(RecordFile& file, const std::string& hostPath) {
    file.file.path = hostPath;
    ResultCode code = CreateEmptyDataFile(file.file);
    if (code != ErrNone)
        return code;
    file.file.mode = ModeWriteUpdateBinary;
    code = OpenDataFile(file.file);
    if (code != ErrNone)
        return code;
    SetWriterHeaderFields(file);
    return WriteFileHeader(file);
}

ResultCode WriteUserRecord(RecordFile& file, const UserRecord& u) {
    const ResultCode code = WriteRecordHeader(file, UserRecordType, UserRecordLength);
    if (code != ErrNone)
        return code;
    return BodyWriter(file)
        .Byte(u.field1).Byte(u.field2).Short(u.field3).Byte(u.field4)
        .Unsigned(u.mileageRate).Long(u.flag).Long(u.field7)
        .Text(u.field8).Text(u.field9).Text(u.userName).Text(u.company)
        .Text(u.department).Text(u.field13).Text(u.address).Text(u.mailStop)
        .Text(u.city).Text(u.region).Text(u.postalCode).Text(u.companyPhone)
        .Text(u.directPhone).Text(u.employeeId).Text(u.field22)
        .Text(u.homeCurrencyName).Text(u.homeCurrencyPrefix)
        .Byte(u.field25).Byte(u.field26).Short(u.field27).Text(u.field28)
        .Byte(u.field29).Long(u.field30).Long(u.field31)
        .Short(u.field32).Short(u.field33).Short(u.field34).Byte(u.field35)
        .Text(u.field36).Text(u.field37)
        .Code();
}

ResultCode WriteReportHeaderRecord(RecordFile& file, const ReportHeaderRecord& h) {
    const ResultCode code = WriteRecordHeader(file, ReportHeaderRecordType, ReportHeaderRecordLength);
    if (code != ErrNone)
        return code;
    return BodyWriter(file)
        .Text(h.title).Text(h.location).Text(h.purpose)
        .Unsigned(h.cashAdvance).Long(h.field5).Long(h.field6)
        .Byte(h.submitted).Byte(h.reimbursed)
        .Code();
}

ResultCode WriteExpenseRecord(RecordFile& file, std::int16_t index, const ExpenseRecord& e) {
    const ResultCode code = WriteRecordHeader(file, ExpenseRecordType, ExpenseRecordLength);
    if (code != ErrNone)
        return code;
    return BodyWriter(file)
        .Short(index)
        .Short(e.second).Short(e.minute).Short(e.hour).Short(e.day).Short(e.month)
        .Short(e.year).Short(e.dayOfWeek).Short(e.categoryIndex).Short(e.field10)
        .Short(e.expenseType).Short(e.field12).Short(e.field13)
        .Byte(e.hasReceipt).Byte(e.selected).Byte(e.field16).Byte(e.companyPaid)
        .Long(e.amount).Long(e.odometerStart).Long(e.odometerEnd).Long(e.field21)
        .Long(e.mileageRate).Long(e.field23).Long(e.field24).Byte(e.field25)
        .Long(e.exchangeRate).Byte(e.exchangeRateDecimals)
        .Byte(e.field28).Byte(e.field29).Byte(e.field30).Byte(e.field31)
        .Short(e.amountDecimals).Short(e.field33)
        .Code();
}

ResultCode WriteExpenseTextRecord(RecordFile& file, std::int16_t index, std::int16_t code,
                                  std::string_view text) {
    text = text.substr(0, text.find('\0'));
    if (text.size() > MaxTextLength)
        text = text.substr(0, MaxTextLength);
    const auto length = static_cast<std::uint16_t>(ExpenseTextHeaderLength + text.size() + 1);
    ResultCode result = WriteRecordHeader(file, ExpenseTextRecordType, length);
    if (result == ErrNone)
        result = BodyWriter(file).Short(index).Short(code).Code();
    if (result == ErrNone)
        result = WriteChars(file, static_cast<std::int32_t>(text.size()), text.data());
    if (result == ErrNone)
        result = WriteChars(file, 1, "");
    return result;
}

ResultCode WriteExpense(RecordFile& file, std::int16_t index, const ExpenseRecord& expense,
                        const std::array<std::string, ExpenseTextCount>& texts) {
    ResultCode code = WriteExpenseRecord(file, index, expense);
    for (std::size_t i = 0; i < texts.size() && code == ErrNone; ++i)
        code = WriteExpenseTextRecord(file, index, static_cast<std::int16_t>(FirstTextCode + i),
                                      texts[i]);
    return code;
}

ResultCode FinishTransferFile(RecordFile& file) {
    ResultCode code = ErrNone;
    if (file.markerFlag == 1 && file.file.stream != nullptr)
        code = WriteEndMarker(file);
    const ResultCode close = CloseDataFile(file.file);
    return code != ErrNone ? code : close;
}

}  // namespace ts
