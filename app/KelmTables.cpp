#include "app/KelmTables.h"

namespace xls {

namespace {

std::vector<TMemFieldDef> SaleFields(const char16_t* AKey, int32_t AKeySize) {
  return {{AKey, mftString, AKeySize}, {u"qte", mftInteger, 0},     {u"done", mftBoolean, 0},
          {u"titre", mftString, 50},   {u"artiste", mftString, 50}, {u"numlignekelm", mftInteger, 0}};
}

// The product-type codes and their labels, in their stored order.
constexpr const char16_t* KTypes[][2] = {
    {u"103", u"45T 30 (maxi 4 titres)"},
    {u"104", u"Disco Single Remix (12 inches)"},
    {u"302", u"CD LP (CD normal)"},
    {u"102", u"45T EP (4 titres)"},
    {u"101", u"45T 17 single (2 titres)"},
    {u"105", u"Maxi Single Remix (7 inches)"},
    {u"201", u"33T 17 (33T format 45T)"},
    {u"202", u"33T 25 (33T format 25cm)"},
    {u"203", u"33T 30 (33T format 30cm)"},
    {u"204", u"33T Compilation"},
    {u"205", u"33T (identique cd)"},
    {u"206", u"33T compil (identique cd compi"},
    {u"301", u"CD single (CD 5 titres)"},
    {u"303", u"CD Maxi (CD 5 titres longs)"},
    {u"304", u"CD 2T C (CD 2 titres carton)"},
    {u"305", u"CD Compilation (24 titres)"},
    {u"306", u"CD Single (5 titres)"},
    {u"307", u"CD Maxi Single Remix (5 titres"},
    {u"310", u"CD Extra Single (5 titres)"},
    {u"311", u"CD Extra Maxi Single (5 titres"},
    {u"312", u"CD Extra LP (20 titres)"},
    {u"313", u"CD Extra Maxi Remix (5 titres)"},
    {u"314", u"CD Extra Compilation (24 titre"},
    {u"315", u"SACD"},
    {u"316", u"SACD Compilation"},
    {u"400", u"K7 LP (K7 normale)"},
    {u"401", u"K7 Single (K7 2 titres)"},
    {u"402", u"K7 EP (K7 4 titres)"},
    {u"403", u"K7 Maxi (K7 4 titres longs)"},
    {u"404", u"K7 DD (K7 double durée)"},
    {u"405", u"Bande magnétique"},
    {u"406", u"K7 (identique LP 33T 25cm)"},
    {u"407", u"K7 Remix"},
    {u"408", u"K7 (LP)"},
    {u"409", u"K7 Compilation"},
    {u"410", u"K7 Compil (identique Cd Compil"},
    {u"501", u"DCC (K7 numérique)"},
    {u"502", u"DCC Compilation"},
    {u"600", u"Mini Disque (Single/Maxi Singl"},
    {u"601", u"Mini Disque"},
    {u"602", u"Mini Disque (Maxi Remix)"},
    {u"603", u"Mini Disque Compilation"},
    {u"DL", u"Downloading LP"},
    {u"DM", u"Downloading Single/Maxi Single"},
};

}  // namespace

TKelmTables::TKelmTables()
    : mdtitres(u"mdtitres", SaleFields(u"isrc", 15)),
      mdSupports(u"mdSupports", SaleFields(u"upc", 20)),
      mdTitKelm(u"mdTitKelm", {{u"titre", mftString, 50},
                               {u"artiste", mftString, 50},
                               {u"numligne", mftInteger, 0},
                               {u"code", mftString, 15}}),
      mdSupKelm(u"mdSupKelm", {{u"titre", mftString, 50},
                               {u"numligne", mftInteger, 0},
                               {u"ref", mftString, 20},
                               {u"TypeSdrm", mftString, 3},
                               {u"NbTitres", mftInteger, 0},
                               {u"code", mftString, 20}}),
      TTypesSDRM(u"TTypesSDRM", {{u"code", mftString, 3}, {u"libelle", mftString, 30}}) {
  mdtitres.AddIndex(sfKey);
  mdSupports.AddIndex(sfKey);
  mdTitKelm.AddIndex(tkNumLigne);
  mdSupKelm.AddIndex(skNumLigne);
  TTypesSDRM.AddIndex(tyCode);
  // The grids show only the lines still to be matched by hand.
  auto notDone = [](const TMemTable& t, int32_t r) { return !t.AsBoolean(r, sfDone); };
  mdtitres.SetOnFilterRecord(notDone);
  mdSupports.SetOnFilterRecord(notDone);
  for (const auto& row : KTypes) {
    const int32_t r = TTypesSDRM.Append();
    TTypesSDRM.SetAsString(r, tyCode, row[0]);
    TTypesSDRM.SetAsString(r, tyLibelle, row[1]);
  }
}

std::u16string TKelmTables::LibelleType(int32_t ASupKelmRecord) const {
  const int32_t r = TTypesSDRM.Locate(tyCode, mdSupKelm.AsString(ASupKelmRecord, skTypeSdrm));
  return r < 0 ? std::u16string() : TTypesSDRM.AsString(r, tyLibelle);
}

bool TKelmTables::IsUnmatched(const TMemTable& ATable, int32_t ARecord) {
  return !ATable.AsBoolean(ARecord, sfDone) && ATable.IsNull(ARecord, sfNumLigneKelm);
}

bool TKelmTables::IsMatchedByHand(const TMemTable& ATable, int32_t ARecord) {
  return !ATable.AsBoolean(ARecord, sfDone) && !ATable.IsNull(ARecord, sfNumLigneKelm);
}

int32_t TKelmTables::UnmatchedCount(const TMemTable& ATable) {
  int32_t n = 0;
  for (int32_t r = 0; r < ATable.RecordCount(); ++r) n += IsUnmatched(ATable, r) ? 1 : 0;
  return n;
}

int32_t TKelmTables::DoneCount(const TMemTable& ATable) {
  int32_t n = 0;
  for (int32_t r = 0; r < ATable.RecordCount(); ++r) n += ATable.AsBoolean(r, sfDone) ? 1 : 0;
  return n;
}

void TKelmTables::Reset() {
  for (TMemTable* t : {&mdtitres, &mdSupports, &mdSupKelm, &mdTitKelm}) {
    t->Close();
    t->Open();
  }
}

}  // namespace xls
