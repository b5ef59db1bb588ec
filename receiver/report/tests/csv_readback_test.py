"""tallystrand-report's CSV export, read back with Python's csv module.

Usage: csv_readback_test.py PATH/TO/tallystrand-report
"""
import csv
import os
import subprocess
import sys
import tempfile
import unittest

PROGRAM = None
INSTALL = "drive_c/Program Files/Tallystrand"

HEADER_KEYS = [
    "ReportType", "CashAdvance", "Location", "Purpose", "Submitted", "Reimbursed", "NumSelected",
    "EarliestDate", "LatestDate", "<futureData1>", "<futureData2>", "<futureData3>", "TotalExpenses",
    "Name", "Comp", "Dept", "Addr", "City", "Region", "PostalCode", "CompPhone", "DirPhone", "EmpID",
    "MailStop", "Email", "Division", "<Future:>", "<Future:>", "<Future:>", "<Future:>",
    "DistanceMultiplier", "DistanceLabel", "DistanceLabelShort", "CityLabel", "RegionLabel",
    "PostalCodeLabel", "MileageRate", "HomeCurrency", "ClassifyBy"]


def expense(date, category, currency, rate, amount, description, receipt, folder, paid, company,
            kind, location="", name="", detail="", miles=0, per_mile=0, od1=0, od2=0):
    """One expense line as the receiver writes it; a text given as bytes is written bare."""
    def text(t):
        return t if isinstance(t, bytes) else b'"' + t.encode("cp1252") + b'"'
    fields = [date.encode() if date else b"", text(category), text(currency), b"%f" % rate, b"%f" % amount,
              text(description), b"%d" % receipt, text(folder), text(paid), b"%d" % company, text(kind), b"1",
              text(location), text(name), text(detail), b"%f" % miles, b"%f" % per_mile, b"%f" % od1,
              b"%f" % od2, b"", b"", b"", b"", b""]
    return b"".join(f + b", " for f in fields)


def report(expenses):
    values = ['"Expense"', "0.000000", '"Lyon"', '"Fair"', "0", "0", "0", "", "", "Null", "Null", "Null",
              str(len(expenses))] + ['""'] * 17 + ["1.000000", '"Miles"', '"mi"', '"City"', '"State"',
                                                   '"ZIP"', "0.310000", '"US Dollar"', '"Project"']
    lines = [b"FmtVersionNum, 3"]
    lines += [("%s, %s" % (k, v)).encode() for k, v in zip(HEADER_KEYS, values)]
    lines += [b"NumCategories, 1", b'0, "Breakfast", ""', b"NumCurrencies, 2",
              b'0, "US Dollar", "$", "", 1.000000', b'1, "Euro", "", "EUR", 0.900000',
              b"<futureIndex>, 1", b'0, "<place holder>", "<place holder>"']
    return b"".join(line + b"\r\n" for line in lines + expenses)


EXPENSES = [
    expense("#3/2/99 12:30:00 PM#", "Lunch", "US Dollar", 1, 12.5, "Lunch, with the client", 1, "None",
            "Cash", 0, "Business", location="Caf\xe9 Z\xfcrich", name="Ann; Bob", detail="Kick-off"),
    expense("#3/5/99 9:00:00 AM#", "Lodging", "Euro", 0.9, 180, "first line\r\nsecond line", 0, "Fair",
            "Visa", 1, "Business"),
    expense("#3/9/99 8:00:00 AM#", "Supplies", "US Dollar", 1, 4.25, b'5" pipe', 1, "", "Cash", 0,
            "Personal"),
    expense("#3/12/99 6:00:00 PM#", "Misc", "US Dollar", 1, 3, "=HYPERLINK(", 0, "", "@cash", 0,
            "Deductible", detail="-discount"),
    expense("#3/15/99 7:00:00 AM#", "Mileage", "US Dollar", 1, 6.2, "Office \u20ac run", 0, "", "", 0,
            "Business", miles=20, per_mile=0.31, od1=1000.5, od2=1020.5),
    expense("", "Phone", "US Dollar", 1, 2, "undated", 0, "", "", 0, "Business"),
]


