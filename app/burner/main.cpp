// The burning program: `zqcdr_e [SWITCHES] [DISC NAME [FILES]]`.
#include "disc/burner/DiscBurner.h"

#include <string>
#include <vector>

int main(int argc, char** argv) { return RunBurnerProgram(std::vector<std::string>(argv + 1, argv + argc)); }
