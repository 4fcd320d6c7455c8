#pragma once
// The theme part written with every workbook that brings no theme of its
// own: the "Office Theme" of the 2007 file format (colour scheme, font
// scheme and format scheme "Office"), as UTF-8 text with carriage returns
// between lines and tabs for indentation. The East Asian typefaces of the
// font scheme are written as their real characters.

#include <string_view>

namespace xls {

std::string_view Xc12DefaultThemeText();

}  // namespace xls
