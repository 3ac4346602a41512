#!/usr/bin/python3
"""Writes the rows of one SELECT on a SQLite database to an .xlsx workbook with xlsxwriter, with
the cells the record export writes for the fields id, time, terminal number and status: a bold
caption row, the id and the status as text, the time as a date-time shown "yyyy-mm-dd hh:mm:ss",
the terminal number as a number, empty values left out; columns 14 wide, the time's 20.

Usage: record_xlsx_peer.py DATABASE SQL VALUES_JSON OUT.xlsx
The SELECT gives the four columns in that order; VALUES_JSON is the list of its bound values.
Prints one line: "rows=<n> seconds=<from connecting to the closed workbook>".
"""
import json
import sqlite3
import sys
import time
from datetime import datetime

import xlsxwriter


def main():
    database, sql, values, out = sys.argv[1], sys.argv[2], json.loads(sys.argv[3]), sys.argv[4]
    start = time.perf_counter()
    connection = sqlite3.connect("file:" + database + "?mode=ro", uri=True)
    book = xlsxwriter.Workbook(out)
    sheet = book.add_worksheet("Records")
    caption = book.add_format({"bold": True})
    stamp = book.add_format({"num_format": "yyyy-mm-dd hh:mm:ss"})
    for column, text in enumerate(("User ID", "Date/Time", "Device No.", "Status")):
        sheet.write_string(0, column, text, caption)
        sheet.set_column(column, column, 20 if column == 1 else 14)
    rows = 0
    write_string, write_number, write_datetime = sheet.write_string, sheet.write_number, sheet.write_datetime
    parse = datetime.fromisoformat
    for userid, checktime, sensorid, status in connection.execute(sql, values):
        rows += 1
        if userid:
            write_string(rows, 0, str(userid))
        if checktime:
            write_datetime(rows, 1, parse(checktime), stamp)
        if sensorid is not None and sensorid != "":
            write_number(rows, 2, float(sensorid))
        if status:
            write_string(rows, 3, str(status))
    book.close()
    connection.close()
    print("rows=%d seconds=%.3f" % (rows, time.perf_counter() - start))


if __name__ == "__main__":
    main()
