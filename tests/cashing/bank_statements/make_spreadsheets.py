#!/usr/bin/python3
# Writes xlsx-download.xlsx and xls-download.xls, the same entries as a
# bank's download: a sheet of notes first, then the transactions below three
# header rows, dates stored as dates (one as text), a cheque number stored
# as a number, amounts as numbers. Run with Debian's python3-openpyxl and
# python3-xlwt; the files are kept in the repository, so the build needs
# neither.
import datetime

import openpyxl
import xlwt

TITLE = ["臺灣銀行 支票存款交易明細"]
ACCOUNT = ["帳號", "004-001-123456"]
HEADER = ["交易日期", "摘要", "支票號碼", "支出金額", "存入金額", "餘額"]
ROWS = [
    [datetime.date(2026, 12, 2), "票據交換", "0001003", 9800.5, None, 4990199.5],
    [datetime.date(2026, 12, 3), "票據交換", 1004, 333000, None, 4657199.5],
    [datetime.date(2026, 12, 4), "託收票據存入", "8899", None, 200000, 4857199.5],
    ["2026/12/09", "票據交換", "1006", 15000, None, 4842199.5],
    [datetime.date(2026, 12, 18), "票據交換", "1008", 540000, None, 4302199.5],
]

book = openpyxl.Workbook()
book.active.title = "說明"
book.active.append(["本檔案由網路銀行產生"])
sheet = book.create_sheet("交易明細")
for row in [TITLE, ACCOUNT, HEADER] + ROWS:
    sheet.append(row)
for cell in sheet["A"][3:]:
    if isinstance(cell.value, datetime.date):
        cell.number_format = "yyyy/mm/dd"
book.save("xlsx-download.xlsx")

book = xlwt.Workbook(encoding="utf-8")
book.add_sheet("說明").write(0, 0, "本檔案由網路銀行產生")
sheet = book.add_sheet("交易明細")
dates = xlwt.easyxf(num_format_str="yyyy/mm/dd")
for r, row in enumerate([TITLE, ACCOUNT, HEADER] + ROWS):
    for c, value in enumerate(row):
        if value is None:
            continue
        if isinstance(value, datetime.date):
            sheet.write(r, c, value, dates)
        else:
            sheet.write(r, c, value)
book.save("xls-download.xls")
