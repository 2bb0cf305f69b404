// Rowguard entry point.
#include <cstdio>

int main(int, char**) {
    std::puts("Rowguard");
    return 0;
}
