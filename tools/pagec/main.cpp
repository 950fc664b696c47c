// pagec: compiles the page sources and texts file into the generated content source.
#include "pagec.h"

#include <iostream>

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    return pagec::runPagec(args, std::cerr);
}
