// The spreadsheet application's object model, as the report scripts drive it:
// an application, its workbooks, their worksheets, ranges and cell values.
// Behind it is an office instance of its own (LibreOffice Calc over UNO); no
// office type appears here, so code using this header needs no office SDK.
//
// Every text crossing this interface is Windows-1252. Every failed operation
// throws ExcelError. Workbook, Worksheet, Range and Window are cheap handles
// (copy them freely); they stay usable while their Application lives and
// throw ExcelError once it has ended.
#pragma once

#include <cstdint>
#include <ctime>
#include <exception>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace excel {

// The application's own enumeration values.
enum class XlCalculation : int { Automatic = -4105, Manual = -4135, Semiautomatic = 2 };
enum class XlWindowState : int { Maximized = -4137, Minimized = -4140, Normal = -4143 };
enum class XlSheetVisibility : int { Visible = -1, Hidden = 0, VeryHidden = 2 };

// The one failure type. Description() is what a script shows to the user.
class ExcelError : public std::exception {
 public:
  explicit ExcelError(std::string description);
  const std::string& Description() const noexcept { return description_; }
  const char* what() const noexcept override { return description_.c_str(); }

 private:
  std::string description_;
};

// A calendar moment, as a date serial number splits into it.
struct DateTime {
  int year = 1899, month = 12, day = 30;
  int hour = 0, minute = 0, second = 0;
};

// Date serial numbers count days since 30 December 1899 (day 1 is
// 31 December 1899, 2 is 1 January 1900); the fraction is the time of day.
// This is the automation interface's date value, and what the office stores.
double DateSerial(const DateTime& when);
DateTime DateTimeFromSerial(double serial);    // rounded to the nearest second
double DateSerialFromTm(const std::tm& when);  // tm_year, tm_mon, tm_mday, tm_hour, tm_min, tm_sec
std::tm TmFromDateSerial(double serial);       // tm_isdst = -1, tm_wday/tm_yday filled

// The cells an A1 reference covers ("B3" 1, "$A$1:C4" 12, case ignored); 0
// for any other text, such as a defined name.
long ReferenceCellCount(std::string_view reference);

// A cell value: empty, number, text, date or boolean.
class Variant {
 public:
  enum class Kind { Empty, Number, Text, Date, Bool };

  Variant() = default;  // empty
  Variant(double number) : kind_(Kind::Number), number_(number) {}
  Variant(int number) : kind_(Kind::Number), number_(number) {}
  Variant(long number) : kind_(Kind::Number), number_(static_cast<double>(number)) {}
  Variant(long long number) : kind_(Kind::Number), number_(static_cast<double>(number)) {}
  Variant(std::string text) : kind_(Kind::Text), text_(std::move(text)) {}
  Variant(const char* text) : kind_(Kind::Text), text_(text) {}
  Variant(bool) = delete;  // say Variant::Boolean(b): a bool is no number here
  static Variant Date(double serial);
  static Variant Date(const DateTime& when) { return Date(DateSerial(when)); }
  static Variant Boolean(bool value);

  Kind kind() const { return kind_; }
  bool IsEmpty() const { return kind_ == Kind::Empty; }
  bool IsNumber() const { return kind_ == Kind::Number; }
  bool IsText() const { return kind_ == Kind::Text; }
  bool IsDate() const { return kind_ == Kind::Date; }
  bool IsBool() const { return kind_ == Kind::Bool; }

  // Number: the number; Date: the serial; Bool: -1 or 0; Empty: 0;
  // Text: throws ExcelError (a type mismatch).
  double Number() const;
  // Text: the text; Empty: ""; others throw ExcelError.
  const std::string& Text() const;
  double DateValue() const { return Number(); }
  bool BoolValue() const { return kind_ == Kind::Bool ? bool_ : Number() != 0; }

  bool operator==(const Variant& other) const;

 private:
  Kind kind_ = Kind::Empty;
  double number_ = 0;
  bool bool_ = false;
  std::string text_;
};

// A rectangular block of values, row by row.
using Block = std::vector<std::vector<Variant>>;

