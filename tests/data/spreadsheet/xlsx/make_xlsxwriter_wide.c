/* Writes xlsxwriter_wide.xlsx for the all-sheets reader tests: sheet "Orders" is two columns wide,
 * sheet "Wide" seven. Right of column B, "Wide" holds under its titles (hand-counted):
 *   row 2: C ="" (result ""), D =1+1 (2), E TRUE, F =1/0 (#DIV/0!), G a formatted blank
 *   row 3: C "x", D =IF(A3>2,"","y") (result ""), E 0, F =""&"" (result ""), G ="z" (result "z")
 * so six cells that show something and four that show nothing.
 * Build and run here: cc make_xlsxwriter_wide.c -lxlsxwriter -o /tmp/mkw && /tmp/mkw
 */
#include <xlsxwriter.h>

int main(void)
{
    lxw_workbook *wb = workbook_new("xlsxwriter_wide.xlsx");
    lxw_worksheet *orders = workbook_add_worksheet(wb, "Orders");
    lxw_worksheet *wide = workbook_add_worksheet(wb, "Wide");
    lxw_format *bold = workbook_add_format(wb);
    format_set_bold(bold);

    worksheet_write_string(orders, 0, 0, "Id", NULL);
    worksheet_write_string(orders, 0, 1, "Name", NULL);
    worksheet_write_number(orders, 1, 0, 1, NULL);
    worksheet_write_string(orders, 1, 1, "a", NULL);

    const char *titles[] = {"Id", "Name", "Note", "Sum", "Flag", "Ratio", "Last"};
    for (int c = 0; c < 7; c++) worksheet_write_string(wide, 0, c, titles[c], NULL);

    worksheet_write_number(wide, 1, 0, 2, NULL);
    worksheet_write_string(wide, 1, 1, "b", NULL);
    worksheet_write_formula_str(wide, 1, 2, "=\"\"", NULL, "");
    worksheet_write_formula_num(wide, 1, 3, "=1+1", NULL, 2);
    worksheet_write_boolean(wide, 1, 4, 1, NULL);
    worksheet_write_formula_str(wide, 1, 5, "=1/0", NULL, "#DIV/0!");
    worksheet_write_blank(wide, 1, 6, bold);

    worksheet_write_number(wide, 2, 0, 3, NULL);
    worksheet_write_string(wide, 2, 1, "c", NULL);
    worksheet_write_string(wide, 2, 2, "x", NULL);
    worksheet_write_formula_str(wide, 2, 3, "=IF(A3>2,\"\",\"y\")", NULL, "");
    worksheet_write_number(wide, 2, 4, 0, NULL);
    worksheet_write_formula_str(wide, 2, 5, "=\"\"&\"\"", NULL, "");
    worksheet_write_formula_str(wide, 2, 6, "=\"z\"", NULL, "z");
    return workbook_close(wb) != LXW_NO_ERROR;
}
