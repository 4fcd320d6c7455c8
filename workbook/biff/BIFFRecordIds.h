#pragma once
// Identifiers of the BIFF records that the record layer itself needs to know
// (continuation, substream bounds, encryption, the default records of the
// record storage), under their [MS-XLS] names, and the ids of the record
// storage's placeholders, which are not BIFF records.

#include <cstdint>

namespace xls {

constexpr uint16_t kRecEOF = 0x000A;
constexpr uint16_t kRecCALCCOUNT = 0x000C;
constexpr uint16_t kRecCALCMODE = 0x000D;
constexpr uint16_t kRecPRECISION = 0x000E;
constexpr uint16_t kRecREFMODE = 0x000F;
constexpr uint16_t kRecDELTA = 0x0010;
constexpr uint16_t kRecITERATION = 0x0011;
constexpr uint16_t kRecPROTECT = 0x0012;
constexpr uint16_t kRecPASSWORD = 0x0013;
constexpr uint16_t kRecWINDOWPROTECT = 0x0019;
constexpr uint16_t kRec1904 = 0x0022;
constexpr uint16_t kRecPRINTHEADERS = 0x002A;
constexpr uint16_t kRecPRINTGRIDLINES = 0x002B;
constexpr uint16_t kRecFILEPASS = 0x002F;
constexpr uint16_t kRecCONTINUE = 0x003C;
constexpr uint16_t kRecWINDOW1 = 0x003D;
constexpr uint16_t kRecBACKUP = 0x0040;
constexpr uint16_t kRecCODEPAGE = 0x0042;
constexpr uint16_t kRecDEFCOLWIDTH = 0x0055;
constexpr uint16_t kRecWRITEACCESS = 0x005C;
constexpr uint16_t kRecSAVERECALC = 0x005F;
constexpr uint16_t kRecGUTS = 0x0080;
constexpr uint16_t kRecWSBOOL = 0x0081;
constexpr uint16_t kRecGRIDSET = 0x0082;
constexpr uint16_t kRecHCENTER = 0x0083;
constexpr uint16_t kRecVCENTER = 0x0084;
constexpr uint16_t kRecBOUNDSHEET = 0x0085;
constexpr uint16_t kRecCOUNTRY = 0x008C;
constexpr uint16_t kRecHIDEOBJ = 0x008D;
constexpr uint16_t kRecFNGROUPCOUNT = 0x009C;
constexpr uint16_t kRecSETUP = 0x00A1;
constexpr uint16_t kRecBOOKBOOL = 0x00DA;
constexpr uint16_t kRecINTERFACEHDR = 0x00E1;
constexpr uint16_t kRecMSODRAWINGGROUP = 0x00EB;
constexpr uint16_t kRecRRDHEAD = 0x0138;
constexpr uint16_t kRecTABID = 0x013D;
constexpr uint16_t kRecDSF = 0x0161;
constexpr uint16_t kRecUSREXCL = 0x0194;
constexpr uint16_t kRecFILELOCK = 0x0195;
constexpr uint16_t kRecRRDINFO = 0x0196;
constexpr uint16_t kRecPROT4REV = 0x01AF;
constexpr uint16_t kRecREFRESHALL = 0x01B7;
constexpr uint16_t kRecRECALCID = 0x01C1;
constexpr uint16_t kRecDIMENSIONS = 0x0200;
constexpr uint16_t kRecDEFAULTROWHEIGHT = 0x0225;
constexpr uint16_t kRecWINDOW2 = 0x023E;
constexpr uint16_t kRecBOF = 0x0809;
// Header and footer pictures; their continuation records start with a
// 14-byte future-record header of their own.
constexpr uint16_t kRecHFPICTURE = 0x0866;
// Chart picture frames, continued by further records of the same id.
constexpr uint16_t kRecGELFRAME = 0x1066;

// BOF records of the older versions (a substream starts with any id whose
// low byte is 0x09).
constexpr uint16_t kRecBOF2 = 0x0009;
constexpr uint16_t kRecBOF3 = 0x0209;
constexpr uint16_t kRecBOF4 = 0x0409;
inline constexpr bool IsBOFRecord(uint16_t AId) { return (AId & 0xFF) == 0x09; }

// Placeholders of the record storage: where the writer puts the records it
// generates from the workbook model. Globals:
constexpr uint16_t kRecINT_FORMATS = 0x8001;
constexpr uint16_t kRecINT_BOUNDSHEETS = 0x8002;
constexpr uint16_t kRecINT_NAMES = 0x8003;
constexpr uint16_t kRecINT_MSODRWGRP = 0x8004;
constexpr uint16_t kRecINT_SST = 0x8005;
// Worksheets:
constexpr uint16_t kRecINT_PAGEBREAKES = 0x8101;
constexpr uint16_t kRecINT_HEADER = 0x8102;
constexpr uint16_t kRecINT_MARGINS = 0x8103;
constexpr uint16_t kRecINT_COLINFO = 0x8104;
constexpr uint16_t kRecINT_CELLDATA = 0x8105;
constexpr uint16_t kRecINT_SUFFIXDATA = 0x8106;

}  // namespace xls
