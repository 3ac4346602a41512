#pragma once

#include <QColor>
#include <QDateTime>
#include <QString>
#include <QVariant>
#include <memory>

namespace platform::spreadsheet {

// How a cell looks. Formats are made once per distinct value and shared.
struct CellFormat {
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool border = false;     // thin lines on all four sides
    bool wrap = false;
    QString fontName;        // empty: the workbook's default
    double fontSize = 0;     // 0: default
    QColor background;       // invalid: none
    QString numberFormat;    // Excel notation ("0.00", "yyyy-mm-dd"); empty: General
    enum class Align { Default, Left, Center, Right } align = Align::Default;

    friend bool operator==(const CellFormat &, const CellFormat &) = default;
};

// A new .xlsx workbook written with libxlsxwriter. Cells go to the current sheet; nothing reaches
// the disk before close(), which reports whether the file could be written. Rows and columns
// count from 0. Not for use from two threads at once.
class XlsxWriter {
public:
    explicit XlsxWriter(const QString &path);
    ~XlsxWriter(); // closes a workbook left open; its result is lost
    XlsxWriter(const XlsxWriter &) = delete;
    XlsxWriter &operator=(const XlsxWriter &) = delete;

    // Adds a sheet (names are cut to Excel's 31 characters and cleaned) and makes it current.
    void addSheet(const QString &name);
    void setColumnWidth(int column, double characters);
    void setRowHeight(int row, double points);

    void writeText(int row, int column, const QString &text, const CellFormat &format = {});
    void writeNumber(int row, int column, double value, const CellFormat &format = {});
    void writeBoolean(int row, int column, bool value, const CellFormat &format = {});
    // Without a number format the cell shows "yyyy-mm-dd hh:mm:ss" (a date alone: "yyyy-mm-dd").
    void writeDateTime(int row, int column, const QDateTime &value, const CellFormat &format = {});
    void writeDate(int row, int column, const QDate &value, const CellFormat &format = {});
    // By the value's type: bool, numbers, QDate, QDateTime natively; anything else as text;
    // a null value leaves the cell empty (with its format).
    void writeValue(int row, int column, const QVariant &value, const CellFormat &format = {});

    // Writes the file. False with the reason in `error` when it could not be written.
    bool close(QString *error = nullptr);
    // Drops the workbook without writing anything.
    void discard();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace platform::spreadsheet
