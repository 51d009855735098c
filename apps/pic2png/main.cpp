#include <iostream>

#include "apps/pic2png/pic2png.h"

int main(int argc, char** argv) { return pic2png::Run(argc, argv, std::cout, std::cerr); }