class CsvReadBack(unittest.TestCase):
    def setUp(self):
        self.prefix = tempfile.TemporaryDirectory(prefix="tallystrand-csv-")
        self.reports = os.path.join(self.prefix.name, INSTALL, "Expense Reports")
        os.makedirs(self.reports)
        with open(os.path.join(self.reports, "Caf\xe9 trip.txt"), "wb") as f:
            f.write(report(EXPENSES))
        self.out = os.path.join(self.prefix.name, "out")

    def tearDown(self):
        self.prefix.cleanup()

    def export(self, *options):
        env = dict(os.environ, TALLYSTRAND_PREFIX=self.prefix.name)
        done = subprocess.run([PROGRAM, "--format", "csv", "--out", self.out, *options, "Caf\xe9 trip"],
                              env=env, capture_output=True, text=True)
        self.assertEqual(done.returncode, 0, done.stderr)
        path = os.path.join(self.out, "Caf\xe9 trip.csv")
        self.assertIn(path, done.stdout)
        with open(path, "rb") as f:
            raw = f.read()
        self.assertTrue(raw.endswith(b"\r\n"))
        with open(path, newline="", encoding="utf-8") as f:
            return list(csv.DictReader(f, strict=True))

    def test_every_field_kind_reads_back(self):
        rows = self.export()
        self.assertEqual(len(rows), len(EXPENSES))
        self.assertEqual(list(rows[0].keys()), [
            "Date", "Category", "Amount", "HomeAmount", "Currency", "ExchangeRate", "PaymentType",
            "Description", "DetailLocation", "DetailDescription", "Folder", "Attendees", "ExpenseType",
            "CompanyPaid", "HasReceipt", "Miles", "RatePerMile", "OdometerStart", "OdometerEnd"])
        lunch, lodging, supplies, misc, mileage, undated = rows
        self.assertEqual(lunch, {
            "Date": "1999-03-02", "Category": "Lunch", "Amount": "12.50", "HomeAmount": "12.50",
            "Currency": "US Dollar", "ExchangeRate": "1", "PaymentType": "Cash",
            "Description": "Lunch, with the client", "DetailLocation": "Caf\xe9 Z\xfcrich",
            "DetailDescription": "Kick-off", "Folder": "", "Attendees": "Ann; Bob", "ExpenseType": "Business",
            "CompanyPaid": "No", "HasReceipt": "Yes", "Miles": "", "RatePerMile": "", "OdometerStart": "",
            "OdometerEnd": ""})
        self.assertEqual((lodging["Amount"], lodging["HomeAmount"], lodging["Currency"], lodging["ExchangeRate"]),
                         ("180.00", "200.00", "Euro", "0.9"))
        self.assertEqual(lodging["Description"], "first line\r\nsecond line")
        self.assertEqual((lodging["CompanyPaid"], lodging["HasReceipt"], lodging["Folder"]), ("Yes", "No", "Fair"))
        self.assertEqual(supplies["Description"], '5" pipe')
        self.assertEqual(supplies["ExpenseType"], "Personal")
        # Texts a spreadsheet would take for formulas keep a leading apostrophe.
        self.assertEqual((misc["Description"], misc["PaymentType"], misc["DetailDescription"]),
                         ("'=HYPERLINK(", "'@cash", "'-discount"))
        self.assertEqual(misc["ExpenseType"], "Deductible")
        self.assertEqual(mileage["Description"], "Office \u20ac run")
        self.assertEqual([mileage[k] for k in ("Miles", "RatePerMile", "OdometerStart", "OdometerEnd")],
                         ["20", "0.31", "1000.5", "1020.5"])
        self.assertEqual((undated["Date"], undated["Description"]), ("", "undated"))

    def test_from_and_to_keep_the_days_between(self):
        self.assertEqual([r["Date"] for r in self.export("--from", "1999-03-05", "--to", "1999-03-12")],
                         ["1999-03-05", "1999-03-09", "1999-03-12"])
        self.assertEqual([r["Date"] for r in self.export("--from=1999-03-12")], ["1999-03-12", "1999-03-15"])
        self.assertEqual([r["Date"] for r in self.export("--to", "1999-03-01")], [])


if __name__ == "__main__":
    PROGRAM = sys.argv.pop(1)
    unittest.main()
