// Entry point of the magazine.
#include "app/app.h"

int main() { return runQuillmere(); }
