// write_man_page FILE: writes the man page of vastrel-convert to FILE, at
// build time, from the text that its --help prints.
#include <fstream>
#include <iostream>

#include "app/convert_manual.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: write_man_page FILE\n";
    return 2;
  }
  std::ofstream page(argv[1], std::ios::binary);
  page << vastrel::ConvertManPage();
  page.close();
  if (!page) {
    std::cerr << "write_man_page: cannot write " << argv[1] << '\n';
    return 1;
  }
  return 0;
}
