// The tables the engine carries so that every platform converts as Linux
// does: code page 932 and EUC-JP as glibc's iconv defines them, and the
// .prj text of Japan's plane zones as PROJ's database gives it. Each
// function gives the whole text of the generated source file, from the
// system's own iconv or PROJ; scripts/generate-tables writes them, and a
// test compares them with the files in the repository.
#pragma once

#include <string>

namespace vastrel::testing {

// engine/text/code_page_tables.inc. Raises std::runtime_error when iconv
// lacks CP932, EUC-JP or UTF-32LE.
std::string CodePageTablesSource();

// engine/crs/zone_projections.inc: the ESRI WKT of the 57 zone and
// datum systems. Raises the engine's Failure when PROJ cannot give one.
std::string ZoneProjectionsSource();

}  // namespace vastrel::testing
