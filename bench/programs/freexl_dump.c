/* The smallest program that prints every cell of an .xls with FreeXL, and nothing else: the
 * start-up that `sonimer --dump` is measured against (bench/first_paint_bench.py). */
#include <freexl.h>

#include <stdio.h>

/* Dates and times share the text branch because FreeXL hands them over as strings; a type with no
   case, such as an empty cell, prints nothing. */
static void PrintCell(const FreeXL_CellValue* value) {
    switch (value->type) {
    case FREEXL_CELL_INT:
        printf("%d", value->value.int_value);
        break;
    case FREEXL_CELL_DOUBLE:
        /* Fifteen significant digits print 0.1 as 0.1, where seventeen would give
           0.10000000000000001. */
        printf("%.15g", value->value.double_value);
        break;
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT:
    case FREEXL_CELL_DATE:
    case FREEXL_CELL_DATETIME:
    case FREEXL_CELL_TIME:
        fputs(value->value.text_value, stdout);
        break;
    default:
        break;
    }
}

int main(int argc, char** argv) {
    const void* handle = NULL;
    /* The count is tested first, so argv[1] is opened only when exactly one argument was given. */
    if (argc != 2 || freexl_open(argv[1], &handle) != FREEXL_OK) {
        fprintf(stderr, "usage: bench_freexl_dump BOOK.xls\n");
        return 1;
    }
    unsigned int sheets = 0;
    freexl_get_info(handle, FREEXL_BIFF_SHEET_COUNT, &sheets);
    for (unsigned int i = 0; i < sheets; ++i) {
        unsigned int rows = 0;
        unsigned short columns = 0;
        /* The dimensions and cell reads below act on the active sheet, so it must be selected
           first. */
        freexl_select_active_worksheet(handle, (unsigned short)i);
        freexl_worksheet_dimensions(handle, &rows, &columns);
        for (unsigned int row = 0; row < rows; ++row) {
            for (unsigned short column = 0; column < columns; ++column) {
                FreeXL_CellValue value;
                /* Three columns give two tabs, even where a cell prints nothing. */
                if (column > 0) {
                    putchar('\t');
                }
                if (freexl_get_cell_value(handle, row, column, &value) == FREEXL_OK) {
                    PrintCell(&value);
                }
            }
            putchar('\n');
        }
    }
    freexl_close(handle);
    /* Flushing here lets a failed last write reach the exit status. */
    return fflush(stdout) == 0 ? 0 : 1;
}
