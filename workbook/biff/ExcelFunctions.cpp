#include "workbook/biff/ExcelFunctions.h"

namespace xls {

namespace {

struct TRow {
  uint16_t Id;
  uint8_t Min, Max;
  std::u16string_view Name;
  // One word per argument, the last one repeated for the arguments after
  // it: R or V (the argument takes a reference or a value) and a conversion
  // O (original), V (value), A (array), R (repeat) or X (repeat for
  // references).
  const char* Params;
  char Return;  // R, V or A: the class of the function's token
  bool Volatile;
  bool Macro;
};

// Reviewed against the BIFF8 function list: numbers, names and argument
// counts, and the argument kinds with which the files of the format carry
// each function (checked on the corpus).
constexpr TRow kRows[kExcelFunctionCount] = {
    {0, 1, 99, u"COUNT", "RX", 'V', false, false},
    {1, 2, 3, u"IF", "VO RO", 'R', false, false},
    {2, 1, 1, u"ISNA", "VR", 'V', false, false},
    {3, 1, 1, u"ISERROR", "VR", 'V', false, false},
    {4, 1, 99, u"SUM", "RX", 'V', false, false},
    {5, 1, 99, u"AVERAGE", "RX", 'V', false, false},
    {6, 1, 99, u"MIN", "RX", 'V', false, false},
    {7, 1, 99, u"MAX", "RX", 'V', false, false},
    {8, 0, 1, u"ROW", "RO", 'V', false, false},
    {9, 0, 1, u"COLUMN", "RO", 'V', false, false},
    {10, 0, 0, u"NA", "", 'V', false, false},
    {11, 2, 99, u"NPV", "VR RX", 'V', false, false},
    {12, 1, 99, u"STDEV", "RX", 'V', false, false},
    {13, 1, 2, u"DOLLAR", "VR", 'V', false, false},
    {14, 1, 3, u"FIXED", "VR", 'V', false, false},
    {15, 1, 1, u"SIN", "VR", 'V', false, false},
    {16, 1, 1, u"COS", "VR", 'V', false, false},
    {17, 1, 1, u"TAN", "VR", 'V', false, false},
    {18, 1, 1, u"ATAN", "VR", 'V', false, false},
    {19, 0, 0, u"PI", "", 'V', false, false},
    {20, 1, 1, u"SQRT", "VR", 'V', false, false},
    {21, 1, 1, u"EXP", "VR", 'V', false, false},
    {22, 1, 1, u"LN", "VR", 'V', false, false},
    {23, 1, 1, u"LOG10", "VR", 'V', false, false},
    {24, 1, 1, u"ABS", "VR", 'V', false, false},
    {25, 1, 1, u"INT", "VR", 'V', false, false},
    {26, 1, 1, u"SIGN", "VR", 'V', false, false},
    {27, 2, 2, u"ROUND", "VR", 'V', false, false},
    {28, 2, 3, u"LOOKUP", "VR RA", 'V', false, false},
    {29, 2, 4, u"INDEX", "RA VV", 'R', false, false},
    {30, 2, 2, u"REPT", "VR", 'V', false, false},
    {31, 3, 3, u"MID", "VR", 'V', false, false},
    {32, 1, 1, u"LEN", "VR", 'V', false, false},
    {33, 1, 1, u"VALUE", "VR", 'V', false, false},
    {34, 0, 0, u"TRUE", "", 'V', false, false},
    {35, 0, 0, u"FALSE", "", 'V', false, false},
    {36, 1, 99, u"AND", "RX", 'V', false, false},
    {37, 1, 99, u"OR", "RX", 'V', false, false},
    {38, 1, 1, u"NOT", "VR", 'V', false, false},
    {39, 2, 2, u"MOD", "VR", 'V', false, false},
    {40, 3, 3, u"DCOUNT", "RO RR", 'V', false, false},
    {41, 3, 3, u"DSUM", "RO RR", 'V', false, false},
    {42, 3, 3, u"DAVERAGE", "RO RR", 'V', false, false},
    {43, 3, 3, u"DMIN", "RO RR", 'V', false, false},
    {44, 3, 3, u"DMAX", "RO RR", 'V', false, false},
    {45, 3, 3, u"DSTDEV", "RO RR", 'V', false, false},
    {46, 1, 99, u"VAR", "RX", 'V', false, false},
    {47, 3, 3, u"DVAR", "RO RR", 'V', false, false},
    {48, 2, 2, u"TEXT", "VR", 'V', false, false},
    {49, 1, 4, u"LINEST", "RA RA VV", 'A', false, false},
    {50, 1, 4, u"TREND", "RA RA RA VV", 'A', false, false},
    {51, 1, 4, u"LOGEST", "RA RA VV", 'A', false, false},
    {52, 1, 4, u"GROWTH", "RA RA RA VV", 'A', false, false},
    {53, 0, 99, u"GOTO", "VR", 'V', false, true},
    {54, 0, 99, u"HALT", "VR", 'V', false, true},
    {55, 0, 99, u"RETURN", "VR", 'V', false, true},
    {56, 3, 5, u"PV", "VR", 'V', false, false},
    {57, 3, 5, u"FV", "VR", 'V', false, false},
    {58, 3, 5, u"NPER", "VR", 'V', false, false},
    {59, 3, 5, u"PMT", "VR", 'V', false, false},
    {60, 3, 6, u"RATE", "VR", 'V', false, false},
    {61, 3, 3, u"MIRR", "RA VR", 'V', false, false},
    {62, 1, 2, u"IRR", "RA VR", 'V', false, false},
    {63, 0, 0, u"RAND", "", 'V', true, false},
    {64, 2, 3, u"MATCH", "VR RX RR", 'V', false, false},
    {65, 3, 3, u"DATE", "VR", 'V', false, false},
    {66, 3, 3, u"TIME", "VR", 'V', false, false},
    {67, 1, 1, u"DAY", "VR", 'V', false, false},
    {68, 1, 1, u"MONTH", "VR", 'V', false, false},
    {69, 1, 1, u"YEAR", "VR", 'V', false, false},
    {70, 1, 2, u"WEEKDAY", "VR", 'V', false, false},
    {71, 1, 1, u"HOUR", "VR", 'V', false, false},
    {72, 1, 1, u"MINUTE", "VR", 'V', false, false},
    {73, 1, 1, u"SECOND", "VR", 'V', false, false},
    {74, 0, 0, u"NOW", "", 'V', true, false},
    {75, 1, 1, u"AREAS", "RO", 'V', false, false},
    {76, 1, 1, u"ROWS", "RO", 'V', false, false},
    {77, 1, 1, u"COLUMNS", "RO", 'V', false, false},
    {78, 3, 5, u"OFFSET", "RO VR", 'R', true, false},
    {79, 2, 2, u"ABSREF", "VR", 'V', false, true},
    {80, 2, 2, u"RELREF", "VR", 'V', false, true},
    {81, 0, 99, u"ARGUMENT", "VR", 'V', false, true},
    {82, 2, 3, u"SEARCH", "VR", 'V', false, false},
    {83, 1, 1, u"TRANSPOSE", "VO", 'A', false, false},
    {84, 0, 99, u"ERROR", "VR", 'V', false, true},
    {85, 0, 0, u"STEP", "VR", 'V', false, true},
    {86, 1, 1, u"TYPE", "VX", 'V', false, false},
    {87, 0, 99, u"ECHO", "VR", 'V', false, true},
    {88, 0, 99, u"SET.NAME", "VR", 'V', false, true},
    {89, 0, 0, u"CALLER", "VR", 'V', false, true},
    {90, 1, 1, u"DEREF", "VR", 'V', false, true},
    {91, 0, 99, u"WINDOWS", "VR", 'V', false, true},
    {92, 4, 4, u"SERIES", "VR", 'V', false, true},
    {93, 0, 99, u"DOCUMENTS", "VR", 'V', false, true},
    {94, 0, 0, u"ACTIVE.CELL", "VR", 'V', false, true},
    {95, 0, 0, u"SELECTION", "VR", 'V', false, true},
    {96, 0, 99, u"RESULT", "VR", 'V', false, true},
    {97, 2, 2, u"ATAN2", "VR", 'V', false, false},
    {98, 1, 1, u"ASIN", "VR", 'V', false, false},
    {99, 1, 1, u"ACOS", "VR", 'V', false, false},
    {100, 2, 99, u"CHOOSE", "VO RO", 'R', false, false},
    {101, 3, 4, u"HLOOKUP", "VV RO RO VV", 'V', false, false},
    {102, 3, 4, u"VLOOKUP", "VV RO RO VV", 'V', false, false},
    {103, 0, 99, u"LINKS", "VR", 'V', false, true},
    {104, 0, 99, u"INPUT", "VR", 'V', false, true},
    {105, 1, 1, u"ISREF", "RX", 'V', false, false},
    {106, 1, 1, u"GET.FORMULA", "VR", 'V', false, true},
    {107, 0, 99, u"GET.NAME", "VR", 'V', false, true},
    {108, 2, 2, u"SET.VALUE", "VR", 'V', false, true},
    {109, 1, 2, u"LOG", "VR", 'V', false, false},
    {110, 0, 99, u"EXEC", "VR", 'V', false, true},
    {111, 1, 1, u"CHAR", "VR", 'V', false, false},
    {112, 1, 1, u"LOWER", "VR", 'V', false, false},
    {113, 1, 1, u"UPPER", "VR", 'V', false, false},
    {114, 1, 1, u"PROPER", "VR", 'V', false, false},
    {115, 1, 2, u"LEFT", "VR", 'V', false, false},
    {116, 1, 2, u"RIGHT", "VR", 'V', false, false},
    {117, 2, 2, u"EXACT", "VR", 'V', false, false},
    {118, 1, 1, u"TRIM", "VR", 'V', false, false},
    {119, 4, 4, u"REPLACE", "VR", 'V', false, false},
    {120, 3, 4, u"SUBSTITUTE", "VR", 'V', false, false},
    {121, 1, 1, u"CODE", "VR", 'V', false, false},
    {122, 0, 99, u"NAMES", "VR", 'V', false, true},
    {123, 0, 99, u"DIRECTORY", "VR", 'V', false, true},
    {124, 2, 3, u"FIND", "VR", 'V', false, false},
    {125, 1, 2, u"CELL", "VV RO", 'V', true, false},
    {126, 1, 1, u"ISERR", "VR", 'V', false, false},
    {127, 1, 1, u"ISTEXT", "VR", 'V', false, false},
    {128, 1, 1, u"ISNUMBER", "VR", 'V', false, false},
    {129, 1, 1, u"ISBLANK", "VR", 'V', false, false},
    {130, 1, 1, u"T", "RO", 'V', false, false},
    {131, 1, 1, u"N", "RO", 'V', false, false},
    {132, 0, 99, u"FOPEN", "VR", 'V', false, true},
    {133, 1, 1, u"FCLOSE", "VR", 'V', false, true},
    {134, 1, 1, u"FSIZE", "VR", 'V', false, true},
    {135, 1, 1, u"FREADLN", "VR", 'V', false, true},
    {136, 2, 2, u"FREAD", "VR", 'V', false, true},
    {137, 2, 2, u"FWRITELN", "VR", 'V', false, true},
    {138, 2, 2, u"FWRITE", "VR", 'V', false, true},
    {139, 0, 99, u"FPOS", "VR", 'V', false, true},
    {140, 1, 1, u"DATEVALUE", "VR", 'V', false, false},
    {141, 1, 1, u"TIMEVALUE", "VR", 'V', false, false},
    {142, 3, 3, u"SLN", "VR", 'V', false, false},
    {143, 4, 4, u"SYD", "VR", 'V', false, false},
    {144, 4, 5, u"DDB", "VR", 'V', false, false},
    {145, 0, 99, u"GET.DEF", "VR", 'V', false, true},
    {146, 0, 99, u"REFTEXT", "VR", 'V', false, true},
    {147, 0, 99, u"TEXTREF", "VR", 'V', false, true},
    {148, 1, 2, u"INDIRECT", "VR", 'R', true, false},
    {149, 0, 99, u"REGISTER", "VR", 'V', false, true},
    {150, 0, 99, u"CALL", "VR", 'V', false, true},
    {151, 0, 99, u"ADD.BAR", "VR", 'V', false, true},
    {152, 0, 99, u"ADD.MENU", "VR", 'V', false, true},
    {153, 0, 99, u"ADD.COMMAND", "VR", 'V', false, true},
    {154, 0, 99, u"ENABLE.COMMAND", "VR", 'V', false, true},
    {155, 0, 99, u"CHECK.COMMAND", "VR", 'V', false, true},
    {156, 0, 99, u"RENAME.COMMAND", "VR", 'V', false, true},
    {157, 0, 99, u"SHOW.BAR", "VR", 'V', false, true},
    {158, 0, 99, u"DELETE.MENU", "VR", 'V', false, true},
    {159, 0, 99, u"DELETE.COMMAND", "VR", 'V', false, true},
    {160, 0, 99, u"GET.CHART.ITEM", "VR", 'V', false, true},
    {161, 1, 1, u"DIALOG.BOX", "VR", 'V', false, true},
    {162, 1, 1, u"CLEAN", "VR", 'V', false, false},
    {163, 1, 1, u"MDETERM", "VA", 'V', false, false},
    {164, 1, 1, u"MINVERSE", "VA", 'A', false, false},
    {165, 2, 2, u"MMULT", "VA", 'A', false, false},
    {166, 0, 99, u"FILES", "VR", 'V', false, true},
    {167, 4, 6, u"IPMT", "VR", 'V', false, false},
    {168, 4, 6, u"PPMT", "VR", 'V', false, false},
    {169, 1, 99, u"COUNTA", "RX", 'V', false, false},
    {170, 0, 99, u"CANCEL.KEY", "VR", 'V', false, true},
    {171, 0, 99, u"FOR", "VR", 'V', false, true},
    {172, 1, 1, u"WHILE", "VR", 'V', false, true},
    {173, 0, 0, u"BREAK", "VR", 'V', false, true},
    {174, 0, 0, u"NEXT", "VR", 'V', false, true},
    {175, 2, 2, u"INITIATE", "VR", 'V', false, true},
    {176, 2, 2, u"REQUEST", "VR", 'V', false, true},
    {177, 3, 3, u"POKE", "VR", 'V', false, true},
    {178, 2, 2, u"EXECUTE", "VR", 'V', false, true},
    {179, 1, 1, u"TERMINATE", "VR", 'V', false, true},
    {180, 0, 99, u"RESTART", "VR", 'V', false, true},
    {181, 0, 99, u"HELP", "VR", 'V', false, true},
    {182, 0, 99, u"GET.BAR", "VR", 'V', false, true},
    {183, 1, 99, u"PRODUCT", "RX", 'V', false, false},
    {184, 1, 1, u"FACT", "VR", 'V', false, false},
    {185, 0, 99, u"GET.CELL", "VR", 'V', false, true},
    {186, 1, 1, u"GET.WORKSPACE", "VR", 'V', false, true},
    {187, 0, 99, u"GET.WINDOW", "VR", 'V', false, true},
    {188, 0, 99, u"GET.DOCUMENT", "VR", 'V', false, true},
    {189, 3, 3, u"DPRODUCT", "RO RR", 'V', false, false},
    {190, 1, 1, u"ISNONTEXT", "VR", 'V', false, false},
    {191, 0, 99, u"GET.NOTE", "VR", 'V', false, true},
    {192, 0, 99, u"NOTE", "VR", 'V', false, true},
    {193, 1, 99, u"STDEVP", "RX", 'V', false, false},
    {194, 1, 99, u"VARP", "RX", 'V', false, false},
    {195, 3, 3, u"DSTDEVP", "RO RR", 'V', false, false},
    {196, 3, 3, u"DVARP", "RO RR", 'V', false, false},
    {197, 1, 2, u"TRUNC", "VR", 'V', false, false},
    {198, 1, 1, u"ISLOGICAL", "VR", 'V', false, false},
    {199, 3, 3, u"DCOUNTA", "RO RR", 'V', false, false},
    {200, 1, 1, u"DELETE.BAR", "VR", 'V', false, true},
    {201, 1, 1, u"UNREGISTER", "VR", 'V', false, true},
    {202, 0, 99, u"202", "VR", 'V', false, true},
    {203, 0, 99, u"203", "VR", 'V', false, true},
    {204, 1, 2, u"USDOLLAR", "VR", 'V', false, false},
    {205, 2, 3, u"FINDB", "VR", 'V', false, false},
    {206, 2, 3, u"SEARCHB", "VR", 'V', false, false},
    {207, 4, 4, u"REPLACEB", "VR", 'V', false, false},
    {208, 1, 2, u"LEFTB", "VR", 'V', false, false},
    {209, 1, 2, u"RIGHTB", "VR", 'V', false, false},
    {210, 3, 3, u"MIDB", "VR", 'V', false, false},
    {211, 1, 1, u"LENB", "VR", 'V', false, false},
    {212, 2, 2, u"ROUNDUP", "VR", 'V', false, false},
    {213, 2, 2, u"ROUNDDOWN", "VR", 'V', false, false},
    {214, 1, 1, u"ASC", "VR", 'V', false, false},
    {215, 1, 1, u"DBCS", "VR", 'V', false, false},
    {216, 2, 3, u"RANK", "VR RO VR", 'V', false, false},
    {217, 0, 99, u"217", "VR", 'V', false, true},
    {218, 0, 99, u"218", "VR", 'V', false, true},
    {219, 2, 5, u"ADDRESS", "VR", 'V', false, false},
    {220, 2, 3, u"DAYS360", "VR", 'V', false, false},
    {221, 0, 0, u"TODAY", "", 'V', true, false},
    {222, 5, 7, u"VDB", "VR", 'V', false, false},
    {223, 0, 99, u"ELSE", "VR", 'V', false, true},
    {224, 0, 99, u"ELSE.IF", "VR", 'V', false, true},
    {225, 0, 99, u"END.IF", "VR", 'V', false, true},
    {226, 0, 99, u"FOR.CELL", "VR", 'V', false, true},
    {227, 1, 99, u"MEDIAN", "RX", 'V', false, false},
    {228, 1, 99, u"SUMPRODUCT", "VA", 'V', false, false},
    {229, 1, 1, u"SINH", "VR", 'V', false, false},
    {230, 1, 1, u"COSH", "VR", 'V', false, false},
    {231, 1, 1, u"TANH", "VR", 'V', false, false},
    {232, 1, 1, u"ASINH", "VR", 'V', false, false},
    {233, 1, 1, u"ACOSH", "VR", 'V', false, false},
    {234, 1, 1, u"ATANH", "VR", 'V', false, false},
    {235, 3, 3, u"DGET", "RO RR", 'V', false, false},
    {236, 0, 99, u"CREATE.OBJECT", "VR", 'V', false, true},
    {237, 0, 99, u"VOLATILE", "VR", 'V', false, true},
    {238, 0, 0, u"LAST.ERROR", "VR", 'V', false, true},
    {239, 0, 99, u"CUSTOM.UNDO", "VR", 'V', false, true},
    {240, 0, 99, u"CUSTOM.REPEAT", "VR", 'V', false, true},
    {241, 0, 99, u"FORMULA.CONVERT", "VR", 'V', false, true},
    {242, 0, 99, u"GET.LINK.INFO", "VR", 'V', false, true},
    {243, 0, 99, u"TEXT.BOX", "VR", 'V', false, true},
    {244, 1, 1, u"INFO", "VR", 'V', true, false},
    {245, 0, 0, u"GROUP", "VR", 'V', false, true},
    {246, 0, 99, u"GET.OBJECT", "VR", 'V', false, true},
    {247, 4, 5, u"DB", "VR", 'V', false, false},
    {248, 0, 99, u"PAUSE", "VR", 'V', false, true},
    {249, 0, 99, u"249", "VR", 'V', false, true},
    {250, 0, 99, u"250", "VR", 'V', false, true},
    {251, 0, 99, u"RESUME", "VR", 'V', false, true},
    {252, 2, 2, u"FREQUENCY", "RA", 'A', false, false},
    {253, 0, 99, u"ADD.TOOLBAR", "VR", 'V', false, true},
    {254, 0, 99, u"DELETE.TOOLBAR", "VR", 'V', false, true},
    {255, 0, 99, u"255", "RO RO", 'R', false, true},
    {256, 1, 1, u"RESET.TOOLBAR", "VR", 'V', false, true},
    {257, 1, 1, u"EVALUATE", "VR", 'V', false, true},
    {258, 0, 99, u"GET.TOOLBAR", "VR", 'V', false, true},
    {259, 0, 99, u"GET.TOOL", "VR", 'V', false, true},
    {260, 0, 99, u"SPELLING.CHECK", "VR", 'V', false, true},
    {261, 1, 1, u"ERROR.TYPE", "VR", 'V', false, false},
    {262, 0, 99, u"APP.TITLE", "VR", 'V', false, true},
    {263, 0, 99, u"WINDOW.TITLE", "VR", 'V', false, true},
    {264, 0, 99, u"SAVE.TOOLBAR", "VR", 'V', false, true},
    {265, 3, 3, u"ENABLE.TOOL", "VR", 'V', false, true},
    {266, 3, 3, u"PRESS.TOOL", "VR", 'V', false, true},
    {267, 0, 99, u"REGISTER.ID", "VR", 'V', false, true},
    {268, 0, 99, u"GET.WORKBOOK", "VR", 'V', false, true},
    {269, 1, 99, u"AVEDEV", "RX", 'V', false, false},
    {270, 3, 5, u"BETADIST", "VR", 'V', false, false},
    {271, 1, 1, u"GAMMALN", "VR", 'V', false, false},
    {272, 3, 5, u"BETAINV", "VR", 'V', false, false},
    {273, 4, 4, u"BINOMDIST", "VR", 'V', false, false},
    {274, 2, 2, u"CHIDIST", "VR", 'V', false, false},
    {275, 2, 2, u"CHIINV", "VR", 'V', false, false},
    {276, 2, 2, u"COMBIN", "VR", 'V', false, false},
    {277, 3, 3, u"CONFIDENCE", "VR", 'V', false, false},
    {278, 3, 3, u"CRITBINOM", "VR", 'V', false, false},
    {279, 1, 1, u"EVEN", "VR", 'V', false, false},
    {280, 3, 3, u"EXPONDIST", "VR", 'V', false, false},
    {281, 3, 3, u"FDIST", "VR", 'V', false, false},
    {282, 3, 3, u"FINV", "VR", 'V', false, false},
    {283, 1, 1, u"FISHER", "VR", 'V', false, false},
    {284, 1, 1, u"FISHERINV", "VR", 'V', false, false},
    {285, 2, 2, u"FLOOR", "VR", 'V', false, false},
    {286, 4, 4, u"GAMMADIST", "VR", 'V', false, false},
    {287, 3, 3, u"GAMMAINV", "VR", 'V', false, false},
    {288, 2, 2, u"CEILING", "VR", 'V', false, false},
    {289, 4, 4, u"HYPGEOMDIST", "VR", 'V', false, false},
    {290, 3, 3, u"LOGNORMDIST", "VR", 'V', false, false},
    {291, 3, 3, u"LOGINV", "VR", 'V', false, false},
    {292, 3, 3, u"NEGBINOMDIST", "VR", 'V', false, false},
    {293, 4, 4, u"NORMDIST", "VR", 'V', false, false},
    {294, 1, 1, u"NORMSDIST", "VR", 'V', false, false},
    {295, 3, 3, u"NORMINV", "VR", 'V', false, false},
    {296, 1, 1, u"NORMSINV", "VR", 'V', false, false},
    {297, 3, 3, u"STANDARDIZE", "VR", 'V', false, false},
    {298, 1, 1, u"ODD", "VR", 'V', false, false},
    {299, 2, 2, u"PERMUT", "VR", 'V', false, false},
    {300, 3, 3, u"POISSON", "VR", 'V', false, false},
    {301, 3, 3, u"TDIST", "VR", 'V', false, false},
    {302, 4, 4, u"WEIBULL", "VR", 'V', false, false},
    {303, 2, 2, u"SUMXMY2", "VA", 'V', false, false},
    {304, 2, 2, u"SUMX2MY2", "VA", 'V', false, false},
    {305, 2, 2, u"SUMX2PY2", "VA", 'V', false, false},
    {306, 2, 2, u"CHITEST", "VA", 'V', false, false},
    {307, 2, 2, u"CORREL", "VA", 'V', false, false},
    {308, 2, 2, u"COVAR", "VA", 'V', false, false},
    {309, 3, 3, u"FORECAST", "VR VA", 'V', false, false},
    {310, 2, 2, u"FTEST", "VA", 'V', false, false},
    {311, 2, 2, u"INTERCEPT", "VA", 'V', false, false},
    {312, 2, 2, u"PEARSON", "VA", 'V', false, false},
    {313, 2, 2, u"RSQ", "VA", 'V', false, false},
    {314, 2, 2, u"STEYX", "VA", 'V', false, false},
    {315, 2, 2, u"SLOPE", "VA", 'V', false, false},
    {316, 4, 4, u"TTEST", "VA VA VR", 'V', false, false},
    {317, 3, 4, u"PROB", "VA VA VR", 'V', false, false},
    {318, 1, 99, u"DEVSQ", "RX", 'V', false, false},
    {319, 1, 99, u"GEOMEAN", "RX", 'V', false, false},
    {320, 1, 99, u"HARMEAN", "RX", 'V', false, false},
    {321, 1, 99, u"SUMSQ", "RX", 'V', false, false},
    {322, 1, 99, u"KURT", "RX", 'V', false, false},
    {323, 1, 99, u"SKEW", "RX", 'V', false, false},
    {324, 2, 3, u"ZTEST", "RX VR", 'V', false, false},
    {325, 2, 2, u"LARGE", "RX VR", 'V', false, false},
    {326, 2, 2, u"SMALL", "RX VR", 'V', false, false},
    {327, 2, 2, u"QUARTILE", "RX VR", 'V', false, false},
    {328, 2, 2, u"PERCENTILE", "RX VR", 'V', false, false},
    {329, 2, 3, u"PERCENTRANK", "RX VR VR", 'V', false, false},
    {330, 1, 99, u"MODE", "VA", 'V', false, false},
    {331, 2, 2, u"TRIMMEAN", "RX VR", 'V', false, false},
    {332, 2, 2, u"TINV", "VR", 'V', false, false},
    {333, 0, 99, u"333", "VR", 'V', false, true},
    {334, 0, 99, u"MOVIE.COMMAND", "VR", 'V', false, true},
    {335, 0, 99, u"GET.MOVIE", "VR", 'V', false, true},
    {336, 1, 99, u"CONCATENATE", "VR", 'V', false, false},
    {337, 2, 2, u"POWER", "VR", 'V', false, false},
    {338, 0, 99, u"PIVOT.ADD.DATA", "VR", 'V', false, true},
    {339, 0, 99, u"GET.PIVOT.TABLE", "VR", 'V', false, true},
    {340, 0, 99, u"GET.PIVOT.FIELD", "VR", 'V', false, true},
    {341, 0, 99, u"GET.PIVOT.ITEM", "VR", 'V', false, true},
    {342, 1, 1, u"RADIANS", "VR", 'V', false, false},
    {343, 1, 1, u"DEGREES", "VR", 'V', false, false},
    {344, 2, 99, u"SUBTOTAL", "VR RO", 'V', false, false},
    {345, 2, 3, u"SUMIF", "RO VR RO", 'V', false, false},
    {346, 2, 2, u"COUNTIF", "RO VR", 'V', false, false},
    {347, 1, 1, u"COUNTBLANK", "RO", 'V', false, false},
    {348, 0, 99, u"SCENARIO.GET", "VR", 'V', false, true},
    {349, 1, 1, u"OPTIONS.LISTS.GET", "VR", 'V', false, true},
    {350, 4, 4, u"ISPMT", "VR", 'V', false, false},
    {351, 3, 3, u"DATEDIF", "VR", 'V', false, false},
    {352, 1, 1, u"DATESTRING", "VR", 'V', false, false},
    {353, 2, 2, u"NUMBERSTRING", "VR", 'V', false, false},
    {354, 1, 2, u"ROMAN", "VR", 'V', false, false},
    {355, 0, 99, u"OPEN.DIALOG", "VR", 'V', false, true},
    {356, 0, 99, u"SAVE.DIALOG", "VR", 'V', false, true},
    {357, 0, 99, u"VIEW.GET", "VR", 'V', false, true},
    {358, 2, 99, u"GETPIVOTDATA", "RR RR VR", 'V', false, false},
    {359, 1, 2, u"HYPERLINK", "VV VO", 'V', false, false},
    {360, 1, 1, u"PHONETIC", "RO", 'V', false, false},
    {361, 1, 99, u"AVERAGEA", "RX", 'V', false, false},
    {362, 1, 99, u"MAXA", "RX", 'V', false, false},
    {363, 1, 99, u"MINA", "RX", 'V', false, false},
    {364, 1, 99, u"STDEVPA", "RX", 'V', false, false},
    {365, 1, 99, u"VARPA", "RX", 'V', false, false},
    {366, 1, 99, u"STDEVA", "RX", 'V', false, false},
    {367, 1, 99, u"VARA", "RX", 'V', false, false},
    {368, 1, 1, u"BAHTTEXT", "VR", 'V', false, false},
    {369, 1, 1, u"THAIDAYOFWEEK", "VR", 'V', false, false},
    {370, 1, 1, u"THAIDIGIT", "VR", 'V', false, false},
    {371, 1, 1, u"THAIMONTHOFYEAR", "VR", 'V', false, false},
    {372, 1, 1, u"THAINUMSOUND", "VR", 'V', false, false},
    {373, 1, 1, u"THAINUMSTRING", "VR", 'V', false, false},
    {374, 1, 1, u"THAISTRINGLENGTH", "VR", 'V', false, false},
    {375, 1, 1, u"ISTHAIDIGIT", "VR", 'V', false, false},
    {376, 1, 1, u"ROUNDBAHTDOWN", "VR", 'V', false, false},
    {377, 1, 1, u"ROUNDBAHTUP", "VR", 'V', false, false},
    {378, 1, 1, u"THAIYEAR", "VR", 'V', false, false},
    {379, 3, 99, u"RTD", "VR", 'V', false, false},
    {380, 1, 1, u"ISHYPERLINK", "VR", 'V', false, false},
};

constexpr uint8_t ClassOf(char AClass) {
  return AClass == 'R' ? kPtgClassRef : AClass == 'A' ? kPtgClassArray : kPtgClassValue;
}

constexpr TParamConv ConvOf(char AConv) {
  switch (AConv) {
    case 'O': return pcOrg;
    case 'V': return pcVal;
    case 'A': return pcArr;
    case 'X': return pcRpx;
    default: return pcRpt;
  }
}

constexpr TExcelFunctions BuildRow(const TRow& ARow) {
  TExcelFunctions f{};
  f.Id = ARow.Id;
  f.Min = ARow.Min;
  f.Max = ARow.Max;
  f.Name = ARow.Name;
  f.ReturnClass = ClassOf(ARow.Return);
  f.Volatile = ARow.Volatile;
  f.Macro = ARow.Macro;
  const char* p = ARow.Params;
  for (int i = 0; i < 6 && p[0] && p[1]; ++i) {
    // A value argument converted to an array is an array class argument.
    f.ArgClass[i] = p[0] == 'R' ? kPtgClassRef : p[1] == 'A' ? kPtgClassArray : kPtgClassValue;
    f.ArgConv[i] = ConvOf(p[1]);
    p += p[2] == ' ' ? 3 : 2;
  }
  return f;
}

constexpr std::array<TExcelFunctions, kExcelFunctionCount> BuildTable() {
  std::array<TExcelFunctions, kExcelFunctionCount> t{};
  for (int32_t i = 0; i < kExcelFunctionCount; ++i) t[i] = BuildRow(kRows[i]);
  return t;
}

constexpr bool RowsInOrder() {
  for (int32_t i = 0; i < kExcelFunctionCount; ++i)
    if (kRows[i].Id != i || kRows[i].Min > kRows[i].Max || kRows[i].Name.empty()) return false;
  return true;
}
static_assert(RowsInOrder(), "every row carries its own number, Min <= Max and a name");

int32_t LastGiven(const std::array<uint8_t, 6>& AClasses, int32_t AIndex) {
  int32_t i = AIndex < 0 ? 0 : AIndex > 5 ? 5 : AIndex;
  while (i > 0 && AClasses[i] == 0) --i;
  return AClasses[i] ? i : -1;
}

}  // namespace

constexpr std::array<TExcelFunctions, kExcelFunctionCount> ExcelFunctionTable = BuildTable();

uint8_t TExcelFunctions::ClassOfArg(int32_t AIndex) const {
  const int32_t i = LastGiven(ArgClass, AIndex);
  return i < 0 ? kPtgClassValue : ArgClass[i];
}

TParamConv TExcelFunctions::ConvOfArg(int32_t AIndex) const {
  const int32_t i = LastGiven(ArgClass, AIndex);
  return i < 0 ? pcRpt : ArgConv[i];
}

const TExcelFunctions* ExcelFunctionById(int32_t AId) {
  return AId >= 0 && AId < kExcelFunctionCount ? &ExcelFunctionTable[AId] : nullptr;
}

int32_t FindExcelFunction(std::u16string_view AName) {
  for (const TExcelFunctions& f : ExcelFunctionTable)
    if (f.Name == AName) return f.Id;
  return -1;
}

}  // namespace xls
