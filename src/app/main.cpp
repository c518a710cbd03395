#include <cstdio>

int main() {
    std::puts("pinfall");
    return 0;
}
