/* Writes xlsxwriter_values.xlsx for the display-text tests: one sheet "Values" whose column A holds
 * numbers under the number formats that once changed them (exponents of three digits, empty
 * format sections, dates before 1 March 1900, East Asian built-in date and time ids).
 * Build and run here: cc make_xlsxwriter_values.c -lxlsxwriter -o /tmp/mkv && /tmp/mkv
 */
#include <xlsxwriter.h>

static lxw_format *custom(lxw_workbook *wb, const char *text)
{
    lxw_format *f = workbook_add_format(wb);
    format_set_num_format(f, text);
    return f;
}

static lxw_format *builtin(lxw_workbook *wb, int id)
{
    lxw_format *f = workbook_add_format(wb);
    format_set_num_format_index(f, (uint8_t)id);
    return f;
}

int main(void)
{
    lxw_workbook *wb = workbook_new("xlsxwriter_values.xlsx");
    lxw_worksheet *ws = workbook_add_worksheet(wb, "Values");
    int r = 0;
    /* rows 1-3: exponents */
    worksheet_write_number(ws, r++, 0, 1.2345678e142, custom(wb, "0.00000000E+00"));
    worksheet_write_number(ws, r++, 0, 2.5e100, custom(wb, "0.0E+0"));
    worksheet_write_number(ws, r++, 0, 1.5e-120, custom(wb, "0.00E+00"));
    /* rows 4-6: empty and present sections */
    worksheet_write_number(ws, r++, 0, 0, custom(wb, "0;-0;;@"));
    worksheet_write_number(ws, r++, 0, -5, custom(wb, "0;"));
    worksheet_write_number(ws, r++, 0, 0, custom(wb, "0;-0;\"zero\""));
    /* rows 7-16: the 1900 date system's first days */
    lxw_format *date = custom(wb, "dd/mm/yyyy");
    const double serials[] = {1, 45, 59, 60, 61, 0};
    for (int i = 0; i < 6; i++) worksheet_write_number(ws, r++, 0, serials[i], date);
    worksheet_write_number(ws, r++, 0, 2.26, custom(wb, "dd/mm/yyyy hh:mm:ss"));
    worksheet_write_number(ws, r++, 0, 0.5, custom(wb, "dd/mm/yyyy hh:mm"));
    worksheet_write_number(ws, r++, 0, 45, builtin(wb, 14));
    worksheet_write_number(ws, r++, 0, 60, builtin(wb, 22));
    /* rows 17-36: East Asian date ids 27-31, 34-36, 50-58 and time ids 32, 33 */
    const int dates[] = {27, 28, 29, 30, 31, 34, 35, 36, 50, 51, 52, 53, 54, 55, 56, 57, 58};
    for (int i = 0; i < 17; i++) worksheet_write_number(ws, r++, 0, 37438, builtin(wb, dates[i]));
    worksheet_write_number(ws, r++, 0, 0.75, builtin(wb, 32));
    worksheet_write_number(ws, r++, 0, 0.75, builtin(wb, 33));
    /* row 37: an id without any format stays a general number */
    worksheet_write_number(ws, r++, 0, 37438.5, builtin(wb, 23));
    return workbook_close(wb) == LXW_NO_ERROR ? 0 : 1;
}
