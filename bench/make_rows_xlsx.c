/* Writes one benchmark workbook and a CSV of the same rows as the table stores them, for
 * LOAD DATA LOCAL INFILE. The first column is a unique id from FIRST_ID on; every further column
 * cycles through nine kinds: a zero-padded code kept as text, a repeated text, a unique text, an
 * integer, two decimals, a date, a date-time and a boolean (bench/run builds the matching table).
 * The workbook is written row by row with inline strings, as streaming writers do, so a million
 * rows need little memory here.
 * usage: make_rows_xlsx XLSX CSV ROWS COLUMNS FIRST_ID */
#include <stdio.h>
#include <stdlib.h>
#include <xlsxwriter.h>

enum { KINDS = 9 };
static const char *const names[KINDS] = {"code", "customer", "note", "quantity", "unit_price",
                                         "amount", "order_date", "shipped_at", "paid"};

/* A small fixed generator, so every run writes the same rows. */
static unsigned long long state = 4242;
static unsigned next(unsigned bound)
{
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    return (unsigned)(state >> 33) % bound;
}

static int days_in_month(int year, int month)
{
    static const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const int leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return days[month - 1] + (month == 2 && leap);
}

int main(int argc, char **argv)
{
    if (argc != 6) {
        fprintf(stderr, "usage: make_rows_xlsx XLSX CSV ROWS COLUMNS FIRST_ID\n");
        return 2;
    }
    const long rows = atol(argv[3]), first = atol(argv[5]);
    const int columns = atoi(argv[4]);
    if (rows < 1 || columns < 2 || columns > 200) return 2;
    FILE *csv = fopen(argv[2], "w");
    if (!csv) return 1;
    lxw_workbook_options options = {.constant_memory = LXW_TRUE, .tmpdir = NULL};
    lxw_workbook *wb = workbook_new_opt(argv[1], &options);
    lxw_worksheet *ws = workbook_add_worksheet(wb, "Data");
    lxw_format *date = workbook_add_format(wb);
    format_set_num_format(date, "yyyy-mm-dd");
    lxw_format *stamp = workbook_add_format(wb);
    format_set_num_format(stamp, "yyyy-mm-dd hh:mm:ss");
    lxw_format *money = workbook_add_format(wb);
    format_set_num_format(money, "0.00");

    char text[96];
    worksheet_write_string(ws, 0, 0, "id", NULL);
    for (int c = 1; c < columns; c++) {
        const int round = (c - 1) / KINDS;
        if (round == 0) snprintf(text, sizeof text, "%s", names[(c - 1) % KINDS]);
        else snprintf(text, sizeof text, "%s_%d", names[(c - 1) % KINDS], round + 1);
        worksheet_write_string(ws, 0, (lxw_col_t)c, text, NULL);
    }
    for (long r = 1; r <= rows; r++) {
        const long id = first + r - 1;
        worksheet_write_number(ws, (lxw_row_t)r, 0, (double)id, NULL);
        fprintf(csv, "%ld", id);
        long quantity = 1, cents = 100;
        for (int c = 1; c < columns; c++) {
            const lxw_col_t col = (lxw_col_t)c;
            switch ((c - 1) % KINDS) {
            case 0:
                snprintf(text, sizeof text, "%06u", next(1000000));
                worksheet_write_string(ws, (lxw_row_t)r, col, text, NULL);
                fprintf(csv, ",%s", text);
                break;
            case 1:
                snprintf(text, sizeof text, "Customer %03u", next(500));
                worksheet_write_string(ws, (lxw_row_t)r, col, text, NULL);
                fprintf(csv, ",%s", text);
                break;
            case 2:
                snprintf(text, sizeof text, "order %ld of batch %u", id, next(1u << 30));
                worksheet_write_string(ws, (lxw_row_t)r, col, text, NULL);
                fprintf(csv, ",%s", text);
                break;
            case 3:
                quantity = 1 + next(499);
                worksheet_write_number(ws, (lxw_row_t)r, col, (double)quantity, NULL);
                fprintf(csv, ",%ld", quantity);
                break;
            case 4:
                cents = 100 + next(99900);
                worksheet_write_number(ws, (lxw_row_t)r, col, cents / 100.0, money);
                fprintf(csv, ",%ld.%02ld", cents / 100, cents % 100);
                break;
            case 5: {
                const long amount = quantity * cents;
                worksheet_write_number(ws, (lxw_row_t)r, col, amount / 100.0, money);
                fprintf(csv, ",%ld.%02ld", amount / 100, amount % 100);
                break;
            }
            case 6:
            case 7: {
                const int year = 2020 + (int)next(5), month = 1 + (int)next(12);
                const int day = 1 + (int)next((unsigned)days_in_month(year, month));
                lxw_datetime when = {year, month, day, 0, 0, 0};
                if ((c - 1) % KINDS == 6) {
                    worksheet_write_datetime(ws, (lxw_row_t)r, col, &when, date);
                    fprintf(csv, ",%04d-%02d-%02d", year, month, day);
                } else {
                    when.hour = (int)next(24);
                    when.min = (int)next(60);
                    when.sec = next(60);
                    worksheet_write_datetime(ws, (lxw_row_t)r, col, &when, stamp);
                    fprintf(csv, ",%04d-%02d-%02d %02d:%02d:%02d", year, month, day, when.hour, when.min, (int)when.sec);
                }
                break;
            }
            default: {
                const int paid = (int)next(2);
                worksheet_write_boolean(ws, (lxw_row_t)r, col, paid, NULL);
                fprintf(csv, ",%d", paid);
                break;
            }
            }
        }
        fputc('\n', csv);
    }
    const int failed = workbook_close(wb) != LXW_NO_ERROR;
    return fclose(csv) != 0 || failed;
}