class Session;      // the running office and its documents
class SheetHandle;  // one worksheet of one workbook
class BookHandle;   // one workbook
class Worksheet;

// A cell or a rectangle of cells on one worksheet.
class Range {
 public:
  // Value of the first cell: Empty for a blank cell, Number, Text, Date (a
  // number shown in a date format), or a formula's result.
  Variant Value() const;
  // Sets every cell of the range as typing the value does: a text beginning
  // with "=" becomes a formula (in the syntax Formula() returns), a number in
  // the regional format a number, a date in the regional short or long date
  // format a date (a General cell gets the short date format); any other
  // text stays text. Empty clears the cells.
  void SetValue(const Variant& value);
  // Writes a block (row by row, from the first cell) in one call; the block
  // decides the size, not the range. Values are taken as SetValue does.
  void SetValues(const Block& block);

  // The number format code of the first cell, as the spreadsheet writes it
  // ("General", "m/d/yy", "dddd, mmmm dd, yyyy", "0.00").
  std::string NumberFormat() const;
  void SetNumberFormat(std::string_view code);

  // The formula text of the first cell ("=SUM(A1:A3)", "=Template!F3"), or
  // its constant as typed when it holds no formula ("" when blank).
  std::string Formula() const;
  void SetFormula(std::string_view formula);

  // Sub-ranges, 1-based relative to this range's first cell.
  Range Cells(long row, long column) const;
  Range Rows(long n) const;     // row n of this range (of the whole sheet for a sheet's row)
  Range Columns(long k) const;  // column k of this range

  long Row() const { return top_; }      // 1-based
  long Column() const { return left_; }  // 1-based
  long RowCount() const { return bottom_ - top_ + 1; }
  long ColumnCount() const { return right_ - left_ + 1; }
  std::string Address() const;  // "$A$1" or "$A$1:$C$4"
  Worksheet Sheet() const;

 private:
  friend class Worksheet;
  friend class Application;
  Range(std::shared_ptr<SheetHandle> sheet, long top, long left, long bottom, long right);
  std::shared_ptr<SheetHandle> sheet_;
  long top_, left_, bottom_, right_;  // 1-based, inclusive
};

// The print settings of one worksheet.
class PageSetup {
 public:
  // The cells that print: a rectangle, or several joined by commas
  // ("$A$1:$N$70,$P$1:$Q$90"), each printing on sheets of paper of its own,
  // in that order; "" when the sheet names none (everything it holds
  // prints). Setting "" names none.
  std::string PrintArea() const;
  void SetPrintArea(std::string_view areas);

 private:
  friend class Worksheet;
  explicit PageSetup(std::shared_ptr<SheetHandle> sheet) : sheet_(std::move(sheet)) {}
  std::shared_ptr<SheetHandle> sheet_;
};

class Worksheet {
 public:
  std::string Name() const;
  void SetName(std::string_view name);

  XlSheetVisibility Visible() const;
  // VeryHidden has no counterpart in the office: it hides the sheet.
  void SetVisible(XlSheetVisibility visibility);
  void SetVisible(bool visible) { SetVisible(visible ? XlSheetVisibility::Visible : XlSheetVisibility::Hidden); }

  // Inserts a copy of this sheet in front of `before` (a sheet of the same
  // workbook); the copy becomes the active sheet and is returned.
  Worksheet Copy(const Worksheet& before) const;
  void Activate() const;
  long Index() const;  // 1-based position in its workbook

  // A cell address ("B7", "$B$7"), a rectangle ("A1:C4") or a defined name
  // (the sheet's own names first, then the workbook's).
  excel::Range Range(std::string_view reference) const;
  excel::Range Cells(long row, long column) const;
  excel::Range Rows(long n) const;
  excel::Range Columns(long k) const;

  excel::PageSetup PageSetup() const;

  bool operator==(const Worksheet& other) const;

 private:
  friend class Workbook;
  friend class Application;
  friend class excel::Range;
  explicit Worksheet(std::shared_ptr<SheetHandle> sheet) : sheet_(std::move(sheet)) {}
  std::shared_ptr<SheetHandle> sheet_;
};

