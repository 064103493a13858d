/* Writes the benchmark workbook: ROWS rows of 10 columns mixing whole and decimal numbers,
 * dates and shared strings.  usage: make_big_xlsx FILE ROWS */
#include <stdio.h>
#include <stdlib.h>
#include <xlsxwriter.h>

int main(int argc, char **argv)
{
    if (argc != 3) return 2;
    const int rows = atoi(argv[2]);
    lxw_workbook *wb = workbook_new(argv[1]);
    lxw_worksheet *ws = workbook_add_worksheet(wb, "Bench");
    lxw_format *date = workbook_add_format(wb);
    format_set_num_format(date, "yyyy-mm-dd");
    lxw_format *money = workbook_add_format(wb);
    format_set_num_format(money, "#,##0.00");
    const char *headers[10] = {"Id", "Customer", "City", "Ordered", "Shipped", "Quantity", "Price", "Amount", "Status", "Ratio"};
    for (int c = 0; c < 10; c++) worksheet_write_string(ws, 0, c, headers[c], NULL);
    char text[64];
    for (int r = 1; r <= rows; r++) {
        worksheet_write_number(ws, r, 0, r, NULL);
        /* The modulo limits the column to 5000 names, "Customer 0" to "Customer 4999", so in a
           long run the shared strings repeat. */
        snprintf(text, sizeof text, "Customer %d", r % 5000);
        worksheet_write_string(ws, r, 1, text, NULL);
        snprintf(text, sizeof text, "City %d", r % 97);
        worksheet_write_string(ws, r, 2, text, NULL);
        /* The modulos keep every date valid: years 2000 to 2023, months 1 to 12, and days 1 to 28,
           which even February has. Row 25 gives 2001-02-26. */
        lxw_datetime ordered = {2000 + r % 24, 1 + r % 12, 1 + r % 28, 0, 0, 0};
        worksheet_write_datetime(ws, r, 3, &ordered, date);
        /* Month and day wrap separately, so this can fall before the order date: row 11 is ordered
           2011-12-12 and shipped 2011-01-15. The cell also holds a time of day, which the date
           format hides. */
        lxw_datetime shipped = {2000 + r % 24, 1 + (r + 1) % 12, 1 + (r + 3) % 28, r % 24, r % 60, 0};
        worksheet_write_datetime(ws, r, 4, &shipped, date);
        worksheet_write_number(ws, r, 5, r % 250, NULL);
        worksheet_write_number(ws, r, 6, (r % 10000) / 100.0, money);
        worksheet_write_number(ws, r, 7, (r % 250) * ((r % 10000) / 100.0), money);
        worksheet_write_string(ws, r, 8, (r % 3) ? "open" : "closed", NULL);
        worksheet_write_number(ws, r, 9, r / 7.0, NULL);
    }
    /* The workbook file is assembled here, so a write failure shows up as exit code 1. */
    return workbook_close(wb) != LXW_NO_ERROR;
}
