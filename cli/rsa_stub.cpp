#include <cstdio>

// Replaced by the RSA commands when they are built in.
int RunRsaCommandIfPresent(int, char**) {
    std::fputs("rizazovi-cli: the rsa commands are not available yet\n", stderr);
    return 2;
}
