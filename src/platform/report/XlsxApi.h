#pragma once
// The entry points of libxlsxwriter that workbooks are written with, loaded at the first workbook
// (the program starts without libxlsxwriter and the zip and crypto libraries it pulls in).
#include <QString>
#include <xlsxwriter.h>

namespace tov::report {

struct XlsxApi {
    QString error; // empty when loaded; else why workbooks cannot be written
    decltype(&workbook_new) workbookNew = nullptr;
    decltype(&workbook_new_opt) workbookNewOpt = nullptr;
    decltype(&workbook_add_worksheet) addWorksheet = nullptr;
    decltype(&workbook_add_format) addFormat = nullptr;
    decltype(&workbook_close) close = nullptr;
    decltype(&lxw_strerror) strerror = nullptr;
    decltype(&lxw_name_to_col) nameToCol = nullptr;
    decltype(&format_set_align) setAlign = nullptr;
    decltype(&format_set_bg_color) setBgColor = nullptr;
    decltype(&format_set_bold) setBold = nullptr;
    decltype(&format_set_border) setBorder = nullptr;
    decltype(&format_set_font_color) setFontColor = nullptr;
    decltype(&format_set_font_name) setFontName = nullptr;
    decltype(&format_set_font_size) setFontSize = nullptr;
    decltype(&format_set_num_format) setNumFormat = nullptr;
    decltype(&worksheet_merge_range) mergeRange = nullptr;
    decltype(&worksheet_set_column) setColumn = nullptr;
    decltype(&worksheet_write_blank) writeBlank = nullptr;
    decltype(&worksheet_write_boolean) writeBoolean = nullptr;
    decltype(&worksheet_write_datetime) writeDatetime = nullptr;
    decltype(&worksheet_write_number) writeNumber = nullptr;
    decltype(&worksheet_write_string) writeString = nullptr;
};

// libxlsxwriter, loaded once (see its error).
const XlsxApi &libxlsxwriter();

} // namespace tov::report
