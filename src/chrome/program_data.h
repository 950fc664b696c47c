// The program's decimal data table: the pointer picture, then the button table.
//
// Each reader starts at its own part, so start-up may read the parts in any order.
#pragma once

constexpr int PointerDataStart = 0;  // 11 x 11 pointer codes, row by row
constexpr int ButtonDataStart = 121; // per button 1..10 six values, then per button four more

// The integer at index of the table; 0 past its end.
int programData(int index);

// Reads the table in order from a starting index.
class ProgramDataReader {
  public:
    explicit ProgramDataReader(int start) : position_(start) {}
    int next() { return programData(position_++); }

  private:
    int position_;
};
