/* Writes the libxlsxwriter fixtures of the Open XML reader tests:
 *   xlsxwriter.xlsx           shared strings, numbers, booleans, dates, formulas with results
 *   xlsxwriter_constmem.xlsx  the same written in constant-memory mode (inline strings)
 * Build and run: cc make_xlsxwriter.c -lxlsxwriter -o /tmp/mk && /tmp/mk
 */
#include <xlsxwriter.h>

/* Called once per workbook, so both files get the same cells. Rows go in ascending order within
   each sheet: constant-memory mode keeps only the current row and flushes it when a later one
   starts, so a cell added to an earlier row would be lost. */
static void fill(lxw_workbook *wb)
{
    lxw_worksheet *ws = workbook_add_worksheet(wb, "Data");
    lxw_worksheet *second = workbook_add_worksheet(wb, "Zweite Tabelle");
    lxw_format *date = workbook_add_format(wb);
    format_set_num_format(date, "yyyy-mm-dd");
    lxw_format *money = workbook_add_format(wb);
    format_set_num_format(money, "#,##0.00");
    lxw_datetime when = {2021, 3, 14, 15, 9, 26.5};

    worksheet_write_string(ws, 0, 0, "Name", NULL);
    worksheet_write_string(ws, 0, 1, "Amount", NULL);
    worksheet_write_string(ws, 0, 2, "When", NULL);
    worksheet_write_string(ws, 0, 3, "Flag", NULL);
    worksheet_write_string(ws, 0, 4, "Total", NULL);
    for (int r = 1; r <= 40; r++) {
        char name[64];
        lxw_snprintf(name, sizeof name, "Größe & <Zeile> %d \xE2\x82\xAC", r);
        worksheet_write_string(ws, r, 0, name, NULL);
        worksheet_write_number(ws, r, 1, r * 1.25 - 7, money);
        /* Stays within 1 to 28, valid in any month: r = 27 gives 28, r = 28 gives 1. */
        when.day = 1 + r % 28;
        worksheet_write_datetime(ws, r, 2, &when, date);
        worksheet_write_boolean(ws, r, 3, r % 3 == 0, NULL);
        worksheet_write_formula_num(ws, r, 4, "=B2*2", NULL, (r * 1.25 - 7) * 2);
    }
    worksheet_write_string(ws, 42, 0, "line one\nline two", NULL);
    /* _xHHHH_ is the Open XML escape for a character, here a carriage return, so this plain text
       looks like one. */
    worksheet_write_string(ws, 42, 1, "literal _x000D_ text", NULL);
    worksheet_write_number(ws, 42, 2, 1e-9, NULL);
    worksheet_write_number(ws, 42, 3, 123456789012.0, NULL);
    /* The format is what keeps this cell: the library drops a blank without one. */
    worksheet_write_blank(ws, 42, 4, money);
    /* Zero-based 16383 is XFD, the last column of a sheet. */
    worksheet_write_string(ws, 43, 16383, "far right", NULL);
    worksheet_write_formula_str(ws, 44, 0, "=\"a\"&\"b\"", NULL, "ab");

    worksheet_write_string(second, 0, 0, "only", NULL);
    worksheet_write_number(second, 9, 2, 3.5, NULL);
}

int main(void)
{
    lxw_workbook *wb = workbook_new("xlsxwriter.xlsx");
    fill(wb);
    /* Closing writes the file and frees the workbook, so wb can be reused. */
    if (workbook_close(wb) != LXW_NO_ERROR) return 1;

    lxw_workbook_options options = {.constant_memory = LXW_TRUE, .tmpdir = NULL};
    wb = workbook_new_opt("xlsxwriter_constmem.xlsx", &options);
    fill(wb);
    return workbook_close(wb) != LXW_NO_ERROR;
}
