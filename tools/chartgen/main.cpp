// chartgen --releases FILE [--notes DIR] --out DIR: writes the chart pages.
#include "chartgen.h"

#include <iostream>

int main(int argc, char** argv) {
    return chartgen::runChartgen(std::vector<std::string>(argv + 1, argv + argc), std::cerr);
}
