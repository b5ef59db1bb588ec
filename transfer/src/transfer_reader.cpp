// Reading side of the transfer file: the receiver's record handler and the
// storage it fills.
#include <cstdlib>
#include <cstring>
#include <new>

#include "transfer/transfer_records.h"

namespace ts {

namespace {

TransferAllocator g_allocate = nullptr;

void* Allocate(std::size_t size) {
    return g_allocate != nullptr ? g_allocate(size) : std::malloc(size);
}

// Runs reads in order and keeps the first failure; later reads are skipped
// (after a short read every later one fails too).
class BodyReader {
public:
    explicit BodyReader(RecordFile& file) : file_(file) {}

    BodyReader& Byte(std::int8_t& value) {
        if (code_ == ErrNone)
            code_ = ReadChars(file_, 1, &value);
        return *this;
    }
    BodyReader& Short(std::int16_t& value) {
        if (code_ == ErrNone)
            code_ = ReadShorts(file_, 1, &value);
        return *this;
    }
    BodyReader& Long(std::int32_t& value) {
        if (code_ == ErrNone)
            code_ = ReadLongs(file_, 1, &value);
        return *this;
    }
    BodyReader& Unsigned(std::uint32_t& value) {
        if (code_ == ErrNone)
            code_ = ReadLongs(file_, 1, &value);
        return *this;
    }
    // Reads the field's width; the structure's extra byte stays a NUL, so
    // a full-width text is still terminated.
    template <std::size_t N>
    BodyReader& Text(char (&field)[N]) {
        if (code_ == ErrNone) {
            std::memset(field, 0, N);
            code_ = ReadChars(file_, static_cast<std::int32_t>(N - 1), field);
        }
        return *this;
    }
    ResultCode Code() const { return code_; }

private:
    RecordFile& file_;
    ResultCode code_ = ErrNone;
};

ResultCode ReadUser(RecordFile& file, UserRecord& u) {
    const ResultCode code = BodyReader(file)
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
    u.flag &= 1;
    return code;
}

ResultCode ReadReportHeader(RecordFile& file, ReportHeaderRecord& h) {
    return BodyReader(file)
        .Text(h.title).Text(h.location).Text(h.purpose)
        .Unsigned(h.cashAdvance).Long(h.field5).Long(h.field6)
        .Byte(h.submitted).Byte(h.reimbursed)
        .Code();
}

ResultCode ReadExpenseFields(RecordFile& file, ExpenseRecord& e) {
    return BodyReader(file)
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

void FreeExpense(StoredExpense* expense) {
    if (expense == nullptr)
        return;
    for (char*& text : expense->texts) {
        std::free(text);
        text = nullptr;
    }
    expense->~StoredExpense();
    std::free(expense);
}

ResultCode HandleExpense(RecordFile& file, TransferData& data) {
    if (data.expenseCount >= MaxTransferExpenses)
        return ErrCorrupt;  // no room: the writer never sends more
    void* memory = Allocate(sizeof(StoredExpense));
    if (memory == nullptr)
        return ErrNoMemory;
    auto* expense = new (memory) StoredExpense();

    std::int16_t index = 0;
    ResultCode code = ReadShorts(file, 1, &index);
    if (code == ErrNone) {
        if (index != data.expenseCount) {
            FreeExpense(expense);
            return ErrCorrupt;
        }
        code = ReadExpenseFields(file, expense->record);
    }
    // Kept even when the body was cut short: it was read before the failure.
    data.expenses[static_cast<std::size_t>(data.expenseCount)] = expense;
    ++data.expenseCount;
    return code;
}

ResultCode HandleExpenseText(RecordFile& file, TransferData& data, std::uint16_t length) {
    std::int16_t index = 0;
    std::int16_t textCode = 0;
    ResultCode code = ReadShorts(file, 1, &index);
    if (code == ErrNone)
        code = ReadShorts(file, 1, &textCode);
    if (code != ErrNone)
        return code;
    if (length <= ExpenseTextHeaderLength)
        return ErrNone;  // no text bytes
    if (index < 0 || index >= data.expenseCount)
        return ErrCorrupt;

    const std::size_t size = length - ExpenseTextHeaderLength;
    // One byte more than the record carries, so a text without its NUL is
    // still terminated.
    auto* text = static_cast<char*>(Allocate(size + 1));
    if (text == nullptr)
        return ErrNoMemory;
    std::memset(text, 0, size + 1);
    code = ReadChars(file, static_cast<std::int32_t>(size), text);

    if (textCode < FirstTextCode ||
        textCode >= FirstTextCode + static_cast<std::int16_t>(ExpenseTextCount)) {
        std::free(text);  // read and dropped
        return code;
    }
    char*& slot = data.expenses[static_cast<std::size_t>(index)]->texts[textCode - FirstTextCode];
    std::free(slot);
    slot = text;
    return code;
}

}  // namespace

void SetTransferAllocator(TransferAllocator allocate) {
    g_allocate = allocate;
}

const char* StoredExpenseText(const StoredExpense& expense, std::int16_t code) {
    if (code < FirstTextCode || code >= FirstTextCode + static_cast<std::int16_t>(ExpenseTextCount))
        return nullptr;
    return expense.texts[code - FirstTextCode];
}

void ResetTransferData(TransferData& data) {
    // Whatever an earlier file left is freed, so a missed release cannot leak.
    ReleaseTransferData(data);
}

void ReleaseTransferData(TransferData& data) {
    for (StoredExpense*& expense : data.expenses) {
        FreeExpense(expense);
        expense = nullptr;
    }
    data.expenseCount = 0;
}

void TransferRecordHandler::Reset() {
    ResetTransferData(data_);
}

ResultCode TransferRecordHandler::Handle(RecordFile& file, std::uint16_t type,
                                         std::uint16_t length) {
    switch (type) {
    case UserRecordType: return ReadUser(file, data_.user);
    case ReportHeaderRecordType: return ReadReportHeader(file, data_.report);
    case ExpenseRecordType: return HandleExpense(file, data_);
    case ExpenseTextRecordType: return HandleExpenseText(file, data_, length);
    default: return SkipRecord(file, length);
    }
}

ResultCode ReadTransferFile(RecordFile& file, const std::string& hostPath, TransferData& data) {
    file.file.path = hostPath;
    file.file.mode = ModeReadBinary;
    TransferRecordHandler handler(data);
    return ReadAllRecords(file, handler);
}

}  // namespace ts
