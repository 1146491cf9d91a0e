/*
 * Fills a buffer from getrandom, looping over short reads and retrying after EINTR. Any other
 * failure or a zero return ends that loop, and the whole buffer is then read again from
 * /dev/urandom. If that read also falls short, RzError is thrown.
 */
#include "core/os_random.h"

#include "core/errors.h"

#include <cerrno>
#include <cstdio>
#include <sys/random.h>

namespace rz {

void OsRandomBytes(std::uint8_t* buffer, std::size_t n) {
    std::size_t done = 0;
    while (done < n) {
        const ssize_t got = getrandom(buffer + done, n - done, 0);
        if (got > 0) {
            done += static_cast<std::size_t>(got);
            continue;
        }
        if (got < 0 && errno == EINTR) {
            continue;
        }
        // Any other error, or a return of 0, leaves done below n.
        break;
    }
    if (done == n) {
        return;
    }
    // Kernels without getrandom: the device gives the same bytes.
    std::FILE* device = std::fopen("/dev/urandom", "rb");
    if (device != nullptr) {
        // This read starts again at the buffer's beginning, so done is replaced, not added to.
        done = std::fread(buffer, 1, n, device);
        std::fclose(device);
    }
    if (done != n) {
        throw RzError("Random source not available");
    }
}

} // namespace rz
