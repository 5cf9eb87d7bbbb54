#include "library/CipherKey.h"

#include <iostream>

// Prints the key this process settled on, for the test that sets TARNWICK_IR_KEY.
int main()
{
    const auto& key = getCipherKey();
    std::cout.write (key.data(), (std::streamsize) key.size());
    std::cout << std::endl;
    return 0;
}
