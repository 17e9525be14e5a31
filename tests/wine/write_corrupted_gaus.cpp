// Writes each spoiled copy of a ".gau" (pe_corruptions.h) into a folder as NAME.gau
// and prints "NAME: what the host says" a line, for the Windows host to be run on
// each under Wine.
#include <fstream>
#include <iostream>
#include <iterator>
#include <vector>

#include "tests/support/pe_corruptions.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: write_corrupted_gaus GAU FOLDER\n";
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    const std::vector<uint8_t> gau{std::istreambuf_iterator<char>(in), {}};
    for (const pe_corruptions::Corruption& c : pe_corruptions::table()) {
        std::vector<uint8_t> copy = gau;
        const std::string message = c.spoil(copy);
        std::ofstream out(std::string(argv[2]) + "/" + c.name + ".gau", std::ios::binary);
        out.write(reinterpret_cast<const char*>(copy.data()), std::streamsize(copy.size()));
        if (!out) {
            std::cerr << "cannot write " << c.name << ".gau\n";
            return 1;
        }
        std::cout << c.name << ": " << message << "\n";
    }
    return 0;
}
