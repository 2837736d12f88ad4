/*
 * Renders one set of constant tables as two documents: the plain text of the help and a manual
 * page in troff. Both walk kSections in order and treat an entry with a term differently from a
 * plain paragraph. The help goes through AppendWrapped, which counts terminal columns, and the
 * manual page through Troff, which escapes the text and leaves line filling to the formatter. No
 * state is kept between calls, so each call builds its text anew.
 */
#include "app/convert_manual.h"

#include <cstdio>
#include <iterator>
#include <span>
#include <string_view>

namespace vastrel {
namespace {

constexpr std::string_view kProgram = "vastrel-convert";
constexpr std::string_view kSummary = "convert a SIMA survey file into shapefile layers";
// The two forms: one input into the layers of an output name, and any
// number of inputs into a folder.
constexpr std::string_view kSynopses[] = {"[OPTION]... INPUT OUTPUT",
                                          "[OPTION]... -d FOLDER INPUT..."};

// A paragraph of a section; with a term, the paragraph describes the term.
struct Entry {
  // Empty for a plain paragraph; both renderers choose their layout by this.
  std::string_view term;
  std::string_view text;
};

struct Section {
  std::string_view title;
  // A view only: the entries must outlive the section, as the constant arrays below do.
  std::span<const Entry> entries;
};

// These tables are text and nothing else. The limits and defaults they quote are not taken from
// the code that applies them, so a change of behaviour needs a change here by hand. Adjacent
// literals join without a blank, so each piece must carry its own at the end. The line breaks of
// the source do not matter, since the help is wrapped again.
constexpr Entry kDescription[] = {
    {"",
     "Reads INPUT, a SIMA survey file (comma-separated records: A01 points and lots of D00, B01 "
     "and D99 records; other records pass), and writes its lots and points as three shapefile "
     "layers named after OUTPUT. It runs the same conversion as the Vastrel window and prints "
     "the same log: 画地面数, 画地線数 and 座標データ数 with their counts, then 終了."},
    {"",
     "Lines may end in CR LF, CR or LF. INPUT is read as Shift_JIS (code page 932) unless it "
     "starts with a UTF-8 byte-order mark, or all of its bytes above 0x7F are valid UTF-8 (and "
     "there is one): then it is read as UTF-8, and its names are written in code page 932, as "
     "the tables declare; --encoding overrides the guess. Numbers always use '.' as their "
     "decimal point, whatever the locale. An INPUT that holds no SIMA record at all (an XML "
     "file of the JPGIS form, tab-separated or lower-case records) is refused before any file "
     "is written."},
    {"",
     "INPUT - reads the standard input. Options may stand before or after the two names; -- "
     "ends the options, so that a name beginning with - can follow it."},
    {"",
     "With -d FOLDER, each INPUT is converted into FOLDER, its layers named after it: "
     "site.sim into FOLDER/site.shp, site_lin.shp and site_sym.shp. An INPUT that is a folder "
     "stands for its *.sim and *.SIM files, in name order, not those of its folders. The "
     "options hold for every file. Each file's outcome is a block on standard output, its name "
     "and then its log, its warnings and its error on standard error after its name; a last "
     "line sums up (30 件: 28 件変換、2 件エラー) and names every file that failed. Two INPUTs "
     "whose layers would share a name, or names that differ only in case, are refused before "
     "anything is written. The files are committed in groups of up to 64, or 256 MiB of "
     "layers: a file that fails leaves its previous layers and the other files alone, and a "
     "group that cannot reach the disk fails each of its files. On a terminal, standard error "
     "shows how many files are done. An interruption keeps the groups already written, leaves "
     "the files of the group under way as they were, and says which files were converted."},
    {"",
     "A run that fails changes no file: the layers are written under temporary names and "
     "replace the files of their names only when all of them are complete and on the disk. One "
     "run at a time writes into a folder: a second run waits for the first, saying so on "
     "standard error. A run that succeeds "
     "prints a warning, with its line number, on standard error for each of these: a value cut "
     "to fit its column; a lot vertex naming a point that no A01 record defines (it is left "
     "out); a closed lot of fewer than three distinct vertices; a point number defined twice "
     "(the later definition wins); a lot that no D99 ends (it is not written); a B01 or D99 "
     "outside a lot; a character that code page 932 lacks (written as 〓); record codes in "
     "lower case, after a blank or followed by a tab (ignored; told once for each kind, with "
     "the first line and how many); an input without points and lots; a byte-order mark "
     "before Shift_JIS text (read as Shift_JIS); a file read as Shift_JIS that looks like "
     "EUC-JP (choose --encoding euc-jp); and, once each with the first line and how many, "
     "empty heights (read as 0) and heights of digits followed by a field of digits, a comma "
     "written for the decimal point (read without the second field)."},
    {"",
     "Every error and warning on standard error starts with INPUT as given (標準入力 for -) "
     "and a colon: site.sim: 12 行目 A01 の X: ..., so that a script converting many files "
     "can tell them apart. File names in messages are shown as UTF-8, else decoded from code "
     "page 932, else with their bytes above 0x7F escaped."},
};

// The longest term that still shares a line with its description is 22 columns wide, as
// BASE_lin.shp .shx .dbf is: 2 of indent, 22 of term and 2 blanks reach column 26. The lists of
// .cpg and .prj names are wider and stand on a line of their own.
constexpr Entry kFiles[] = {
    {"",
     "BASE is OUTPUT without its extension: /data/site for /data/site.shp. Files of the names "
     "below are replaced."},
    {"BASE.shp .shx .dbf", "closed lots (lot type 1) as polygons: 画地番号, 画地名, 画地タイプ"},
    {"BASE_lin.shp .shx .dbf", "the other lots as polylines, with the same columns"},
    {"BASE_sym.shp .shx .dbf", "every A01 point as a 3-D point: 点番号, 点名称, X, Y, Z"},
    {"BASE.cpg BASE_lin.cpg BASE_sym.cpg", "the code page of the tables, 932 (Shift_JIS)"},
    {"BASE.prj BASE_lin.prj BASE_sym.prj",
     "the coordinate system as ESRI WKT from PROJ's database, when --zone or --srs names one; "
     "without either, files of these names are removed"},
};

constexpr Entry kOptions[] = {
    {"--zone N",
     "plane rectangular zone N of Japan (系 I to XIX), 1 to 19, on the datum of --datum"},
    {"--datum NAME",
     "the datum of --zone: jgd2011 (the default; EPSG 6669 to 6687), jgd2000 (EPSG 2443 to "
     "2461) or tokyo, the old datum of surveys before 2002 (EPSG 30161 to 30179)"},
    {"--srs EPSG:CODE",
     "any system of plane (projected) coordinates of PROJ's database, by its EPSG code"},
    {"--encoding NAME",
     "the encoding of INPUT: auto (the default: UTF-8 or Shift_JIS, see above), shift_jis, "
     "utf-8 or euc-jp"},
    {"-d, --output-folder FOLDER",
     "convert every INPUT into FOLDER, each output named after its input (see above)"},
    {"--no-wait", "fail at once, rather than wait, when another run writes into the folder"},
    {"-h, --help", "print this help and exit"},
    {"--version", "print the version and exit"},
    {"--", "end of the options"},
};

constexpr Entry kExitStatus[] = {
    {"0",
     "the layers are written (with -d, of every file) (warnings, if any, on standard error); also "
     "when SIGINT, SIGTERM, "
     "SIGHUP or SIGQUIT came once the layers were being put in place, which standard error "
     "then tells"},
    {"1",
     "the conversion failed: the input cannot be read or holds a bad value, the coordinate "
     "system is unknown, an output file cannot be written, or the input changed during the "
     "run; the message on standard error says what and where. Also when the layers are "
     "written but the log cannot be written to standard output. With -d, when any file "
     "failed; the others are converted"},
    {"2",
     "the command line is wrong: an unknown option, a missing or bad value, a coordinate system "
     "that is not of plane coordinates, not two names, or OUTPUT -; with -d, no INPUT, INPUT -, "
     "or two INPUTs whose layers would share a name"},
    {"130, 143, 129, 131",
     "SIGINT, SIGTERM, SIGHUP or SIGQUIT came before the layers were being put in place: "
     "nothing changed and no temporary file is left"},
};

// The terms here are whole command lines, too wide for the term column, so the help puts each
// description on the line below.
constexpr Entry kExamples[] = {
    {"vastrel-convert --zone 9 site.sim out/site.shp",
     "writes the layers of site.sim into out/ in zone IX of JGD2011 (EPSG:6677)"},
    {"vastrel-convert site.sim out/site.shp --srs EPSG:2451", "the same zone on JGD2000"},
    {"vastrel-convert --zone 9 -d out delivery/",
     "converts every .sim file of delivery/ into out/, one set of layers each"},
};

// The order here is the order of the sections in both documents. A new section needs only its
// array and an entry in this list.
constexpr Section kSections[] = {
    {"Description", kDescription}, {"Files", kFiles},       {"Options", kOptions},
    {"Exit status", kExitStatus},  {"Examples", kExamples},
};

// Columns a piece of UTF-8 text takes on a terminal: two for each character
// of three or more bytes (the Japanese ones), one for the others.
size_t DisplayWidth(std::string_view text) {
  size_t width = 0;
  for (unsigned char byte : text) {
    // Continuation bytes (10xxxxxx) add nothing, so each character counts once, at its first byte.
    if ((byte & 0xC0) == 0x80) continue;
    // A first byte of 0xE0 or more opens a sequence of three or four bytes. For example, 30件 takes
    // 1 + 1 + 2 = 4 columns, though it has 5 bytes.
    width += byte >= 0xE0 ? 2 : 1;
  }
  return width;
}

constexpr size_t kLineWidth = 79;
constexpr size_t kTermColumn = 26;  // where a description starts after its term

// Appends `text` wrapped at blanks into lines of at most kLineWidth columns,
// each indented by `indent`; the first line goes after `column` columns
// already written on the current line.
void AppendWrapped(std::string& out, std::string_view text, size_t indent, size_t column) {
  // True until a word stands on the current line. It keeps a blank from being put before the first
  // word, and keeps that word from being wrapped.
  bool line_empty = true;
  while (!text.empty()) {
    const size_t blank = text.find(' ');
    const std::string_view word = text.substr(0, blank);
    // After the last word no blank is found, and the empty rest ends the loop.
    text = blank == std::string_view::npos ? std::string_view() : text.substr(blank + 1);
    const size_t width = DisplayWidth(word);
    // The 1 is the blank before the word. At column 70 a word of 8 columns ends at 79 and stays,
    // while one of 9 would reach 80 and moves down. A word wider than a whole line is never split:
    // it gets a line to itself and runs over.
    if (!line_empty && column + 1 + width > kLineWidth) {
      out += '\n';
      out.append(indent, ' ');
      column = indent;
      line_empty = true;
    }
    if (!line_empty) {
      out += ' ';
      ++column;
    }
    out += word;
    column += width;
    line_empty = false;
  }
  // Ends the last line; an empty text gives just this line end.
  out += '\n';
}

// troff text: ASCII, with the characters that troff reads as commands
// escaped and every other character written as \[uXXXX].
std::string Troff(std::string_view text) {
  std::string out;
  // A dot or an apostrophe at the start of a line would make troff take the line as a request. The
  // zero-width \& before it makes it text. Checking the first character is enough as long as the
  // text holds no line end, since it then goes out as one line.
  if (!text.empty() && (text[0] == '.' || text[0] == '\'')) out += "\\&";
  for (size_t i = 0; i < text.size();) {
    const unsigned char byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x80) {
      if (byte == '\\') {
        // \e prints a backslash; a bare one would begin an escape.
        out += "\\e";
      } else if (byte == '-') {
        // A plain - may be set as a hyphen, while \- gives the minus sign that options are typed
        // with.
        out += "\\-";
      } else {
        out += static_cast<char>(byte);
      }
      ++i;
      continue;
    }
    // The first byte tells the length of the sequence. The text is taken to be valid UTF-8, as the
    // tables above are; nothing here checks it.
    const size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : 2;
    // Keeps the payload bits of the first byte: the mask is 0x1F for two bytes, 0x0F for three and
    // 0x07 for four.
    char32_t code = byte & (0x3F >> (length - 1));
    // Each further byte adds six bits; the bound on the index stops a sequence cut off at the end
    // from being read past it. For 件, the bytes E4 BB B6 give 4, then 0x13B, then 0x4EF6, written
    // as \[u4EF6].
    for (size_t k = 1; k < length && i + k < text.size(); ++k) {
      code = (code << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    }
    // Large enough: four bytes carry at most 21 bits, so six hex digits, which makes 10 characters
    // and the closing zero.
    char escape[16];
    std::snprintf(escape, sizeof escape, "\\[u%04X]", static_cast<unsigned>(code));
    out += escape;
    i += length;
  }
  return out;
}

// Changes ASCII letters only, whatever the locale, and leaves the bytes of other characters as
// they are.
std::string UpperCase(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return upper;
}

}  // namespace

std::string ConvertHelpText() {
  std::string out;
  for (const std::string_view synopsis : kSynopses) {
    // `out` is empty only for the first form. Both lead-ins are 7 columns wide, so the program's
    // name lines up in the two lines.
    out += (out.empty() ? "Usage: " : "  or:  ") + std::string(kProgram) + " " +
           std::string(synopsis) + "\n";
  }
  // Says the same as kSummary, but as a sentence of its own; the two must be changed together.
  out += "Convert a SIMA survey file into shapefile layers.\n";
  for (const Section& section : kSections) {
    out += "\n" + std::string(section.title) + ":\n";
    for (const Entry& entry : section.entries) {
      if (entry.term.empty()) {
        // Compares addresses, so `entry` must stay a reference into the table. A blank line parts
        // a paragraph from what stands before it, except directly below the section's title.
        if (&entry != &section.entries.front()) out += '\n';
        out += "  ";
        AppendWrapped(out, entry.text, 2, 2);
        continue;
      }
      out += "  " + std::string(entry.term);
      size_t column = 2 + DisplayWidth(entry.term);
      // At least two blanks must part a term from its description. --encoding NAME ends at column
      // 17 and is filled up with 9 blanks. The term of -d ends at column 28, so its description
      // starts on a new line, after 26 blanks.
      if (column + 2 > kTermColumn) {
        out += '\n';
        column = 0;
      }
      // Cannot go below zero: the check above leaves `column` at 24 at most, or sets it to 0.
      out.append(kTermColumn - column, ' ');
      AppendWrapped(out, entry.text, kTermColumn, kTermColumn);
    }
  }
  return out;
}

std::string ConvertManPage() {
  // VASTREL_VERSION must be a string literal, since it is joined to its neighbours at compile
  // time. The empty pair of quotes leaves the page's date blank.
  std::string out =
      ".TH " + UpperCase(kProgram) + " 1 \"\" \"Vastrel " VASTREL_VERSION "\" \"User Commands\"\n";
  // The \- between name and summary is already troff and must not pass through Troff, which would
  // escape its backslash.
  out += ".SH NAME\n" + Troff(kProgram) + " \\- " + Troff(kSummary) + "\n";
  out += ".SH SYNOPSIS\n";
  for (size_t i = 0; i < std::size(kSynopses); ++i) {
    // The .br comes before each form but the first, or troff would fill the two forms into one
    // paragraph.
    out += (i == 0 ? "" : ".br\n") + std::string(".B ") + Troff(kProgram) + "\n" +
           Troff(kSynopses[i]) + "\n";
  }
  for (const Section& section : kSections) {
    // Titles do not pass through Troff, so they must stay plain ASCII without a backslash.
    out += ".SH " + UpperCase(section.title) + "\n";
    for (const Entry& entry : section.entries) {
      if (entry.term.empty()) {
        out += ".PP\n" + Troff(entry.text) + "\n";
      } else {
        // .TP takes the next line as the tag and what follows as the indented text, so term and
        // text must stay on separate lines in this order.
        out += ".TP\n.B " + Troff(entry.term) + "\n" + Troff(entry.text) + "\n";
      }
    }
  }
  return out;
}

std::string ConvertVersionText() { return std::string(kProgram) + " " VASTREL_VERSION "\n"; }

}  // namespace vastrel
