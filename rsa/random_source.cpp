// The shift-register bit source and the MD5 block generator.
#include "rsa/random_source.h"

#include "core/byte_order.h"
#include "core/errors.h"
#include "core/os_random.h"
#include "core/wipe.h"
#include "digests/md5.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <ctime>

namespace rz {

namespace {

// Process-wide counter mixed into every clock seed, so registers made in one millisecond differ.
std::atomic<std::uint32_t> g_lfsCounter{1};

std::uint32_t ClockSeed() {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t secs = system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&secs, &local);
    const auto ms =
        static_cast<std::uint32_t>(duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000);
    const auto hour = static_cast<std::uint32_t>(local.tm_hour);
    const auto minute = static_cast<std::uint32_t>(local.tm_min);
    const auto second = static_cast<std::uint32_t>(local.tm_sec);
    return ((hour | second) << 16) | (minute | ms);
}

} // namespace

TLfsrRandom::TLfsrRandom() {
    const std::uint32_t clock = ClockSeed();
    std::uint32_t r = 0;
    do {
        const std::uint32_t g = g_lfsCounter.load();
        r = (g << (g % 16)) ^ clock;
        g_lfsCounter.store(r + 1);
    } while (r == 0);
    m_register = r;
}

TLfsrRandom::TLfsrRandom(std::uint32_t seed) : m_register(seed == 0 ? 1 : seed) {}

bool TLfsrRandom::NextBit() {
    const std::uint32_t r = m_register;
    const std::uint32_t feedback = ((r >> 31) ^ (r >> 6) ^ (r >> 4) ^ (r >> 2) ^ (r >> 1) ^ r) & 1;
    m_register = (feedback << 31) | (r >> 1);
    return (m_register & 1) != 0;
}

std::uint8_t TLfsrRandom::NextByte() {
    std::uint8_t b = 0;
    for (int i = 0; i < 8; ++i) {
        b = static_cast<std::uint8_t>((b << 1) | (NextBit() ? 1 : 0));
    }
    return b;
}

TRandomGenerator::TRandomGenerator() {
    // The seed starts from the operating system's entropy instead of zero; the clock-seeded
    // shift register alone would leave only a few million possible streams.
    OsRandomBytes(m_seed.data(), m_seed.size());
    TLfsrRandom lfs;
    Wiped<std::array<std::uint8_t, 16>> stir;
    for (auto& b : stir.value) {
        b = lfs.NextByte();
    }
    for (int round = 0; round < 5; ++round) {
        Md5State state;
        Md5Start(state);
        Md5Add(state, m_seed);
        Md5Add(state, stir.value);
        const Wiped<ByteString> digest(Md5Finish(state));
        std::copy(digest.value.begin(), digest.value.begin() + 16, m_seed.begin());
    }
}

TRandomGenerator::TRandomGenerator(const std::array<std::uint8_t, 16>& seed) : m_seed(seed) {}

TRandomGenerator::~TRandomGenerator() {
    WipeBytes(m_seed.data(), static_cast<std::ptrdiff_t>(m_seed.size()));
    WipeBytes(&m_counter, sizeof(m_counter));
}

void TRandomGenerator::FillRandom(std::uint8_t* buffer, std::ptrdiff_t n) {
    std::ptrdiff_t done = 0;
    while (done < n) {
        std::array<std::uint8_t, 4> counter{};
        StoreLittleEndian(counter.data(), m_counter);
        Md5State state;
        Md5Start(state);
        Md5Add(state, m_seed);
        Md5Add(state, counter);
        const Wiped<ByteString> block(Md5Finish(state));
        const std::ptrdiff_t take = std::min<std::ptrdiff_t>(16, n - done);
        std::copy(block.value.begin(), block.value.begin() + take, buffer + done);
        done += take;
        ++m_counter;
    }
}

ByteString TRandomGenerator::RandomBytes(std::size_t n) {
    ByteString out(n, 0);
    FillRandom(out.data(), static_cast<std::ptrdiff_t>(n));
    return out;
}

} // namespace rz