class Workbook {
 public:
  std::string Title() const;
  void SetTitle(std::string_view title);

  Worksheet Worksheets(std::string_view name) const;  // exact name, ignoring case
  Worksheet Worksheets(long index) const;             // 1-based
  Worksheet Worksheets(int index) const { return Worksheets(static_cast<long>(index)); }
  Worksheet Worksheets(const char* name) const { return Worksheets(std::string_view(name)); }
  long WorksheetCount() const;

  // Stores a copy in the format its extension names (".xlsx", ".xls",
  // ".ods", ".pdf"); the workbook keeps its title and stays open.
  void SaveCopyAs(std::string_view platformPath) const;
  // The unattended save: "<folder>\<name>.xlsx" and "<folder>\<name>.pdf".
  void SaveReport(std::string_view platformFolder, std::string_view name) const;
  // Closes the workbook without saving; its handles become unusable.
  void Close() const;

  // What the office's Save dialog proposes when the user saves the workbook:
  // the folder it starts in, the file name and its type (".xlsx" names the
  // Excel 2007-365 type). Nothing is saved.
  struct SaveProposal {
    std::string folder;  // a platform path
    std::string name;    // "Boston trip - Monthly.xlsx"
  };
  void ProposeSave(const SaveProposal& proposal) const;
  // As the office holds it (folder and name empty when nothing was proposed).
  SaveProposal ProposedSave() const;
  // The office's Save As dialog on the workbook's window, as the user's
  // File > Save As opens it (Excel's Dialogs(xlDialogSaveAs).Show); returns
  // at once and leaves the dialog to the user.
  void ShowSaveAsDialog() const;

 private:
  friend class Workbooks;
  friend class Application;
  explicit Workbook(std::shared_ptr<BookHandle> book) : book_(std::move(book)) {}
  std::shared_ptr<BookHandle> book_;
};

class Workbooks {
 public:
  // Opens a file; a template (".xlt", ".xltx", ".ots") opens as a new,
  // untitled workbook based on it, the file left untouched. The workbook
  // becomes the active one.
  Workbook Open(std::string_view platformPath) const;
  Workbook Item(long index) const;  // 1-based, in opening order
  long Count() const;

 private:
  friend class Application;
  explicit Workbooks(std::shared_ptr<Session> session) : session_(std::move(session)) {}
  std::shared_ptr<Session> session_;
};

class Window {
 public:
  XlWindowState WindowState() const;
  void SetWindowState(XlWindowState state);

 private:
  friend class Application;
  explicit Window(std::shared_ptr<BookHandle> book) : book_(std::move(book)) {}
  std::shared_ptr<BookHandle> book_;
};

// An office instance of its own. Creating it starts the office (headless
// when TALLYSTRAND_UNATTENDED=1) and connects within 30 seconds, or throws.
//
// When the object ends: unattended, every workbook is closed unsaved and the
// office ends; interactive, the office and its workbooks stay on screen for
// the user, as the spreadsheet application does when a script has finished.
// Quit() ends the office in either mode.
class Application {
 public:
  Application();
  ~Application();
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  void SetVisible(bool visible);
  bool Visible() const;
  void SetDisplayAlerts(bool on);
  bool DisplayAlerts() const;
  void SetCalculation(XlCalculation mode);
  XlCalculation Calculation() const;
  void Calculate();  // every formula of every open workbook

  excel::Workbooks Workbooks() const;
  Workbook ActiveWorkbook() const;
  Window ActiveWindow() const;
  Worksheet ActiveSheet() const;
  excel::Range Cells(long row, long column) const;  // on the active sheet
  excel::Range Range(const excel::Range& cell1, const excel::Range& cell2) const;
  excel::Range Range(std::string_view reference) const;  // on the active sheet

  // Sends every buffered cell write to the office now (reads, calculating,
  // saving and closing do this by themselves).
  void Flush();
  // Closes every workbook unsaved and ends the office; idempotent.
  void Quit() noexcept;

 private:
  std::shared_ptr<Session> session_;
};

}  // namespace excel
